// Startup and the command line.
#pragma once

#include "util/types.h"

[[noreturn]] void main_startup(int argc, char** argv);

struct Buffer;

// Global modes set from the command line.
extern int16_t ex_mode_on;       // run Ex command lines instead of Normal-mode commands
extern int16_t silent_batch;     // Ex mode without a terminal: no output at all
extern int16_t redraw_blocked;   // counter: the screen must not be redrawn

// Flags of the main loop.
extern int16_t app_is_exiting;   // the editor is on its way out
extern int16_t skip_next_redraw; // do not redraw before the next command
extern int16_t redraw_requested; // redraw even if stuffed input is waiting

// A file name (or, with one_name off, a list of names) for display, with the
// home directory shown as "~"; the result goes into dest (dest_size bytes).
void env_shorten_home(Buffer* buf, const char* name, char* dest, int dest_size, int one_name);
