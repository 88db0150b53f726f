// A buffer set up as the editor has it before loading its file, for the
// benchmarks that load a file in their own process.
#pragma once

#include <cstdlib>
#include <cstring>

#include "buffers/buffer_list.h"
#include "buffers/records.h"
#include "options/option.h"
#include "options/option_vars.h"
#include "startup/globals.h"
#include "util/memory.h"

// A buffer for `path` in a window of its own, both current, with the
// default options but the memory ones of the benchmarks ('maxmem' 256 KB,
// 'maxmemtot' 5120 KB, 'updatecount' 200, a swap file) and no messages on
// the standard error stream; buffer_open(FALSE) then reads the file.
inline Buffer* new_file_buffer(const char* path) {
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
    silent_batch = TRUE;
    buf->full_name = strdup(path);
    buf->name = buf->full_name;
    buf->flags = BUF_CHECK_READONLY | BUF_NEVER_LOADED;
    return buf;
}
