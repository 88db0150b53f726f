// Least version of editing a file in the current window: the buffer is
// found by number or name (a new empty one for no name), the window shows
// it and it is loaded when it was not. No "+command", no timestamp check,
// no remembered line.
#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/records.h"
#include "options/option.h"

int edit_file(int number, int flags, LineNr lnum, const char* command, const char* short_name,
              const char* full_name) {
    Buffer* target = nullptr;
    if (number != 0) {
        for (Buffer* b = first_buffer; b; b = b->next)
            if (b->number == number) target = b;
    } else {
        target = bl_new(full_name, short_name, 0, FALSE);
    }
    if (!target || (flags & EF_ADD_ONLY)) return FAIL;
    Window* win = cur_window;
    if (target != cur_buffer) {
        win->alt_number = cur_buffer->number;
        opt_copy_buffer_options(target, cur_buffer, COPY_ON_ENTER);
        buffer_close(!(flags & EF_HIDE), FALSE, cur_buffer, win);
        win->buffer = target;
        cur_buffer = target;
        ++target->window_count;
        win->cursor.lnum = 1;
        win->cursor.col = 0;
        win->top_line = 1;
        win->bottom_line = 2;
        win->valid = 0;
        win->redraw_kind = REDRAW_ALL_LINES;
        win->redraw_status = TRUE;
    }
    win->context_mark.lnum = 1;
    win->context_mark.col = 0;
    if (!target->store.block_file) return buffer_open(FALSE);
    if (lnum > 0 && lnum <= target->store.line_count) win->cursor.lnum = lnum;
    return OK;
}
