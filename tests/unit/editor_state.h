// The editor's global state as a test starts from it: each subsystem's own
// reset, run before every test of the suite (editor_state.cpp registers it),
// so that tests run in one process as they do one per process.
#pragma once

#include "buffers/buffer_list.h"

// The editor's global state reset as a start begins (no window, options at
// their defaults, the key reader empty), and the Windows layer's input.
void editor_state_reset();

inline void free_windows_and_buffers() { bl_free_all(); }
