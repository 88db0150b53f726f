// Stand-in for scrolling the current window by lines until the scrolling
// operations are built: the top line moves within the buffer and the cursor
// line is kept inside the window; 'scrolloff' is not applied yet.
#include "buffers/records.h"
#include "display/screen.h"
#include "modes/scroll.h"
#include "storage/line_store.h"

static LineNr last_line() {
    LineNr n = cur_buffer ? cur_buffer->store.line_count : 1;
    return n < 1 ? 1 : n;
}

static void cursor_column_in_line() {
    Window* w = cur_window;
    const char* line = scr_get_line(w->buffer, w->cursor.lnum, FALSE);
    int len = 0;
    while (line[len]) ++len;
    if (w->cursor.col >= len) w->cursor.col = (ColNr)(len > 0 ? len - 1 : 0);
}

void view_scroll_up(int32_t count) {
    Window* w = cur_window;
    if (!w || count <= 0) return;
    LineNr top = w->top_line + count;
    if (top > last_line()) top = last_line();
    scr_set_top_line(w, top);
    if (w->cursor.lnum < w->top_line) {
        w->cursor.lnum = w->top_line;
        cursor_column_in_line();
    }
    scr_note_cursor_moved(w);
}

void view_scroll_down(int32_t count) {
    Window* w = cur_window;
    if (!w || count <= 0) return;
    LineNr top = w->top_line - count;
    if (top < 1) top = 1;
    scr_set_top_line(w, top);
    scr_forget_bottom_line_of(w);
    scr_ensure_bottom_line();
    if (w->cursor.lnum >= w->bottom_line && w->bottom_line > w->top_line) {
        w->cursor.lnum = w->bottom_line - 1;
        cursor_column_in_line();
    }
    scr_note_cursor_moved(w);
}

void view_keep_margin() {}
