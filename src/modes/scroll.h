// Scrolling the current window over its buffer and keeping the cursor in
// it with 'scrolloff' lines of context.
#pragma once

#include "core/types.h"

// While a mouse drag extends the Visual area with 'scrolloff' set: 2 when
// the mouse is on the first screen row, else 1; 0 otherwise. The margin is
// then this minus one instead of 'scrolloff'.
extern int16_t mouse_drag_margin;

// Lines of context kept above and below the cursor.
int scroll_margin();
// Rows of a buffer line in the current window; 0x7FFF for a line outside
// the buffer.
int scroll_line_rows(LineNr lnum);

void scroll_up(int32_t count);
void scroll_down(int32_t count);
void scroll_up_one_clamped();
void scroll_down_one_clamped();
int scroll_page(int direction, int32_t count);
int scroll_page_overlap(LineNr lnum, int direction);
void scroll_half_page(int down, int32_t count);
void scroll_cursor_to_top(int32_t min_scroll, int always);
void scroll_cursor_to_bottom(int32_t min_scroll, int set_top_bottom);
void scroll_cursor_to_middle(int at_end);
void scroll_keep_margin();
