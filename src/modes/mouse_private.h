// What the mouse files share: the state kept between mouse events.
#pragma once

#include "core/types.h"

// Rows below the window's text where the last press happened (0 in the
// text, 1 on the status line).
extern int16_t mouse_status_offset;
// The cell of the last positioning (-1 at start).
extern int16_t mouse_prev_row;
extern int16_t mouse_prev_col;

