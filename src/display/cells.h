// The cells characters take in a window: tabs to the window's tabstops,
// 'list', characters of several bytes; and the screen columns of a position.
#pragma once

#include "core/types.h"

struct Window;

// Cells of c starting at screen column col, with tabs to the next tabstop.
int tab_cells(int c, int col);
int window_tab_cells(Window* win, int c, int col);
// Cells of the character at p (of one or more bytes) starting at column col.
int scr_win_char_cells(Window* win, const char* p, int col);
// The screen column where byte col of line starts in win.
int scr_win_col_start(Window* win, const char* line, int col);
// The byte of line whose character covers screen column vcol (the NUL when
// the line is shorter); the character's first column in *start (may be null).
int scr_win_col_byte(Window* win, const char* line, int vcol, int* start);
int line_cells(const char* s);
int window_line_cells(Window* win, const char* s);
// First and last screen column of the character at pos, and the column the
// cursor is shown in; any output may be null.
void pos_screen_span(Window* win, Pos pos, int* start, int* cursor, int* end);
// The same for byte col of the given line text shown in win; pos_screen_span
// fetches the line and hands it here.
void line_screen_span(Window* win, const char* line, int col, int* start, int* cursor, int* end);
// For the current window: the smaller start and the larger end column.
void screen_column_span(Pos pos1, Pos pos2, int* left, int* right);
