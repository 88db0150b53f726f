// The window layout: splitting a window, opening several at startup,
// closing one and keeping only the current one.
#include "buffers/layout.h"

#include <cstring>

#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "util/memory.h"

// ---------------------------------------------------------------------------
// Splitting

// Rows needed and rows available for a split of the current window.
static int split_has_room(int needs_status, int need_winheight) {
    // Rows needed: the new status line, plus either winheight for the new window and winminheight
    // for the old one, or winminheight for both, plus an extra status line if needed. Example with
    // winminheight 1: 2*1+0+1 = 3. With 'equalalways' every other window lends its rows but must
    // keep winminheight.
    int64_t needed = need_winheight ? needs_status + (int64_t)p_winminheight + p_winheight + 1
                                    : 2 * (int64_t)p_winminheight + needs_status + 1;
    int64_t available = cur_window->height;
    if (p_equalalways)
        for (Window* w = first_window; w; w = w->next)
            if (w != cur_window) {
                available += w->height;
                needed += p_winminheight;
            }
    return available >= needed;
}

// What the new window takes over from the window it was split from.
static void copy_window_state(Window* to, Window* from) {
    to->buffer = from->buffer;
    // The buffer is now shown in one more window.
    ++from->buffer->window_count;
    to->cursor = from->cursor;
    to->wanted_col = from->wanted_col;
    to->set_wanted_col = from->set_wanted_col;
    to->top_line = from->top_line;
    to->left_col = from->left_col;
    to->context_mark = from->context_mark;
    to->prev_context_mark = from->prev_context_mark;
    to->alt_number = from->alt_number;
    to->arg_index = from->arg_index;
    to->arg_index_invalid = from->arg_index_invalid;
    to->fraction = from->fraction;
    to->fraction_row = from->fraction_row;
    to->p_list = from->p_list;
    to->p_number = from->p_number;
    to->p_wrap = from->p_wrap;
    to->p_scroll = from->p_scroll;
    // Tag names are duplicated with text_save so each window owns its strings. Entries past
    // TAG_STACK_SIZE are not copied.
    for (int i = 0; i < from->tag_stack_len && i < TAG_STACK_SIZE; ++i) {
        to->tag_stack[i] = from->tag_stack[i];
        to->tag_stack[i].tag_name = from->tag_stack[i].tag_name ? text_save(from->tag_stack[i].tag_name) : nullptr;
    }
    to->tag_stack_index = from->tag_stack_index;
    to->tag_stack_len = from->tag_stack_len;
    // valid is cleared so the new window recomputes whatever it caches.
    to->valid = 0;
}

// A size of 0 means half the current height. Returns FAIL when there is no room or window_new
// fails, and otherwise enters the new window.
int layout_split(int32_t size, int redraw_now, int need_winheight) {
    Window* cur = cur_window;
    int equalize_after = p_equalalways && size == 0;
    // A lone window with 'laststatus' 1 has no status line and must gain one when split.
    int needs_status = first_window == last_window && p_laststatus == 1 && cur->status_height == 0;
    if (!split_has_room(needs_status, need_winheight)) {
        mp_error("Not enough room");
        return FAIL;
    }
    int32_t old_height = cur->height;
    if (needs_status) {
        cur->status_height = 1;
        --old_height;
        layout_window_height(cur, (int)old_height);
    }
    // Example: old_height 20 and winminheight 1 give size 10 (the cap is 20-1-1 = 18). The current
    // window then gets 20-10-1 = 9 rows, with one row going to the new status line.
    if (size == 0) size = old_height / 2;
    if (size > old_height - p_winminheight - 1) size = old_height - p_winminheight - 1;
    if (size < p_winminheight) size = p_winminheight;

    // The new window is linked after cur when 'splitbelow' is set, otherwise after cur->prev,
    // which puts it above cur.
    Window* win = window_new(p_splitbelow ? cur : cur->prev);
    if (!win) return FAIL;
    copy_window_state(win, cur);
    layout_window_height(win, (int)size);
    layout_window_height(cur, (int)(old_height - size - 1));
    // Below: the new window starts after cur's new status line and inherits cur's status height,
    // since it may now be last. Above: it takes cur's row and a status line, and cur moves down by
    // size+1.
    if (p_splitbelow) {
        win->win_row = (int16_t)(cur->win_row + cur->height + 1);
        win->status_height = cur->status_height;
        cur->status_height = 1;
    } else {
        win->win_row = cur->win_row;
        win->status_height = 1;
        cur->win_row = (int16_t)(cur->win_row + size + 1);
    }
    win->redraw_kind = cur->redraw_kind = REDRAW_ALL_LINES;
    win->redraw_status = cur->redraw_status = TRUE;

    if (needs_status) {
        // The status line took the command line's former first row.
        mp_state.info_column = scr_grid.columns;
        mp_state.row = (int16_t)(scr_grid.rows - 1);
        mp_state.col = 0;
    }
    // Equalising happens when no size was asked for under 'equalalways', or when the split left
    // cur below winminheight.
    if (equalize_after || cur->height < p_winminheight) layout_equalize(win, FALSE);
    layout_enter(win, FALSE);
    if (redraw_now) scr_update(REDRAW_ALL_LINES);
    else scr_request_redraw(REDRAW_ALL_LINES);
    return OK;
}

// most estimates how many windows fit. Example: height 24, status 1, winminheight 1, winheight 1
// gives (24+1+1-1)/2 = 12. Returns how many windows exist afterwards, which is count when every
// split succeeds.
int layout_open_several(int count) {
    Window* cur = cur_window;
    int32_t most = (cur->height + cur->status_height + p_winminheight - p_winheight) / (p_winminheight + 1);
    if (most < 2) most = 2;
    if (count > most) count = most;
    if ((p_laststatus == 2 || (p_laststatus == 1 && count > 1)) && !cur->status_height) {
        cur->status_height = 1;
        layout_window_height(cur, cur->height - 1);
    }
    int16_t saved_splitbelow = p_splitbelow;
    p_splitbelow = FALSE;
    int remaining;
    // 'splitbelow' is off, so each split goes above and the new window becomes current. Example:
    // h=24 with 2 remaining gives 24-22/3-1 = 16, and cur keeps 7. Then h=16 with 1 remaining
    // gives 8 and 7, so the heights end up 8, 7, 7.
    for (remaining = count - 1; remaining > 0; --remaining) {
        int32_t h = cur_window->height;
        if (layout_split(h - (h - remaining) / (remaining + 1) - 1, FALSE, FALSE) == FAIL) break;
    }
    p_splitbelow = saved_splitbelow;
    return count - remaining;
}

// ---------------------------------------------------------------------------
// Closing

// Removes the last window's status line when 'laststatus' no longer wants it.
static void drop_unwanted_last_status() {
    Window* last = last_window;
    // The last status line goes when 'laststatus' is 0, or when it is 1 and only one window is
    // left.
    if (last->status_height && (p_laststatus == 0 || (p_laststatus == 1 && first_window == last))) {
        last->status_height = 0;
        layout_window_height(last, last->height + 1);
        mp_state.info_column = scr_grid.columns;
    }
}

void layout_close(int free_buffer, Window* win) {
    if (first_window == last_window) {
        mp_error("Cannot close last window");
        return;
    }
    Window* receiver;
    int takes_row;
    // The window below receives the rows when 'splitbelow' is off and one exists, or when win is
    // first. It also takes win's row. Otherwise the window above grows downwards.
    if ((!p_splitbelow && win->next) || !win->prev) {
        receiver = win->next;
        takes_row = TRUE;
    } else {
        receiver = win->prev;
        takes_row = FALSE;
    }
    Buffer* buf = win->buffer;
    // buffer_close may delete win itself, so the list is searched before win is touched again.
    buffer_close(free_buffer, FALSE, buf, win);
    // Closing the buffer may have closed the window too.
    int exists = FALSE;
    for (Window* w = first_window; w; w = w->next)
        if (w == win) exists = TRUE;
    if (!exists) return;

    int was_current = win == cur_window;
    if (takes_row) receiver->win_row = win->win_row;
    // The receiver absorbs win's text rows and its status line.
    layout_window_height(receiver, receiver->height + win->height + win->status_height);
    window_delete(win);
    // cur_window is moved off win before equalising and entering, so neither sees the deleted
    // window.
    if (was_current) cur_window = receiver;
    if (p_equalalways) layout_equalize(receiver, FALSE);
    if (was_current) layout_enter_ext(receiver, FALSE, TRUE);
    drop_unwanted_last_status();
    layout_recompute_rows();
    scr_update(REDRAW_ALL_LINES);
}

// ---------------------------------------------------------------------------
// Only the current window

// A buffer that may be left without a window.
static int may_abandon(Buffer* buf, int force) {
    // buffer_autowrite runs only when the earlier tests fail. A forced close still proceeds when
    // the write fails.
    return p_hidden || !buffer_is_changed(buf) || buf->window_count > 1 || buffer_autowrite(buf, force) == OK || force;
}

void layout_only(int message, int force) {
    if (first_window == last_window) {
        if (message) mp_show("Already only one window");
        return;
    }
    for (Window* w = first_window; w;) {
        // next is saved because w may be deleted in this step.
        Window* next = w->next;
        if (w != cur_window && may_abandon(w->buffer, force)) {
            buffer_close(!p_hidden && !buffer_is_changed(w->buffer), FALSE, w->buffer, w);
            int exists = FALSE;
            for (Window* x = first_window; x; x = x->next)
                if (x == w) exists = TRUE;
            if (exists) {
                // The rows go to the window above, or for the first window
                // to the one below, which also takes its row.
                Window* receiver = w->prev ? w->prev : w->next;
                if (!w->prev) receiver->win_row = w->win_row;
                layout_window_height(receiver, receiver->height + w->height + w->status_height);
                window_delete(w);
            }
        }
        w = next;
    }
    // If other windows remain, their buffers could not be abandoned.
    if (first_window == last_window) {
        if (cur_window->status_height && p_laststatus != 2) {
            cur_window->status_height = 0;
            layout_window_height(cur_window, cur_window->height + 1);
            mp_state.info_column = scr_grid.columns;
        }
    } else {
        mp_error("Other window contains changes");
    }
    layout_recompute_rows();
    // Without a message the screen is not updated here.
    if (message) scr_update(REDRAW_ALL_LINES);
}
