// The screen grid and its update.
#pragma once

#include "util/types.h"

struct Window;

extern int16_t screen_rows;
extern int16_t screen_columns;
extern int16_t pending_redraw;
extern int16_t cmdline_redraw_due;
extern int16_t cmdline_clear_due;
extern int16_t screen_update_busy;

void scr_request_redraw(int kind);
void scr_request_redraw_all(int kind);
void scr_request_redraw_buffer(int kind);
void scr_update(int kind);
int scr_valid(int do_alloc);
int scr_alloc(int keep);
void scr_clear();
void scr_putc(int c, int row, int col, int attr);
void scr_puts(const char* text, int row, int col, int attr);
void scr_fill(int start_row, int end_row, int start_col, int end_col, int first_char,
              int other_char, int attr);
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
