// The screen position of the cursor, cached per window, and keeping the
// cursor line in view with the scrolling operations.
#include <cstdint>
#include <cstdlib>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/cells.h"
#include "display/screen.h"
#include "display/screen_private.h"
#include "display/terminal_above.h"
#include "util/chars.h"

// The buffer's line count, or 1 without a buffer; never below 1, so the walks and the
// one-empty-line test below always have a first line to look at.
static LineNr line_count_of(const Window* w) {
    LineNr n = w->buffer ? w->buffer->store.line_count : 1;
    return n < 1 ? 1 : n;
}

// Called first by every reader of the cache, so a stale entry is dropped before its valid bit is
// tested. A move to another line drops all of the cursor's cached rows and columns. A move within
// the line, or a change of left_col, drops only its row, column and virtual column, since the
// line's height and first row do not depend on the column.
void scr_note_cursor_moved(Window* w) {
    if (w == nullptr) return;
    if (w->cursor.lnum != w->cached_cursor.lnum) {
        w->valid &= ~(CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL | CACHED_LINE_HEIGHT | CACHED_LINE_ROW);
        w->cached_cursor = w->cursor;
    } else if (w->cursor.col != w->cached_cursor.col || w->left_col != w->cached_left_col) {
        w->valid &= ~(CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL);
        w->cached_cursor.col = w->cursor.col;
    }
    w->cached_left_col = w->left_col;
}

// Text changed in the cursor line may change its height but not the row it starts on, so
// CACHED_LINE_ROW stays.
void scr_note_change_at_cursor() {
    if (cur_window) cur_window->valid &= ~(CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL | CACHED_LINE_HEIGHT);
}

void scr_note_change_above_cursor() {
    if (cur_window)
        cur_window->valid &= ~(CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL | CACHED_LINE_HEIGHT | CACHED_LINE_ROW);
}

// The bottom line moves by the same amount as a guess: top 10 and bottom 30 with a new top 15
// gives bottom 35. CACHED_BOTTOM_EST is kept, so the guess counts as an estimate until
// scr_ensure_bottom_line walks the lines.
void scr_set_top_line(Window* w, LineNr lnum) {
    w->bottom_line += lnum - w->top_line;
    w->top_line = lnum;
    w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW | CACHED_BOTTOM);
}

void scr_forget_bottom_line_of(Window* w) { w->valid &= ~(CACHED_BOTTOM | CACHED_BOTTOM_EST); }

void scr_forget_bottom_line() {
    if (cur_window) scr_forget_bottom_line_of(cur_window);
}

// Only the exact bit is dropped; the old bottom_line still counts as an estimate for
// scr_cursor_line_shown.
void scr_estimate_bottom_line() {
    if (cur_window) cur_window->valid &= ~CACHED_BOTTOM;
}

// Walks from the top line, or from the cursor line when its first row is cached, adding up each
// line's rows. The cursor line's row and height are recorded on the way.
void scr_ensure_bottom_line() {
    Window* w = cur_window;
    if (w == nullptr) return;
    scr_note_cursor_moved(w);
    if (w->valid & CACHED_BOTTOM) return;
    LineNr count = line_count_of(w);
    LineNr lnum = w->top_line < 1 ? 1 : w->top_line;
    int used = 0;
    if ((w->valid & CACHED_LINE_ROW) && w->cursor.lnum >= lnum) {
        lnum = w->cursor.lnum;
        used = w->cursor_line_row;
    }
    for (; lnum <= count; ++lnum) {
        int n = scr_line_rows(w, lnum);
        if (lnum == w->cursor.lnum) {
            w->cursor_line_row = (int16_t)used;
            w->cursor_line_height = (int16_t)n;
            w->valid |= CACHED_LINE_ROW | CACHED_LINE_HEIGHT;
        }
        if (used + n > w->height) break;
        used += n;
    }
    w->bottom_line = lnum;
    w->valid |= CACHED_BOTTOM | CACHED_BOTTOM_EST;
    w->empty_rows = (int16_t)(used ? w->height - used : 0);
}

void scr_compute_cursor_rows(int do_bottom_line) {
    Window* w = cur_window;
    if (w == nullptr) return;
    // The row counts kept by the last redraw replace scr_line_rows only when a redraw is possible
    // and those counts start at the current top line.
    int usable = scr_can_redraw() && w->rows_valid > 0 && w->row_line && w->row_line[0] == w->top_line;
    int row = 0;
    int i = 0;
    for (LineNr lnum = w->top_line; lnum < w->cursor.lnum; ++lnum, ++i)
        row += usable && i < w->rows_valid ? w->row_count[i] : scr_line_rows(w, lnum);
    w->cursor_line_row = (int16_t)row;
    // Called after the row is stored, so a move to another line drops the stale height before it
    // is tested; CACHED_LINE_ROW is set again below.
    scr_note_cursor_moved(w);
    if (!(w->valid & CACHED_LINE_HEIGHT)) {
        if (!usable)
            w->cursor_line_height = (int16_t)scr_line_rows(w, w->cursor.lnum);
        else
            w->cursor_line_height = (int16_t)(w->cursor.lnum - w->top_line < w->rows_valid
                                                  ? w->row_count[w->cursor.lnum - w->top_line]
                                                  : 0);
    }
    w->valid |= CACHED_LINE_ROW | CACHED_LINE_HEIGHT;
    // With usable redraw rows, the bottom line is left as it is.
    if (do_bottom_line && !usable) scr_ensure_bottom_line();
}

void scr_ensure_virtual_col(Window* w) {
    if (w == nullptr) return;
    scr_note_cursor_moved(w);
    if (w->valid & CACHED_VIRTUAL_COL) return;
    int vcol = 0;
    // The cursor column comes from line_screen_span, so in Normal mode a tab puts it on the tab's
    // last cell.
    line_screen_span(w, scr_get_line(w->buffer, w->cursor.lnum, FALSE), w->cursor.col, nullptr, &vcol, nullptr);
    w->virtual_col = cells_to_col16(vcol);
    w->valid |= CACHED_VIRTUAL_COL;
}

int scr_cursor_valid() {
    if (cur_window == nullptr) return FALSE;
    scr_note_cursor_moved(cur_window);
    return (cur_window->valid & (CACHED_ROW | CACHED_COL)) == (CACHED_ROW | CACHED_COL);
}

// Recomputes with horizontal scrolling allowed whenever the row or column is stale.
void scr_ensure_cursor() {
    if (cur_window && !scr_cursor_valid()) scr_compute_cursor_columns(TRUE);
}

void scr_compute_cursor_columns(int may_scroll) {
    Window* w = cur_window;
    if (w == nullptr) return;
    // The top line is settled first because the row and skip_col below depend on it.
    scr_scroll_to_cursor();
    if (!(w->valid & CACHED_LINE_ROW)) scr_compute_cursor_rows(FALSE);

    int first, vcol, last;
    line_screen_span(w, scr_get_line(w->buffer, w->cursor.lnum, FALSE), w->cursor.col, &first, &vcol, &last);
    w->virtual_col = cells_to_col16(vcol);
    if (scr_state.change_end_col && scr_state.change_end_col < first) scr_state.change_end_col = 0;

    int cols = scr_grid.columns;
    int col = vcol;
    // The line number column is counted as 8 cells.
    if (w->p_number) {
        col += 8;
        last += 8;
    }
    int row = w->cursor_line_row;
    if (!w->p_wrap) {
        if (may_scroll) {
            int off = 0;
            // off is negative when the character starts left of the window and positive when it
            // ends past the right edge: 80 columns, left_col 0 and last 100 give off 21.
            if (first < w->left_col)
                off = first - w->left_col;
            else if (last >= w->left_col + cols)
                off = last - w->left_col - cols + 1;
            if (off != 0) {
                int n = abs(off);
                int left;
                // A short move goes by at least 'sidescroll' columns, so off 21 with 'sidescroll'
                // 5 gives left_col 21. A move of half the width or more, or one with 'sidescroll'
                // 0, puts the cursor in the middle.
                if (p_sidescroll && n < cols / 2)
                    left = w->left_col + (off < 0 ? -1 : 1) * (n > p_sidescroll ? n : (int)p_sidescroll);
                else
                    left = col - cols / 2;
                w->left_col = cells_to_col16(left);
                if (REDRAW_ALL_LINES > w->redraw_kind) w->redraw_kind = REDRAW_ALL_LINES;
                scr_request_redraw(REDRAW_ALL_LINES);
            }
            col -= w->left_col;
            // Columns beyond what 'left_col' can reach: the cursor stays in
            // the last column.
            if (col >= cols) col = cols - 1;
        } else {
            col = w->left_col < col ? col - w->left_col : 0;
        }
    } else if (col >= cols) {
        // Wrapped lines: column 170 in 80 columns becomes row + 2, column 10.
        row += col / cols;
        col %= cols;
    }

    // The top line is longer than the window: some of its rows are skipped.
    int old_skip = w->skip_col;
    // Skipping happens only when the cursor is in the top line and lies beyond the window's rows,
    // or when rows of that line are already skipped; otherwise skip_col is cleared.
    if (w->p_wrap && (row >= w->height || w->skip_col) && w->height > 0 && w->cursor.lnum == w->top_line) {
        if (w->skip_col > w->virtual_col) {
            // The cursor is inside the skipped rows: skip 240, virtual column 50 and 80 columns
            // give n = 3 rows inserted at the top and skip_col 0.
            int n = (w->skip_col - w->virtual_col + cols - 1) / cols;
            scr_win_insert_lines(w, 0, n, FALSE, FALSE);
            w->skip_col = (ColNr)(w->skip_col - n * cols);
            if (w->skip_col < 0) w->skip_col = 0;
        } else if (row >= w->height) {
            // The cursor row is below the window: height 5 and row 7 need 3 rows (240 cells)
            // skipped, so the cursor lands on row 4, the last.
            int need = (row - w->height + 1) * cols;
            if (w->skip_col < need) {
                scr_win_delete_lines(w, 0, (need - w->skip_col) / cols, FALSE, FALSE);
                // 'skip_col' stays a whole number of rows within its 16 bits.
                w->skip_col = (ColNr)(need > 0x7FFF ? 0x7FFF / cols * cols : need);
            }
        }
        row -= w->skip_col / cols;
        // A row beyond what 'skip_col' can reach keeps the cursor in the
        // window.
        if (row >= w->height) row = w->height - 1;
    } else {
        w->skip_col = 0;
    }
    // A changed skip shifts every row shown, hence the full redraw.
    if (w->skip_col != old_skip) {
        if (REDRAW_ALL_LINES > w->redraw_kind) w->redraw_kind = REDRAW_ALL_LINES;
        scr_request_redraw(REDRAW_ALL_LINES);
    }
    w->cursor_row = cells_to_col16(row);
    w->cursor_col = cells_to_col16(col);
    w->valid |= CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL;
}

// --- Keeping the cursor line in view -----------------------------------------

void scr_scroll_to_cursor() {
    Window* w = cur_window;
    if (w == nullptr || w->buffer == nullptr || w->height <= 0) return;
    // Counted wide: 'scrolloff' may hold any 32-bit value.
    int64_t margin = terminal_above.scroll_margin();
    int32_t jump = p_scrolljump;
    LineNr old_top = w->top_line;
    LineNr count = line_count_of(w);

    if (count == 1 && *scr_get_line(w->buffer, 1, FALSE) == 0) {
        // One empty line: nothing to scroll.
        if (w->top_line != 1) w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW);
        w->top_line = 1;
        w->bottom_line = 2;
        w->valid |= CACHED_BOTTOM | CACHED_BOTTOM_EST;
    } else {
        // Above the window, or within the margin at its top: close to the
        // top when that is near, else in the middle.
        if (w->top_line > 1 && w->cursor.lnum < w->top_line + margin) {
            int64_t distance = w->top_line + margin - w->cursor.lnum;
            int near_rows = w->height / 2 - 1;
            if (distance < (near_rows > 2 ? near_rows : 2))
                terminal_above.scroll_cursor_to_top(jump, FALSE);
            else
                terminal_above.scroll_cursor_to_middle(FALSE);
        }
        // Below the window, or within the margin at its bottom.
        scr_ensure_bottom_line();
        // This applies only when lines lie past the window (bottom_line ≤ count). Bottom 40,
        // margin 3 and cursor 45 give 9 lines, scrolled to the bottom; more than height + 1 lines
        // centre the cursor instead.
        if (w->bottom_line <= count && w->cursor.lnum >= w->bottom_line - margin) {
            int64_t lines = w->cursor.lnum - (w->bottom_line - margin) + 1;
            if (lines > w->height + 1)
                terminal_above.scroll_cursor_to_middle(FALSE);
            else
                terminal_above.scroll_cursor_to_bottom(jump, FALSE);
        }
    }
    // skip_col was set for the old top line, so a new top line clears it and every row shown
    // shifts, which needs all lines redrawn.
    if (w->top_line != old_top) {
        if (w->skip_col) {
            w->skip_col = 0;
            scr_request_redraw(REDRAW_ALL_LINES);
        } else {
            scr_request_redraw(REDRAW_VALID);
        }
    }
}

void scr_ensure_cursor_line_height() {
    Window* w = cur_window;
    if (w == nullptr) return;
    scr_note_cursor_moved(w);
    if (w->valid & CACHED_LINE_HEIGHT) return;
    w->cursor_line_height = (int16_t)scr_line_rows(w, w->cursor.lnum);
    w->valid |= CACHED_LINE_HEIGHT;
}

// The bottom line may be only an estimate here. The cursor line's row and height are filled in
// when missing, so callers can use them after a TRUE result.
int scr_cursor_line_shown() {
    Window* w = cur_window;
    if (w == nullptr) return FALSE;
    scr_note_cursor_moved(w);
    if (w->cursor.lnum >= w->top_line && w->cursor.lnum <= line_count_of(w) &&
        (w->valid & (CACHED_BOTTOM | CACHED_BOTTOM_EST)) && w->cursor.lnum < w->bottom_line) {
        if ((w->valid & (CACHED_LINE_ROW | CACHED_LINE_HEIGHT)) != (CACHED_LINE_ROW | CACHED_LINE_HEIGHT))
            scr_compute_cursor_rows(TRUE);
        return TRUE;
    }
    return FALSE;
}
