// Bringing the screen up to date: the whole screen, one window, the cursor
// line alone; scrolling part of a window; placing the cursor; mapping a
// mouse position to the text.
#include <cstring>

#include "core/checks.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/screen_private.h"
#include "display/termcodes.h"
#include "util/chars.h"
#include "util/mbchar.h"

static void raise_kind(Window* win, int kind) {
    if (kind > win->redraw_kind) win->redraw_kind = (int16_t)kind;
}

// After messages scrolled the screen up, the rows they pushed away are
// brought back by inserting rows at the top; the windows in the rows that
// come back blank are drawn again.
static int undo_message_scroll(int kind) {
    scr_state.cmdline_clear_due = TRUE;
    if (mp_state.scrolled_lines > scr_grid.rows - 5) return REDRAW_CLEAR;
    if (kind == REDRAW_CLEAR) return kind;
    scr_message_delay(FALSE);
    if (scr_insert_lines(0, 0, mp_state.scrolled_lines, scr_grid.rows) == FAIL) return REDRAW_CLEAR;
    for (Window* w = first_window; w; w = w->next) {
        if (w->win_row < mp_state.scrolled_lines) {
            raise_kind(w, REDRAW_ALL_LINES);
            w->rows_valid = 0;
        }
        if (w->status_height && w->win_row + w->height < mp_state.scrolled_lines) w->redraw_status = TRUE;
    }
    return kind;
}

// Whether the current window shows what it showed at its last update, so
// that a redraw of kind `kind` has nothing to do for it.
static int current_window_unchanged(int kind) {
    Window* w = cur_window;
    if (kind == REDRAW_VALID) return w->rows_valid > 0 && w->row_line[0] == w->top_line;
    if (kind != REDRAW_INVERTED) return FALSE;
    scr_note_cursor_moved(w);
    return vis_state.active && w->cursor.lnum == w->old_cursor_line && vis_state.kind == w->old_visual_mode &&
           w->wanted_col == w->old_wanted_col && vis_state.anchor.lnum == w->old_visual_start.lnum &&
           vis_state.anchor.col == w->old_visual_start.col && (w->valid & CACHED_VIRTUAL_COL) &&
           !scr_visual_cursor_moved(w);
}

static int show_intro_now() {
    if (cur_buffer == nullptr || first_window != last_window) return FALSE;
    if (cur_buffer->store.line_count > 1 || cur_buffer->full_name != nullptr) return FALSE;
    if (*scr_get_line(cur_buffer, 1, FALSE) != 0) return FALSE;
    return !opt_shortmess_has('I');
}

void scr_update(int kind) {
    if (!scr_valid(TRUE)) return;
    scr_state.change_end_col = 0;
    if (scr_state.pending_redraw > kind) kind = scr_state.pending_redraw;
    scr_state.pending_redraw = 0;
    if (cur_window && cur_window->rows_valid == 0 && kind < REDRAW_ALL_LINES) kind = REDRAW_ALL_LINES;

    if (!scr_can_redraw()) {
        if (cur_window) {
            raise_kind(cur_window, kind);
            cur_window->rows_valid = 0;
        }
        scr_request_redraw(kind);
        return;
    }

    // Windows are drawn with the buffer each shows; the current one's text
    // is read through cur_buffer.
    kez_assert(!cur_window || cur_buffer == cur_window->buffer);
    scr_state.update_busy = TRUE;
    if (mp_state.scrolled_lines) kind = undo_message_scroll(kind);
    mp_state.scrolled_lines = 0;
    mp_state.need_hit_return = FALSE;

    mp_compute_command_row();
    if (hlg_state.occasions_due) hlg_occasions_changed();

    if (kind == REDRAW_CLEAR) {
        scr_message_delay(FALSE);
        scr_clear();
        kind = REDRAW_ALL_LINES;
    }
    if (scr_state.cmdline_clear_due) {
        scr_message_delay(FALSE);
        scr_fill(mp_state.command_row, scr_grid.rows, 0, scr_grid.columns, ' ', ' ', 0);
        scr_state.cmdline_clear_due = FALSE;
        scr_state.cmdline_redraw_due = TRUE;
    }

    if (cur_window) {
        if (kind == REDRAW_INVERTED && cur_window->set_wanted_col) {
            scr_ensure_virtual_col(cur_window);
            cur_window->wanted_col = cur_window->virtual_col;
            cur_window->set_wanted_col = FALSE;
        }
        if (kind && !current_window_unchanged(kind)) raise_kind(cur_window, kind);
    }

    for (Window* w = first_window; w; w = w->next) {
        if (w->redraw_kind) {
            scr_cursor_off();
            scr_draw_window(w);
        }
        if (w->redraw_status) scr_draw_status_line(w);
    }

    scr_state.update_busy = FALSE;
    // (The GUI applies a window size that arrived during the update here.)
    if (scr_state.cmdline_redraw_due) scr_mode_message();

    if (!scr_state.updated_once) {
        scr_state.updated_once = TRUE;
        if (show_intro_now()) scr_intro();
    }
}

void scr_redraw_current_buffer_now(int kind) {
    scr_request_redraw_buffer(kind);
    scr_update(kind);
}

void scr_update_window(Window* win) {
    if (win == nullptr || !scr_valid(TRUE)) return;
    if (!scr_can_redraw()) {
        raise_kind(win, REDRAW_VALID);
        scr_request_redraw(REDRAW_VALID);
        return;
    }
    scr_state.update_busy = TRUE;
    scr_cursor_off();
    scr_draw_window(win);
    win->redraw_status = TRUE;
    scr_draw_status_line(win);
    scr_state.update_busy = FALSE;
}

void scr_update_cursor_line() {
    if (!scr_valid(TRUE)) return;
    if (scr_state.pending_redraw) {
        scr_update(scr_state.pending_redraw > REDRAW_FROM_CURSOR ? scr_state.pending_redraw : REDRAW_FROM_CURSOR);
        return;
    }
    Window* w = cur_window;
    if (w == nullptr) return;
    if (clip_state.clip_usable) gui_calls.clip_follow_visual();
    if (!scr_can_redraw()) {
        raise_kind(w, REDRAW_ALL_LINES);
        scr_request_redraw(REDRAW_ALL_LINES);
        return;
    }
    LineNr lnum = w->cursor.lnum;
    if (w->row_line == nullptr || w->rows_valid == 0 || lnum < w->top_line ||
        lnum - w->top_line >= w->rows_valid || w->row_line[0] != w->top_line) {
        scr_update(REDRAW_FROM_CURSOR);
        return;
    }

    scr_state.update_busy = TRUE;
    // (A changed Visual area is handed to the clipboard here.)
    int idx = (int)(lnum - w->top_line);
    int old_rows = w->row_count[idx];
    int row = 0;
    for (int i = 0; i < idx; ++i) row += w->row_count[i];
    scr_compute_cursor_rows(FALSE);
    scr_ensure_virtual_col(w);
    scr_cursor_off();

    int rows = scr_draw_line(w, lnum, row, w->height);
    if (row + rows > w->height) {
        // The line no longer fits: the top line must move.
        if (lnum > w->top_line) {
            --w->bottom_line;
            w->valid &= ~CACHED_BOTTOM;
            w->valid |= CACHED_BOTTOM_EST;
        }
        scr_state.update_busy = FALSE;
        scr_scroll_to_cursor();
        scr_update(REDRAW_FROM_CURSOR);
        return;
    }
    w->row_count[idx] = (uint8_t)rows;
    w->cursor_line_row = (int16_t)row;
    w->cursor_line_height = (int16_t)rows;
    w->valid |= CACHED_LINE_ROW | CACHED_LINE_HEIGHT;
    if (!scr_state.change_end_col) {
        if (rows != old_rows) {
            // The lines below move with the cursor line's new size.
            scr_state.update_busy = FALSE;
            if (rows < old_rows)
                scr_win_delete_lines(w, row + rows, old_rows - rows, FALSE, TRUE);
            else
                scr_win_insert_lines(w, row + rows, rows - old_rows, FALSE, TRUE);
            scr_update(REDRAW_FROM_CURSOR);
            return;
        }
        if (scr_state.cmdline_redraw_due || scr_state.cmdline_clear_due) scr_mode_message();
    }
    scr_state.update_busy = FALSE;
    // (The GUI applies a window size that arrived during the update here.)
}

void scr_redraw_status_lines() {
    if (!scr_valid(FALSE) || !scr_can_redraw()) return;
    for (Window* w = first_window; w; w = w->next)
        if (w->redraw_status) scr_draw_status_line(w);
}

void scr_redraw_windows_from(Window* win) {
    for (Window* w = win; w; w = w->next) {
        w->redraw_kind = REDRAW_ALL_LINES;
        w->rows_valid = 0;
        w->redraw_status = TRUE;
    }
    scr_state.cmdline_redraw_due = TRUE;
}

// --- Scrolling part of a window ----------------------------------------------

// Checks shared by insertion and deletion; the count limited to the rows
// from `row` down. Returns -1 (FAIL), 0 (go on) or 1 (done: OK).
static int prepare_scroll(Window* win, int row, int* count, int invalidate, int may_clear, int inserting) {
    if (invalidate) win->rows_valid = 0;
    if (!scr_valid(FALSE) || !scr_can_redraw() || *count <= 0) return -1;
    if (inserting && win->height <= 4) return -1;
    if (*count > win->height - row) *count = win->height - row;
    if (*count <= 0) return -1;
    if (may_clear && scr_grid.rows - *count < 5) {
        scr_clear();
        return -1;
    }
    if (row + *count >= win->height) {
        // Everything from `row` down goes: blank it.
        scr_fill(win->win_row + row, win->win_row + win->height, 0, scr_grid.columns, ' ', ' ', 0);
        return 1;
    }
    scr_state.cmdline_clear_due = TRUE;
    return 0;
}

// Scrolls inside a scroll region made of the window's rows from `row`.
static int scroll_in_region(Window* win, int row, int count, int inserting) {
    int top = win->win_row + row;
    int end = win->win_row + win->height;
    tc_set_scroll_region(top, end - 1);
    scr_forget_cursor();
    int result = inserting ? scr_insert_lines(0, top, count, end) : scr_delete_lines(0, top, count, end, FALSE);
    tc_set_scroll_region(0, scr_grid.rows - 1);
    scr_forget_cursor();
    return result;
}

// The start shared by insertion and deletion: TRUE when it settled the
// scroll, with the result in *result: nothing to scroll or the rows
// blanked, a scroll region, or without one a window below that 'ttyfast'
// has drawn again rather than moved.
static int scroll_settled(Window* win, int row, int* count, int invalidate, int may_clear, int inserting,
                          int* result) {
    int r = prepare_scroll(win, row, count, invalidate, may_clear, inserting);
    if (r != 0) {
        *result = r > 0 ? OK : FAIL;
        return TRUE;
    }
    if (*tc_code(TC_cs)) {
        *result = scroll_in_region(win, row, *count, inserting);
        return TRUE;
    }
    if (win->next && p_ttyfast) {
        *result = FAIL;
        return TRUE;
    }
    return FALSE;
}

int scr_win_insert_lines(Window* win, int row, int count, int invalidate, int may_clear) {
    int result;
    if (scroll_settled(win, row, &count, invalidate, may_clear, TRUE, &result)) return result;

    // Without a scroll region the rows below the window must not move.
    Window* below = win->next;
    int deleted = FALSE;
    if (below || win->status_height) {
        if (scr_delete_lines(0, win->win_row + win->height - count, count, scr_grid.rows, FALSE) == OK)
            deleted = TRUE;
        else if (below)
            return FAIL;
    }
    if (!deleted) {
        win->redraw_status = TRUE;
        scr_state.cmdline_redraw_due = TRUE;
        int after = win->win_row + win->height + win->status_height;
        scr_fill(after - count, after, 0, scr_grid.columns, ' ', ' ', 0);
    }
    if (scr_insert_lines(0, win->win_row + row, count, scr_grid.rows) == OK) return OK;
    if (deleted) {
        win->redraw_status = TRUE;
        scr_redraw_windows_from(win->next);
    }
    return FAIL;
}

int scr_win_delete_lines(Window* win, int row, int count, int invalidate, int may_clear) {
    int result;
    if (scroll_settled(win, row, &count, invalidate, may_clear, FALSE, &result)) return result;

    Window* below = win->next;
    if (scr_delete_lines(0, win->win_row + row, count, scr_grid.rows, FALSE) == FAIL) return FAIL;
    if (!below && !win->status_height && mp_state.command_row >= scr_grid.rows - 2) {
        scr_state.cmdline_redraw_due = TRUE;
        return OK;
    }
    // Put the rows below the window back in place.
    if (scr_insert_lines(0, win->win_row + win->height - count, count, scr_grid.rows) == FAIL) {
        win->redraw_status = TRUE;
        scr_redraw_windows_from(win->next);
    }
    return OK;
}

// --- The cursor ----------------------------------------------------------------

void scr_set_cursor() {
    if (!scr_can_redraw() || cur_window == nullptr || !scr_valid(FALSE)) return;
    scr_ensure_cursor();
    scr_goto(cur_window->win_row + cur_window->cursor_row, cur_window->cursor_col);
}

// --- Mouse positions -------------------------------------------------------------

int scr_position_to_text(Pos* pos, Window** window_out) {
    int row = pos->lnum, col = pos->col;
    Window* only = *window_out;
    Window* win = nullptr;
    for (Window* w = first_window; w; w = w->next)
        if (w->win_row <= row) win = w;
    if (win == nullptr || row < 0) return SCR_POS_OUTSIDE;
    *window_out = win;
    if (row >= win->win_row + win->height + win->status_height) return SCR_POS_BELOW;
    if (row >= win->win_row + win->height) return SCR_POS_STATUS_LINE;
    if (only && win != only) return SCR_POS_OUTSIDE;

    row -= win->win_row;
    LineNr line_count = win->buffer ? win->buffer->store.line_count : 1;
    if (line_count < 1) line_count = 1;
    LineNr lnum = win->top_line < 1 ? 1 : win->top_line;
    int result = SCR_POS_TEXT;
    if (win->p_wrap) {
        if (lnum == win->top_line) col += win->skip_col;
        while (row > 0) {
            int n = scr_line_rows(win, lnum);
            if (lnum == win->top_line) n -= win->skip_col / scr_grid.columns;
            if (n > row) {
                col += row * scr_grid.columns;
                break;
            }
            if (lnum >= line_count) {
                result |= SCR_POS_BELOW_LAST_LINE;
                break;
            }
            row -= n;
            ++lnum;
        }
    } else {
        lnum += row;
        if (lnum > line_count) {
            lnum = line_count;
            result |= SCR_POS_BELOW_LAST_LINE;
        }
        col += win->left_col;
    }
    if (win->p_number) col -= 8;
    if (col < 0) col = 0;

    const char* line = scr_get_line(win->buffer, lnum, FALSE);
    int vcol = 0, i = 0;
    for (; line[i]; i += mb_len(line + i)) {
        int cells = scr_win_char_cells(win, line + i, vcol);
        if (vcol + cells > col) break;
        vcol += cells;
    }
    if (line[i] == 0) result |= SCR_POS_BEYOND_END;
    if (line[0] == 0) result |= SCR_POS_EMPTY_LINE;
    pos->lnum = lnum;
    pos->col = (ColNr)i;
    return result;
}
