// The window layout: one window per argument (":all") and one window per
// buffer (":ball", ":unhide").
#include "buffers/layout.h"

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/edit_file.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/marks.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "util/memory.h"

static int window_exists(Window* win) {
    // A window saved earlier may have been closed since.
    for (Window* w = first_window; w; w = w->next)
        if (w == win) return TRUE;
    return FALSE;
}

// Splits below the current window as the ":all" family does: 'splitbelow'
// and 'equalalways' forced on, half the height, 'winheight' required.
static int split_below_equal() {
    int16_t saved_sb = p_splitbelow;
    int16_t saved_ea = p_equalalways;
    p_splitbelow = TRUE;
    p_equalalways = TRUE;
    // The two options are restored whether or not the split succeeded.
    int result = layout_split(0, FALSE, TRUE);
    p_splitbelow = saved_sb;
    p_equalalways = saved_ea;
    return result;
}

// The first argument naming buf's file, or -1.
static int argument_of(Buffer* buf) {
    // A buffer without a name matches no argument.
    if (!buf->full_name) return -1;
    for (int i = 0; i < arglist_state.arg_count; ++i) {
        char full[NAME_BUFFER_SIZE];
        // Each argument is made absolute before comparing, and the first match wins.
        os_absolute_name(arglist_state.arg_list[i], full, sizeof full, FALSE);
        if (path_compare(full, buf->full_name, FALSE) == PATH_SAME) return i;
    }
    return -1;
}

// Closes a window whose buffer is not wanted; the buffer is unloaded unless
// 'hidden' is set or it is changed.
static void close_unwanted(Window* w) {
    // The buffer is freed only when 'hidden' is off and it has no changes.
    layout_close(!p_hidden && !buffer_is_changed(w->buffer), w);
}

void layout_open_per_argument(int32_t count, int force) {
    if (arglist_state.arg_count <= 0) return;
    mark_set_context();
    // One flag per argument: set when a window already shows that argument.
    char* has_window = (char*)mem_alloc_clear(arglist_state.arg_count);
    if (!has_window) return;
    main_flags.pointer_to_cursor_due = TRUE;

    // Windows that show an argument stay; the others are closed or reused.
    Window* reused = nullptr;
    for (Window* w = first_window; w;) {
        Window* next = w->next;
        // A buffer shown in two or more windows counts as no argument, so each of those windows is
        // closed or reused.
        int index = w->buffer->window_count < 2 ? argument_of(w->buffer) : -1;
        if (index >= 0) has_window[index] = TRUE;
        // arg_count matches no index of the loop below, which leaves such windows alone there.
        w->arg_index = (int16_t)(index >= 0 ? index : arglist_state.arg_count);
        if (index < 0) {
            // A changed buffer in its only window stays, unless 'hidden' or "!" allows leaving it.
            int keep = buffer_is_changed(w->buffer) && w->buffer->window_count <= 1 && !p_hidden && !force;
            if (!keep) {
                // With "!", the changed buffer is written if autowrite allows it before its window
                // goes.
                if (force && buffer_is_changed(w->buffer)) buffer_autowrite(w->buffer, force);
                // The last window cannot be closed, so it is kept to be reused for the first
                // argument needing a window.
                if (first_window == last_window) reused = w;
                else close_unwanted(w);
            }
        }
        w = next;
    }

    // A count of 0, below 0 or above the list's size means every argument.
    if (count <= 0 || count > arglist_state.arg_count) count = arglist_state.arg_count;
    // New windows are split below the last one.
    layout_enter(last_window, FALSE);
    int split_failed = FALSE;
    for (int i = 0; i < count && !main_flags.interrupt_pending; ++i) {
        if (i == arglist_state.arg_count - 1) arglist_state.arg_had_last = TRUE;
        if (has_window[i]) {
            for (Window* w = first_window; w; w = w->next)
                if (w->arg_index == i && w != cur_window) {
                    layout_move_below(w, cur_window);
                    break;
                } else if (w->arg_index == i) {
                    break;
                }
            continue;
        }
        // After one failed split, only windows that already exist are moved.
        if (split_failed) continue;
        // The reused window takes the place of a split, but only while it exists and is current.
        if (!(reused && window_exists(reused) && reused == cur_window)) {
            if (split_below_equal() == FAIL) {
                split_failed = TRUE;
                continue;
            }
        }
        reused = nullptr;
        cur_window->arg_index = (int16_t)i;
        // The old buffer is hidden when it has changes, so the edit never loses them.
        int hide = p_hidden || buffer_is_changed(cur_buffer);
        edit_file(0, hide ? EF_HIDE : 0, 0, nullptr, arglist_state.arg_list[i], arglist_state.arg_list[i]);
    }
    mem_free(has_window);
    layout_enter(first_window, FALSE);
    scr_request_redraw(REDRAW_ALL_LINES);
}

void layout_open_per_buffer(int32_t count, int all) {
    mark_set_context();
    main_flags.pointer_to_cursor_due = TRUE;
    // Windows sharing a buffer with another window go first.
    for (Window* w = first_window; w && first_window != last_window;) {
        Window* next = w->next;
        if (w->buffer->window_count > 1) layout_close(FALSE, w);
        w = next;
    }
    int32_t open = 0;
    for (Window* w = first_window; w; w = w->next) ++open;
    // A count of 0 or below effectively means no limit.
    if (count <= 0) count = 9999;

    layout_enter(last_window, FALSE);
    int split_failed = FALSE;
    for (Buffer* buf = first_buffer; buf && open < count; buf = buf->next) {
        // Without `all`, only loaded buffers get a window.
        if (!all && !buf->store.block_file) continue;
        Window* shown = nullptr;
        for (Window* w = first_window; w; w = w->next)
            if (w->buffer == buf) shown = w;
        if (shown) {
            if (shown != cur_window) layout_move_below(shown, cur_window);
            continue;
        }
        if (split_failed) continue;
        // A failed split still counts as an open window.
        if (split_below_equal() == FAIL) split_failed = TRUE;
        ++open;
        if (split_failed) continue;
        edit_file(buf->number, EF_HIDE, 0, nullptr, nullptr, nullptr);
        // On an interrupt, typeahead is flushed and no more windows open.
        if (main_flags.interrupt_pending) {
            input_flush(TRUE);
            break;
        }
    }
    layout_enter(first_window, FALSE);

    // Windows beyond count are closed from the bottom; a changed buffer's
    // window stays unless its buffer may be hidden.
    open = 0;
    for (Window* w = first_window; w; w = w->next) ++open;
    // Windows are closed from the bottom. A changed buffer's window goes only with 'hidden' or
    // after a successful autowrite. Otherwise it stays, and the count may remain above `count`.
    for (Window* w = last_window; w && open > count;) {
        Window* prev = w->prev;
        if (p_hidden || !buffer_is_changed(w->buffer) || buffer_autowrite(w->buffer, FALSE) == OK) {
            close_unwanted(w);
            --open;
        }
        w = prev;
    }
    scr_request_redraw(REDRAW_ALL_LINES);
}
