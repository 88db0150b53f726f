// Least version of a window leaving its buffer: the window count goes down
// and the cursor is remembered. When no window shows the buffer any more and
// unloading was asked for, its text and undo history are freed and the
// buffer stays in the list as not loaded (also a buffer without a name:
// nothing else may still point at it then). Writing by 'autowrite' is not
// offered.
#include "buffers/buffer_list.h"
#include "buffers/records.h"
#include "storage/line_store.h"
#include "storage/undo.h"

// Marks a buffer as not loaded.
static void buffer_clear(Buffer* buf) {
    buf->store.line_count = 1;
    buf->changed = FALSE;
    buf->p_endofline = TRUE;
    buf->store.flags = LS_EMPTY_BUFFER;
}

void buffer_close(int unload, int del, Buffer* buf, Window* win) {
    if (!buf) return;
    if (buf->window_count > 0) --buf->window_count;
    if (buf->window_count == 0 && win) buf->last_left_pos = win->cursor;
    if (buf->window_count > 0 || !unload) {
        if (buf == cur_buffer) u_close_step();
        return;
    }
    ml_discard(buf, TRUE);
    u_clear_all(buf);
    buffer_clear(buf);
}

int buffer_autowrite(Buffer* buf, int force) { return FAIL; }
