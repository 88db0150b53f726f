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

// The cursor's column held inside a line of old_len bytes.
static int cursor_col_within(int old_len) {
    int col = cur_window->cursor.col;
    if (col > old_len) col = old_len;
    if (col < 0) col = 0;
    return col;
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
    int16_t saved_state = nm_state.edit_state;
    nm_state.edit_state = MODE_INSERT;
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
    nm_state.edit_state = saved_state;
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
    int col = cursor_col_within(old_len);
    int replaced = 0;   // bytes of the line that c takes the place of
    int padding = 0;    // spaces after c for a wider character partly covered

    if (nm_state.edit_state == MODE_VREPLACE) {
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
    } else if (nm_state.edit_state == MODE_REPLACE) {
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
    if (p_showmatch && (nm_state.edit_state & MODE_INSERT) && (c == ')' || c == ']' || c == '}')) match_flash();
    w->cursor.col = (ColNr)(col + mid_len - padding);
    buffer_set_changed();
    cursor_line_changed();
}

void ln_ins_str(const char* text) {
    Window* w = cur_window;
    const char* old = ml_get_curline();
    int old_len = (int)strlen(old);
    int col = cursor_col_within(old_len);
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
    int col = cursor_col_within((int)strlen(old));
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

// What opening a line works with, from phase to phase.
struct OpenLine {
    int direction;     // FORWARD: the new line goes below the cursor line
    int redraw;        // the screen is updated for the new line
    int del_spaces;    // blanks at the start of the moved text are dropped
    int vreplace;      // Virtual Replace mode: the break replaces the next line
    int replace_mode;  // Replace mode: what the break removes is kept
    int col;           // where the cursor line is split, inside the line
    char* saved_line;  // copy of the cursor line, cut where it is split
    char* next_line;   // Virtual Replace mode: copy of the line replaced
    char* extra;       // the text moving to the new line, or nullptr
    int trunc_line;    // blanks at the end of the old line are cut
    int new_indent;    // the new line's indent, 0 for none
    Pos old_cursor;    // the cursor before the line was added
    int appended;      // a line was inserted rather than replaced
    int new_col;       // the cursor's column in the new line
};

// Phase: the copies. Takes the cursor line and where it is split; in
// Virtual Replace mode also the next line, which the break goes on
// replacing, with the rest of the cursor line on the replace stack. FAIL
// when memory runs out.
static int copy_cursor_line(OpenLine* o) {
    Window* w = cur_window;
    o->saved_line = text_save(ml_get_curline());
    if (!o->saved_line) return FAIL;
    o->vreplace = nm_state.edit_state == MODE_VREPLACE;
    int col = w->cursor.col;
    int saved_len = (int)strlen(o->saved_line);
    if (col > saved_len) col = saved_len;
    if (col < 0) col = 0;
    o->col = col;
    if (!o->vreplace) return OK;
    // The line break replaces the rest of the line and replacing goes on in
    // the next line; the rest goes on the replace stack.
    const char* next = w->cursor.lnum < insm_state.vr_line_count ? ml_get_line(w->cursor.lnum + 1) : "";
    o->next_line = text_save(next);
    if (!o->next_line) return FAIL;
    rstack_push(0);
    rstack_push(0);
    for (const char* p = o->saved_line + col; *p; ++p) rstack_push((uint8_t)*p);
    o->saved_line[col] = 0;
    return OK;
}

// Phase: the split. In Insert and Replace mode the line is split at the
// cursor. With 'autoindent' the new line takes the indent of the part that
// stays (or second_line_indent when it has none), and the blanks the moved
// text starts with give way to it; in Replace mode they are kept on the
// replace stack.
static void split_at_cursor(OpenLine* o, int second_line_indent) {
    char saved_char = 0;
    if ((nm_state.edit_state & MODE_INSERT) && !o->vreplace) {
        o->extra = o->saved_line + o->col;
        saved_char = *o->extra;
        *o->extra = 0;
    }

    u_forget_line();
    o->trunc_line = o->direction == FORWARD && insm_state.auto_indent;
    insm_state.auto_indent_end = 0;

    int auto_indent = cur_buffer->p_autoindent;
    if (auto_indent) {
        o->new_indent = ln_indent_width(o->saved_line);
        if (o->new_indent == 0) o->new_indent = second_line_indent;
        insm_state.auto_indent = TRUE;
    }

    o->replace_mode = nm_state.edit_state == MODE_REPLACE;
    char* extra = o->extra;
    if (!extra) return;
    *extra = saved_char;
    if (o->replace_mode) rstack_push(0);
    if (auto_indent || o->del_spaces) {
        while (*extra == ' ' || *extra == '\t') {
            if (o->replace_mode) rstack_push((uint8_t)*extra);
            ++extra;
        }
    }
    if (*extra) insm_state.auto_indent = FALSE;
    o->extra = extra;
}

// Phase: the new line. The moved text becomes a line of its own, or in
// Virtual Replace mode goes over the next line (saved for undo the first
// time). FAIL when the line cannot be added, with the cursor where it was.
static int add_new_line(OpenLine* o) {
    Window* w = cur_window;
    // The moved part is copied: saved_line is changed below.
    char* moved = text_save(o->extra ? o->extra : "");
    if (!moved) return FAIL;
    o->old_cursor = w->cursor;
    if (o->direction == BACKWARD) --w->cursor.lnum;
    if (!o->vreplace || o->old_cursor.lnum >= insm_state.vr_line_count) {
        if (ml_insert_line(w->cursor.lnum, moved, 0, FALSE) == FAIL) {
            w->cursor = o->old_cursor;
            mem_free(moved);
            return FAIL;
        }
        mark_shift_lines(w->cursor.lnum + 1, MARK_DELETED, 1, 0);
        o->appended = TRUE;
    } else {
        // Virtual Replace mode goes on replacing the next line.
        ++w->cursor.lnum;
        if (w->cursor.lnum >= insm_state.start_pos.lnum + insm_state.vr_lines_changed) {
            u_save_cursor_line();
            ++insm_state.vr_lines_changed;
        }
        ml_change_line(w->cursor.lnum, moved, TRUE);
        --w->cursor.lnum;
    }
    mem_free(moved);
    return OK;
}

// Phase: the indent. The new line gets the indent worked out in the split;
// in Replace mode each column of it is a character Backspace takes away.
static void indent_new_line(OpenLine* o) {
    Window* w = cur_window;
    if (!o->new_indent) return;
    ++w->cursor.lnum;
    ln_set_indent(o->new_indent, FALSE);
    if (o->replace_mode)
        for (int i = 0; i < w->cursor.col; ++i) rstack_push(0);
    o->new_col = w->cursor.col;
    insm_state.auto_indent_end = w->cursor.col;
    --w->cursor.lnum;
}

// Phase: the cursor. Below the cursor line the old line keeps only the part
// before the split (without trailing blanks after an automatic indent) and
// the new line gets rows of its own, or the view moves up when it would end
// within the margin; above it, the rows open at the cursor line. The cursor
// goes to the new line.
static void move_to_new_line(OpenLine* o) {
    Window* w = cur_window;
    Pos old_cursor = o->old_cursor;
    if (o->direction == FORWARD) {
        if (o->trunc_line || (nm_state.edit_state & MODE_INSERT)) {
            o->saved_line[o->col] = 0;
            if (o->trunc_line) cut_trailing_blanks(o->saved_line);
            ml_change_line(w->cursor.lnum, o->saved_line, FALSE);
            o->saved_line = nullptr;
        }
        if (o->redraw && o->appended && scr_cursor_line_shown()) {
            int below = w->cursor_line_row + ln_screen_rows(old_cursor.lnum);
            int end = below + ln_screen_rows(old_cursor.lnum + 1);
            if (end >= w->height - scroll_margin())
                scroll_up(1);
            else
                scr_win_insert_lines(w, below, ln_screen_rows(old_cursor.lnum + 1), TRUE, TRUE);
        }
        w->cursor.lnum = old_cursor.lnum + 1;
    } else {
        if (o->redraw && scr_cursor_line_shown()) scr_win_insert_lines(w, w->cursor_line_row, 1, TRUE, TRUE);
        w->cursor.lnum = old_cursor.lnum;
    }
    w->cursor.col = (ColNr)o->new_col;
}

// Phase: Virtual Replace mode. The replaced line is put back and the text of
// the new line typed over it again, so that replacing goes on there.
static void retype_replaced_line(OpenLine* o) {
    Window* w = cur_window;
    char* typed = text_save(ml_get_curline());
    if (!typed) return;
    ml_change_line(w->cursor.lnum, o->next_line, FALSE);
    o->next_line = nullptr;
    w->cursor.col = 0;
    for (const char* p = typed; *p; ++p) ln_ins_char((uint8_t)*p);
    mem_free(typed);
}

int ln_open_line(int direction, int redraw, int del_spaces, int second_line_indent) {
    OpenLine o = {};
    o.direction = direction;
    o.redraw = redraw;
    o.del_spaces = del_spaces;
    int result = FAIL;
    if (copy_cursor_line(&o) == OK) {
        split_at_cursor(&o, second_line_indent);
        if (add_new_line(&o) == OK) {
            indent_new_line(&o);
            move_to_new_line(&o);
            if (o.vreplace) retype_replaced_line(&o);
            buffer_set_changed();
            scr_note_change_above_cursor();
            scr_forget_bottom_line();
            if (redraw) scr_request_redraw(REDRAW_FROM_LINE_BEFORE_CURSOR);
            result = OK;
        }
    }
    mem_free(o.saved_line);
    mem_free(o.next_line);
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
    if (s[i] == '\t' && (nm_state.edit_state & MODE_NORMAL) && (!w->p_list || lcs_tab1))
        col = cells_add(col, window_tab_cells(w, '\t', col) - 1);
    if (w->p_number) col += 8;
    int rows = scr_grid.columns > 0 ? col / scr_grid.columns + 1 : 1;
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
