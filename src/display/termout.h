// Short names for the screen output used by the exit code: writing text to
// the output buffer, flushing it, dropping it, and forgetting where the
// cursor is.
#pragma once

void tc_out_str(const char* text);
void tc_out_flush();
// Drops output not yet flushed.
void tc_out_discard();
// Forgets where the screen cursor is, so the next move is absolute.
void tc_forget_cursor();
