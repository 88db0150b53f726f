// Drawing the windows: buffer lines into screen rows, the rows below the
// text, and the update of one window from its row table.
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/screen.h"
#include "display/screen_private.h"
#include "util/chars.h"
#include "util/mbchar.h"

#define CTRL_V 0x16
#define WHOLE_LINE INT_MAX   // a highlight reaching beyond the end of the line

static LineNr line_count_of(const Window* win) {
    LineNr n = win->buffer ? win->buffer->store.line_count : 1;
    return n < 1 ? 1 : n;
}

// Rows of a line before the window's limit: the line's cells (with the
// line number and the end-of-line character) wrapped at the screen width.
static int full_line_rows(Window* win, LineNr lnum) {
    if (!win->p_wrap) return 1;
    const char* line = scr_get_line(win->buffer, lnum, FALSE);
    if (*line == 0 || scr_grid.columns <= 0) return 1;
    int cells = window_line_cells(win, line);
    if (win->p_list && lcs_eol) ++cells;
    if (win->p_number) cells += 8;
    return (cells + scr_grid.columns - 1) / scr_grid.columns;
}

int scr_line_rows(Window* win, LineNr lnum) {
    int rows = full_line_rows(win, lnum);
    return rows > win->height ? win->height : rows;
}

// What is highlighted in one line: the Visual area as virtual columns, and
// the confirmed match as byte columns (from > to: nothing).
struct LineHighlight {
    int visual_from, visual_to;
    int match_from, match_to;
};

static int selection_exclusive() { return p_selection && p_selection[0] == 'e'; }

static void span_of(Window* win, Pos pos, int* start, int* end) {
    const char* line = scr_get_line(win->buffer, pos.lnum, FALSE);
    line_screen_span(win, line, pos.col, start, nullptr, end);
}

// The Visual block's columns from its two corners.
static void block_columns(Window* win, int* left, int* right) {
    int s1, e1, s2, e2;
    span_of(win, vis_state.anchor, &s1, &e1);
    span_of(win, cur_window->cursor, &s2, &e2);
    *left = s1 < s2 ? s1 : s2;
    if (selection_exclusive()) {
        // The corner further right contributes its column before it.
        if (s2 >= s1)
            *right = e1 > s2 - 1 ? e1 : s2 - 1;
        else
            *right = e2 > s1 - 1 ? e2 : s1 - 1;
    } else {
        *right = e1 > e2 ? e1 : e2;
    }
    if (cur_window->wanted_col == COL_END) *right = WHOLE_LINE;
}

static int visual_shown_in(const Window* win) {
    return vis_state.active && cur_window != nullptr && win->buffer == cur_window->buffer;
}

static LineHighlight highlight_for(Window* win, LineNr lnum, const char* line) {
    LineHighlight h = {1, 0, 1, 0};
    if (visual_shown_in(win)) {
        Pos a = vis_state.anchor, c = cur_window->cursor;
        int a_first = a.lnum < c.lnum || (a.lnum == c.lnum && a.col <= c.col);
        Pos top = a_first ? a : c, bot = a_first ? c : a;
        if (lnum >= top.lnum && lnum <= bot.lnum) {
            if (vis_state.kind == 'V') {
                h.visual_from = 0;
                h.visual_to = WHOLE_LINE;
            } else if (vis_state.kind == CTRL_V) {
                h.visual_from = win->old_block_left;
                h.visual_to = win->old_block_right == COL_END ? WHOLE_LINE : win->old_block_right;
            } else {
                int start, end;
                h.visual_from = 0;
                if (lnum == top.lnum) {
                    line_screen_span(win, line, top.col, &start, nullptr, &end);
                    h.visual_from = start;
                }
                h.visual_to = WHOLE_LINE;
                if (lnum == bot.lnum) {
                    line_screen_span(win, line, bot.col, &start, nullptr, &end);
                    h.visual_to = selection_exclusive() ? start - 1 : end;
                }
            }
        }
    }
    if (scr_state.confirm_match_len > 0 && win == cur_window && lnum == win->cursor.lnum) {
        h.match_from = win->cursor.col;
        h.match_to = win->cursor.col + scr_state.confirm_match_len - 1;
    }
    return h;
}

// --- Drawing one line ---------------------------------------------------------

// The state of drawing one buffer line into screen rows.
struct LineDraw {
    Window* win;
    int screen_row;   // screen row of the row being built
    int rows_left;    // rows that may still be drawn, the current one included
    int col;          // next column of the build row
    int skip;         // cells of the line's stream still to skip
    int rows;         // rows the line has taken so far
    int row_full;     // the build row is full: the next cell starts a row
    int stopped;      // nothing more is drawn (no 'wrap', or the change end)
    int stop_col;     // the build row is output up to here when stopped early
};

static void start_row(LineDraw* d) {
    memset(scr_grid.build_row, ' ', (size_t)scr_grid.columns);
    memset(scr_grid.build_row + scr_grid.columns, 0, (size_t)scr_grid.columns);
    d->col = 0;
    d->row_full = FALSE;
}

static void finish_row(LineDraw* d, int clear_rest) {
    if (d->rows_left > 0) scr_output_build_row(d->screen_row, d->col, clear_rest);
}

// One cell of the line's stream. Drawing stops when the row is full without
// 'wrap', or when the rows given to the line are used up: nothing after that
// point can be seen.
static void put(LineDraw* d, int c, int attr) {
    if (d->stopped) return;
    if (d->skip > 0) {
        --d->skip;
        return;
    }
    if (d->row_full) {
        if (!d->win->p_wrap || d->rows_left <= 1) {
            if (d->win->p_wrap) {
                // The last row is out; the line goes on below the window.
                finish_row(d, TRUE);
                d->rows_left = 0;
            }
            d->stopped = TRUE;
            return;
        }
        finish_row(d, TRUE);
        ++d->screen_row;
        --d->rows_left;
        ++d->rows;
        start_row(d);
    }
    if (d->rows_left > 0) {
        scr_grid.build_row[d->col] = (uint8_t)c;
        scr_grid.build_row[d->col + scr_grid.columns] = (uint8_t)attr;
    }
    if (++d->col >= scr_grid.columns) d->row_full = TRUE;
}

// A character of more than one byte shown as itself ("utf-8"): its UTF-8
// in a cell of the build row, and a wide character's second cell. A wide
// character that does not fit at the end of the row shows ">" in each of
// its halves.
static void put_char(LineDraw* d, const char* text, int len, int cells, int attr, int filler_attr) {
    if (cells == 2 && !d->row_full && d->col == scr_grid.columns - 1) {
        put(d, '>', filler_attr);
        put(d, '>', filler_attr);
        return;
    }
    uint8_t cell[CELL_TEXT_BYTES];
    int c = scr_make_cell_text(text, len, cell);
    put(d, c, attr);
    if (d->stopped || d->rows_left <= 0) return;
    memcpy(scr_cell_text(-1, d->col - 1), cell, CELL_TEXT_BYTES);
    if (cells == 2) put(d, CELL_WIDE_RIGHT, attr);
}

// Skips up to `cells` cells of the skipped part at once; returns the cells
// that remain to be drawn.
static int skip_cells(LineDraw* d, int cells) {
    if (d->skip <= 0) return cells;
    int n = d->skip < cells ? d->skip : cells;
    d->skip -= n;
    return cells - n;
}

// What the characters of one line are drawn with.
struct LineLook {
    LineHighlight h;
    int nontext;      // attribute of 'list' characters and the "extends" sign
    int visual;       // attribute of the Visual area
    int trail_from;   // byte where trailing spaces start ('list' with "trail")
};

// How one character of the line is shown: its cells, and either the
// character itself (is_char), a form with a byte for each cell, or fillers
// (a tab or a trailing space).
struct CharShow {
    int cells;
    int is_char;
    const char* form;
    int fill1, fill2, base_attr;
    char multi_form[17];
};

// Starts drawing lnum at the window's row: the row to build, the cells to
// skip and the line number.
static void start_line(LineDraw* d, Window* win, LineNr lnum, int row, int end_row) {
    *d = {};
    d->win = win;
    d->screen_row = win->win_row + row;
    d->rows_left = end_row - row;
    d->rows = 1;
    start_row(d);
    // With 'wrap' the line number is part of the line's cells and skipped
    // with them; without it, only the text is shifted by the left column.
    d->skip = win->p_wrap && lnum == win->top_line ? win->skip_col : 0;
    if (win->p_number) {
        char number[24];
        snprintf(number, sizeof number, "%7ld ", (long)lnum);
        int attr = hlg_attr('n');
        for (int i = 0; i < 8; ++i) put(d, (uint8_t)number[i], attr);
    }
    if (!win->p_wrap) d->skip = win->left_col;
}

static LineLook look_of(Window* win, LineNr lnum, const char* line) {
    LineLook look;
    look.h = highlight_for(win, lnum, line);
    look.nontext = hlg_attr('@');
    look.visual = hlg_attr('v');
    // Trailing spaces start here (shown with 'list' and a "trail" entry).
    look.trail_from = INT_MAX;
    if (win->p_list && lcs_trail) {
        int n = (int)strlen(line);
        while (n > 0 && line[n - 1] == ' ') --n;
        look.trail_from = n;
    }
    return look;
}

// How the character of len bytes at byte i of line, at virtual column
// vcol, is shown.
static void show_of(Window* win, const LineLook* look, const char* line, int i, int len, int vcol, CharShow* show) {
    int c = (uint8_t)line[i];
    show->form = nullptr;
    show->fill1 = show->fill2 = ' ';
    show->base_attr = 0;
    show->is_char = FALSE;
    // Of several bytes ("utf-8"): from 0x80 on, or printable ASCII with
    // combining marks.
    int multi = mb_is_multi((uint8_t)c) || (len > 1 && c >= 0x20 && c < 0x7F);
    show->cells = multi ? 0 : window_tab_cells(win, c, vcol);
    if (multi) {
        // The form has a byte for each cell, or is the character.
        show->is_char = mb_show(line + i, len, show->multi_form, &show->cells);
        if (!show->is_char) {
            show->multi_form[show->cells] = 0;
            show->form = show->multi_form;
        }
    } else if (c == '\t' && !(win->p_list && lcs_tab1 == 0)) {
        if (win->p_list) {
            show->fill1 = lcs_tab1;
            show->fill2 = lcs_tab2 ? lcs_tab2 : ' ';
            show->base_attr = look->nontext;
        }
    } else if (c == ' ' && i >= look->trail_from) {
        show->fill1 = lcs_trail;
        show->base_attr = look->nontext;
    } else {
        show->form = char_form(c);
    }
}

// Draws the character shown as show, of len bytes at virtual column vcol.
// A character cut by the skip shows the rest of its cells as filler. The
// skipped cells are passed over at once, and the cells drawn stop where
// drawing stops: a tab as wide as a huge 'tabstop' costs no more than the
// cells that can be seen.
static void draw_shown(LineDraw* d, const LineLook* look, const CharShow* show, int len, int vcol, int in_match) {
    const LineHighlight& h = look->h;
    int cells = show->cells;
    int cut = d->skip > 0 && d->skip < cells;
    int first = cells - skip_cells(d, cells);
    if (show->is_char && first == 0) {
        int attr = vcol >= h.visual_from && vcol <= h.visual_to ? look->visual : 0;
        if (in_match) attr = hlg_attr('i');
        put_char(d, show->multi_form, len < 16 ? len : 16, cells, attr, attr ? attr : look->nontext);
        return;
    }
    for (int k = first; k < cells && !d->stopped; ++k) {
        int ch;
        if (show->form)
            ch = cut ? ' ' : (show->form[k] ? (uint8_t)show->form[k] : ' ');
        else if (show->is_char)
            ch = ' ';   // a wide character cut by the left edge
        else
            ch = k == 0 ? show->fill1 : show->fill2;
        int attr = show->base_attr;
        if (vcol + k >= h.visual_from && vcol + k <= h.visual_to) attr = look->visual;
        if (in_match) attr = hlg_attr('i');
        put(d, ch, attr);
    }
}

// Draws the characters of line up to stop_vcol; gives the virtual column
// reached, and in *at_change_end whether drawing stopped at stop_vcol.
static int draw_text(LineDraw* d, const LineLook* look, const char* line, int stop_vcol, int* at_change_end) {
    int vcol = 0;   // virtual column of the next character of the line
    int len = 1;    // bytes of the character being drawn
    CharShow show;
    *at_change_end = FALSE;
    for (int i = 0; line[i] != 0 && !d->stopped; i += len) {
        if (vcol >= stop_vcol) {
            *at_change_end = TRUE;
            break;
        }
        len = mb_len(line + i);
        show_of(d->win, look, line, i, len, vcol, &show);
        draw_shown(d, look, &show, len, vcol, i >= look->h.match_from && i <= look->h.match_to);
        vcol = cells_add(vcol, show.cells);
    }
    return vcol;
}

// The end of the line: the end-of-line character, or one cell of the
// Visual area when it reaches beyond the end.
static void draw_line_end(LineDraw* d, const LineLook* look, int vcol) {
    int beyond = look->h.visual_to >= vcol && look->h.visual_from <= vcol;
    if (d->win->p_list && lcs_eol) {
        put(d, lcs_eol, beyond ? look->visual : look->nontext);
    } else if (beyond && !d->row_full && d->skip == 0) {
        put(d, ' ', look->visual);
    }
}

// Without 'wrap' the last column shows that the line goes on beyond the
// window.
static void mark_line_goes_on(LineDraw* d, const LineLook* look, const char* line) {
    Window* win = d->win;
    int number_cells = win->p_number ? 8 : 0;
    int total = window_line_cells(win, line) + (win->p_list && lcs_eol ? 1 : 0);
    if (total <= win->left_col + scr_grid.columns - number_cells) return;
    // A wide character cut by the sign goes with it.
    if (scr_grid.columns >= 2 && scr_grid.build_row[scr_grid.columns - 1] == CELL_WIDE_RIGHT && enc_utf8)
        scr_grid.build_row[scr_grid.columns - 2] = ' ';
    scr_grid.build_row[scr_grid.columns - 1] = (uint8_t)lcs_extends;
    scr_grid.build_row[2 * scr_grid.columns - 1] = (uint8_t)look->nontext;
    d->col = scr_grid.columns;
}

int scr_draw_line(Window* win, LineNr lnum, int row, int end_row) {
    const char* line = scr_get_line(win->buffer, lnum, FALSE);
    LineLook look = look_of(win, lnum, line);
    int is_cursor_line = win == cur_window && lnum == win->cursor.lnum;
    int stop_vcol = scr_state.change_end_col && is_cursor_line ? win->virtual_col : INT_MAX;

    LineDraw d;
    start_line(&d, win, lnum, row, end_row);
    int at_change_end;
    int vcol = draw_text(&d, &look, line, stop_vcol, &at_change_end);
    if (!d.stopped && !at_change_end) draw_line_end(&d, &look, vcol);
    if (!win->p_wrap && lcs_extends && !at_change_end) mark_line_goes_on(&d, &look, line);

    if (at_change_end) {
        // The rest of the row stays as it was.
        if (d.rows_left > 0) scr_output_build_row(d.screen_row, d.col, FALSE);
    } else {
        finish_row(&d, TRUE);
    }

    // The rows the whole line takes, also those not drawn.
    int rows = full_line_rows(win, lnum);
    if (win->p_wrap && lnum == win->top_line) rows -= win->skip_col / scr_grid.columns;
    return rows < 1 ? 1 : rows;
}

// --- Updating one window -------------------------------------------------------

// Where the cursor of the current window was when its Visual area was last
// drawn.
static Pos visual_cursor_drawn;

int scr_visual_cursor_moved(Window* win) {
    return win->cursor.lnum != visual_cursor_drawn.lnum || win->cursor.col != visual_cursor_drawn.col;
}

// Lines of the Visual area that must be drawn again, from what the window
// showed at its last update and what is to be shown now. Updates the
// remembered values.
static void visual_lines_to_redraw(Window* win, LineNr* from, LineNr* to) {
    int shown = visual_shown_in(win);
    if (!shown && win->old_visual_mode == 0) return;
    LineNr lo = 0, hi = 0;
    auto widen = [&](LineNr a, LineNr b) {
        if (a > b) {
            LineNr t = a;
            a = b;
            b = t;
        }
        if (lo == 0 || a < lo) lo = a;
        if (b > hi) hi = b;
    };
    int left = 0, right = 0;
    if (shown && vis_state.kind == CTRL_V) block_columns(win, &left, &right);
    LineNr cursor_line = shown ? cur_window->cursor.lnum : 0;
    if (!shown || win->old_visual_mode != vis_state.kind ||
        (vis_state.kind == CTRL_V && (left != win->old_block_left || right != win->old_block_right))) {
        // The whole old and new areas.
        if (win->old_visual_mode) widen(win->old_cursor_line, win->old_visual_start.lnum);
        if (shown) widen(cursor_line, vis_state.anchor.lnum);
    } else {
        // Only what lies between the old and new ends.
        if (win->old_cursor_line != cursor_line || vis_state.kind == 'v') widen(win->old_cursor_line, cursor_line);
        if (win->old_visual_start.lnum != vis_state.anchor.lnum || win->old_visual_start.col != vis_state.anchor.col)
            widen(win->old_visual_start.lnum, vis_state.anchor.lnum);
    }
    if (lo != 0) {
        if (*from == 0 || lo < *from) *from = lo;
        if (hi > *to) *to = hi;
    }
    if (shown) {
        if (win == cur_window) visual_cursor_drawn = win->cursor;
        win->old_visual_mode = vis_state.kind;
        win->old_cursor_line = cursor_line;
        win->old_visual_start = vis_state.anchor;
        win->old_wanted_col = cur_window->wanted_col;
        win->old_block_left = cells_to_col16(left);
        win->old_block_right = right == WHOLE_LINE ? (int16_t)COL_END : cells_to_col16(right);
    } else {
        win->old_visual_mode = 0;
    }
}

static void draw_window(Window* win, int depth);

void scr_draw_window(Window* win) { draw_window(win, 0); }

// The first line whose rows must be drawn again because it changed (0:
// none), from the redraw kind and the window's changed lines; clears the
// latter.
static LineNr first_changed_line(Window* win, int kind) {
    // (On line 1 there is no line before the cursor: the change starts at
    // line 1 itself.)
    LineNr relevant = kind == REDRAW_FROM_CURSOR               ? win->cursor.lnum
                      : kind == REDRAW_FROM_LINE_BEFORE_CURSOR ? win->cursor.lnum - 1
                                                               : 0;
    if (kind == REDRAW_FROM_LINE_BEFORE_CURSOR && relevant < 1) relevant = 1;
    // Lines changed since the last drawing, wherever the cursor is now.
    if (win->redraw_from_line && (!relevant || win->redraw_from_line < relevant)) relevant = win->redraw_from_line;
    win->redraw_from_line = 0;
    return relevant;
}

// The top line moved up from first: scrolls the rows down when that is
// worth it, and sets the lines that came into view to be drawn. Gives TRUE
// when the whole window must be drawn instead.
static int scroll_rows_down(Window* win, int height, LineNr first, LineNr relevant, LineNr* from, LineNr* to) {
    LineNr j = first - win->top_line;
    if (j >= height - 2 || (relevant && first >= relevant)) {
        if (first_window == last_window) scr_clear();
        return TRUE;
    }
    int rows = 0;
    for (LineNr l = win->top_line; l < first; ++l) rows += scr_line_rows(win, l);
    scr_message_delay(FALSE);
    if (rows >= height - 2 || scr_win_insert_lines(win, 0, rows, FALSE, FALSE) != OK) return TRUE;
    int n = win->rows_valid + (int)j;
    if (n > height) n = height;
    for (int i = n - 1; i >= (int)j; --i) {
        win->row_line[i] = win->row_line[i - j];
        win->row_count[i] = win->row_count[i - j];
    }
    for (int i = 0; i < (int)j; ++i) {
        win->row_line[i] = win->top_line + i;
        win->row_count[i] = (uint8_t)scr_line_rows(win, win->top_line + i);
    }
    win->rows_valid = (int16_t)n;
    *from = win->top_line;
    *to = first - 1;
    return FALSE;
}

// The top line moved down: scrolls the rows up and keeps the rows of the
// lines still shown before the changed ones. Gives TRUE when the whole
// window must be drawn instead.
static int scroll_rows_up(Window* win, int height, LineNr relevant) {
    int idx = -1, sum = 0;
    for (int i = 0; i < win->rows_valid; ++i) {
        if (win->row_line[i] == win->top_line) {
            idx = i;
            break;
        }
        sum += win->row_count[i];
    }
    if (idx < 0) return TRUE;
    if (sum == 0) return FALSE;
    scr_message_delay(FALSE);
    if (scr_win_delete_lines(win, 0, sum, FALSE, FALSE) == FAIL) return TRUE;
    int k = 0, rows = 0;
    for (int i = idx; i < win->rows_valid; ++i) {
        if (relevant && win->row_line[i] >= relevant) break;
        if (rows + win->row_count[i] > height) break;
        win->row_line[k] = win->row_line[i];
        win->row_count[k] = win->row_count[i];
        rows += win->row_count[k];
        ++k;
    }
    win->rows_valid = (int16_t)k;
    return FALSE;
}

// Where drawing the window's lines ended.
struct LinesDrawn {
    int row;           // the window row after the last line
    int idx;           // rows of the row table now valid
    LineNr lnum;       // the line after the last one drawn
    int did_not_fit;   // a line did not fit in the rows left
};

// Draws the window's lines from its top line, keeping the rows still
// valid that lie outside from..to, and fills in the row table.
static LinesDrawn draw_lines(Window* win, int height, LineNr line_count, LineNr from, LineNr to) {
    LinesDrawn r = {0, 0, win->top_line < 1 ? 1 : win->top_line, FALSE};
    int old_row = 0;
    while (r.row < height && r.lnum <= line_count) {
        LineNr lnum = r.lnum;
        int old_valid = r.idx < win->rows_valid;
        int old_count = old_valid ? win->row_count[r.idx] : 0;
        int n;
        if (old_valid && win->row_line[r.idx] == lnum && old_row == r.row && !(lnum >= from && lnum <= to) &&
            old_count > 0 && r.row + old_count <= height) {
            n = old_count;
        } else {
            n = full_line_rows(win, lnum);
            if (win->p_wrap && lnum == win->top_line) n -= win->skip_col / scr_grid.columns;
            if (n < 1) n = 1;
            if (r.row + n > height) {
                r.did_not_fit = TRUE;
                // The first line is drawn as far as it goes; a later one
                // only when 'display' asks for it.
                if (r.idx == 0 || (p_display && *p_display)) scr_draw_line(win, lnum, r.row, height);
                break;
            }
            scr_draw_line(win, lnum, r.row, height);
        }
        if (win == cur_window && lnum == win->cursor.lnum) {
            win->cursor_line_row = (int16_t)r.row;
            win->cursor_line_height = (int16_t)n;
            win->valid |= CACHED_LINE_ROW | CACHED_LINE_HEIGHT;
        }
        win->row_line[r.idx] = lnum;
        win->row_count[r.idx] = (uint8_t)(n > 255 ? 255 : n);
        old_row += old_count;
        r.row += n;
        ++r.idx;
        ++r.lnum;
    }
    win->rows_valid = (int16_t)r.idx;
    return r;
}

// The rows below the last line: "~" below the end of the buffer, "@" for
// a line that did not fit; sets the window's bottom line.
static void fill_below_lines(Window* win, int height, LineNr line_count, const LinesDrawn* r) {
    int nontext = hlg_attr('@');
    int first_row = win->win_row;
    if (!r->did_not_fit) {
        // The buffer ended (filler rows below it), or its last drawn line
        // ended exactly at the bottom.
        scr_fill(first_row + r->row, first_row + height, 0, scr_grid.columns, '~', ' ', nontext);
        win->empty_rows = (int16_t)(height - r->row);
        win->bottom_line = r->lnum > line_count ? line_count + 1 : r->lnum;
    } else if (r->idx == 0) {
        win->empty_rows = 0;
        win->bottom_line = win->top_line + 1;
    } else {
        if (p_display && *p_display)
            scr_fill(first_row + height - 1, first_row + height, scr_grid.columns - 3, scr_grid.columns, '@', '@',
                     nontext);
        else
            scr_fill(first_row + r->row, first_row + height, 0, scr_grid.columns, '@', ' ', nontext);
        win->empty_rows = 0;
        win->bottom_line = r->lnum;
    }
    win->valid |= CACHED_BOTTOM | CACHED_BOTTOM_EST;
}

// A changed bottom line may move the top line to keep the cursor in view;
// draws once more when that asked for it.
static void follow_new_bottom(Window* win, int depth) {
    int16_t saved = scr_state.pending_redraw;
    scr_state.pending_redraw = 0;
    scr_scroll_to_cursor();
    int asked = scr_state.pending_redraw;
    scr_state.pending_redraw = saved;
    if (asked) {
        win->redraw_kind = (int16_t)(asked > win->redraw_kind ? asked : win->redraw_kind);
        draw_window(win, depth + 1);
    }
}

static void draw_window(Window* win, int depth) {
    int kind = win->redraw_kind ? win->redraw_kind : REDRAW_VALID;
    win->redraw_kind = 0;
    int height = win->height;
    if (height <= 0 || win->buffer == nullptr || !scr_valid(FALSE)) return;
    // The row table must have a row for each of the window's rows.
    if ((win->row_line == nullptr || win->row_table_rows < height) && scr_alloc_row_table(win) == FAIL) return;
    // With the system clipboard the Visual area follows to the clipboard
    // (automatic selection) or to the system's selection.
    if (clip_state.clip_usable) gui_calls.clip_follow_visual();

    LineNr line_count = line_count_of(win);
    LineNr old_bottom = win->bottom_line;
    if (win->rows_valid > height) win->rows_valid = (int16_t)height;
    int full = kind >= REDRAW_ALL_LINES || win->rows_valid == 0;
    LineNr relevant = first_changed_line(win, kind);

    // Lines to draw again although their rows are valid (0: none).
    LineNr from = 0, to = 0;
    if (!full) {
        LineNr first = win->row_line[0];
        if (win->top_line < first)
            full = scroll_rows_down(win, height, first, relevant, &from, &to);
        else if (win->top_line > first)
            full = scroll_rows_up(win, height, relevant);
        if (win->rows_valid == 0) full = TRUE;
    }
    if (full) win->rows_valid = 0;

    if (relevant) {
        if (from == 0 || relevant < from) from = relevant < 1 ? 1 : relevant;
        to = line_count + 1;
    }
    visual_lines_to_redraw(win, &from, &to);

    LinesDrawn drawn = draw_lines(win, height, line_count, from, to);
    fill_below_lines(win, height, line_count, &drawn);
    if (win == cur_window && win->bottom_line != old_bottom && depth == 0) follow_new_bottom(win, depth);
}
