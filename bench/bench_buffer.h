// A buffer set up as the editor has it before loading its file, for the
// benchmarks that load a file in their own process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "options/option.h"
#include "storage/line_store.h"
#include "util/memory.h"

// A buffer without a name in a window of its own, both current, with the
// default options but the memory ones of the benchmarks ('maxmem' 256 KB,
// 'maxmemtot' 5120 KB, 'updatecount' 200, a swap file) and no messages on
// the standard error stream.
inline Buffer* new_bench_buffer() {
    Buffer* buf = (Buffer*)calloc(1, sizeof(Buffer));
    Window* win = (Window*)calloc(1, sizeof(Window));
    win->buffer = buf;
    first_buffer = last_buffer = cur_buffer = buf;
    first_window = last_window = cur_window = win;
    opt_init_startup();
    p_maxmem = 256;
    p_maxmemtot = 5120;
    p_updatecount = 200;
    buf->p_swapfile = TRUE;
    io_buffer = (char*)mem_alloc_clear(IO_BUFFER_SIZE);
    main_modes.silent_batch = TRUE;
    return buf;
}

// The same buffer for `path`; buffer_open(FALSE) then reads the file as
// the editor loads a buffer's file.
inline Buffer* new_file_buffer(const char* path) {
    Buffer* buf = new_bench_buffer();
    buf->full_name = strdup(path);
    buf->name = buf->full_name;
    buf->flags = BUF_CHECK_READONLY | BUF_NEVER_LOADED;
    return buf;
}

// Reads the file in 64 KB pieces and appends every line to the current
// buffer's new line store with ml_insert_line(..., for_reading), as the file
// reader does; then removes the empty line the new store began with.
inline int append_file_lines(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return FAIL;
    std::vector<char> chunk(1 << 16);
    std::string carry;
    LineNr lnum = 0;
    size_t got;
    while ((got = fread(chunk.data(), 1, chunk.size(), f)) > 0) {
        char* p = chunk.data();
        char* end = p + got;
        while (char* nl = (char*)memchr(p, '\n', (size_t)(end - p))) {
            if (!carry.empty()) {
                carry.append(p, (size_t)(nl - p));
                if (ml_insert_line(lnum, carry.c_str(), (int32_t)carry.size() + 1, TRUE) == FAIL) return FAIL;
                carry.clear();
            } else if (ml_insert_line(lnum, p, (int32_t)(nl - p) + 1, TRUE) == FAIL) {
                return FAIL;
            }
            ++lnum;
            p = nl + 1;
        }
        carry.append(p, (size_t)(end - p));
    }
    fclose(f);
    ml_remove_line(cur_buffer->store.line_count, FALSE);
    return OK;
}
