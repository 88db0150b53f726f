// Shared between the files of the screen code; not for other subsystems.
#pragma once

#include "core/types.h"

struct Window;

// Draws buffer line lnum of win at window row `row`, at most down to the
// window row end_row (exclusive). Returns the rows the line takes from
// `row` on (more than end_row - row when it does not fit).
int scr_draw_line(Window* win, LineNr lnum, int row, int end_row);

// Draws window win for its redraw kind (its row table says what is valid)
// and clears the kind.
void scr_draw_window(Window* win);

// Draws the status line of win when it has one, and clears redraw_status.
void scr_draw_status_line(Window* win);

// Compares the line-build row, columns 0 up to end_col, with screen row
// `row` and writes and outputs the cells that differ; with clear_rest the
// rest of the row is cleared as well.
void scr_output_build_row(int row, int end_col, int clear_rest);

// The screen is being set up: redrawing waits, an unknown terminal falls
// back to the default one.
int scr_in_startup();

// The current window's cursor moved since its Visual area was drawn.
int scr_visual_cursor_moved(Window* win);
