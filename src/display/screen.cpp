// The screen grid: allocation, writing cells, filling, scrolling rows, and
// the redraw requests. Drawing the windows into the grid and sending the
// grid to the terminal come with the screen update; the places where output
// is sent are marked below.
#include "display/screen.h"

#include <algorithm>
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "display/termcodes.h"
#include "input/typeahead.h"
#include "options/option_vars.h"
#include "startup/env.h"
#include "startup/globals.h"
#include "util/memory.h"

int16_t screen_rows = 24;
int16_t screen_columns = 80;
int16_t pending_redraw;
int16_t cmdline_redraw_due;
int16_t cmdline_clear_due;
int16_t screen_update_busy;
int16_t change_end_col;
int16_t insert_wait_message;

uint8_t* screen_grid;
uint8_t** screen_lines;
uint8_t* line_build_row;

int16_t term_row = 9999;
int16_t term_col = 9999;
int16_t current_attr;

int32_t beep_count;
int32_t visual_beep_count;

// Size of the grid as allocated; differs from screen_rows x screen_columns
// after a size change until the grid is reallocated.
static int16_t grid_rows;
static int16_t grid_columns;
static int16_t allocating;
static int16_t cursor_hidden;

static void clear_row(uint8_t* row, int columns) {
    memset(row, ' ', (size_t)columns);
    memset(row + columns, 0, (size_t)columns);
}

static void free_grid() {
    mem_free(screen_grid);
    mem_free(screen_lines);
    screen_grid = nullptr;
    screen_lines = nullptr;
    line_build_row = nullptr;
    grid_rows = grid_columns = 0;
}

int scr_alloc(int keep) {
    if (screen_grid != nullptr && grid_rows == screen_rows && grid_columns == screen_columns)
        return OK;
    if (screen_rows <= 0 || screen_columns <= 0 || allocating) return FAIL;
    allocating = TRUE;

    // This edition shows no ruler or partial command: the command-info area
    // starts beyond the last column.
    info_column = screen_columns;

    int rows = screen_rows;
    int columns = screen_columns;
    int32_t row_bytes = 2 * (int32_t)columns;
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

    for (int r = 0; r <= rows; ++r) clear_row(grid + r * row_bytes, columns);
    for (int r = 0; r < rows; ++r) lines[r] = grid + r * row_bytes;
    if (keep && screen_grid != nullptr) {
        // Keep the bottom rows in place: new row r shows old row
        // (old rows + r - new rows).
        int width = columns < grid_columns ? columns : grid_columns;
        for (int r = 0; r < rows; ++r) {
            int old_r = grid_rows + r - rows;
            if (old_r < 0 || old_r >= grid_rows) continue;
            memcpy(lines[r], screen_lines[old_r], (size_t)width);
            memcpy(lines[r] + columns, screen_lines[old_r] + grid_columns, (size_t)width);
        }
    }

    free_grid();
    screen_grid = grid;
    screen_lines = lines;
    line_build_row = grid + rows * row_bytes;
    grid_rows = (int16_t)rows;
    grid_columns = (int16_t)columns;
    scr_request_redraw(REDRAW_CLEAR);
    allocating = FALSE;
    return OK;
}

int scr_valid(int do_alloc) {
    if (do_alloc) scr_alloc(TRUE);
    return screen_grid != nullptr && grid_rows == screen_rows && grid_columns == screen_columns;
}

uint8_t* scr_row_chars(int row) {
    if (!scr_valid(FALSE) || row < 0 || row >= screen_rows) return nullptr;
    return screen_lines[row];
}

uint8_t* scr_row_attrs(int row) {
    uint8_t* p = scr_row_chars(row);
    return p == nullptr ? nullptr : p + screen_columns;
}

const char* scr_row_text(int row) {
    static char* text = nullptr;
    static int text_size = 0;
    const uint8_t* p = scr_row_chars(row);
    if (p == nullptr) return "";
    if (text_size < screen_columns + 1) {
        char* bigger = (char*)mem_alloc(screen_columns + 1, TRUE);
        if (bigger == nullptr) return "";
        mem_free(text);
        text = bigger;
        text_size = screen_columns + 1;
    }
    for (int c = 0; c < screen_columns; ++c) text[c] = p[c] == 0 ? ' ' : (char)p[c];
    text[screen_columns] = 0;
    return text;
}

void scr_clear() {
    if (!scr_valid(TRUE)) return;
    // (The clear-screen code is sent here once the terminal output exists.)
    for (int r = 0; r < screen_rows; ++r) clear_row(screen_lines[r], screen_columns);
    term_row = 0;
    term_col = 0;
    for (Window* w = first_window; w != nullptr; w = w->next) {
        if (w->redraw_kind < REDRAW_ALL_LINES) w->redraw_kind = REDRAW_ALL_LINES;
        w->rows_valid = 0;
        w->redraw_status = TRUE;
    }
    cmdline_clear_due = FALSE;
    cmdline_redraw_due = TRUE;
}

// Write one cell of the grid. (Once the terminal output exists, a changed
// cell is also sent, except the bottom-right one, which would scroll the
// terminal.)
static void put_cell(int row, int col, int c, int attr) {
    uint8_t* p = screen_lines[row];
    p[col] = (uint8_t)c;
    p[col + screen_columns] = (uint8_t)attr;
}

void scr_putc(int c, int row, int col, int attr) {
    if (!scr_valid(FALSE) || row < 0 || row >= screen_rows || col < 0 || col >= screen_columns)
        return;
    put_cell(row, col, c, attr);
}

void scr_puts(const char* text, int row, int col, int attr) {
    if (!scr_valid(FALSE) || row < 0 || row >= screen_rows || col < 0) return;
    for (; *text != 0 && col < screen_columns; ++text, ++col) put_cell(row, col, (uint8_t)*text, attr);
}

void scr_fill(int start_row, int end_row, int start_col, int end_col, int first_char,
              int other_char, int attr) {
    if (!scr_valid(FALSE)) return;
    if (end_row > screen_rows) end_row = screen_rows;
    if (end_col > screen_columns) end_col = screen_columns;
    if (start_row < 0) start_row = 0;
    if (start_col < 0) start_col = 0;
    for (int r = start_row; r < end_row; ++r)
        for (int c = start_col; c < end_col; ++c)
            put_cell(r, c, c == start_col ? first_char : other_char, attr);
}

// Shared by insertion and deletion: checks the region and limits count to
// its size. Returns the first and the end row of the region, or FAIL.
static int scroll_region(int offset, int row, int* count, int end, int* top, int* bottom) {
    if (!scr_valid(FALSE) || *count <= 0) return FAIL;
    *top = offset + row;
    *bottom = offset + end;
    if (*bottom > screen_rows) *bottom = screen_rows;
    if (*top < 0 || *top >= *bottom) return FAIL;
    if (*count > *bottom - *top) *count = *bottom - *top;
    return OK;
}

int scr_insert_lines(int offset, int row, int count, int end) {
    int top, bottom;
    if (scroll_region(offset, row, &count, end, &top, &bottom) == FAIL) return FAIL;
    // The rows that drop off the end of the region come back, cleared, as
    // the new rows at its top.
    std::rotate(screen_lines + top, screen_lines + bottom - count, screen_lines + bottom);
    for (int r = top; r < top + count; ++r) clear_row(screen_lines[r], screen_columns);
    // (The terminal's insert-lines code is sent here once output exists.)
    return OK;
}

int scr_delete_lines(int offset, int row, int count, int end, int force) {
    int top, bottom;
    if (scroll_region(offset, row, &count, end, &top, &bottom) == FAIL) return FAIL;
    std::rotate(screen_lines + top, screen_lines + top + count, screen_lines + bottom);
    for (int r = bottom - count; r < bottom; ++r) clear_row(screen_lines[r], screen_columns);
    // (The terminal's delete-lines code is sent here once output exists.)
    return OK;
}

void scr_goto(int row, int col) {
    term_row = (int16_t)row;
    term_col = (int16_t)col;
}

void scr_start_attr(int attr) { current_attr = (int16_t)attr; }
void scr_stop_attr() { current_attr = 0; }
void scr_cursor_on() { cursor_hidden = FALSE; }
void scr_cursor_off() { cursor_hidden = TRUE; }

void scr_beep(int visual) {
    // (The visual-bell code or the BEL character is sent here once the
    // terminal output exists.)
    ++beep_count;
    if (visual) ++visual_beep_count;
}

void scr_request_redraw(int kind) {
    if (kind > pending_redraw) pending_redraw = (int16_t)kind;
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
    if (redraw_blocked) return FALSE;
    if (p_lazyredraw && key_available() && !last_key_typed) return FALSE;
    return TRUE;
}

// The screen-wide part of an update: the redraw kind, moving the windows
// back down after messages scrolled the screen, clearing the screen and the
// command line. Drawing the windows' rows is not done here yet.
void scr_update(int kind) {
    if (!scr_valid(TRUE)) return;
    change_end_col = 0;
    if (pending_redraw > kind) kind = pending_redraw;
    pending_redraw = 0;
    if (!scr_can_redraw()) {
        scr_request_redraw(kind);
        return;
    }
    screen_update_busy = TRUE;
    if (scrolled_lines) {
        cmdline_clear_due = TRUE;
        if (scrolled_lines > screen_rows - 5)
            kind = REDRAW_CLEAR;
        else if (kind != REDRAW_CLEAR) {
            scr_message_delay(FALSE);
            if (scr_insert_lines(0, 0, scrolled_lines, screen_rows) == FAIL) kind = REDRAW_CLEAR;
        }
    }
    scrolled_lines = 0;
    need_hit_return = FALSE;
    mp_compute_command_row();
    if (kind == REDRAW_CLEAR) scr_clear();
    if (cmdline_clear_due) {
        scr_message_delay(FALSE);
        scr_fill(command_row, screen_rows, 0, screen_columns, ' ', ' ', 0);
        cmdline_clear_due = FALSE;
        cmdline_redraw_due = TRUE;
    }
    screen_update_busy = FALSE;
}

// Not done yet: they come with drawing the windows.
void scr_set_cursor() {}
void scr_mode_message() {}
void scr_message_delay(int for_insert) {}
void scr_intro() {}
