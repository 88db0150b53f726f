// The window layout: the list of windows on the screen.
#include "buffers/layout.h"

#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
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
    // Counted wide: the options may hold any 32-bit value.
    int64_t total = p_cmdheight;
    for (Window* w = first_window; w; w = w->next) total += w->status_height + (int64_t)p_winminheight;
    if (p_winminheight == 0) ++total;  // the current window needs a line
    return total > SCREEN_SIZE_MAX ? SCREEN_SIZE_MAX : (int)total;
}

// Every window's first row from the heights above it.
static void windows_rows_from_heights() {
    int row = 0;
    for (Window* w = first_window; w; w = w->next) {
        if (w->win_row != row) {
            w->win_row = (int16_t)row;
            w->redraw_status = TRUE;
        }
        w->redraw_kind = REDRAW_ALL_LINES;
        row += w->height + w->status_height;
    }
}

void layout_cmdheight_changed(int32_t old) {
    if (!full_screen_active || !last_window) {
        // While the editor starts without a screen, the screen start sizes
        // the windows; the command line must leave them the rows they need
        // of the 'lines' the screen starts with.
        int32_t room = p_lines - (layout_min_rows() - p_cmdheight);
        if (p_cmdheight > room && room >= 1) {
            p_cmdheight = room;
            mp_error("Not enough room");
        }
        return;
    }
    int32_t grow = p_cmdheight - old;
    if (grow > 0) {
        // The lines come from the last window and then the windows above
        // it, each down to 'winminheight' (the current window to one line).
        int32_t missing = grow;
        for (Window* w = last_window; w && missing > 0; w = w->prev) {
            int32_t keep = p_winminheight > 0 ? p_winminheight : (w == cur_window ? 1 : 0);
            int32_t take = w->height - keep;
            if (take > missing) take = missing;
            if (take > 0) {
                w->height = (int16_t)(w->height - take);
                missing -= take;
            }
        }
        p_cmdheight -= missing;
        windows_rows_from_heights();
        mp_compute_command_row();
        scr_fill(command_row, screen_rows, 0, screen_columns, ' ', ' ', 0);
        mp_row = command_row;
        // Given on the cleared area, where it can be read.
        if (missing > 0) mp_error("Not enough room");
    } else if (grow < 0) {
        mp_compute_command_row();
        if (mp_row < command_row) mp_row = command_row;
        last_window->height = (int16_t)(last_window->height - grow);
        windows_rows_from_heights();
    }
    cmdline_redraw_due = TRUE;
}
