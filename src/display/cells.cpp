// The cells characters take in a window and the screen columns of
// positions.
#include "display/cells.h"

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

int window_tab_cells(Window* win, int c, int col) {
    if (c != '\t' || (win && win->p_list && lcs_tab1 == 0)) return char_cells(c);
    // Before the first window exists, and should 'tabstop' not be set yet,
    // tabs go to multiples of 8 rather than dividing by zero.
    int32_t ts = win && win->buffer ? win->buffer->p_tabstop : 8;
    if (ts <= 0) ts = 8;
    if (col < 0) col = 0;
    int32_t cells = ts - col % ts;
    return cells > CELLS_MAX ? CELLS_MAX : (int)cells;
}

int tab_cells(int c, int col) { return window_tab_cells(cur_window, c, col); }

int scr_win_char_cells(Window* win, const char* p, int col) {
    uint8_t c = (uint8_t)*p;
    return mb_is_multi(c) ? mb_cells(p) : window_tab_cells(win, c, col);
}

int scr_win_col_start(Window* win, const char* line, int col) {
    int vcol = 0;
    for (int i = 0; i < col && line[i]; i += mb_len(line + i)) vcol = cells_add(vcol, scr_win_char_cells(win, line + i, vcol));
    return vcol;
}

int scr_win_col_byte(Window* win, const char* line, int vcol, int* start) {
    int at = 0;
    int i = 0;
    for (; line[i]; i += mb_len(line + i)) {
        int next = cells_add(at, scr_win_char_cells(win, line + i, at));
        if (next > vcol) break;
        at = next;
    }
    if (start) *start = at;
    return i;
}

int window_line_cells(Window* win, const char* s) {
    int col = 0;
    if (enc_utf8) {
        // Each character read once; ASCII without marks at once.
        while (*s) {
            uint8_t c = (uint8_t)*s;
            int cells;
            if (c < 0x80 && (uint8_t)s[1] < 0xCC) {
                cells = window_tab_cells(win, c, col);
                ++s;
            } else if (c == '\t') {
                cells = window_tab_cells(win, c, col);
                s += mb_len(s);   // with the marks after it
            } else {
                s += mb_len_cells(s, &cells);
            }
            col = cells_add(col, cells);
        }
        return col;
    }
    for (; *s; ++s) col = cells_add(col, window_tab_cells(win, (uint8_t)*s, col));
    return col;
}

int line_cells(const char* s) { return window_line_cells(cur_window, s); }

void line_screen_span(Window* win, const char* line, int col, int* start, int* cursor, int* end) {
    int vcol = 0;
    const char* p = line;
    for (const char* stop = line + col; p < stop && *p; p += mb_len(p)) vcol = cells_add(vcol, scr_win_char_cells(win, p, vcol));
    int c = (uint8_t)*p;
    int cells = c == 0 ? 1 : scr_win_char_cells(win, p, vcol);  // one cell past the end

    int last = cells_add(vcol, cells - 1);
    if (start) *start = vcol;
    if (end) *end = last;
    if (cursor) {
        // In Normal mode the cursor sits on the last cell of a tab, except
        // when 'list' shows the tab or an exclusive selection is being made.
        int on_last = c == '\t' && (nm_state.edit_state & MODE_NORMAL) && !win->p_list &&
                      !(vis_state.active && p_selection && p_selection[0] == 'e');
        *cursor = on_last ? last : vcol;
    }
}

void pos_screen_span(Window* win, Pos pos, int* start, int* cursor, int* end) {
    const char* line = ml_get(win->buffer, pos.lnum, FALSE);
    line_screen_span(win, line, pos.col, start, cursor, end);
}

void screen_column_span(Pos pos1, Pos pos2, int* left, int* right) {
    int start1, end1, start2, end2;
    pos_screen_span(cur_window, pos1, &start1, nullptr, &end1);
    pos_screen_span(cur_window, pos2, &start2, nullptr, &end2);
    if (left) *left = start1 < start2 ? start1 : start2;
    if (right) *right = end1 > end2 ? end1 : end2;
}
