// Terminal codes: output buffering, full-screen mode and terminal modes.
#pragma once

#include "util/types.h"

#define TC_MODE_COOKED 0
#define TC_MODE_RAW 1

// Full-screen mode is on: the screen grid is what the user sees. Before it
// starts (and after it stops) messages go to the standard error stream.
extern int16_t full_screen_active;

void tc_flush();
void tc_set_mode(int mode);
void tc_start_fullscreen();
void tc_stop_fullscreen();
