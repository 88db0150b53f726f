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
// The smallest number of screen rows the layout needs.
int layout_min_rows();
