// Frees every window and buffer a test made, with what they own, and clears
// the lists, the name index and the current window and buffer.
#pragma once

#include "buffers/buffer_list.h"

inline void free_windows_and_buffers() { bl_free_all(); }
