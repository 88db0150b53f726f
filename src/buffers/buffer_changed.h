// Marking a buffer changed or unchanged.
#pragma once

#include "core/types.h"

struct Buffer;

// Some buffer was changed since the flag was last cleared (the mouse code
// redraws the other windows on the buffer when it finds it set).
extern int16_t buffer_changed_since_check;

// The current buffer was changed: the first change warns about a readonly
// file, opens the swap file when there is none yet and redraws the status
// lines that show the flag.
void buffer_set_changed();
// The buffer is saved (or back to its saved text); also_fileformat: its
// 'fileformat' as it is now counts as the saved one.
void buffer_set_unchanged(Buffer* buf, int also_fileformat);
// "Warning: Changing a readonly file" at the first change of a readonly
// buffer, the message starting at column col of the last row.
void buffer_readonly_warning(int col);
