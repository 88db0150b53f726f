// Scrolling the current window over its buffer and keeping the cursor in
// it with 'scrolloff' lines of context.
#pragma once

#include "core/types.h"

// While a mouse drag extends the Visual area with 'scrolloff' set: 2 when
// the mouse is on the first screen row, else 1; 0 otherwise. The margin is
// then this minus one instead of 'scrolloff'.
extern int16_t mouse_drag_margin;

// Lines of context kept above and below the cursor.
int view_margin();
// Rows of a buffer line in the current window; 0x7FFF for a line outside
// the buffer.
int view_line_rows(LineNr lnum);

void view_scroll_up(int32_t count);
void view_scroll_down(int32_t count);
void view_scroll_up_one_clamped();
void view_scroll_down_one_clamped();
int view_page(int direction, int32_t count);
int view_page_overlap(LineNr lnum, int direction);
void view_half_page(int down, int32_t count);
void view_cursor_to_top(int32_t min_scroll, int always);
void view_cursor_to_bottom(int32_t min_scroll, int set_top_bottom);
void view_cursor_to_middle(int at_end);
void view_keep_margin();
