// Stand-in for the terminal layer until the terminal codes exist: keeps the
// full-screen flag and the terminal mode; there is no output to send yet.
#include "display/termcodes.h"

int16_t full_screen_active;
static int16_t terminal_mode = TC_MODE_COOKED;

void tc_flush() {}
void tc_set_mode(int mode) { terminal_mode = (int16_t)mode; }
void tc_start_fullscreen() { full_screen_active = TRUE; }
void tc_stop_fullscreen() { full_screen_active = FALSE; }
