// Least version of a window leaving its buffer: the window count goes down
// and the cursor is remembered; the text always stays loaded (as a hidden
// buffer), so nothing is ever lost. Writing by 'autowrite' is not offered.
#include "buffers/buffer_list.h"
#include "buffers/records.h"
#include "storage/undo.h"

void buffer_close(int unload, int del, Buffer* buf, Window* win) {
    if (!buf) return;
    if (buf->window_count > 0) --buf->window_count;
    if (buf->window_count == 0 && win) buf->last_left_pos = win->cursor;
    if (buf == cur_buffer) u_close_step();
}

int buffer_autowrite(Buffer* buf, int force) { return FAIL; }
