// Terminal codes: the key codes recognised in typed input, output buffering,
// full-screen mode and terminal modes.
#pragma once

#include "util/types.h"

// The key-code table: for each two-character key name the bytes the key
// sends. Kept sorted by the name's first and then second character.
void tc_add_code(const char* name, const char* string);  // "" deletes
int tc_find_code(const char* name);                      // index, or -1
void tc_remove_code(const char* name);
void tc_clear_codes();
// The key whose code starts text (the first in table order), with the
// code's length in *length; 0 when no code starts there.
int tc_key_at(const char* text, int* length);
#define TC_MODE_COOKED 0
#define TC_MODE_RAW 1

// Full-screen mode is on: the screen grid is what the user sees. Before it
// starts (and after it stops) messages go to the standard error stream.
extern int16_t full_screen_active;

void tc_flush();
void tc_set_mode(int mode);
void tc_start_fullscreen();
void tc_stop_fullscreen();

// TRUE for the names of the built-in GUI terminal ("builtin_gui" and "gui").
int tc_is_gui_term(const char* name);
