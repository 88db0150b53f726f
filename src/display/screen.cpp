// Placeholder screen grid.
#include "display/screen.h"

int16_t screen_rows = 24;
int16_t screen_columns = 80;
int16_t pending_redraw, cmdline_redraw_due, cmdline_clear_due, screen_update_busy;

void scr_request_redraw(int kind) { if (kind > pending_redraw) pending_redraw = (int16_t)kind; }
void scr_request_redraw_all(int kind) { scr_request_redraw(kind); }
void scr_request_redraw_buffer(int kind) { scr_request_redraw(kind); }
void scr_update(int kind) { pending_redraw = 0; }
int scr_valid(int do_alloc) { return FALSE; }
int scr_alloc(int keep) { return OK; }
void scr_clear() {}
void scr_putc(int c, int row, int col, int attr) {}
void scr_puts(const char* text, int row, int col, int attr) {}
void scr_fill(int start_row, int end_row, int start_col, int end_col, int first_char,
              int other_char, int attr) {}
int scr_insert_lines(int offset, int row, int count, int end) { return FAIL; }
int scr_delete_lines(int offset, int row, int count, int end, int force) { return FAIL; }
void scr_goto(int row, int col) {}
void scr_start_attr(int attr) {}
void scr_stop_attr() {}
void scr_cursor_on() {}
void scr_cursor_off() {}
void scr_set_cursor() {}
void scr_mode_message() {}
int scr_can_redraw() { return FALSE; }
void scr_message_delay(int for_insert) {}
void scr_intro() {}
