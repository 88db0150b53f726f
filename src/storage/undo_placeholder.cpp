// Stand-in for the undo history until it is kept: every save succeeds
// without recording anything, as when the user goes on without undo.
#include "storage/undo.h"

int16_t undo_disabled;

int u_save_range(LineNr top, LineNr bottom) { return OK; }
int u_save_cursor_line() { return OK; }
int u_save_changed_line(LineNr lnum) { return OK; }
int u_save_inserted_line(LineNr lnum) { return OK; }
int u_save_deleted_lines(LineNr lnum, LineNr count) { return OK; }
void u_close_step() {}
void u_forget_line() {}
