// Mouse commands and the screen cell of the last mouse event.
#pragma once

#include "util/types.h"

// The screen cell of the last mouse event, set when a mouse code is decoded.
extern int16_t mouse_screen_row;
extern int16_t mouse_screen_col;
