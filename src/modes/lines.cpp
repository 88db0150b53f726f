// Text edits on the current window's cursor line: indent, characters and
// lines, opening a line, screen rows of lines.
#include "modes/lines.h"

#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/screen.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/marks.h"
#include "modes/scroll.h"
#include "search/search.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

static int tabstop() {
    int ts = cur_buffer ? (int)cur_buffer->p_tabstop : 8;
    return ts > 0 ? ts : 8;
}

static LineNr line_count() {
    LineNr n = cur_buffer ? cur_buffer->store.line_count : 1;
    return n < 1 ? 1 : n;
}

// The cursor line changed: its cached screen values are stale and it is
// drawn again.
static void cursor_line_changed() {
    scr_note_change_at_cursor();
    scr_estimate_bottom_line();
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

// Replaces the cursor line by `len` bytes of `head`, then `mid`, then
// `tail`; the line store takes the new text over.
static int replace_cursor_line(const char* head, int head_len, const char* mid, int mid_len, const char* tail) {
    int tail_len = (int)strlen(tail);
    char* p = (char*)mem_alloc(head_len + mid_len + tail_len + 1, TRUE);
    if (!p) return FAIL;
    memcpy(p, head, (size_t)head_len);
    memcpy(p + head_len, mid, (size_t)mid_len);
    memcpy(p + head_len + mid_len, tail, (size_t)tail_len + 1);
    return ml_change_line(cur_window->cursor.lnum, p, FALSE);
}

// ---------------------------------------------------------------------------
// Indent

int ln_indent_width(const char* text) {
    int ts = tabstop();
    int width = 0;
    for (; *text == ' ' || *text == '\t'; ++text) width = *text == '\t' ? (width / ts + 1) * ts : width + 1;
    return width;
}

int ln_get_indent() { return ln_indent_width(ml_get_curline()); }

int ln_get_indent_of(LineNr lnum) { return ln_indent_width(ml_get_line(lnum)); }

void ln_set_indent(int width, int remove_old) {
    int16_t saved_state = edit_state;
    edit_state = MODE_INSERT;
    Window* w = cur_window;
    w->cursor.col = 0;
    int ts = tabstop();
    int tabs = cur_buffer->p_expandtab || width < 0 ? 0 : width / ts;
    int spaces = width < 0 ? 0 : width - tabs * ts;
    const char* line = ml_get_curline();
    const char* rest = line;
    if (remove_old)
        while (*rest == ' ' || *rest == '\t') ++rest;
    char* indent = (char*)mem_alloc(tabs + spaces + 1, TRUE);
    if (indent) {
        memset(indent, '\t', (size_t)tabs);
        memset(indent + tabs, ' ', (size_t)spaces);
        if (replace_cursor_line("", 0, indent, tabs + spaces, rest) == OK) {
            w->cursor.col = (ColNr)(tabs + spaces);
            buffer_set_changed();
            cursor_line_changed();
        }
        mem_free(indent);
    }
    edit_state = saved_state;
}

int ln_in_indent(int extra) {
    const char* line = ml_get_curline();
    int col = 0;
    while (line[col] == ' ' || line[col] == '\t') ++col;
    return col >= cur_window->cursor.col + extra;
}

// ---------------------------------------------------------------------------
// Characters

int ln_char_at(Pos pos) {
    const char* line = ml_get_line(pos.lnum);
    if (pos.col < 0 || pos.col > (ColNr)strlen(line)) return 0;
    return (uint8_t)line[pos.col];
}

int ln_char_cursor() { return ln_char_at(cur_window->cursor); }

void ln_put_char_cursor(int c) {
    Pos pos = cur_window->cursor;
    char* line = ml_get(cur_buffer, pos.lnum, TRUE);
    if (pos.col >= 0 && pos.col < (ColNr)strlen(line)) line[pos.col] = (char)c;
}

// Screen column where byte col of line starts in the current window.
static int start_vcol(const char* line, int col) { return scr_win_col_start(cur_window, line, col); }

void ln_ins_char(int c) {
    char ch = (char)c;
    ln_ins_char_bytes(&ch, 1);
}

void ln_ins_char_bytes(const char* ch, int ch_len) {
    int c = (uint8_t)ch[0];
    Window* w = cur_window;
    const char* old = ml_get_curline();
    int old_len = (int)strlen(old);
    int col = w->cursor.col;
    if (col > old_len) col = old_len;
    if (col < 0) col = 0;
    int replaced = 0;   // bytes of the line that c takes the place of
    int padding = 0;    // spaces after c for a wider character partly covered

    if (edit_state == MODE_VREPLACE) {
        // Replace by screen columns: what c's width covers goes; a TAB
        // wider than what is left stays in place and shrinks.
        int saved_list = ln_list_off();
        int vcol = start_vcol(old, col);
        int new_vcol = cells_add(vcol, ch_len > 1 ? mb_cells(ch) : window_tab_cells(w, c, vcol));
        int at = vcol;
        while (old[col + replaced] && at < new_vcol) {
            int cells = scr_win_char_cells(w, old + col + replaced, at);
            if (cells_add(at, cells) > new_vcol && old[col + replaced] == '\t') break;
            at = cells_add(at, cells);
            replaced += mb_len(old + col + replaced);
            if (at > new_vcol) padding += at - new_vcol;
        }
        w->p_list = (int16_t)saved_list;
        char* covered = replaced > 0 ? text_save_n(old + col, replaced) : nullptr;
        rstack_push(0);
        for (int i = 0; covered && i < replaced; ++i) rstack_push((uint8_t)covered[i]);
        mem_free(covered);
    } else if (edit_state == MODE_REPLACE) {
        rstack_push(0);
        if (col < old_len) {
            replaced = mb_len(old + col);
            for (int i = 0; i < replaced; ++i) rstack_push((uint8_t)old[col + i]);
        }
    }
    // A full Replace stack says so, and the prompt after the message may
    // redraw, which reads other lines: the line is fetched again.
    old = ml_get_curline();

    char mid[4 + 16];
    int mid_len = 0;
    for (int i = 0; i < ch_len && i < 4; ++i) mid[mid_len++] = ch[i];
    if (padding > 16) padding = 16;
    for (int i = 0; i < padding; ++i) mid[mid_len++] = ' ';
    if (replace_cursor_line(old, col, mid, mid_len, old + col + replaced) == FAIL) return;
    w->cursor.col = (ColNr)col;
    if (p_showmatch && (edit_state & MODE_INSERT) && (c == ')' || c == ']' || c == '}')) match_flash();
    w->cursor.col = (ColNr)(col + mid_len - padding);
    buffer_set_changed();
    cursor_line_changed();
}

void ln_ins_str(const char* text) {
    Window* w = cur_window;
    const char* old = ml_get_curline();
    int old_len = (int)strlen(old);
    int col = w->cursor.col;
    if (col > old_len) col = old_len;
    if (col < 0) col = 0;
    int len = (int)strlen(text);
    if (replace_cursor_line(old, col, text, len, old + col) == FAIL) return;
    w->cursor.col = (ColNr)(col + len);
    buffer_set_changed();
    cursor_line_changed();
}

int ln_del_char(int fix_pos) { return ln_del_chars(mb_len(ml_get_cursor()), fix_pos); }

int ln_del_chars(int count, int fix_pos) {
    Window* w = cur_window;
    const char* old = ml_get_curline();
    int old_len = (int)strlen(old);
    int col = w->cursor.col;
    if (col < 0 || col >= old_len) return FAIL;
    if (count <= 0) return OK;
    int new_col = col;
    if (count >= old_len - col) {
        // Deleting to the end: the cursor must not stay on the NUL.
        count = old_len - col;
        if (col > 0 && fix_pos) new_col = mb_prev(old, col);
    }
    if (replace_cursor_line(old, col, "", 0, old + col + count) == FAIL) return FAIL;
    w->cursor.col = (ColNr)new_col;
    buffer_set_changed();
    cursor_line_changed();
    return OK;
}

void ln_truncate(int fix_pos) {
    Window* w = cur_window;
    const char* old = ml_get_curline();
    int col = w->cursor.col;
    int old_len = (int)strlen(old);
    if (col > old_len) col = old_len;
    if (col < 0) col = 0;
    if (replace_cursor_line(old, col, "", 0, "") == FAIL) return;
    buffer_set_changed();
    cursor_line_changed();
    if (fix_pos && w->cursor.col > 0) w->cursor.col = (ColNr)mb_prev(ml_get_curline(), w->cursor.col);
}

// ---------------------------------------------------------------------------
// Lines

void ln_del_lines(int32_t count, int can_update, int save_undo) {
    if (count <= 0) return;
    Window* w = cur_window;
    LineNr first = w->cursor.lnum;
    if (save_undo && u_save_deleted_lines(first, count) == FAIL) return;

    // The screen rows of the lines go with them.
    int row = -1;
    int rows = 0;
    if (can_update && scr_cursor_line_shown()) {
        row = w->cursor_line_row;
        for (LineNr l = first; l < first + count && l <= line_count(); ++l) rows += ln_screen_rows(l);
    }

    LineNr n = ml_remove_lines(first, count, TRUE);
    if (n > 0) mark_shift_lines(first, first + n - 1, MARK_DELETED, -n);
    w->cursor.col = 0;
    ln_clamp_cursor_line();
    buffer_set_changed();
    scr_note_change_above_cursor();
    scr_forget_bottom_line();
    if (row >= 0 && rows > 0) {
        // Rows reaching the window's end are only cleared.
        scr_win_delete_lines(w, row, rows, FALSE, TRUE);
        LineNr idx = first - w->top_line;
        if (idx >= 0 && idx < w->rows_valid) w->rows_valid = (int16_t)idx;
    }
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

// Removes white space at the end of s.
static void cut_trailing_blanks(char* s) {
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
}

int ln_open_line(int direction, int redraw, int del_spaces, int second_line_indent) {
    Window* w = cur_window;
    Buffer* b = cur_buffer;
    int result = FAIL;
    char* saved_line = text_save(ml_get_curline());
    char* next_line = nullptr;
    if (!saved_line) return FAIL;
    int vreplace = edit_state == MODE_VREPLACE;
    int col = w->cursor.col;
    int saved_len = (int)strlen(saved_line);
    if (col > saved_len) col = saved_len;
    if (col < 0) col = 0;

    if (vreplace) {
        // The line break replaces the rest of the line and replacing goes
        // on in the next line; the rest goes on the replace stack.
        const char* next = w->cursor.lnum < insm_vr_line_count ? ml_get_line(w->cursor.lnum + 1) : "";
        next_line = text_save(next);
        if (!next_line) {
            mem_free(saved_line);
            return FAIL;
        }
        rstack_push(0);
        rstack_push(0);
        for (const char* p = saved_line + col; *p; ++p) rstack_push((uint8_t)*p);
        saved_line[col] = 0;
    }

    // In Insert and Replace mode the line is split at the cursor.
    char* extra = nullptr;
    char saved_char = 0;
    if ((edit_state & MODE_INSERT) && !vreplace) {
        extra = saved_line + col;
        saved_char = *extra;
        *extra = 0;
    }

    u_forget_line();
    int trunc_line = direction == FORWARD && insm_auto_indent;
    insm_auto_indent_end = 0;

    int new_indent = 0;
    int auto_indent = b->p_autoindent;
    if (auto_indent) {
        new_indent = ln_indent_width(saved_line);
        if (new_indent == 0) new_indent = second_line_indent;
        insm_auto_indent = TRUE;
    }

    int replace_mode = edit_state == MODE_REPLACE;
    if (extra) {
        *extra = saved_char;
        if (replace_mode) rstack_push(0);
        if (auto_indent || del_spaces) {
            while (*extra == ' ' || *extra == '\t') {
                if (replace_mode) rstack_push((uint8_t)*extra);
                ++extra;
            }
        }
        if (*extra) insm_auto_indent = FALSE;
    }
    const char* new_text = extra ? extra : "";
    // The moved part is copied: saved_line is changed below.
    char* moved = text_save(new_text);
    if (!moved) goto done;

    {
        Pos old_cursor = w->cursor;
        if (direction == BACKWARD) --w->cursor.lnum;
        int appended = FALSE;
        if (!vreplace || old_cursor.lnum >= insm_vr_line_count) {
            if (ml_insert_line(w->cursor.lnum, moved, 0, FALSE) == FAIL) {
                w->cursor = old_cursor;
                mem_free(moved);
                goto done;
            }
            mark_shift_lines(w->cursor.lnum + 1, MARK_DELETED, 1, 0);
            appended = TRUE;
        } else {
            // Virtual Replace mode goes on replacing the next line.
            ++w->cursor.lnum;
            if (w->cursor.lnum >= insm_start_pos.lnum + insm_vr_lines_changed) {
                u_save_cursor_line();
                ++insm_vr_lines_changed;
            }
            ml_change_line(w->cursor.lnum, moved, TRUE);
            --w->cursor.lnum;
        }
        mem_free(moved);

        int new_col = 0;
        if (new_indent) {
            ++w->cursor.lnum;
            ln_set_indent(new_indent, FALSE);
            if (replace_mode)
                for (int i = 0; i < w->cursor.col; ++i) rstack_push(0);
            new_col = w->cursor.col;
            insm_auto_indent_end = w->cursor.col;
            --w->cursor.lnum;
        }

        if (direction == FORWARD) {
            if (trunc_line || (edit_state & MODE_INSERT)) {
                saved_line[col] = 0;
                if (trunc_line) cut_trailing_blanks(saved_line);
                ml_change_line(w->cursor.lnum, saved_line, FALSE);
                saved_line = nullptr;
            }
            if (redraw && appended && scr_cursor_line_shown()) {
                // The new line gets rows below the cursor line, or the view
                // moves up when it would end within the margin.
                int below = w->cursor_line_row + ln_screen_rows(old_cursor.lnum);
                int end = below + ln_screen_rows(old_cursor.lnum + 1);
                if (end >= w->height - scroll_margin())
                    scroll_up(1);
                else
                    scr_win_insert_lines(w, below, ln_screen_rows(old_cursor.lnum + 1), TRUE, TRUE);
            }
            w->cursor.lnum = old_cursor.lnum + 1;
            w->cursor.col = (ColNr)new_col;
        } else {
            if (redraw && scr_cursor_line_shown()) scr_win_insert_lines(w, w->cursor_line_row, 1, TRUE, TRUE);
            w->cursor.lnum = old_cursor.lnum;
            w->cursor.col = (ColNr)new_col;
        }
        if (direction == BACKWARD) w->cursor.lnum = old_cursor.lnum;
    }

    if (vreplace) {
        // Put the replaced line back and type the new text over it again.
        char* typed = text_save(ml_get_curline());
        if (typed) {
            ml_change_line(w->cursor.lnum, next_line, FALSE);
            next_line = nullptr;
            w->cursor.col = 0;
            for (const char* p = typed; *p; ++p) ln_ins_char((uint8_t)*p);
            mem_free(typed);
        }
    }

    buffer_set_changed();
    scr_note_change_above_cursor();
    scr_forget_bottom_line();
    if (redraw) scr_request_redraw(REDRAW_FROM_LINE_BEFORE_CURSOR);
    result = OK;

done:
    mem_free(saved_line);
    mem_free(next_line);
    return result;
}

// ---------------------------------------------------------------------------
// Screen rows

int ln_screen_rows(LineNr lnum) { return scr_line_rows(cur_window, lnum); }

int ln_screen_rows_upto(LineNr lnum, int column) {
    Window* w = cur_window;
    if (!w->p_wrap) return 1;
    const char* s = scr_get_line(w->buffer, lnum, FALSE);
    int col = 0;
    int i = 0;
    for (; s[i] && i < column; i += mb_len(s + i)) col = cells_add(col, scr_win_char_cells(w, s + i, col));
    // A TAB under the cursor in Normal mode is shown at its last cell.
    if (s[i] == '\t' && (edit_state & MODE_NORMAL) && (!w->p_list || lcs_tab1))
        col = cells_add(col, window_tab_cells(w, '\t', col) - 1);
    if (w->p_number) col += 8;
    int rows = screen_columns > 0 ? col / screen_columns + 1 : 1;
    return rows > w->height ? w->height : rows;
}

int32_t ln_screen_rows_range(LineNr first, LineNr last) {
    int32_t rows = 0;
    for (LineNr l = first; l <= last; ++l) rows += ln_screen_rows(l);
    return rows;
}

int ln_list_off() {
    int old = cur_window->p_list;
    if (old && !(p_cpoptions && strchr(p_cpoptions, 'L'))) cur_window->p_list = FALSE;
    return old;
}
