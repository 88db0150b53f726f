// The modeless selection: screen cells selected with the mouse outside the
// editor's modes, shown by inverting them on the text area and copied into
// register "*" and the system clipboard on release.
#include "gui/selection.h"

#include <cstring>

#include "display/message.h"
#include "display/screen.h"
#include "gui/gui_core.h"
#include "gui/w16_backend.h"
#include "modes/register_clip.h"
#include "util/chars.h"
#include "util/memory.h"
#include "util/mbchar.h"

// Shared by every function below. start and end are cells in row-major order with end exclusive;
// sel_phase is none, dragging or made. The anchor fields hold the fixed end during a drag, the
// found_* fields hold the last word bounds (or the text end in character unit), and
// last_event_row/col let a repeated move to the same cell be skipped.
ClipState clip_state;

void clip_setup(int usable) {
    clip_state.clip_usable = (int16_t)usable;
    clip_state.clip_owner = FALSE;
    clip_state.start = ClipPos{0, 0};
    clip_state.end = ClipPos{0, 0};
    clip_state.sel_phase = SEL_NONE;
}

// --- Basic steps ---------------------------------------------------------------------

static int compare_cells(int32_t r1, int c1, int32_t r2, int c2) {
    if (r1 != r2) return r1 < r2 ? -1 : 1;
    if (c1 != c2) return c1 < c2 ? -1 : 1;
    return 0;
}

static int limit(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The border is taken off and the rest divided by the cell height, then clamped to the grid: with
// border 2 and cells 16 high, y = 40 gives (40 - 2) / 16 = row 2. A zero cell height gives row 0.
static int pixel_row(int32_t y) {
    int row = gui.cell_height > 0 ? (int)((y - gui.border) / gui.cell_height) : 0;
    return limit(row, 0, scr_grid.rows - 1);
}

static int pixel_col(int32_t x) {
    int col = gui.cell_width > 0 ? (int)((x - gui.border) / gui.cell_width) : 0;
    return limit(col, 0, scr_grid.columns - 1);
}

// Inverts (r1, c1) .. (r2, c2), the end exclusive.
static void invert_area(int32_t r1, int c1, int32_t r2, int c2) {
    if (compare_cells(r1, c1, r2, c2) > 0) {
        int32_t tr = r1;
        int tc = c1;
        r1 = r2;
        c1 = c2;
        r2 = tr;
        c2 = tc;
    }
    if (r1 == r2) {
        if (c2 > c1) w16_invert_rect((int)r1, c1, 1, c2 - c1);
        return;
    }
    int32_t block_first = r1, block_last = r2;
    if (c1 > 0) {
        w16_invert_rect((int)r1, c1, 1, scr_grid.columns - c1);
        ++block_first;
    }
    if (c2 < scr_grid.columns) {
        if (c2 > 0) w16_invert_rect((int)r2, 0, 1, c2);
        --block_last;
    }
    if (block_last >= block_first)
        w16_invert_rect((int)block_first, 0, (int)(block_last - block_first + 1), scr_grid.columns);
}

// Empty cells and cells outside the grid read as a space.
static int grid_char(int row, int col) {
    if (!scr_grid.lines || row < 0 || row >= scr_grid.rows || col < 0 || col >= scr_grid.columns) return ' ';
    int c = scr_grid.lines[row][col];
    return c == 0 ? ' ' : c;
}

// The column after the last cell of the row that is not a space.
static int text_end(int32_t row) {
    if (!scr_grid.lines || row < 0 || row >= scr_grid.rows) return 0;
    int end = scr_grid.columns;
    while (end > 0 && grid_char((int)row, end - 1) == ' ') --end;
    return end;
}

// Only the cells between the old and new start, and between the old and new end, are inverted.
// Because inversion toggles, this works whether the selection grows or shrinks.
static void apply_range(int32_t r1, int c1, int32_t r2, int c2) {
    ClipState& s = clip_state;
    if (r1 != s.start.row || c1 != s.start.col) {
        invert_area(r1, c1, s.start.row, s.start.col);
        s.start = ClipPos{r1, (int16_t)c1};
    }
    if (r2 != s.end.row || c2 != s.end.col) {
        invert_area(s.end.row, s.end.col, r2, c2);
        s.end = ClipPos{r2, (int16_t)c2};
    }
}

// --- Word bounds -----------------------------------------------------------------------

static int cell_class(int row, int col) {
    // Classes are 0 for blanks and controls, 2 for keyword characters and 1 for anything else.
    int c = grid_char(row, col);
    if (enc_utf8 && c >= 0x80) {
        // A character of more than one byte, or the second half of one.
        while (col > 0 && c == CELL_WIDE_RIGHT) c = grid_char(row, --col);
        if (c != CELL_TEXT) return 0;
        int32_t code = mb_code((const char*)scr_cell_text(row, col));
        return mb_is_space(code) ? 0 : mb_is_keyword(code) ? 2 : 1;
    }
    if (c < '!') return 0;
    return is_keyword_char(c) ? 2 : 1;
}

// The word is the run of cells on the row that share the class of col, with end exclusive: in "foo
// bar", col 5 gives first 4 and end 7. Out-of-range cells leave the found_* fields unchanged.
static void find_word(int32_t row, int col) {
    if (!scr_grid.lines || row < 0 || row >= scr_grid.rows || col < 0 || col >= scr_grid.columns) return;
    int cls = cell_class((int)row, col);
    int first = col;
    while (first > 0 && cell_class((int)row, first - 1) == cls) --first;
    int end = col;
    while (end < scr_grid.columns && cell_class((int)row, end) == cls) ++end;
    clip_state.found_first_col = (int16_t)first;
    clip_state.found_end_col = (int16_t)end;
}

// --- Starting, moving, releasing ---------------------------------------------------

void sel_start(int button, int32_t x, int32_t y, int modifiers, int repeated) {
    (void)button;
    (void)modifiers;
    ClipState& s = clip_state;
    // A new press drops a made selection. A repeated press moves sel_unit one step on, modulo 3,
    // while a first press always starts with characters.
    if (s.sel_phase == SEL_MADE) sel_clear();
    int row = pixel_row(y), col = pixel_col(x);
    s.start = s.end = ClipPos{row, (int16_t)col};
    s.anchor_row = (int16_t)row;
    s.sel_phase = SEL_DRAGGING;
    s.sel_unit = !repeated ? SEL_UNIT_CHAR : (int16_t)((s.sel_unit + 1) % 3);
    gx_erase_cursor();
    // In character unit start equals end, so nothing is inverted yet; found_end_col keeps the
    // row's text end for sel_process. Word and line units select their whole word or row at once.
    if (s.sel_unit == SEL_UNIT_CHAR) {
        s.anchor_first_col = (int16_t)col;
        s.found_end_col = (int16_t)text_end(row);
    } else if (s.sel_unit == SEL_UNIT_WORD) {
        find_word(row, col);
        s.anchor_first_col = s.found_first_col;
        s.anchor_end_col = s.found_end_col;
        s.start.col = s.found_first_col;
        s.end.col = s.found_end_col;
        invert_area(row, s.start.col, row, s.end.col);
    } else {
        s.start.col = 0;
        s.end.col = scr_grid.columns;
        invert_area(row, 0, row, scr_grid.columns);
    }
    s.last_event_row = s.start.row;
    s.last_event_col = s.start.col;
}

// A right press on a made selection: the nearer end moves, the other end
// becomes the origin.
static void extend_from_nearer_end(int32_t r, int c) {
    ClipState& s = clip_state;
    int move_start;
    // A point before start moves start and one at or after end moves end. Inside the selection the
    // nearer end is found by columns on a single row, else by rows, with ties going by the middle
    // column.
    if (compare_cells(r, c, s.start.row, s.start.col) < 0) {
        move_start = TRUE;
    } else if (compare_cells(r, c, s.end.row, s.end.col) >= 0) {
        move_start = FALSE;
    } else if (s.start.row == s.end.row) {
        move_start = c - s.start.col < s.end.col - c;
    } else {
        int32_t to_start = r - s.start.row, to_end = s.end.row - r;
        move_start = to_start < to_end || (to_start == to_end && c < (s.start.col + s.end.col) / 2);
    }
    if (move_start) {
        s.anchor_row = (int16_t)s.end.row;
        // When start moves, the anchor is the last selected cell, end.col - 1, because character
        // unit adds one to anchor_first_col: with end (3,10) the anchor column is 9.
        s.anchor_first_col = (int16_t)(s.end.col - 1);
        s.anchor_end_col = s.end.col;
    } else {
        s.anchor_row = (int16_t)s.start.row;
        s.anchor_first_col = s.anchor_end_col = s.start.col;
    }
    if (s.sel_unit == SEL_UNIT_WORD) {
        find_word(s.anchor_row, s.anchor_first_col);
        s.anchor_first_col = s.found_first_col;
        s.anchor_end_col = s.found_end_col;
    }
}

// Puts the selected cells into register "*" (characterwise).
static void copy_selection() {
    ClipState& s = clip_state;
    int32_t size = 0;
    int cell_bytes = enc_utf8 ? CELL_TEXT_BYTES : 1;
    // Each row is given room for every cell at its largest byte size plus 2, which bounds the text
    // whatever is copied.
    for (int32_t row = s.start.row; row <= s.end.row; ++row) size += scr_grid.columns * cell_bytes + 2;
    char* text = (char*)mem_alloc(size + 1, FALSE);
    if (!text) {
        mp_error("Out of memory!");
        return;
    }
    int32_t n = 0;
    int newline_after = FALSE;
    for (int32_t row = s.start.row; row <= s.end.row; ++row) {
        int first = row == s.start.row ? s.start.col : 0;
        int end = row == s.end.row ? s.end.col : scr_grid.columns;
        int last = row == s.end.row;
        int te = text_end(row);
        // Rows that reach the right edge are cut at their text end so trailing blanks are not
        // copied; every row but the last reaches it. On the last row, cutting off blanks also adds
        // a newline after the text.
        if ((end == scr_grid.columns && !last) || (last && end == scr_grid.columns && te < scr_grid.columns)) {
            end = te < first ? first : te;
            if (last) newline_after = TRUE;
        }
        if (row > s.start.row) text[n++] = '\n';
        for (int col = first; col < end; ++col) {
            int c = grid_char((int)row, col);
            // A UTF-8 cell gives its stored bytes, and the right half of a wide character gives
            // nothing.
            if (enc_utf8 && c == CELL_TEXT) {
                // The character's UTF-8 with its marks.
                const uint8_t* t = scr_cell_text((int)row, col);
                int len = scr_cell_text_len(t);
                memcpy(text + n, t, (size_t)len);
                n += len;
            } else if (!(enc_utf8 && c == CELL_WIDE_RIGHT)) {
                text[n++] = (char)c;
            }
        }
    }
    if (newline_after) text[n++] = '\n';
    reg_clip_store(MOTION_CHAR, text, n);
    mem_free(text);
}

static void release_selection() {
    ClipState& s = clip_state;
    // A press and release on one cell selects nothing: the phase goes back to none and the
    // clipboard is left as it was.
    if (s.start.row == s.end.row && s.start.col == s.end.col) {
        if (gui.in_use) gx_draw_cursor(FALSE, FALSE);
        s.sel_phase = SEL_NONE;
        return;
    }
    // Register "*" is freed and ownership claimed before the cells are copied and handed over.
    reg_clip_free();
    clip_own();
    copy_selection();
    clip_hand_over();
    if (gui.in_use) gx_draw_cursor(FALSE, FALSE);
    s.sel_phase = SEL_MADE;
}

void sel_process(int button, int32_t x, int32_t y, int modifiers, int repeated) {
    (void)modifiers;
    (void)repeated;
    ClipState& s = clip_state;
    // A release only ends a drag; a move to the same cell as the last handled event does nothing.
    if (button == GX_MOUSE_RELEASE) {
        if (s.sel_phase == SEL_DRAGGING) release_selection();
        return;
    }
    int r = pixel_row(y), c = pixel_col(x);
    if (r == s.last_event_row && c == s.last_event_col) return;
    // A right-button event on a made selection picks the end to move first. Any event while not
    // none resumes the drag from the current anchor.
    if (s.sel_phase == SEL_MADE && button == GX_MOUSE_RIGHT) extend_from_nearer_end(r, c);
    if (s.sel_phase == SEL_NONE) return;
    s.sel_phase = SEL_DRAGGING;

    // In character unit a column past the text end snaps: before the anchor it is clamped to the
    // text end, after it the row is taken to its last column. With text end 20, c = 30 ends the
    // range at the row's width, while c = 10 ends it at 11.
    int before_origin = compare_cells(r, c, s.anchor_row, s.anchor_first_col) < 0;
    if (s.sel_unit == SEL_UNIT_CHAR) {
        if (r != s.last_event_row) s.found_end_col = (int16_t)text_end(r);
        if (before_origin)
            apply_range(r, c < s.found_end_col ? c : s.found_end_col, s.anchor_row, s.anchor_first_col + 1);
        else
            apply_range(s.anchor_row, s.anchor_first_col, r, c < s.found_end_col ? c + 1 : scr_grid.columns);
    } else if (s.sel_unit == SEL_UNIT_WORD) {
        // A move that stays inside the last word found changes nothing.
        if (r == s.last_event_row && c >= s.found_first_col && c < s.found_end_col) return;
        find_word(r, c);
        if (before_origin)
            apply_range(r, s.found_first_col, s.anchor_row, s.anchor_end_col);
        else
            apply_range(s.anchor_row, s.anchor_first_col, r, s.found_end_col);
    } else {
        // In line unit only a change of row matters.
        if (r == s.last_event_row) return;
        if (before_origin)
            apply_range(r, 0, s.anchor_row, scr_grid.columns);
        else
            apply_range(s.anchor_row, 0, r, scr_grid.columns);
    }
    // The last event cell is stored only once a move has been applied; the early returns above
    // keep the previous one.
    s.last_event_row = r;
    s.last_event_col = (int16_t)c;
}

// --- Clearing, scrolling, repainting -------------------------------------------------

void sel_clear() {
    ClipState& s = clip_state;
    if (s.sel_phase == SEL_NONE) return;
    // Inverting the range again restores the cells; register "*" and the clipboard are not
    // touched.
    invert_area(s.start.row, s.start.col, s.end.row, s.end.col);
    s.sel_phase = SEL_NONE;
}

void sel_clear_rows(int row1, int row2) {
    ClipState& s = clip_state;
    // Only a made selection is cleared, and all of it goes when any of its rows lies within
    // row1..row2.
    if (s.sel_phase != SEL_MADE) return;
    if (row2 < s.start.row || row1 > s.end.row) return;
    sel_clear();
}

void sel_scroll(int n) {
    ClipState& s = clip_state;
    if (s.sel_phase == SEL_NONE) return;
    // Rows move up by n. A start above the top is clamped to row 0, and an end below the bottom is
    // clamped to the last row. A start below the grid or an end above it drops the selection:
    // start 1, end 3, n 2 gives rows 0..1.
    s.start.row -= n;
    if (s.start.row <= 0) s.start.row = 0;
    if (s.start.row >= scr_grid.rows) s.sel_phase = SEL_NONE;
    s.end.row -= n;
    if (s.end.row < 0) s.sel_phase = SEL_NONE;
    if (s.end.row >= scr_grid.rows) s.end.row = scr_grid.rows - 1;
}

// After the area has been repainted, only the cells shared by the rectangle and the selection are
// inverted again, row by row, with each row's span clipped to col1..col2.
void sel_redraw_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    ClipState& s = clip_state;
    if (s.sel_phase == SEL_NONE || gui.cell_height <= 0 || gui.cell_width <= 0) return;
    int row1 = pixel_row(y), row2 = pixel_row(y + h - 1);
    int col1 = pixel_col(x), col2 = pixel_col(x + w - 1);
    for (int row = row1; row <= row2; ++row) {
        if (row < s.start.row || row > s.end.row) continue;
        int first = row == s.start.row ? s.start.col : 0;
        int end = row == s.end.row ? s.end.col : scr_grid.columns;
        if (first < col1) first = col1;
        if (end > col2 + 1) end = col2 + 1;
        if (end > first) w16_invert_rect(row, first, 1, end - first);
    }
}

void sel_redraw_cell(int row, int col) {
    ClipState& s = clip_state;
    if (s.sel_phase == SEL_NONE) return;
    // A cell is inside when start <= cell < end in row-major order, matching the exclusive end.
    if (compare_cells(row, col, s.start.row, s.start.col) >= 0 && compare_cells(row, col, s.end.row, s.end.col) < 0)
        w16_invert_rect(row, col, 1, 1);
}
