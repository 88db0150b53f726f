// The least of resetting and clamping windows that editing another file
// needs, until the window layout provides them.
#include "buffers/layout.h"
#include "buffers/records.h"
#include "display/screen.h"

void window_reset_empty(Window* win) {
    win->cursor = Pos{1, 0};
    win->wanted_col = 0;
    win->set_wanted_col = FALSE;
    win->top_line = 1;
    win->left_col = 0;
    win->skip_col = 0;
    win->valid = 0;
    win->rows_valid = 0;
    win->redraw_kind = REDRAW_ALL_LINES;
    win->redraw_status = TRUE;
}

void layout_clamp_to_buffer(Buffer* buf) {
    LineNr count = buf->store.line_count > 0 ? buf->store.line_count : 1;
    for (Window* w = first_window; w; w = w->next) {
        if (w == cur_window || w->buffer != buf) continue;
        if (w->cursor.lnum > count) w->cursor = Pos{count, 0};
        if (w->top_line > count) w->top_line = count;
        w->valid = 0;
        w->redraw_kind = REDRAW_ALL_LINES;
    }
}
