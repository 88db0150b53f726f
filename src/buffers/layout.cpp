// The window layout: window records, entering a window and the rows the
// windows take on the screen.
#include "buffers/layout.h"

#include "core/checks.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/scrollbar.h"
#include "modes/cursor_moves.h"
#include "modes/normal.h"
#include "options/option.h"
#include "storage/undo.h"
#include "util/memory.h"

// ---------------------------------------------------------------------------
// Window records

// A window record with its two scrollbars after it, in one allocation that
// freeing the window frees.
struct WindowWithScrollbars {
    // The window comes first, so its address is the block's, and freeing the window frees the
    // scrollbars too.
    Window window;
    Scrollbar scrollbars[2];
};

Window* window_new(Window* after) {
    auto* block = (WindowWithScrollbars*)mem_alloc_clear(sizeof(WindowWithScrollbars));
    if (!block) return nullptr;
    Window* win = &block->window;
    // The scrollbars live in the block itself and need no separate allocation.
    win->scrollbars = block->scrollbars;
    if (scr_alloc_row_table(win) == FAIL) {
        // Freeing win frees the whole block. The window is not yet linked, so the list is
        // unchanged on failure.
        mem_free(win);
        return nullptr;
    }
    win->prev = after;
    // The window is linked after `after`, or in front of first_window when `after` is null.
    // last_window moves when the new window ends the list.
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
    // The zero fill of mem_alloc_clear covers every field that window_init does not set.
    window_init(win);
    gui_calls.create_window_scrollbars(win);
    kez_assert((win->prev ? win->prev->next : first_window) == win &&
               (win->next ? win->next->prev : last_window) == win);
    return win;
}

void window_init(Window* win) {
    win->cursor.lnum = 1;
    win->cursor.col = 0;
    win->top_line = 1;
    win->bottom_line = 2;
    win->fraction = 0;
    // -1 marks the fraction row as not yet known.
    win->fraction_row = -1;
    win->p_wrap = 1;
}

void window_delete(Window* win) {
    kez_assert((win->prev ? win->prev->next : first_window) == win &&
               (win->next ? win->next->prev : last_window) == win);
    // prev_window must not keep pointing at the freed window.
    if (prev_window == win) prev_window = nullptr;
    mem_free(win->row_line);
    mem_free(win->row_count);
    // At most TAG_STACK_SIZE entries are freed, even if tag_stack_len is larger.
    for (int i = 0; i < win->tag_stack_len && i < TAG_STACK_SIZE; ++i) mem_free(win->tag_stack[i].tag_name);
    gui_calls.destroy_window_scrollbars(win);
    if (win->prev) win->prev->next = win->next;
    else first_window = win->next;
    if (win->next) win->next->prev = win->prev;
    else last_window = win->prev;
    // The window is the start of its block, so this frees the scrollbars as well.
    mem_free(win);
}

void window_reset_empty(Window* win) {
    win->redraw_kind = REDRAW_ALL_LINES;
    win->cursor.lnum = 1;
    win->cursor.col = 0;
    win->wanted_col = 0;
    win->context_mark.lnum = 1;
    win->context_mark.col = 0;
    win->prev_context_mark.lnum = 0;
    win->prev_context_mark.col = 0;
    win->top_line = 1;
    win->bottom_line = 2;
}

int layout_one_real_window() {
    int count = 0;
    for (Window* w = first_window; w; w = w->next)
        if (w == cur_window || !w->buffer || !w->buffer->is_help) ++count;
    return count < 2;
}

void layout_clamp_to_buffer(int include_current) {
    for (Window* w = first_window; w; w = w->next) {
        // Only windows on the current buffer are touched, and the current window only when
        // include_current is set.
        if (w->buffer != cur_buffer || (w == cur_window && !include_current)) continue;
        LineNr last = cur_buffer->store.line_count;
        if (w->cursor.lnum > last) w->cursor.lnum = last;
        if (w->top_line > last) w->top_line = last;
    }
}

// ---------------------------------------------------------------------------
// Entering a window

void layout_enter(Window* win, int sync_undo) { layout_enter_ext(win, sync_undo, FALSE); }

void layout_enter_ext(Window* win, int sync_undo, int current_is_invalid) {
    // With current_is_invalid, even the same window is entered again.
    if (win == cur_window && !current_is_invalid) return;
    int other_buffer = cur_buffer && win->buffer != cur_buffer;
    // An undo step never spans two buffers.
    if (sync_undo && other_buffer) u_close_step();
    // The buffer options are copied only when the entered window has a buffer and it differs from
    // the current one.
    if (other_buffer && win->buffer) opt_copy_buffer_options(win->buffer, cur_buffer, COPY_ON_ENTER | COPY_SKIP_HELP);
    // A current window that is invalid is neither remembered as the previous one nor redrawn.
    if (!current_is_invalid && cur_window) {
        prev_window = cur_window;
        cur_window->redraw_status = TRUE;
    }
    cur_window = win;
    cur_buffer = win->buffer;
    // The cursor is clamped only when the buffer has lines.
    if (cur_buffer && cur_buffer->store.line_count > 0) ln_clamp_cursor();
    kez_assert(cur_buffer == cur_window->buffer);
    scr_note_change_above_cursor();
    win->redraw_status = TRUE;
    // When Insert mode is to be resumed, the redraw kind is set to REDRAW_VALID.
    if (nm_state.resume_insert) win->redraw_kind = REDRAW_VALID;
    // A window lower than 'winheight' grows, but only when there are several windows.
    if (win->height < p_winheight && first_window != last_window) layout_set_height(p_winheight);
}

void layout_goto(Window* win) {
    // Visual mode ends when the other window shows another buffer.
    if (win->buffer != cur_buffer && vis_state.active) nm_end_visual();
    vis_state.reselect = FALSE;
    main_flags.pointer_to_cursor_due = TRUE;
    layout_enter(win, TRUE);
}

Window* layout_goto_buffer(Buffer* buf) {
    for (Window* w = first_window; w; w = w->next)
        if (w->buffer == buf) {
            layout_enter(w, TRUE);
            return w;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Rows

int layout_recompute_rows() {
    int row = 0;
    for (Window* w = first_window; w; w = w->next) {
        // Each start row is the sum of the heights and status lines above. Heights 10 and 5, each
        // with a status line, give rows 0 and 11, and 17 is returned.
        kez_assert(w->height >= 0 && (w->status_height == 0 || w->status_height == 1));
        if (w->win_row != row) {
            w->win_row = (int16_t)row;
            // A window that moved is redrawn whole, and a stronger pending redraw is kept.
            if (w->redraw_kind < REDRAW_ALL_LINES) w->redraw_kind = REDRAW_ALL_LINES;
            w->redraw_status = TRUE;
        }
        row += w->height + w->status_height;
    }
    return row;
}

bool layout_sound() {
    // With no current window there is nothing to find.
    bool current_found = !cur_window;
    int row = 0;
    const Window* above = nullptr;
    for (const Window* w = first_window; w; w = w->next) {
        // The back link, the sizes and the start row are checked for each window in turn.
        if (w->prev != above || w->height < 0 || w->status_height < 0 || w->status_height > 1 ||
            w->win_row != row)
            return false;
        if (w == cur_window) current_found = true;
        row += w->height + w->status_height;
        above = w;
    }
    return above == last_window && current_found && (!cur_window || cur_buffer == cur_window->buffer);
}

bool layout_rows_sound() {
    // A 'cmdheight' below 1 counts as one row.
    int32_t rows = p_cmdheight < 1 ? 1 : p_cmdheight;
    for (const Window* w = first_window; w; w = w->next) rows += w->height + w->status_height;
    return !last_window || rows == scr_grid.rows;
}

int layout_min_rows() {
    // With no windows, the result is 2.
    if (!first_window) return 2;
    // Counted wide: the options may hold any 32-bit value.
    int64_t total = p_cmdheight;
    // Each window needs its status line plus 'winminheight'. With two windows that have status
    // lines, 'cmdheight' 1 and 'winminheight' 1, the result is 5.
    for (Window* w = first_window; w; w = w->next) total += w->status_height + (int64_t)p_winminheight;
    if (p_winminheight == 0) ++total;  // the current window needs a line
    return total > SCREEN_SIZE_MAX ? SCREEN_SIZE_MAX : (int)total;
}
