// Text edits shared by the editing modes: indent, inserting and deleting
// characters and lines, opening a line, screen rows of lines. They work on
// the current window's cursor in the current buffer; moving the cursor is
// modes/cursor_moves.h, marking the buffer changed buffers/buffer_changed.h.
#pragma once

#include "core/types.h"

// --- Indent --------------------------------------------------------------------

int ln_indent_width(const char* text);
int ln_get_indent();
int ln_get_indent_of(LineNr lnum);
void ln_set_indent(int width, int remove_old);
int ln_in_indent(int extra);

// --- Characters and lines ------------------------------------------------------

int ln_char_at(Pos pos);
int ln_char_cursor();
void ln_put_char_cursor(int c);
void ln_ins_char(int c);
// The same for one character of ch_len bytes (at most 4).
void ln_ins_char_bytes(const char* ch, int ch_len);
void ln_ins_str(const char* text);
int ln_del_char(int fix_pos);
int ln_del_chars(int count, int fix_pos);
void ln_truncate(int fix_pos);
void ln_del_lines(int32_t count, int can_update, int save_undo);
int ln_open_line(int direction, int redraw, int del_spaces, int second_line_indent);

// --- Screen rows -----------------------------------------------------------------

int ln_screen_rows(LineNr lnum);
int ln_screen_rows_upto(LineNr lnum, int column);
int32_t ln_screen_rows_range(LineNr first, LineNr last);
int ln_list_off();
