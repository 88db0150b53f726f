// The exit code's names for the output buffer of the terminal codes.
#include "display/termout.h"

#include "display/screen.h"
#include "display/termcodes.h"

void tc_out_str(const char* text) { tc_write_str(text); }
void tc_out_flush() { tc_flush(); }
void tc_out_discard() { tc_discard_output(); }
void tc_forget_cursor() { scr_forget_cursor(); }
