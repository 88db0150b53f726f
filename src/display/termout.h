// The output stream of the screen: bytes for the window's text area.
#pragma once

void tc_out_str(const char* text);
void tc_out_flush();
// Drops output not yet flushed.
void tc_out_discard();
// Forgets where the screen cursor is, so the next move is absolute.
void tc_forget_cursor();
