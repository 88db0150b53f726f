// The window layout: the list of windows on the screen.
#include "buffers/layout.h"

#include "buffers/records.h"
#include "options/option_vars.h"
#include "storage/undo.h"
#include "util/memory.h"

// A new window after `after` (or first), zero-filled and initialised.
Window* window_new(Window* after) {
    Window* win = (Window*)mem_alloc_clear(sizeof(Window));
    if (!win) return nullptr;
    win->prev = after;
    if (after) {
        win->next = after->next;
        if (after->next) after->next->prev = win;
        else last_window = win;
        after->next = win;
    } else {
        win->next = first_window;
        if (first_window) first_window->prev = win;
        else last_window = win;
        first_window = win;
    }
    window_init(win);
    return win;
}

void window_init(Window* win) {
    win->cursor.lnum = 1;
    win->cursor.col = 0;
    win->top_line = 1;
    win->bottom_line = 2;
    win->fraction_row = -1;
    win->p_wrap = 1;
}

// Only one window fits until the layout can split the screen.
int layout_open_several(int count) { return 1; }

int layout_one_real_window() { return first_window == last_window; }

void layout_equalize(Window* next_current, int clear_screen) {}

void layout_enter(Window* win, int sync_undo) {
    // An undo step never spans two buffers.
    if (sync_undo && cur_buffer && win->buffer != cur_buffer) u_close_step();
    cur_window = win;
    cur_buffer = win->buffer;
}

int layout_min_rows() {
    if (!first_window) return 2;
    int32_t total = p_cmdheight;
    for (Window* w = first_window; w; w = w->next) total += w->status_height + p_winminheight;
    if (p_winminheight == 0) ++total;  // the current window needs a line
    return (int)total;
}
