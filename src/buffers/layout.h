// The window layout.
#pragma once

#include "util/types.h"

struct Window;

Window* window_new(Window* after);
void window_init(Window* win);
int layout_open_several(int count);
int layout_one_real_window();
void layout_equalize(Window* next_current, int clear_screen);
void layout_enter(Window* win, int sync_undo);
// The smallest number of screen rows the layout needs (at most the largest
// screen).
int layout_min_rows();
// Fits the windows to a new 'cmdheight' (the old value given); a command
// line that does not fit gives "Not enough room" and 'cmdheight' becomes
// what could be had.
void layout_cmdheight_changed(int32_t old);
