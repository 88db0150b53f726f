// Undo and redo: saving lines before a change.
#pragma once

#include "util/types.h"

// The user chose to go on without undo after memory ran out: saving
// succeeds without saving until the key reader next reads keys.
extern int16_t undo_disabled;

// Each save returns OK or FAIL; FAIL means the caller must not change.
int u_save_range(LineNr top, LineNr bottom);
int u_save_cursor_line();
int u_save_changed_line(LineNr lnum);
int u_save_inserted_line(LineNr lnum);
int u_save_deleted_lines(LineNr lnum, LineNr count);
// Closes the current undo step: the next change starts a new one.
void u_close_step();
// Forgets the line kept for "U".
void u_forget_line();
