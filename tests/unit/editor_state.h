// Frees every window and buffer a test made, with what they own, and clears
// the lists and the current window and buffer.
#pragma once

#include "buffers/records.h"
#include "options/option.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"

inline void free_windows_and_buffers() {
    while (Window* w = first_window) {
        first_window = w->next;
        mem_free(w->row_line);
        mem_free(w->row_count);
        mem_free(w);
    }
    while (Buffer* b = first_buffer) {
        first_buffer = b->next;
        u_clear_all(b);
        if (b->store.block_file) ml_discard(b, TRUE);
        mem_free(b->store.path);
        mem_free(b->full_name);
        mem_free(b->short_name);
        opt_free_buffer_options(b);
        mem_free(b);
    }
    last_window = nullptr;
    last_buffer = nullptr;
    cur_window = nullptr;
    cur_buffer = nullptr;
}
