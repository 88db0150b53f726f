// Putting the cursor at the screen cell of a mouse event: entering the
// window under a press, scrolling while a drag leaves the window, dragging
// a status line, and starting or ending Visual mode on the way.
#include "buffers/layout.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/lines.h"
#include "modes/mouse.h"
#include "modes/mouse_private.h"
#include "modes/normal.h"
#include "modes/scroll.h"
#include "storage/line_store.h"

#include <cstring>

MouseState mouse_state;


static void end_visual_and_redraw() {
    if (!vis_state.active) return;
    nm_end_visual();
    scr_request_redraw_buffer(REDRAW_ALL_LINES);
}

// Phase: no move; only the kind of place is reported.
static int no_move(int flags) {
    if (mouse_state.status_offset != 0) return MJ_IN_STATUS_LINE;
    if (flags & MJ_MAY_STOP_VISUAL) end_visual_and_redraw();
    return MJ_IN_BUFFER;
}

// Phase (a press): the window under the row becomes current. The row
// relative to that window's first row, or -1 with *result set.
static int enter_window_at(int flags, int row, int col, Window* old_win, int* result) {
    if (row < 0 || col < 0) {
        *result = MJ_OUTSIDE;
        return -1;
    }
    Window* w = first_window;
    for (Window* s = first_window; s; s = s->next)
        if (s->win_row <= row) w = s;
    row -= w->win_row;
    mouse_state.status_offset = (int16_t)(row < w->height ? 0 : row - w->height + 1);
    if (vis_state.active && (w->buffer != cur_buffer || (mouse_state.status_offset == 0 && (flags & MJ_MAY_STOP_VISUAL))))
        end_visual_and_redraw();
    if (w != cur_window) layout_enter(w, TRUE);
    if (mouse_state.status_offset != 0) {
        *result = MJ_IN_STATUS_LINE | (cur_window != old_win ? MJ_CURSOR_MOVED : 0);
        return -1;
    }
    cur_window->cursor.lnum = cur_window->top_line;
    mouse_state.prev_top_line = cur_window->top_line;
    return row;
}

// Phase (a drag or release): scroll when the row is outside the window.
// The row relative to the window, or -1 with *result set.
static int stay_in_window(int flags, int row, int* result) {
    Window* w = cur_window;
    if (mouse_state.status_offset != 0) {
        layout_drag_status(row - w->win_row - w->height + 1 - mouse_state.status_offset);
        *result = MJ_IN_STATUS_LINE;
        return -1;
    }
    if (flags & MJ_MAY_STOP_VISUAL) end_visual_and_redraw();
    row -= w->win_row;
    LineNr last = cur_buffer->store.line_count;
    if (row < 0) {
        int32_t count = 0;
        for (int first = TRUE; w->top_line > 1; first = FALSE) {
            count += ln_screen_rows(w->top_line - 1);
            if (!first && count > -row) break;
            --w->top_line;
        }
        scr_request_redraw(REDRAW_VALID);
        row = 0;
    } else if (row >= w->height) {
        int32_t count = 0;
        for (int first = TRUE; w->top_line < last; first = FALSE) {
            count += ln_screen_rows(w->top_line);
            if (!first && count > row - w->height + 1) break;
            ++w->top_line;
        }
        scr_request_redraw(REDRAW_VALID);
        row = w->height - 1;
    }
    w->cursor.lnum = w->top_line;
    return row;
}

// Phase: from the window's first line down to the row; the screen column
// in the line.
static int row_to_line(int row, int col) {
    Window* w = cur_window;
    LineNr last = cur_buffer->store.line_count;
    if (w->p_wrap) {
        while (row > 0) {
            int n = ln_screen_rows(w->cursor.lnum);
            if (n > row) {
                col += row * scr_grid.columns;
                break;
            }
            if (w->cursor.lnum >= last) {
                mouse_state.below_last_line = TRUE;
                break;
            }
            row -= n;
            ++w->cursor.lnum;
        }
    } else {
        w->cursor.lnum += row;
        if (w->cursor.lnum > last) {
            w->cursor.lnum = last;
            mouse_state.below_last_line = TRUE;
        }
        col += w->left_col;
    }
    if (w->p_number) col = col > 8 ? col - 8 : 0;
    return col;
}

// Visual mode started by the mouse, at `anchor`.
static void start_visual_at(Pos anchor) {
    static int16_t checked;
    if (!checked) {
        checked = TRUE;
        if (hlg_attr('v') == 0) mp_show("Warning: terminal cannot highlight");
    }
    nm_start_visual('v');
    vis_state.anchor = anchor;
    vis_state.select = (int16_t)(input_state.last_key_typed && p_selectmode && strstr(p_selectmode, "mouse") != nullptr);
}

int mouse_jump(int flags, int16_t* inclusive_out) {
    int row = mouse_screen_row, col = mouse_screen_col;
    mouse_state.below_last_line = FALSE;
    mouse_state.beyond_line_end = FALSE;

    if ((flags & MJ_ONLY_IF_MOVED) && row == mouse_state.prev_row && col == mouse_state.prev_col) return no_move(flags);
    mouse_state.prev_row = (int16_t)row;
    mouse_state.prev_col = (int16_t)col;
    if (flags & MJ_SET_POSITION) return no_move(flags);

    Window* old_win = cur_window;
    Pos old_cursor = cur_window->cursor;
    int result = 0;
    if (!(flags & MJ_KEEP_WINDOW))
        row = enter_window_at(flags, row, col, old_win, &result);
    else
        row = stay_in_window(flags, row, &result);
    if (row < 0) return result;

    col = row_to_line(row, col);
    if ((flags & MJ_MAY_START_VISUAL) && !vis_state.active) start_visual_at(old_cursor);

    Window* w = cur_window;
    w->wanted_col = (int16_t)col;
    w->set_wanted_col = FALSE;
    int beyond = !ln_to_screen_col(col);
    if (beyond) mouse_state.beyond_line_end = TRUE;
    if (inclusive_out) *inclusive_out = (int16_t)(beyond != 0);

    int moved = w != old_win || w->cursor.lnum != old_cursor.lnum || w->cursor.col != old_cursor.col;
    return MJ_IN_BUFFER | (moved ? MJ_CURSOR_MOVED : 0);
}
