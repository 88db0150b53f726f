// The editor's global state as a test starts from it: each subsystem's own
// reset, run before every test of the suite (editor_state.cpp registers it),
// so that tests run in one process as they do one per process.
#pragma once

#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/records.h"
#include "util/memory.h"

// The editor's global state reset as a start begins (no window, options at
// their defaults, the key reader empty), and the Windows layer's input.
void editor_state_reset();

inline void free_windows_and_buffers() { bl_free_all(); }

// The first window on a new empty buffer, as a start opens them (the reset
// leaves none), and the shared I/O buffer the messages are made in.
inline void open_first_window() {
    cur_window = window_new(nullptr);
    cur_buffer = bl_new(nullptr, nullptr, 0, FALSE);
    cur_window->buffer = cur_buffer;
    cur_buffer->window_count = 1;
    if (!io_buffer) io_buffer = (char*)mem_alloc_clear(IO_BUFFER_SIZE);
}
