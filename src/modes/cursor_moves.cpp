// Cursor moves in the current window: to the start of the line, a
// character left or right, lines up or down, positions forward and back
// through the buffer, keeping the cursor inside its line and the cursor in
// view after the window's left column changed.
#include "modes/cursor_moves.h"

#include <cstring>

#include "core/checks.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/screen.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

static LineNr line_count() {
    LineNr n = cur_buffer ? cur_buffer->store.line_count : 1;
    return n < 1 ? 1 : n;
}


int ln_nul_allowed() {
    // Allowed in Insert mode, while Insert mode waits to resume after one command, and in Visual
    // mode unless 'selection' starts with 'o'.
    return (nm_state.edit_state & MODE_INSERT) || nm_state.resume_insert || (vis_state.active && !(p_selection && p_selection[0] == 'o'));
}

// The cursor moved to another line: everything cached about its line is
// stale.
static void cursor_line_moved(Window* w) {
    w->valid &= ~(CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL | CACHED_LINE_HEIGHT | CACHED_LINE_ROW);
}

// Puts the cursor on the last character that starts at or before screen column wcol. It returns
// nonzero when that character reaches past wcol, and 0 when the line ended first. For example,
// with "a\tb" and an 8-cell tab, wcol 3 lands on the tab (byte 1) and returns 1.
int ln_to_screen_col(int wcol) {
    Window* w = cur_window;
    const char* line = ml_get_curline();
    unsigned want = (uint16_t)wcol;
    int idx = -1;
    unsigned col = 0;
    for (const char* p = line; col <= want && *p; p += mb_len(p)) {
        idx = (int)(p - line);
        col = (unsigned)cells_add((int)col, scr_win_char_cells(w, p, (int)col));
    }
    // When the line ends before wcol, the cursor goes to the NUL if that is allowed, or else stays
    // on the last character. On an empty line idx stays -1, which gives column 0.
    if (col <= want && ln_nul_allowed()) idx = (int)strlen(line);
    w->cursor.col = (ColNr)(idx < 0 ? 0 : idx);
    return col > want;
}

// With BOL_IF_SOL and 'startofline' off, the wanted column is kept instead. BOL_NOT_NUL stops on
// the last blank of an all-blank line: "   " gives column 2.
void ln_begin_line(int flags) {
    Window* w = cur_window;
    if ((flags & BOL_IF_SOL) && !p_startofline) {
        ln_to_screen_col(w->wanted_col);
        return;
    }
    w->cursor.col = 0;
    if (flags & (BOL_NONBLANK | BOL_IF_SOL)) {
        const char* p = ml_get_curline();
        while ((*p == ' ' || *p == '\t') && !((flags & BOL_NOT_NUL) && p[1] == 0)) {
            ++p;
            ++w->cursor.col;
        }
    }
    w->set_wanted_col = TRUE;
}

// This fails on an empty line and on the last character, so the cursor never steps onto the NUL.
// It moves by a whole multibyte character.
int ln_step_right() {
    Window* w = cur_window;
    const char* p = ml_get_cursor();
    if (*p == 0) return FAIL;
    int len = mb_len(p);
    if (p[len] == 0) return FAIL;
    w->cursor.col = (ColNr)(w->cursor.col + len);
    w->set_wanted_col = TRUE;
    return OK;
}

int ln_step_left() {
    Window* w = cur_window;
    if (w->cursor.col <= 0) return FAIL;
    // In UTF-8 the step lands on the start of the previous character, not inside it.
    w->cursor.col = (ColNr)(enc_utf8 ? mb_prev_utf8(ml_get_curline(), w->cursor.col) : w->cursor.col - 1);
    w->set_wanted_col = TRUE;
    return OK;
}

int ln_cursor_up(int32_t n, int update_top) {
    Window* w = cur_window;
    if (n > 0) {
        if (w->cursor.lnum <= 1) return FAIL;
        w->cursor.lnum = n >= w->cursor.lnum ? 1 : w->cursor.lnum - n;
        cursor_line_moved(w);
    }
    ln_to_screen_col(w->wanted_col);
    if (update_top) scr_scroll_to_cursor();
    return OK;
}

int ln_cursor_down(int32_t n, int update_top) {
    Window* w = cur_window;
    if (n > 0) {
        LineNr last = line_count();
        if (w->cursor.lnum >= last) return FAIL;
        w->cursor.lnum = n >= last - w->cursor.lnum ? last : w->cursor.lnum + n;
        cursor_line_moved(w);
    }
    ln_to_screen_col(w->wanted_col);
    if (update_top) scr_scroll_to_cursor();
    return OK;
}

// Returns 0 for a step within the line, 1 for a step onto the NUL or to the start of the next
// line, and -1 at the end of the last line, where the position is left unchanged.
int ln_pos_inc(Pos* pos) {
    const char* p = ml_get_pos(pos);
    if (*p != 0) {
        int len = mb_len(p);
        pos->col = (ColNr)(pos->col + len);
        return p[len] != 0 ? 0 : 1;
    }
    if (pos->lnum != line_count()) {
        pos->col = 0;
        ++pos->lnum;
        return 1;
    }
    return -1;
}

// One step of `step`, and one more where that one reached a line boundary
// (gave 1) with the position off column 0.
static int step_over_line_end(int (*step)(Pos*), Pos* pos) {
    int r = step(pos);
    // The second step crosses the boundary that the first one only reached. ln_pos_inc from the
    // last character lands on the NUL and then moves on to the next line. ln_pos_dec from column 0
    // lands on the previous line's NUL and then moves onto its last character. On an empty line
    // col is 0, so there is no second step.
    if (r == 1 && pos->col) r = step(pos);
    return r;
}

int ln_pos_inc_line(Pos* pos) { return step_over_line_end(ln_pos_inc, pos); }

int ln_pos_dec(Pos* pos) {
    if (pos->col > 0) {
        pos->col = (ColNr)(enc_utf8 ? mb_prev_utf8(ml_get_line(pos->lnum), pos->col) : pos->col - 1);
        return 0;
    }
    if (pos->lnum > 1) {
        --pos->lnum;
        pos->col = (ColNr)strlen(ml_get_line(pos->lnum));
        return 1;
    }
    return -1;
}

int ln_pos_dec_line(Pos* pos) { return step_over_line_end(ln_pos_dec, pos); }

void ln_clamp_cursor_line() {
    Window* w = cur_window;
    if (w->cursor.lnum > line_count()) w->cursor.lnum = line_count();
    if (w->cursor.lnum < 1) w->cursor.lnum = 1;
}

void ln_clamp_cursor_col() {
    Window* w = cur_window;
    int len = (int)strlen(ml_get_curline());
    // A column past the end goes to the NUL or to the start of the last character. In UTF-8 a
    // column inside a character snaps to its start.
    if (len == 0 || w->cursor.col < 0)
        w->cursor.col = 0;
    else if (w->cursor.col >= len)
        w->cursor.col = (ColNr)(ln_nul_allowed() ? len : mb_prev(ml_get_curline(), len));
    else if (enc_utf8)
        w->cursor.col = (ColNr)mb_start(ml_get_curline(), w->cursor.col);
}

void ln_clamp_cursor() {
    // The line comes first because the column is clamped against that line's text.
    ln_clamp_cursor_line();
    ln_clamp_cursor_col();
    kez_assert(ln_cursor_in_line());
}

bool ln_cursor_in_line() {
    const Pos* c = &cur_window->cursor;
    return c->lnum >= 1 && c->lnum <= line_count() && c->col >= 0 &&
           (size_t)c->col <= strlen(ml_get_curline());
}

int ln_after_left_col_change() {
    Window* w = cur_window;
    int moved = FALSE;
    scr_note_change_at_cursor();
    // Last visible text column: with left_col 10, 80 columns and line numbers on, this is
    // 10+80-8-1 = 81.
    int last = w->left_col + scr_grid.columns - (w->p_number ? 8 : 0) - 1;
    scr_ensure_virtual_col(w);
    if (w->virtual_col > last) {
        moved = TRUE;
        ln_to_screen_col(last);
    } else if (w->virtual_col < w->left_col) {
        moved = TRUE;
        ln_to_screen_col(w->left_col);
    }
    // The character under the cursor must be shown whole.
    int start, end;
    line_screen_span(w, ml_get_curline(), w->cursor.col, &start, nullptr, &end);
    if (end > last) {
        moved = TRUE;
        // A character that ends past the right edge is replaced by the one before it.
        ln_to_screen_col(start - 1);
    } else if (start < w->left_col) {
        moved = TRUE;
        // If no character starts past this one's end, the view is scrolled left instead, so that
        // the character shows whole.
        if (!ln_to_screen_col(end + 1)) {
            w->left_col = (ColNr)start;
            scr_note_change_at_cursor();
        }
    }
    if (moved) w->set_wanted_col = TRUE;
    scr_request_redraw(REDRAW_ALL_LINES);
    return moved;
}
