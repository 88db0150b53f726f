// Text edits shared by the editing modes: indent, inserting and deleting
// characters and lines, opening a line, screen rows of lines, marking the
// buffer changed and raw keys. They work on the current window's cursor in
// the current buffer; moving the cursor is modes/cursor_moves.h.
#pragma once

#include "core/types.h"

struct Buffer;

// Some buffer was changed since the flag was last cleared (the mouse code
// redraws the other windows on the buffer when it finds it set).
extern int16_t buffer_changed_since_check;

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

// --- The changed flag ------------------------------------------------------------

void ln_changed();
void ln_unchanged(Buffer* buf, int also_fileformat);
void ln_readonly_warning(int col);

// --- Keys for prompts ------------------------------------------------------------

// A key read directly from the GUI's input, bypassing the typeahead and
// mappings.
int ln_read_raw_key();
int32_t ln_get_number(int colon_allowed);
