// The window layout: window heights. Equalising, resizing the current
// window, dragging a status line and fitting the windows to the command-line
// area, the screen size and the last status line.
#include "buffers/layout.h"

#include "core/checks.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "modes/lines.h"

// ---------------------------------------------------------------------------
// One window's height

// The rows a buffer line of win takes (up to a column, or all of it): the
// screen measures the current window's lines, so win is made current for
// the count.
static int rows_of_line(Window* win, LineNr lnum, int upto_col) {
    Window* saved = cur_window;
    cur_window = win;
    int rows = upto_col >= 0 ? ln_screen_rows_upto(lnum, upto_col) : ln_screen_rows(lnum);
    cur_window = saved;
    return rows;
}

// The cursor row for the new height from the window's fraction, and the top
// line that puts the cursor line there.
static void place_cursor_row(Window* win, int height) {
    int cursor_row = (int)(((int32_t)win->fraction * height - 1) / 16384);
    if (height <= 0 || !win->buffer) {
        win->cursor_row = (int16_t)cursor_row;
        return;
    }
    LineNr lnum = win->cursor.lnum < 1 ? 1 : win->cursor.lnum;
    if (lnum > win->buffer->store.line_count) lnum = win->buffer->store.line_count < 1 ? 1 : win->buffer->store.line_count;
    int used = rows_of_line(win, lnum, win->cursor.col) - 1;
    LineNr top = lnum;
    if (cursor_row - used < 0) {
        cursor_row = used;
    } else {
        int rest = cursor_row - used;
        while (rest > 0 && lnum > 1) {
            --lnum;
            int size = rows_of_line(win, lnum, -1);
            rest -= size;
            if (rest < 0) {
                cursor_row -= size + rest;
                ++lnum;
                break;
            }
        }
        if (rest > 0) cursor_row -= rest;   // line 1 reached with rows left
        top = lnum;
    }
    win->cursor_row = (int16_t)cursor_row;
    scr_set_top_line(win, top);
}

void layout_window_height(Window* win, int height) {
    if (win->cursor_row != win->fraction_row && win->height > 0)
        win->fraction = (int16_t)(((int32_t)win->cursor_row * 16384 + 8192) / win->height);
    win->height = (int16_t)height;
    win->skip_col = 0;
    place_cursor_row(win, height);
    if (win == cur_window && height > 0 && win->buffer && win->buffer->store.line_count > 0) {
        if (p_scrolloff) scr_scroll_to_cursor();
        scr_compute_cursor_columns(TRUE);
    }
    win->fraction_row = win->cursor_row;
    // CTRL-D and CTRL-U scroll half of the new height.
    win->p_scroll = height / 2 > 0 ? height / 2 : 1;
    if (win->redraw_kind < REDRAW_ALL_LINES) win->redraw_kind = REDRAW_ALL_LINES;
    win->redraw_status = TRUE;
    win->valid &= ~(CACHED_BOTTOM | CACHED_BOTTOM_EST);
}

// ---------------------------------------------------------------------------
// Equalising

void layout_equalize(Window* next_current, int clear_screen) {
    int32_t wmh = p_winminheight;
    int32_t room = 0;
    int32_t n = 0;
    for (Window* w = first_window; w; w = w->next) {
        room += w->height - wmh;
        ++n;
    }
    if (n == 0) return;
    int32_t extra = 0;
    if (next_current) {
        int32_t want = p_winheight - wmh;
        if (room < want) extra = room;
        else {
            extra = want - room / n;
            if (extra < 0) extra = 0;
        }
    }
    int row = 0;
    for (Window* w = first_window; w; w = w->next) {
        int32_t h;
        if (w == next_current && extra != 0) {
            h = p_winheight - wmh;
            if (h > room) h = room;
            extra = 0;
        } else {
            h = (int32_t)((uint32_t)(room - extra + n / 2) / (uint32_t)n);
        }
        int new_height = (int)(h + wmh);
        if (w->win_row != row || w->height != new_height) {
            if (w->redraw_kind < REDRAW_ALL_LINES) w->redraw_kind = REDRAW_ALL_LINES;
            w->redraw_status = TRUE;
        }
        w->win_row = (int16_t)row;
        layout_window_height(w, new_height);
        room -= h;
        --n;
        row += w->height + w->status_height;
    }
    // The windows share the rows they had.
    kez_assert(room == 0);
    if (clear_screen) scr_request_redraw(REDRAW_CLEAR);
}

// ---------------------------------------------------------------------------
// Resizing the current window

// After the heights changed: rows from the top, the command line just below
// the windows, the screen drawn again.
static void rows_changed_redraw() {
    int old_command_row = mp_state.command_row;
    int row = layout_recompute_rows();
    if (full_screen_active && row < old_command_row) scr_fill(row, old_command_row, 0, scr_grid.columns, ' ', ' ', 0);
    mp_state.command_row = (int16_t)row;
    // Rows no window took (the only window made smaller) belong to the
    // command line, as after dragging the last status line up.
    if (scr_grid.rows - mp_state.command_row > p_cmdheight) p_cmdheight = scr_grid.rows - mp_state.command_row;
    kez_assert(layout_sound() && layout_rows_sound());
    mp_state.row = mp_state.command_row;
    mp_state.col = 0;
    scr_update(REDRAW_ALL_LINES);
}

// Gives take lines to (take < 0) or takes them from (take > 0) the windows
// from w on in the direction given, each down to 'winminheight'.
static int32_t spread_take(Window* w, int32_t take, int downwards) {
    for (; w && take != 0; w = downwards ? w->next : w->prev) {
        int32_t height = w->height - take;
        if (height < p_winminheight) {
            take -= w->height - p_winminheight;
            height = p_winminheight;
        } else {
            take = 0;
        }
        layout_window_height(w, (int)height);
    }
    return take;
}

void layout_set_height(int32_t height) {
    Window* cur = cur_window;
    int64_t room;
    if (p_winminheight != 0) {
        if (height < p_winminheight) height = p_winminheight;
        room = p_winminheight;
    } else {
        // The current window's own rows are counted below in full: starting
        // at one would let the windows run one row past the command line.
        if (height <= 0) height = 1;
        room = 0;
    }
    int64_t free_rows = scr_grid.rows - (int64_t)p_cmdheight;
    for (Window* w = first_window; w; w = w->next) {
        room += w->height - (int64_t)p_winminheight;
        free_rows -= w->height + w->status_height;
    }
    if (height > room + free_rows) height = (int32_t)(room + free_rows);
    if (height == cur->height) return;
    int32_t take = height - cur->height;
    if (take > 0) {
        take -= (int32_t)free_rows;
        if (take < 0) take = 0;
    }
    layout_window_height(cur, (int)height);
    take = spread_take(cur->next, take, TRUE);
    spread_take(cur->prev, take, FALSE);
    rows_changed_redraw();
}

// ---------------------------------------------------------------------------
// Dragging a status line

static void drag_down(int32_t offset) {
    Window* cur = cur_window;
    int32_t room;
    if (cur != last_window) room = scr_grid.rows - mp_state.command_row - p_cmdheight;
    else room = scr_grid.rows - mp_state.command_row - 1;
    if (room < 0) room = 0;
    for (Window* w = cur->next; w && room < offset; w = w->next) room += w->height - p_winminheight;
    if (offset > room) offset = room;
    layout_window_height(cur, cur->height + offset);
    // The rows below the command line's own come first; then the windows
    // below give theirs.
    int32_t spare = cur != last_window ? scr_grid.rows - mp_state.command_row - p_cmdheight : 0;
    if (spare < 0) spare = 0;
    int32_t take = offset - spare;
    if (take < 0) take = 0;
    spread_take(cur->next, take, TRUE);
}

static void drag_up(int32_t offset) {
    Window* cur = cur_window;
    int32_t room = 0;
    for (Window* w = cur; w && room < offset; w = w->prev) {
        room += w->height - p_winminheight;
        if (w == cur && p_winminheight == 0) --room;
    }
    if (offset > room) offset = room;
    if (offset <= 0) return;
    if (cur->next) layout_window_height(cur->next, cur->next->height + offset);
    int32_t take = offset;
    for (Window* w = cur; w && take > 0; w = w->prev) {
        int32_t least = (w == cur && p_winminheight == 0) ? 1 : p_winminheight;
        int32_t can = w->height - least;
        if (can <= 0) continue;
        if (can > take) can = take;
        layout_window_height(w, w->height - can);
        take -= can;
    }
}

void layout_drag_status(int32_t offset) {
    if (offset >= 0) drag_down(offset);
    else drag_up(-offset);
    int old_command_row = mp_state.command_row;
    int row = layout_recompute_rows();
    if (full_screen_active && row < old_command_row) scr_fill(row, old_command_row, 0, scr_grid.columns, ' ', ' ', 0);
    mp_state.command_row = (int16_t)row;
    p_cmdheight = scr_grid.rows - mp_state.command_row;
    if (p_cmdheight < 1) p_cmdheight = 1;
    kez_assert(layout_sound() && mp_state.command_row <= scr_grid.rows);
    scr_update(REDRAW_ALL_LINES);
    scr_mode_message();
}

// ---------------------------------------------------------------------------
// The command-line area and the screen size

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
                layout_window_height(w, w->height - take);
                missing -= take;
            }
        }
        p_cmdheight -= missing;
        layout_recompute_rows();
        mp_compute_command_row();
        scr_fill(mp_state.command_row, scr_grid.rows, 0, scr_grid.columns, ' ', ' ', 0);
        mp_state.row = mp_state.command_row;
        // Given on the cleared area, where it can be read.
        if (missing > 0) mp_error("Not enough room");
    } else if (grow < 0) {
        mp_compute_command_row();
        if (mp_state.row < mp_state.command_row) mp_state.row = mp_state.command_row;
        layout_window_height(last_window, last_window->height - grow);
        layout_recompute_rows();
    }
    scr_state.cmdline_redraw_due = TRUE;
}

// A window whose height changes with the screen's keeps its top line while
// the cursor stays in view (rows up to the cursor's, with 'scrolloff' rows
// below it where the buffer has them); otherwise the cursor keeps its place
// relative to the height.
static void screen_window_height(Window* win, int height) {
    LineNr top = win->top_line;
    layout_window_height(win, height);
    if (win->top_line == top || height <= 0 || !win->buffer || top > win->cursor.lnum) return;
    int rows = rows_of_line(win, win->cursor.lnum, win->cursor.col);
    for (LineNr lnum = top; lnum < win->cursor.lnum && rows <= height; ++lnum) rows += rows_of_line(win, lnum, -1);
    int margin = (int)(p_scrolloff < (height - 1) / 2 ? p_scrolloff : (height - 1) / 2);
    if (win->cursor.lnum + margin > win->buffer->store.line_count) margin = 0;
    if (rows + margin > height) return;
    scr_set_top_line(win, top);
    win->cursor_row = (int16_t)(rows - 1);
    win->fraction_row = win->cursor_row;
    win->fraction = (int16_t)(((int32_t)win->cursor_row * 16384 + 8192) / height);
}

void layout_rows_changed() {
    if (!last_window) return;
    int32_t cmdheight = p_cmdheight < 1 ? 1 : p_cmdheight > SCREEN_SIZE_MAX ? SCREEN_SIZE_MAX : p_cmdheight;
    Window* last = last_window;
    int32_t extra = scr_grid.rows - cmdheight - (last->win_row + last->height + last->status_height);
    int32_t keep = p_winminheight > SCREEN_SIZE_MAX ? SCREEN_SIZE_MAX : p_winminheight;
    for (Window* w = last; w && extra < 0; w = w->prev) {
        int32_t take = w->height - keep;
        if (take > -extra) take = -extra;
        if (take > 0) {
            screen_window_height(w, w->height - take);
            extra += take;
        }
    }
    if (extra > 0) screen_window_height(last, last->height + extra);
    layout_recompute_rows();
    mp_compute_command_row();
    if (p_equalalways && cur_window) layout_equalize(cur_window, FALSE);
    kez_assert(layout_sound());
}

// ---------------------------------------------------------------------------
// The last window's status line and the minimal heights

static int last_status_wanted() {
    return p_laststatus == 2 || (p_laststatus == 1 && first_window != last_window);
}

void layout_update_last_status() {
    Window* last = last_window;
    if (!last) return;
    if (last->status_height && !last_status_wanted()) {
        last->status_height = 0;
        layout_window_height(last, last->height + 1);
        mp_state.info_column = scr_grid.columns;
    } else if (!last->status_height && last_status_wanted()) {
        Window* w = last;
        while (w && w->height <= p_winminheight) w = w->prev;
        if (!w) {
            mp_error("Not enough room");
            return;
        }
        layout_window_height(w, w->height - 1);
        last->status_height = 1;
        layout_recompute_rows();
        mp_state.info_column = scr_grid.columns;
        scr_request_redraw_all(REDRAW_ALL_LINES);
    }
}

void layout_check_minheight() {
    int first = TRUE;
    while (p_winminheight > 0) {
        int64_t room = 0;
        for (Window* w = first_window; w; w = w->next) room += w->height - (int64_t)p_winminheight;
        if (room >= p_winheight) break;
        --p_winminheight;
        if (first) mp_error("Not enough room");
        first = FALSE;
    }
}
