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
// Closes one window ("Cannot close last window" for the only one), freeing
// its buffer when free_buffer is set.
void layout_close(int free_buffer, Window* win);
// Closes all windows but the current one; "Already only one window" when
// message is set and there is nothing to close.
void layout_only(int message, int force);
// The smallest number of screen rows the layout needs (at most the largest
// screen).
int layout_min_rows();
// Fits the windows to a new 'cmdheight' (the old value given); a command
// line that does not fit gives "Not enough room" and 'cmdheight' becomes
// what could be had.
void layout_cmdheight_changed(int32_t old);
// A window about to show a buffer from its start: cursor and view at the top.
void window_reset_empty(Window* win);
// The other windows on buf get their cursor and top line inside its lines.
void layout_clamp_to_buffer(struct Buffer* buf);
