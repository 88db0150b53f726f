// The GUI core: the main window's text area, its input and its lifetime.
#pragma once

#include "util/types.h"

extern int16_t gui_in_use;
extern int16_t gui_dying;
extern int16_t gui_fork_flag;
// Set when the keyboard can give no more input (end of input or a read error).
extern int16_t gui_input_failed;

void gx_prepare();
// Starts the GUI: the host window opens and the GUI startup files are read.
void gx_start();
// Waits for input (-1: without limit); OK when input is available.
int gx_wait_input(long wait_ms);
// Takes up to `max` bytes from the input buffer; returns the count.
int gx_read_input(char* buf, int max);
int gx_input_available();
void gx_add_to_input(const char* bytes, int len);
// Interprets output for the text area: printable runs, control characters
// and the built-in GUI terminal's escape sequences.
void gx_write(const char* bytes, int len);
void gx_keyboard_closed();
void gx_stop();
void gx_read_startup_files();
// The window was closed by the user or Windows asks to end the session.
void gx_window_closed();
