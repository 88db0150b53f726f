// The screen at the size a test draws on: its rows, its columns and the
// cells made for them (what was on it is not kept).
#pragma once

#include "display/screen.h"

inline void set_screen_size(int rows, int columns) {
    scr_grid.rows = (int16_t)rows;
    scr_grid.columns = (int16_t)columns;
    scr_alloc(FALSE);
}
