// The version number, the current buffer and window, the buffer and window
// lists, the start's modes, the main loop's flags, and the command file
// being sourced.
#include "core/globals.h"
#include "core/records.h"

const char* const version_short = "5.6";

Buffer* cur_buffer;
Window* cur_window;
Buffer* first_buffer;
Buffer* last_buffer;
Window* first_window;
Window* last_window;
Window* prev_window;

MainModes main_modes;
MainFlags main_flags;
SourceState source_state;
