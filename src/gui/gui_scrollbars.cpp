// The scrollbars of the GUI: a left and a right one per editor window, one
// at the bottom. They follow the windows' views after every output, and
// moving one scrolls its window (or the current window sideways).
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "gui/w16_backend.h"
#include "modes/cursor_moves.h"
#include "modes/scroll.h"
#include "util/chars.h"
#include "util/mbchar.h"

// Identifiers increase from 1 and are never reused.
static int32_t next_ident = 1;

void gx_create_window_scrollbars(Window* win) {
    if (!gui.running) return;
    for (int side = GX_SB_LEFT; side <= GX_SB_RIGHT; ++side) {
        Scrollbar* sb = &win->scrollbars[side];
        // A side that already has a handle is skipped, so calling this again creates nothing new.
        if (sb->handle) continue;
        sb->ident = next_ident++;
        sb->window = win;
        // The -1 values never match real geometry, so the first gx_sync_scrollbars positions and
        // sets the bar.
        sb->value = sb->size = sb->max = -1;
        sb->top = sb->height = sb->status_height = -1;
        w16_create_scrollbar(sb, TRUE);
        w16_show_scrollbar(sb, gui.scrollbars_on[side] && win->height > 0);
    }
}

void gx_destroy_window_scrollbars(Window* win) {
    for (int side = GX_SB_LEFT; side <= GX_SB_RIGHT; ++side) {
        Scrollbar* sb = &win->scrollbars[side];
        if (sb->handle) w16_destroy_scrollbar(sb);
        // Zeroing the handle lets gx_create_window_scrollbars make the bar again and keeps
        // gx_find_scrollbar from matching it.
        sb->handle = 0;
        sb->window = nullptr;
    }
    // If the dragged bar's window goes away, the drag state is cleared with it.
    if (gui.window_of_dragged_sb == win) {
        gui.window_of_dragged_sb = nullptr;
        gui.sb_being_dragged = GX_SB_NONE;
    }
}

Scrollbar* gx_find_scrollbar(uintptr_t handle) {
    if (!handle) return nullptr;
    if (gui.bottom_scrollbar.handle == handle) return &gui.bottom_scrollbar;
    for (Window* w = first_window; w; w = w->next)
        for (int side = GX_SB_LEFT; side <= GX_SB_RIGHT; ++side)
            if (w->scrollbars[side].handle == handle) return &w->scrollbars[side];
    return nullptr;
}

static LineNr line_count(const Window* w) {
    LineNr n = w->buffer ? w->buffer->store.line_count : 0;
    return n < 0 ? 0 : n;
}

void gx_sync_scrollbars(int force) {
    if (!gui.running || !gui.window_made) return;
    // The bottom bar is synced even when both vertical sides are off.
    gx_sync_bottom_scrollbar(force);
    if (!gui.scrollbars_on[GX_SB_LEFT] && !gui.scrollbars_on[GX_SB_RIGHT]) return;
    int32_t left_x = 0;
    // The right bar's x is the left bar's width plus the text width plus two borders. For example,
    // 16 + 80 * 8 + 2 * 2 = 660.
    int32_t right_x = (gui.scrollbars_on[GX_SB_LEFT] ? gui.sb_width : 0) + (int32_t)gui.grid_cols * gui.cell_width +
                      2 * gui.border;
    for (Window* w = first_window; w; w = w->next) {
        // Windows made after the GUI started get their bars here.
        if (!w->scrollbars[GX_SB_LEFT].handle) gx_create_window_scrollbars(w);
        for (int side = GX_SB_LEFT; side <= GX_SB_RIGHT; ++side)
            if (w->scrollbars[side].handle)
                w16_show_scrollbar(&w->scrollbars[side], gui.scrollbars_on[side] && w->height > 0);
        if (w->height <= 0) continue;

        int32_t max = line_count(w) + w->height - 2;
        if (max < 0) max = 0;
        int32_t size = w->height < max + 1 ? w->height : max + 1;
        int32_t value = w->top_line - 1;
        if (value > max - size + 1) value = max - size + 1;
        if (value < 0) value = 0;

        for (int side = GX_SB_LEFT; side <= GX_SB_RIGHT; ++side) {
            Scrollbar* sb = &w->scrollbars[side];
            if (!gui.scrollbars_on[side] || !sb->handle) continue;
            // The bar is moved only when the window's row, height or status height changed, or
            // when forced; its pixel height covers the status line too.
            if (force || sb->top != w->win_row || sb->height != w->height || sb->status_height != w->status_height) {
                sb->top = w->win_row;
                sb->height = w->height;
                sb->status_height = w->status_height;
                int32_t y = (int32_t)sb->top * gui.cell_height + gui.border;
                int32_t h = (int32_t)(sb->height + sb->status_height) * gui.cell_height;
                w16_position_scrollbar(sb, side == GX_SB_LEFT ? left_x : right_x, y, gui.sb_width, h);
            }
            // The bar being dragged is left alone on the side dragged.
            int dragged = gui.sb_being_dragged == side && gui.window_of_dragged_sb == w;
            // Value, size and max are sent only when they changed, and never to the bar being
            // dragged.
            if ((force || sb->value != value || sb->size != size || sb->max != max) && !dragged) {
                sb->value = value;
                sb->size = size;
                sb->max = max;
                w16_set_scrollbar(sb, value, max);
            }
        }
    }
}

// The display width of a line up to its last character.
static int32_t width_to_last_char(Window* w, LineNr lnum) {
    // Cells are summed for every character except the last, so the result is the column where the
    // last character starts. "abc" gives 2, and an empty line gives 0.
    const char* p = scr_get_line(w->buffer, lnum, FALSE);
    int32_t col = 0;
    if (!*p) return 0;
    for (;;) {
        int cells = scr_win_char_cells(w, p, (int)col);
        p += mb_len(p);
        if (!*p) break;
        col = cells_add((int)col, cells);
    }
    return col;
}

void gx_sync_bottom_scrollbar(int force) {
    Window* w = cur_window;
    if (!gui.running || !gui.scrollbars_on[GX_SB_BOTTOM] || !gui.bottom_scrollbar.handle || !w) return;
    // While the bottom bar is being dragged, only a forced sync touches it.
    if (!force && gui.sb_being_dragged == GX_SB_BOTTOM) return;
    // A cursor line beyond the buffer leaves the bar unchanged.
    if (w->cursor.lnum > line_count(w)) return;
    int32_t value, size = scr_grid.columns, max;
    // With 'wrap', value is 0 and max + 1 equals size, so the bar has no room to move.
    if (w->p_wrap) {
        value = 0;
        max = scr_grid.columns - 1;
    } else {
        value = w->left_col;
        // Without 'wrap', max adds a screen's width to the last character's column, so that
        // character can reach the left edge. For example, 80 columns and a last character at
        // column 100 give max 179, size 80, and value up to 100. With 'number', max drops by 9 and
        // size by 8.
        max = width_to_last_char(w, w->cursor.lnum) + scr_grid.columns - 1;
        if (w->p_number) {
            max -= 9;
            size -= 8;
        }
    }
    if (value > max - size + 1) value = max - size + 1;
    if (value < 0) value = 0;
    Scrollbar* sb = &gui.bottom_scrollbar;
    // Nothing changed and no force: no call to the window system.
    if (!force && sb->value == value && sb->size == size && sb->max == max) return;
    sb->value = value;
    sb->size = size;
    sb->max = max;
    w16_set_scrollbar(sb, value, max);
}

static int which_side(const Scrollbar* sb) {
    if (sb == &gui.bottom_scrollbar) return GX_SB_BOTTOM;
    // Any bar other than the bottom one or the window's right slot counts as left, including one
    // with no window.
    return sb->window && sb == &sb->window->scrollbars[GX_SB_RIGHT] ? GX_SB_RIGHT : GX_SB_LEFT;
}

// The window of a vertical scrollbar shows its buffer from line value + 1:
// that line becomes the top line and stays, and the cursor comes into the
// view ('scrolloff' lines from its edges where the buffer allows), keeping
// the column it wants.
static void scroll_window_to(Window* win, int32_t value) {
    // The current window and buffer are switched to win because scroll_keep_margin and
    // ln_to_screen_col act on the current ones; both are restored below.
    Window* saved_window = cur_window;
    Buffer* saved_buffer = cur_buffer;
    cur_window = win;
    cur_buffer = win->buffer;
    LineNr old_top = win->top_line;
    LineNr old_cursor = win->cursor.lnum;
    // The value maps to top line value + 1, clamped to 1 through the line count. An empty buffer
    // gives 0 first, then 1.
    LineNr top = (LineNr)value + 1;
    if (top > line_count(win)) top = line_count(win);
    if (top < 1) top = 1;
    if (top != old_top) {
        scr_set_top_line(win, top);
        win->skip_col = 0;
    }
    scroll_keep_margin();
    // If keeping the margin moved the cursor line, the cursor goes back to its wanted column.
    if (win->cursor.lnum != old_cursor) ln_to_screen_col(win->wanted_col);
    scr_note_cursor_moved(win);
    win->set_wanted_col = FALSE;
    cur_window = saved_window;
    cur_buffer = saved_buffer;
    if (win->top_line != old_top) {
        // The redraw kind is raised to at least REDRAW_VALID, and the window is redrawn at once
        // only when its top line changed.
        if (win->redraw_kind < REDRAW_VALID) win->redraw_kind = REDRAW_VALID;
        scr_update_window(win);
    }
}

// The current window shows its lines from screen column `left`, and the
// cursor comes into the columns shown on its line.
static void scroll_window_sideways(Window* w, int32_t left) {
    if (w->left_col == left) return;
    w->left_col = (ColNr)left;
    // The width shown is the screen width, less 8 columns with 'number', but at least 1.
    int32_t width = scr_grid.columns - (w->p_number ? 8 : 0);
    if (width < 1) width = 1;
    scr_ensure_virtual_col(w);
    int32_t vcol = w->virtual_col;
    // The cursor is clamped into the columns shown. With left 40 and width 80, virtual column 10
    // moves to 40, and 130 moves to 119.
    if (vcol < left)
        ln_to_screen_col((int)left);
    else if (vcol >= left + width)
        ln_to_screen_col((int)(left + width - 1));
    w->set_wanted_col = TRUE;
    scr_note_cursor_moved(w);
    scr_redraw_current_buffer_now(REDRAW_ALL_LINES);
}

void gx_scrollbar_event(Scrollbar* sb, int32_t value, int is_dragging) {
    if (!sb) return;
    int side = which_side(sb);
    // The value is clamped to the range 0 through max - size + 1 before it is stored.
    if (value > sb->max - sb->size + 1) value = sb->max - sb->size + 1;
    if (value < 0) value = 0;
    sb->value = value;
    // A drag records which bar is held, so gx_sync_scrollbars leaves it alone; any other event
    // ends the drag.
    if (is_dragging) {
        gui.sb_being_dragged = (int16_t)side;
        gui.window_of_dragged_sb = sb->window;
    } else {
        gui.sb_being_dragged = GX_SB_NONE;
        gui.window_of_dragged_sb = nullptr;
    }
    // A prompt waits, or keys are waiting: the next refresh puts the
    // scrollbar back where its window is.
    if (gui.scroll_held || gx_input_available()) return;

    // The bottom bar scrolls the current window sideways, and only when 'wrap' is off.
    if (side == GX_SB_BOTTOM) {
        Window* w = cur_window;
        if (!w || w->p_wrap) return;
        scroll_window_sideways(w, value);
        scr_set_cursor();
    } else {
        // Not at a prompt: the hit-return, more and confirm states wait for
        // their answer.
        int normal = nm_state.edit_state == MODE_NORMAL || nm_state.edit_state == MODE_NORMAL_BUSY;
        int insert = (nm_state.edit_state & MODE_INSERT) != 0;
        // The command line counts only while no messages have scrolled the screen.
        int cmdline = (nm_state.edit_state & MODE_CMDLINE) && mp_state.scrolled_lines == 0;
        if (!sb->window || !(normal || insert || cmdline)) return;
        scroll_window_to(sb->window, value);
        // The screen cursor is placed only when the scrolled window is the current one.
        if (sb->window == cur_window) scr_set_cursor();
    }
    // Output from the scroll is flushed to the window at once.
    tc_flush();
}
