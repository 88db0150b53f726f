// The screen grid and its update.
//
// The grid is a copy of what the screen shows: screen_rows x screen_columns
// cells, each a character byte and an attribute byte. One block holds
// (screen_rows + 1) rows of 2 x screen_columns bytes: a row's characters
// followed by its attributes; the extra last row is the line-build row where
// a row's new contents are assembled. The row table screen_lines gives the
// start of each screen row inside the block; inserting and deleting screen
// lines rotates these pointers instead of copying text. A NUL character
// byte marks a cell that must be output again whatever it holds.
#pragma once

#include "util/types.h"

struct Window;

extern int16_t screen_rows;
extern int16_t screen_columns;
extern int16_t pending_redraw;
extern int16_t cmdline_redraw_due;
extern int16_t cmdline_clear_due;
extern int16_t screen_update_busy;
extern int16_t change_end_col;
extern int16_t insert_wait_message;

extern uint8_t* screen_grid;     // the block; null while there is no grid
extern uint8_t** screen_lines;   // start of each screen row in the block
extern uint8_t* line_build_row;  // the extra row after the screen rows

// Output state: the terminal cursor as last sent (9999: unknown) and the
// attribute switched on at the output (0: none).
extern int16_t term_row;
extern int16_t term_col;
extern int16_t current_attr;

// Bells rung (scr_beep), all kinds and the visual ones.
extern int32_t beep_count;
extern int32_t visual_beep_count;

void scr_request_redraw(int kind);
void scr_request_redraw_all(int kind);
void scr_request_redraw_buffer(int kind);
void scr_update(int kind);
int scr_valid(int do_alloc);
// (Re)allocate the grid for the current size; with keep, the old contents
// are carried over (bottom rows aligned). OK, or FAIL with no grid.
int scr_alloc(int keep);
void scr_clear();
void scr_putc(int c, int row, int col, int attr);
void scr_puts(const char* text, int row, int col, int attr);
// Fill rows start_row up to (not including) end_row, columns start_col up to
// (not including) end_col: first_char in start_col, other_char in the rest.
void scr_fill(int start_row, int end_row, int start_col, int end_col, int first_char,
              int other_char, int attr);
// Scroll the screen rows offset+row up to (not including) offset+end down
// (insert) or up (delete) by count; the rows that come free are blank.
int scr_insert_lines(int offset, int row, int count, int end);
int scr_delete_lines(int offset, int row, int count, int end, int force);
void scr_goto(int row, int col);
void scr_start_attr(int attr);
void scr_stop_attr();
void scr_cursor_on();
void scr_cursor_off();
void scr_set_cursor();
void scr_mode_message();
int scr_can_redraw();
void scr_message_delay(int for_insert);
void scr_intro();

// Ring the bell: the visual bell when visual is set, else the audible one.
void scr_beep(int visual);

// Access to the grid: a row's character bytes and attribute bytes (null for
// a row outside the grid), and a row's characters as a string of
// screen_columns bytes, cells to be output again shown as spaces (valid
// until the next call).
uint8_t* scr_row_chars(int row);
uint8_t* scr_row_attrs(int row);
const char* scr_row_text(int row);
