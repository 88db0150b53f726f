// The screen grid: allocation, writing cells and sending them to the
// output, filling, scrolling rows with the terminal's line insertion and
// deletion, cursor motion, highlight attributes and the redraw requests.
#include "display/screen.h"

#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen_private.h"
#include "display/termcodes.h"
#include "input/typeahead.h"
#include "os/os_services.h"
#include "storage/line_store.h"
#include "util/mbchar.h"
#include "util/memory.h"

ScreenGrid scr_grid = {24, 80, nullptr, nullptr, nullptr, 9999, 9999, 0};
ScreenState scr_state;

void scr_reset_state() { scr_state = ScreenState{}; }

char* (*scr_get_line)(Buffer* buf, LineNr lnum, int will_change) = ml_get;

// Size of the grid as allocated; differs from scr_grid.rows x scr_grid.columns
// after a size change until the grid is reallocated.
static int16_t grid_rows;
static int16_t grid_columns;
static int16_t allocating;

int scr_in_startup() { return main_modes.redraw_blocked || main_modes.startup_phase; }

static void clear_row(uint8_t* row, int columns, int c) {
    memset(row, c, (size_t)columns);
    memset(row + columns, 0, (size_t)columns);
}

static void free_grid() {
    mem_free(scr_grid.grid);
    mem_free(scr_grid.lines);
    scr_grid.grid = nullptr;
    scr_grid.lines = nullptr;
    scr_grid.build_row = nullptr;
    grid_rows = grid_columns = 0;
}

int scr_alloc_row_table(Window* win) {
    mem_free(win->row_line);
    mem_free(win->row_count);
    win->row_line = nullptr;
    win->row_count = nullptr;
    win->row_table_rows = 0;
    win->rows_valid = 0;
    // A row for each screen row, and at least one for each of the window's.
    int rows = scr_grid.rows > win->height ? scr_grid.rows : win->height;
    if (rows < 1) rows = 1;
    LineNr* lines = (LineNr*)mem_alloc(rows * (int32_t)sizeof(LineNr), TRUE);
    uint8_t* counts = (uint8_t*)mem_alloc(rows, TRUE);
    if (lines == nullptr || counts == nullptr) {
        mem_free(lines);
        mem_free(counts);
        return FAIL;
    }
    win->row_line = lines;
    win->row_count = counts;
    win->row_table_rows = (int16_t)rows;
    return OK;
}

int scr_alloc(int keep) {
    if (scr_grid.grid != nullptr && grid_rows == scr_grid.rows && grid_columns == scr_grid.columns) {
        // The screen went back to the grid's size: a window made while it
        // was smaller (a restart after a tiny 'lines') gets a table as tall
        // as the screen.
        for (Window* w = first_window; w != nullptr; w = w->next)
            if (w->row_table_rows < scr_grid.rows) scr_alloc_row_table(w);
        return OK;
    }
    if (scr_grid.rows <= 0 || scr_grid.columns <= 0 || allocating) return FAIL;
    allocating = TRUE;

    // This edition shows no ruler or partial command: the command-info area
    // starts beyond the last column.
    mp_state.info_column = scr_grid.columns;

    for (Window* w = first_window; w != nullptr; w = w->next) scr_alloc_row_table(w);

    int rows = scr_grid.rows;
    int columns = scr_grid.columns;
    int32_t row_bytes = (2 + CELL_TEXT_BYTES) * (int32_t)columns;
    uint8_t* grid = (uint8_t*)mem_alloc((rows + 1) * row_bytes, TRUE);
    uint8_t** lines = (uint8_t**)mem_alloc(rows * (int32_t)sizeof(uint8_t*), TRUE);
    if (grid == nullptr || lines == nullptr) {
        // The allocator has reported it; without a grid nothing is drawn
        // until a later allocation succeeds.
        mem_free(grid);
        mem_free(lines);
        free_grid();
        allocating = FALSE;
        return FAIL;
    }

    for (int r = 0; r <= rows; ++r) clear_row(grid + r * row_bytes, columns, ' ');
    for (int r = 0; r < rows; ++r) lines[r] = grid + r * row_bytes;
    int old_rows = grid_rows;
    if (keep && scr_grid.grid != nullptr) {
        // Keep the bottom rows in place: new row r shows old row
        // (old rows + r - new rows).
        int width = columns < grid_columns ? columns : grid_columns;
        for (int r = 0; r < rows; ++r) {
            int old_r = grid_rows + r - rows;
            if (old_r < 0 || old_r >= grid_rows) continue;
            memcpy(lines[r], scr_grid.lines[old_r], (size_t)width);
            memcpy(lines[r] + columns, scr_grid.lines[old_r] + grid_columns, (size_t)width);
            memcpy(lines[r] + 2 * columns, scr_grid.lines[old_r] + 2 * grid_columns, (size_t)width * CELL_TEXT_BYTES);
            // A wide character cut by the new right edge goes.
            if (enc_utf8 && width < grid_columns && width > 0 && lines[r][width - 1] == CELL_TEXT &&
                scr_grid.lines[old_r][width] == CELL_WIDE_RIGHT)
                lines[r][width - 1] = ' ';
        }
    }

    free_grid();
    scr_grid.grid = grid;
    scr_grid.lines = lines;
    scr_grid.build_row = grid + rows * row_bytes;
    grid_rows = (int16_t)rows;
    grid_columns = (int16_t)columns;
    scr_request_redraw(REDRAW_CLEAR);
    if (gui.in_use && old_rows != 0 && old_rows != rows) {
        // (The GUI clears its text area here.) The message cursor moves
        // with the rows.
        int r = mp_state.row + rows - old_rows;
        mp_state.row = (int16_t)(r < 0 ? 0 : r >= rows ? rows - 1 : r);
    }
    allocating = FALSE;
    return OK;
}

int scr_valid(int do_alloc) {
    if (do_alloc) scr_alloc(TRUE);
    return scr_grid.grid != nullptr && grid_rows == scr_grid.rows && grid_columns == scr_grid.columns;
}

uint8_t* scr_row_chars(int row) {
    if (!scr_valid(FALSE) || row < 0 || row >= scr_grid.rows) return nullptr;
    return scr_grid.lines[row];
}

uint8_t* scr_row_attrs(int row) {
    uint8_t* p = scr_row_chars(row);
    return p == nullptr ? nullptr : p + scr_grid.columns;
}

static inline uint8_t* text_of(uint8_t* p, int col) { return p + 2 * scr_grid.columns + col * CELL_TEXT_BYTES; }

uint8_t* scr_cell_text(int row, int col) {
    uint8_t* p = row < 0 ? scr_grid.build_row : scr_row_chars(row);
    return p == nullptr ? nullptr : text_of(p, col);
}

int scr_cell_text_len(const uint8_t* text) {
    int n = 0;
    while (n < CELL_TEXT_BYTES && text[n] != 0) ++n;
    return n;
}

const char* scr_row_text(int row) {
    static char* text = nullptr;
    static int text_size = 0;
    uint8_t* p = scr_row_chars(row);
    if (p == nullptr) return "";
    int size = scr_grid.columns * CELL_TEXT_BYTES + 1;
    if (text_size < size) {
        char* bigger = (char*)mem_alloc(size, TRUE);
        if (bigger == nullptr) return "";
        mem_free(text);
        text = bigger;
        text_size = size;
    }
    int n = 0;
    for (int c = 0; c < scr_grid.columns; ++c) {
        if (enc_utf8 && p[c] == CELL_TEXT) {
            int len = scr_cell_text_len(text_of(p, c));
            memcpy(text + n, text_of(p, c), (size_t)len);
            n += len;
        } else if (!(enc_utf8 && p[c] == CELL_WIDE_RIGHT)) {
            text[n++] = p[c] == 0 ? ' ' : (char)p[c];
        }
    }
    text[n] = 0;
    return text;
}

int scr_make_cell_text(const char* text, int len, uint8_t* out) {
    memset(out, 0, CELL_TEXT_BYTES);
    if (len == 1 && (uint8_t)text[0] < 0x80) return (uint8_t)text[0];
    int n = 0;
    int32_t code;
    // A mark without a base of its own is drawn over a space, so that the
    // output keeps it in a cell of its own.
    if (utf8_seq(text, &code) > 0 && utf8_is_mark(code)) out[n++] = ' ';
    // Whole code points only; marks beyond the room are left out.
    for (int i = 0; i < len;) {
        int k = utf8_seq(text + i, nullptr);
        if (k <= 0) k = 1;
        if (n + k > CELL_TEXT_BYTES) break;
        memcpy(out + n, text + i, (size_t)k);
        n += k;
        i += k;
    }
    return CELL_TEXT;
}

// --- Sending cells -------------------------------------------------------

// Outputs the grid cell at (row, col). The bottom-right cell is never
// output: writing it would scroll the terminal.
static void out_cell(int row, int col) {
    if (row == scr_grid.rows - 1 && col == scr_grid.columns - 1) return;
    uint8_t* p = scr_grid.lines[row];
    // The second cell of a wide character is output with the first.
    if (enc_utf8 && p[col] == CELL_WIDE_RIGHT) return;
    int attr = p[col + scr_grid.columns];
    if (attr != scr_grid.current_attr) {
        scr_stop_attr();
        scr_goto(row, col);
        scr_start_attr(attr);
    } else {
        scr_goto(row, col);
    }
    if (enc_utf8 && p[col] == CELL_TEXT) {
        const uint8_t* text = text_of(p, col);
        tc_write_bytes((const char*)text, scr_cell_text_len(text));
        if (col + 1 < scr_grid.columns && p[col + 1] == CELL_WIDE_RIGHT) ++scr_grid.term_col;
    } else {
        tc_write_char(p[col] == 0 ? ' ' : p[col]);
    }
    ++scr_grid.term_col;
}

// --- Cells with 'encoding' "utf-8" -------------------------------------------

// The cell text of a byte of the Windows character set (0x80 and above).
static int windows_byte_cell(int c, uint8_t* text) {
    char utf8[4];
    int n = mb_windows_char_utf8(c, utf8);
    return scr_make_cell_text(utf8, n, text);
}

// Writes a cell of one or two cells into the grid at (row, col) and
// outputs it when it changed. A wide character cut by it loses its other
// half, which is output as a space.
static void put_cell_utf8(int row, int col, int c, const uint8_t* text, int cells, int attr) {
    uint8_t* p = scr_grid.lines[row];
    uint8_t* a = p + scr_grid.columns;
    uint8_t converted[CELL_TEXT_BYTES];
    // A byte of the Windows character set, also one that has the value of
    // a cell marker (0xFE, 0xFF) when no cell text comes with it.
    if (c >= 0x80 && (c != CELL_TEXT || !text)) {
        c = windows_byte_cell(c, converted);
        text = converted;
    }
    if (cells == 2 && col + 1 >= scr_grid.columns) {
        c = '>';
        cells = 1;
    }
    if (p[col] == c && a[col] == attr && (c != CELL_TEXT || memcmp(text_of(p, col), text, CELL_TEXT_BYTES) == 0) &&
        (cells == 1 || (p[col + 1] == CELL_WIDE_RIGHT && a[col + 1] == attr)))
        return;
    // The left half of a wide character whose right half is overwritten.
    if (p[col] == CELL_WIDE_RIGHT && col > 0) {
        p[col - 1] = ' ';
        out_cell(row, col - 1);
    }
    // The right half of a wide character whose left half is overwritten.
    int last = col + cells - 1;
    int cut_right = last + 1 < scr_grid.columns && p[last + 1] == CELL_WIDE_RIGHT && p[last] == CELL_TEXT;
    p[col] = (uint8_t)c;
    a[col] = (uint8_t)attr;
    if (c == CELL_TEXT) memcpy(text_of(p, col), text, CELL_TEXT_BYTES);
    if (cells == 2) {
        p[col + 1] = CELL_WIDE_RIGHT;
        a[col + 1] = (uint8_t)attr;
    }
    // (The grid is whole before the output, which reads the widths there.)
    if (cut_right) p[last + 1] = ' ';
    out_cell(row, col);
    if (cut_right) out_cell(row, last + 1);
}

// Writes a cell into the grid and outputs it when it changed.
static void put_cell(int row, int col, int c, int attr) {
    uint8_t* p = scr_grid.lines[row];
    if (enc_utf8 && (c >= 0x80 || p[col] >= 0x80)) {
        put_cell_utf8(row, col, c, nullptr, 1, attr);
        return;
    }
    if (p[col] == (uint8_t)c && p[col + scr_grid.columns] == (uint8_t)attr) return;
    p[col] = (uint8_t)c;
    p[col + scr_grid.columns] = (uint8_t)attr;
    out_cell(row, col);
}

void scr_putc(int c, int row, int col, int attr) {
    if (!scr_valid(FALSE) || row < 0 || row >= scr_grid.rows || col < 0 || col >= scr_grid.columns)
        return;
    put_cell(row, col, c, attr);
}

// The bytes of the character at text and its cells in *cells (1, or 2 for
// a wide character); *byte tells a single byte written as it is: any byte
// without "utf-8", else ASCII without marks or a byte that starts no UTF-8
// (the character of the Windows set it stands for).
static int text_char_size(const char* text, int* cells, int* byte) {
    uint8_t c = (uint8_t)*text;
    *byte = !enc_utf8 || (c < 0x80 && (uint8_t)text[1] < 0xCC) || utf8_seq(text, nullptr) == 0;
    *cells = *byte || mb_cells(text) != 2 ? 1 : 2;
    return *byte ? 1 : mb_len(text);
}

// Writes the character at text into the grid at (row, col), which must be
// on the screen; gives its bytes, its cells in *cells.
static int put_text_char(const char* text, int row, int col, int attr, int* cells) {
    int byte;
    int len = text_char_size(text, cells, &byte);
    if (byte) {
        put_cell(row, col, (uint8_t)*text, attr);
        return 1;
    }
    uint8_t cell[CELL_TEXT_BYTES];
    int c = scr_make_cell_text(text, len, cell);
    put_cell_utf8(row, col, c, cell, c == CELL_TEXT ? *cells : 1, attr);
    return len;
}

int scr_put_text_char(const char* text, int row, int col, int attr, int* cells) {
    if (scr_valid(FALSE) && row >= 0 && row < scr_grid.rows && col >= 0 && col < scr_grid.columns)
        return put_text_char(text, row, col, attr, cells);
    int byte;
    return text_char_size(text, cells, &byte);   // nothing written off the screen
}

void scr_puts(const char* text, int row, int col, int attr) {
    if (!scr_valid(FALSE) || row < 0 || row >= scr_grid.rows || col < 0) return;
    int cells;
    while (*text != 0 && col < scr_grid.columns) {
        text += put_text_char(text, row, col, attr, &cells);
        col += cells;
    }
}

// The line-build row in the grid with "utf-8".
static void output_build_row_utf8(int row, int end_col) {
    uint8_t* b = scr_grid.build_row;
    for (int col = 0; col < end_col; ++col) {
        int c = b[col];
        if (c == CELL_TEXT) {
            int wide = col + 1 < end_col && b[col + 1] == CELL_WIDE_RIGHT;
            put_cell_utf8(row, col, c, text_of(b, col), wide ? 2 : 1, b[col + scr_grid.columns]);
            col += wide;
        } else {
            put_cell(row, col, c == CELL_WIDE_RIGHT ? ' ' : c, b[col + scr_grid.columns]);
        }
    }
}

void scr_output_build_row(int row, int end_col, int clear_rest) {
    if (!scr_valid(FALSE) || row < 0 || row >= scr_grid.rows) return;
    if (end_col > scr_grid.columns) end_col = scr_grid.columns;
    const uint8_t* b = scr_grid.build_row;
    if (enc_utf8)
        output_build_row_utf8(row, end_col);
    else
        for (int col = 0; col < end_col; ++col) put_cell(row, col, b[col], b[col + scr_grid.columns]);
    if (!clear_rest) return;
    const uint8_t* p = scr_grid.lines[row];
    int col = scr_grid.columns;
    while (col > end_col && p[col - 1] == ' ' && p[col - 1 + scr_grid.columns] == 0) --col;
    if (col > end_col) scr_fill(row, row + 1, end_col, scr_grid.columns, ' ', ' ', 0);
}

// Clearing to the end of the row with the terminal's code: for spaces in
// the normal attribute, or outside the GUI on a terminal without colours
// in an attribute whose only bits are bold and italic.
static int may_clear_with_code(int attr) {
    if (*tc_code(TC_ce) == 0) return FALSE;
    if (attr == 0) return TRUE;
    return !gui.in_use && *tc_code(TC_Co) == 0 && attr <= 31 && (attr & ~(2 | 4)) == 0;
}

void scr_fill(int start_row, int end_row, int start_col, int end_col, int first_char,
              int other_char, int attr) {
    if (!scr_valid(FALSE)) return;
    if (end_row > scr_grid.rows) end_row = scr_grid.rows;
    if (end_col > scr_grid.columns) end_col = scr_grid.columns;
    if (start_row < 0) start_row = 0;
    if (start_col < 0) start_col = 0;
    if (start_col >= end_col) return;
    for (int r = start_row; r < end_row; ++r) {
        uint8_t* p = scr_grid.lines[r];
        uint8_t* a = p + scr_grid.columns;
        if (other_char == ' ' && end_col == scr_grid.columns && may_clear_with_code(attr)) {
            int col = start_col;
            // A wide character cut by the cleared part goes as a whole.
            if (enc_utf8 && p[col] == CELL_WIDE_RIGHT && col > 0) put_cell(r, col - 1, ' ', a[col - 1]);
            if (first_char != ' ') put_cell(r, col++, first_char, attr);
            // Cells already blank need no clearing.
            while (col < end_col && p[col] == ' ' && a[col] == attr) ++col;
            if (col < end_col) {
                scr_stop_attr();
                scr_goto(r, col);
                tc_write_str(tc_code(TC_ce));
                memset(p + col, ' ', (size_t)(end_col - col));
                memset(a + col, attr, (size_t)(end_col - col));
            }
        } else {
            for (int c = start_col; c < end_col; ++c)
                put_cell(r, c, c == start_col ? first_char : other_char, attr);
        }
    }
}

void scr_clear() {
    if (!scr_valid(TRUE)) return;
    scr_stop_attr();
    if (*tc_code(TC_cl)) {
        tc_write_str(tc_code(TC_cl));
        for (int r = 0; r < scr_grid.rows; ++r) clear_row(scr_grid.lines[r], scr_grid.columns, ' ');
        scr_grid.term_row = 0;
        scr_grid.term_col = 0;
    } else {
        // The screen cannot be cleared: every cell is output again.
        for (int r = 0; r < scr_grid.rows; ++r) clear_row(scr_grid.lines[r], scr_grid.columns, 0);
        scr_forget_cursor();
    }
    for (Window* w = first_window; w != nullptr; w = w->next) {
        if (w->redraw_kind < REDRAW_ALL_LINES) w->redraw_kind = REDRAW_ALL_LINES;
        w->rows_valid = 0;
        w->redraw_status = TRUE;
    }
    scr_state.cmdline_clear_due = FALSE;
    scr_state.cmdline_redraw_due = TRUE;
}

// --- Inserting and deleting screen lines ---------------------------------

// Checks the region and limits count to its size: the first row and the end
// row of the region, or FAIL.
static int scroll_region(int offset, int row, int* count, int end, int* top, int* bottom) {
    if (!scr_valid(FALSE) || *count <= 0) return FAIL;
    *top = offset + row;
    *bottom = offset + end;
    if (*bottom > scr_grid.rows) *bottom = scr_grid.rows;
    if (*top < 0 || *top >= *bottom) return FAIL;
    if (*count > *bottom - *top) *count = *bottom - *top;
    return OK;
}

enum ScrollMethod {
    SCROLL_NONE,
    SCROLL_CLEAR_DISPLAY,   // t_cd: the region becomes empty
    SCROLL_INSERT_N,        // t_AL
    SCROLL_DELETE_N,        // t_DL
    SCROLL_INSERT_1,        // t_al repeated
    SCROLL_DELETE_1,        // t_dl repeated
    SCROLL_CLEAR_LINES,     // t_ce on each row: the region becomes empty
    SCROLL_REVERSE,         // t_sr at row 0
    SCROLL_NEWLINES,        // newlines at the bottom row of the whole screen
};

static int has(int code) { return *tc_code(code) != 0; }

// Rows deleted with count lines at top: the lines below move up.
static void output_deletion(int method, int top, int bottom, int count) {
    switch (method) {
        case SCROLL_CLEAR_DISPLAY:
            scr_goto(top, 0);
            tc_write_str(tc_code(TC_cd));
            break;
        case SCROLL_DELETE_N:
            scr_goto(top, 0);
            tc_delete_lines(count);
            break;
        case SCROLL_DELETE_1:
            for (int i = 0; i < count; ++i) {
                scr_goto(top, 0);
                tc_write_str(tc_code(TC_dl));
            }
            break;
        case SCROLL_CLEAR_LINES:
            for (int r = top; r < bottom; ++r) {
                scr_goto(r, 0);
                tc_write_str(tc_code(TC_ce));
            }
            break;
        case SCROLL_NEWLINES:
            scr_goto(scr_grid.rows - 1, 0);
            for (int i = 0; i < count; ++i) tc_write_char('\n');
            break;
    }
}

static void rotate_down(int top, int bottom, int count) {
    // The rows that drop off the end of the region come back, cleared, as
    // the new rows at its top.
    std::rotate(scr_grid.lines + top, scr_grid.lines + bottom - count, scr_grid.lines + bottom);
    for (int r = top; r < top + count; ++r) clear_row(scr_grid.lines[r], scr_grid.columns, ' ');
}

static void rotate_up(int top, int bottom, int count) {
    std::rotate(scr_grid.lines + top, scr_grid.lines + top + count, scr_grid.lines + bottom);
    for (int r = bottom - count; r < bottom; ++r) clear_row(scr_grid.lines[r], scr_grid.columns, ' ');
}

int scr_insert_lines(int offset, int row, int count, int end) {
    int top, bottom;
    if (count > p_ttyscroll) return FAIL;
    if (scroll_region(offset, row, &count, end, &top, &bottom) == FAIL) return FAIL;
    int empty = count >= bottom - top;   // only blank rows remain
    int method;
    if (empty && bottom == scr_grid.rows && has(TC_cd))
        method = SCROLL_CLEAR_DISPLAY;
    else if (has(TC_AL) && (count > 1 || !has(TC_al)))
        method = SCROLL_INSERT_N;
    else if (empty && has(TC_DL) && (count > 1 || !has(TC_ce)))
        method = SCROLL_DELETE_N;
    else if (has(TC_al))
        method = SCROLL_INSERT_1;
    else if (empty && has(TC_ce))
        method = SCROLL_CLEAR_LINES;
    else if (empty && has(TC_dl))
        method = SCROLL_DELETE_1;
    else if (has(TC_sr) && top == 0 && (!has(TC_da) || has(TC_ce)))
        method = SCROLL_REVERSE;
    else
        return FAIL;

    scr_stop_attr();
    if (method == SCROLL_CLEAR_DISPLAY || method == SCROLL_DELETE_N || method == SCROLL_CLEAR_LINES ||
        method == SCROLL_DELETE_1) {
        // Only blank rows result: done as a deletion.
        output_deletion(method, top, bottom, count);
    } else {
        if (has(TC_db) && bottom == scr_grid.rows) {
            // Lines pushed below the screen would be kept by the terminal
            // and come back later: delete them first.
            scr_goto(bottom - count, 0);
            if (has(TC_DL))
                tc_delete_lines(count);
            else
                for (int i = 0; i < count; ++i) tc_write_str(tc_code(TC_dl));
        }
        if (method == SCROLL_INSERT_N) {
            scr_goto(top, 0);
            tc_insert_lines(count);
        } else {
            for (int i = 0; i < count; ++i) {
                scr_goto(top, 0);
                tc_write_str(tc_code(method == SCROLL_INSERT_1 ? TC_al : TC_sr));
            }
        }
    }
    rotate_down(top, bottom, count);
    if (gui.in_use) tc_flush();
    return OK;
}

int scr_delete_lines(int offset, int row, int count, int end, int force) {
    int top, bottom;
    if (!force && count > p_ttyscroll) return FAIL;
    if (scroll_region(offset, row, &count, end, &top, &bottom) == FAIL) return FAIL;
    int empty = count >= bottom - top;
    int method;
    if (empty && bottom == scr_grid.rows && has(TC_cd))
        method = SCROLL_CLEAR_DISPLAY;
    else if (has(TC_DL) && (count > 1 || !has(TC_dl)))
        method = SCROLL_DELETE_N;
    else if (has(TC_dl))
        method = SCROLL_DELETE_1;
    else if (empty && has(TC_ce))
        method = SCROLL_CLEAR_LINES;
    else if (top == 0 && bottom == scr_grid.rows)
        method = SCROLL_NEWLINES;
    else
        return FAIL;

    scr_stop_attr();
    output_deletion(method, top, bottom, count);
    rotate_up(top, bottom, count);
    if (gui.in_use) tc_flush();
    return OK;
}

// --- Cursor motion -----------------------------------------------------------

void scr_forget_cursor() {
    scr_grid.term_row = 9999;
    scr_grid.term_col = 9999;
}

// Cost of moving right on `row` from column `from` to `to` by outputting
// the grid's characters again (possible when they are all known and in
// attribute attr) or by the one-byte cursor-right code; -1 when neither
// works.
static int right_cost(int row, int from, int to, int attr, int* by_chars) {
    int n = to - from;
    *by_chars = FALSE;
    if (n <= 0) return 0;
    const uint8_t* p = scr_grid.lines[row];
    int chars_ok = TRUE;
    // Cells of more than one byte are not output again to move.
    uint8_t limit = enc_utf8 ? 0x7F : 0xFF;
    for (int c = from; c < to && chars_ok; ++c)
        if (p[c] == 0 || p[c] > limit || p[c + scr_grid.columns] != attr) chars_ok = FALSE;
    if (chars_ok) {
        *by_chars = TRUE;
        return n;
    }
    const char* nd = tc_code(TC_nd);
    if (nd[0] != 0 && nd[1] == 0) return n;
    return -1;
}

static void move_right(int row, int from, int to, int by_chars) {
    const uint8_t* p = scr_grid.lines[row];
    for (int c = from; c < to; ++c) {
        if (by_chars)
            tc_write_char(p[c]);
        else
            tc_write_str(tc_code(TC_nd));
    }
}

void scr_goto(int row, int col) {
    if (row == scr_grid.term_row && col == scr_grid.term_col) return;
    int attr_off = scr_grid.current_attr != 0 && !has(TC_ms);
    int budget = 7 + (attr_off ? 5 : 0);
    int attr_after = attr_off ? 0 : scr_grid.current_attr;

    // The cheapest relative move, when the position is known.
    int known = scr_valid(FALSE) && scr_grid.term_row >= 0 && scr_grid.term_row < scr_grid.rows &&
                scr_grid.term_col >= 0 && scr_grid.term_col < scr_grid.columns && row >= 0 && row < scr_grid.rows &&
                col >= 0 && col < scr_grid.columns;
    int cost = -1, use_cr = FALSE, lefts = 0, newlines = 0, right_from = 0, by_chars = FALSE;
    if (known && row == scr_grid.term_row && col < scr_grid.term_col) {
        const char* le = tc_code(TC_le);
        int le_cost = *le ? (scr_grid.term_col - col) * (int)strlen(le) : -1;
        int chars;
        int rc = right_cost(row, 0, col, attr_after, &chars);
        int cr_cost = rc < 0 ? -1 : 1 + rc;
        if (le_cost >= 0 && (cr_cost < 0 || le_cost <= cr_cost)) {
            cost = le_cost;
            lefts = scr_grid.term_col - col;
        } else if (cr_cost >= 0) {
            cost = cr_cost;
            use_cr = TRUE;
            by_chars = chars;
        }
        right_from = col;
        if (use_cr) right_from = 0;
    } else if (known && row == scr_grid.term_row) {
        cost = right_cost(row, scr_grid.term_col, col, attr_after, &by_chars);
        right_from = scr_grid.term_col;
    } else if (known && row > scr_grid.term_row) {
        int rc = right_cost(row, 0, col, attr_after, &by_chars);
        if (rc >= 0) {
            cost = 1 + (row - scr_grid.term_row) + rc;
            use_cr = TRUE;
            newlines = row - scr_grid.term_row;
            right_from = 0;
        }
    }

    if (attr_off) scr_stop_attr();
    if (cost >= 0 && cost < budget) {
        if (use_cr) tc_write_char('\r');
        for (int i = 0; i < newlines; ++i) tc_write_char('\n');
        for (int i = 0; i < lefts; ++i) tc_write_str(tc_code(TC_le));
        if (lefts == 0) move_right(row, right_from, col, by_chars);
    } else if (known && row == scr_grid.term_row && col > scr_grid.term_col && has(TC_RI)) {
        tc_cursor_right(col - scr_grid.term_col);
    } else {
        tc_goto(row, col);
    }
    scr_grid.term_row = (int16_t)row;
    scr_grid.term_col = (int16_t)col;
}

// --- Attributes ----------------------------------------------------------

#define MODE_REVERSE 1
#define MODE_BOLD 2
#define MODE_ITALIC 4
#define MODE_UNDERLINE 8
#define MODE_STANDOUT 16

static int colour_terminal() { return *tc_code(TC_Co) != 0; }

// The highlight modes of an attribute, and for a highlight-table attribute
// (above 31) the terminal or colour-terminal entry that describes it.
struct AttrCodes {
    int mode;
    HlgTermEntry* te;
    HlgCtermEntry* ce;
};

// Starting or stopping attr: in the GUI it goes as a code of its own, ESC
// | attr then gui_end ("h" to start, "H" to stop), and gives FALSE; on a
// terminal gives TRUE with the modes and entries in *codes (the modes are
// the attribute's own bits up to 31).
static int attr_codes(int attr, char gui_end, AttrCodes* codes) {
    if (gui.in_use) {
        char code[16];
        snprintf(code, sizeof code, "\x1b|%d%c", attr, gui_end);
        tc_write_str(code);
        return FALSE;
    }
    codes->te = nullptr;
    codes->ce = nullptr;
    codes->mode = attr;
    if (attr <= 31) return TRUE;
    if (colour_terminal())
        codes->ce = hlg_cterm_entry(attr);
    else
        codes->te = hlg_term_entry(attr);
    codes->mode = codes->te ? codes->te->mode : codes->ce ? codes->ce->mode : 0;
    return TRUE;
}

void scr_start_attr(int attr) {
    scr_grid.current_attr = (int16_t)attr;
    AttrCodes a;
    if (attr == 0 || !attr_codes(attr, 'h', &a)) return;
    if (a.mode & MODE_BOLD) tc_write_str(tc_code(TC_md));
    if (a.mode & MODE_STANDOUT) tc_write_str(tc_code(TC_so));
    if (a.mode & MODE_UNDERLINE) tc_write_str(tc_code(TC_us));
    if (a.mode & MODE_ITALIC) tc_write_str(tc_code(TC_ZH));
    if (a.mode & MODE_REVERSE) tc_write_str(tc_code(TC_mr));
    if (a.te && a.te->start) tc_write_str(a.te->start);
    if (a.ce) {
        if (a.ce->fg) tc_fg_color(a.ce->fg - 1);
        if (a.ce->bg) tc_bg_color(a.ce->bg - 1);
    }
}

void scr_stop_attr() {
    int attr = scr_grid.current_attr;
    if (attr == 0) return;
    scr_grid.current_attr = 0;
    AttrCodes a;
    if (!attr_codes(attr, 'H', &a)) return;
    if (a.mode & MODE_STANDOUT) tc_write_str(tc_code(TC_se));
    if (a.mode & MODE_UNDERLINE) tc_write_str(tc_code(TC_ue));
    if (a.mode & MODE_ITALIC) tc_write_str(tc_code(TC_ZR));
    int coloured = a.ce && (a.ce->fg || a.ce->bg);
    if ((a.mode & ~(MODE_STANDOUT | MODE_UNDERLINE | MODE_ITALIC)) || coloured) tc_write_str(tc_code(TC_me));
    if (a.te && a.te->stop) tc_write_str(a.te->stop);
    if (coloured) {
        // Back to the normal colours of the terminal.
        if (hlg_state.normal_cterm_fg) tc_fg_color(hlg_state.normal_cterm_fg - 1);
        if (hlg_state.normal_cterm_bg) tc_bg_color(hlg_state.normal_cterm_bg - 1);
    }
}

void scr_cursor_on() { tc_cursor_on(); }
void scr_cursor_off() { tc_cursor_off(); }

void scr_beep(int visual) {
    if (visual)
        tc_write_str(tc_code(TC_vb));
    else
        tc_write_char('\a');
    ++scr_state.beep_count;
    if (visual) ++scr_state.visual_beep_count;
}

// --- Redraw requests ---------------------------------------------------------

// A change of the current buffer from the cursor line (or the line before
// it, or the whole buffer) down: every window on the buffer remembers the
// first changed line, so that what changed is drawn even when the cursor
// moves on or another window becomes current before the screen is updated.
static void note_changed_lines(int kind) {
    LineNr line = kind == REDRAW_ALL_LINES                 ? 1
                  : kind == REDRAW_FROM_LINE_BEFORE_CURSOR ? cur_window->cursor.lnum - 1
                                                           : cur_window->cursor.lnum;
    if (line < 1) line = 1;
    for (Window* w = first_window; w != nullptr; w = w->next) {
        if (w->buffer != cur_buffer) continue;
        if (w->redraw_from_line == 0 || line < w->redraw_from_line) w->redraw_from_line = line;
        if (w->redraw_kind < REDRAW_VALID) w->redraw_kind = REDRAW_VALID;
    }
}

void scr_request_redraw(int kind) {
    if (kind > scr_state.pending_redraw) scr_state.pending_redraw = (int16_t)kind;
    if (kind >= REDRAW_FROM_CURSOR && kind <= REDRAW_ALL_LINES && cur_window) note_changed_lines(kind);
}

void scr_request_redraw_all(int kind) {
    for (Window* w = first_window; w != nullptr; w = w->next)
        if (kind > w->redraw_kind) w->redraw_kind = (int16_t)kind;
    scr_request_redraw(kind);
}

void scr_request_redraw_buffer(int kind) {
    for (Window* w = first_window; w != nullptr; w = w->next)
        if (w->buffer == cur_buffer && kind > w->redraw_kind) w->redraw_kind = (int16_t)kind;
    scr_request_redraw(kind);
}

int scr_can_redraw() {
    if (main_modes.redraw_blocked) return FALSE;
    if (p_lazyredraw && key_available() && !input_state.last_key_typed) return FALSE;
    return TRUE;
}

void scr_message_delay(int for_insert) {
    if (!mp_state.error_on_display && !(for_insert && scr_state.insert_wait_message)) return;
    // Leave the message on the screen for a second before it is overwritten.
    tc_flush();
    os_delay(1000L);
    mp_state.error_on_display = FALSE;
    if (for_insert) scr_state.insert_wait_message = FALSE;
}
