// Cursor moves in the current window's current line and buffer: to the
// start of the line, character and line steps, position steps through the
// buffer, keeping the cursor inside the text and in view.
#pragma once

#include "core/types.h"

#define BOL_NONBLANK 1
#define BOL_IF_SOL 2
#define BOL_NOT_NUL 4

// The cursor may stand on the NUL after the last character.
int ln_nul_allowed();
int ln_to_screen_col(int wcol);
void ln_begin_line(int flags);
int ln_step_right();
int ln_step_left();
int ln_cursor_up(int32_t n, int update_top);
int ln_cursor_down(int32_t n, int update_top);
int ln_pos_inc(Pos* pos);
int ln_pos_inc_line(Pos* pos);
int ln_pos_dec(Pos* pos);
int ln_pos_dec_line(Pos* pos);
void ln_clamp_cursor_line();
void ln_clamp_cursor_col();
void ln_clamp_cursor();
// The cursor is on a line of the current buffer and at most just past its
// end: the rule ln_clamp_cursor establishes, for the invariant checks.
bool ln_cursor_in_line();
int ln_after_left_col_change();
