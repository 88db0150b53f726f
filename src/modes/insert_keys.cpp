// The special keys of Insert mode: backspacing, <Del>, TAB, line breaks,
// indent keys, CTRL-V, CTRL-R, CTRL-E/CTRL-Y and the cursor keys.
//
// Every key that changes text calls insm_restart_after_move first (undo
// saved, insertion restarted after a cursor key) and records itself in the
// redo chain; a cursor key that moves the cursor ends the insertion
// (insm_finish) and sets insm_state.moved.
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/insert_private.h"
#include "modes/lines.h"
#include "modes/normal_private.h"
#include "modes/operators.h"
#include "modes/registers.h"
#include "modes/scroll.h"
#include "options/option.h"
#include "search/motions.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

static Pos& cursor() { return cur_window->cursor; }

// A space or a TAB.
static int is_blank_c(int c) { return c == ' ' || c == '\t'; }


static int tabstop() { return cur_buffer->p_tabstop > 0 ? (int)cur_buffer->p_tabstop : 8; }

static int shiftwidth() { return cur_buffer->p_shiftwidth > 0 ? (int)cur_buffer->p_shiftwidth : tabstop(); }

// 'backspace' allows this: "indent", "eol" or "start"; as a number 0
// allows nothing, 1 all but "start", 2 everything.
static int bs_allows(const char* what) {
    const char* bs = p_backspace ? p_backspace : "";
    if (is_digit((uint8_t)*bs)) {
        int n = *bs - '0';
        return n >= 2 || (n == 1 && strcmp(what, "start") != 0);
    }
    size_t len = strlen(what);
    for (const char* p = bs; (p = strstr(p, what)) != nullptr; p += len)
        if ((p == bs || p[-1] == ',') && (p[len] == 0 || p[len] == ',')) return TRUE;
    return FALSE;
}

// Joins line lnum + 1 to line lnum without spaces; the cursor ends at the
// join. Both lines must be saved for undo already.
static int join_next(LineNr lnum) {
    cursor().lnum = lnum;
    int len = (int)strlen(ml_get_line(lnum));
    if (opr_join_one(FALSE, TRUE) == FAIL) return FAIL;
    cursor().col = (ColNr)len;
    scr_request_redraw(REDRAW_FROM_CURSOR);
    return OK;
}

// ---------------------------------------------------------------------------
// Backspacing

static int backspace_refused(int mode) {
    Pos cur = cursor();
    Buffer* b = cur_buffer;
    (void)mode;
    if (b->store.line_count == 1 && *ml_get_line(1) == 0) return TRUE;
    if (cur.lnum == 1 && cur.col == 0) return TRUE;
    if (!bs_allows("start") &&
        (insm_state.moved || (cur.lnum == insm_state.start_pos.lnum && cur.col <= insm_state.start_pos.col)))
        return TRUE;
    if (!bs_allows("indent") && !insm_state.moved && insm_state.auto_indent_end > 0 && cur.col <= insm_state.auto_indent_end)
        return TRUE;
    if (!bs_allows("eol") && cur.col == 0) return TRUE;
    return FALSE;
}

// <BS> in column 0: the line break before the cursor goes.
static void backspace_line_break() {
    LineNr lnum = cursor().lnum;
    LineNr start_line = insm_state.start_pos.lnum;
    if (insm_save_lines(lnum - 1, lnum) == FAIL) return;
    if (lnum == insm_state.start_pos.lnum) {
        insm_state.start_pos.lnum = lnum - 1;
        insm_state.start_pos.col = (ColNr)strlen(ml_get_line(lnum - 1));
    }
    if (!insm_is_replace()) {
        join_next(lnum - 1);
        return;
    }
    int c = rstack_pop();
    if (lnum <= start_line || (nm_state.edit_state == MODE_VREPLACE && lnum <= insm_state.vr_line_count)) {
        // A line that was there before: only the cursor moves.
        cursor().lnum = lnum - 1;
        cursor().col = (ColNr)strlen(ml_get_curline());
        return;
    }
    join_next(lnum - 1);
    // Blanks the line break took away come back, then what it replaced.
    int16_t saved = nm_state.edit_state;
    nm_state.edit_state = MODE_INSERT;
    while (c > 0) {
        ColNr col = cursor().col;
        ln_ins_char(c);
        cursor().col = col;
        c = rstack_pop();
    }
    nm_state.edit_state = saved;
    rstack_restore();
}

// One character before the cursor goes (in the Replace modes the one it
// replaced comes back).
static void backspace_one() {
    cursor().col = (ColNr)mb_prev(ml_get_curline(), cursor().col);
    if (insm_is_replace()) {
        if (cursor().lnum != insm_state.start_pos.lnum || cursor().col >= insm_state.start_pos.col) rstack_backspace();
    } else {
        ln_del_char(FALSE);
    }
}

// <BS> with 'softtabstop' or 'smarttab': back to the previous stop.
static void backspace_to_stop(int step) {
    int vcol = insm_cursor_vcol();
    int want = ((vcol - 1) / step) * step;
    while (cursor().col > 0 && is_blank_c((uint8_t)ml_get_curline()[cursor().col - 1]) && insm_cursor_vcol() > want)
        backspace_one();
    while (insm_cursor_vcol() < want) {
        if (cursor().lnum == insm_state.start_pos.lnum && cursor().col < insm_state.start_pos.col)
            insm_state.start_pos.col = cursor().col;
        if (nm_state.edit_state == MODE_VREPLACE) {
            ln_ins_char(' ');
        } else {
            ln_ins_str(" ");
            if (insm_is_replace()) rstack_push(0);
        }
    }
}

void insm_backspace(int key, int mode, int inserted_space) {
    if (backspace_refused(mode)) {
        mp_beep();
        return;
    }
    if (insm_restart_after_move() == FAIL) return;

    const char* line = ml_get_curline();
    int before = cursor().col > 0 ? (uint8_t)line[cursor().col - 1] : 0;
    int sts = (int)cur_buffer->p_softtabstop;
    if (cursor().col == 0) {
        backspace_line_break();
    } else if (mode == BS_CHAR && ((p_smarttab && ln_in_indent(0)) ||
                                   (sts > 0 && (before == '\t' || (before == ' ' && (!inserted_space || insm_state.moved)))))) {
        backspace_to_stop(p_smarttab && ln_in_indent(0) ? shiftwidth() : sts);
    } else {
        // Down to the start of the insertion at most (a single character
        // may go further when 'backspace' has "start").
        int mincol = 0;
        if (mode == BS_LINE && cur_buffer->p_autoindent) {
            int indent = 0;
            while (is_blank_c((uint8_t)line[indent])) ++indent;
            if (indent < cursor().col) mincol = indent;
        }
        int word_state = 0;   // BS_WORD: 0 in blanks, 1 in keywords, 2 in other characters
        do {
            const char* cur = ml_get_curline();
            int c = mb_code(cur + mb_prev(cur, cursor().col));
            if (mode == BS_WORD) {
                int cls = mb_is_space(c) ? 0 : mb_is_keyword(c) ? 1 : 2;
                if (word_state == 0) word_state = cls;
                else if (cls != word_state) break;
            }
            backspace_one();
            if (mode == BS_CHAR) break;
        } while (cursor().col > mincol &&
                 (cursor().lnum != insm_state.start_pos.lnum || cursor().col != insm_state.start_pos.col));
    }

    if (cursor().col <= 1) insm_state.auto_indent = FALSE;
    redo_append_key(key);
    if (cursor().lnum == insm_state.start_pos.lnum && cursor().col < insm_state.start_pos.col) insm_state.start_pos.col = cursor().col;
    cur_window->set_wanted_col = TRUE;
}

void insm_del_key() {
    if (insm_restart_after_move() == FAIL) return;
    LineNr lnum = cursor().lnum;
    if (*ml_get_cursor() == 0) {
        ColNr col = cursor().col;
        if (!bs_allows("eol") || lnum >= cur_buffer->store.line_count || insm_save_lines(lnum, lnum + 1) == FAIL ||
            join_next(lnum) == FAIL) {
            mp_beep();
        } else {
            cursor().col = col;
        }
    } else if (ln_del_char(FALSE) == FAIL) {
        mp_beep();
    }
    insm_state.auto_indent = FALSE;
    redo_append_key(KEY_DEL);
}

// ---------------------------------------------------------------------------
// TAB

// The white space before the cursor is written again with as many TABs as
// fit, then spaces.
static void compress_white() {
    const char* line = ml_get_curline();
    int end = cursor().col;
    int start = end;
    while (start > 0 && is_blank_c((uint8_t)line[start - 1])) --start;
    if (insm_is_replace() && cursor().lnum == insm_state.start_pos.lnum && start < insm_state.start_pos.col)
        start = insm_state.start_pos.col;
    if (start >= end) return;
    Pos saved = cursor();
    cursor().col = (ColNr)start;
    int start_vcol = insm_cursor_vcol();
    cursor() = saved;
    int end_vcol = insm_cursor_vcol();
    int ts = tabstop();
    char text[512];
    int n = 0;
    int vcol = start_vcol;
    while ((vcol / ts + 1) * ts <= end_vcol && n < 256) {
        text[n++] = '\t';
        vcol = (vcol / ts + 1) * ts;
    }
    while (vcol < end_vcol && n < 511) {
        text[n++] = ' ';
        ++vcol;
    }
    text[n] = 0;
    if (n >= end - start) return;
    // Surplus characters go; their Replace-stack groups are joined.
    for (int i = 0; i < end - start - n && insm_is_replace(); ++i) rstack_join(0);
    char* rebuilt = (char*)mem_alloc((int32_t)(start + n + strlen(line + end) + 1), TRUE);
    if (!rebuilt) return;
    memcpy(rebuilt, line, (size_t)start);
    memcpy(rebuilt + start, text, (size_t)n);
    strcpy(rebuilt + start + n, line + end);
    ml_change_line(cursor().lnum, rebuilt, FALSE);
    cursor().col = (ColNr)(start + n);
    buffer_set_changed();
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

int insm_tab() {
    if (insm_check_abbr(TAB)) return TRUE;
    int in_indent = ln_in_indent(0);
    int ts = tabstop();
    int sw = shiftwidth();
    int sts = (int)cur_buffer->p_softtabstop;
    if (!cur_buffer->p_expandtab && sts == 0 && !(p_smarttab && in_indent && ts != sw)) return FALSE;
    if (insm_restart_after_move() == FAIL) return TRUE;
    insm_state.auto_indent = FALSE;
    redo_append_key(TAB);

    int step = p_smarttab && in_indent ? sw : sts > 0 ? sts : ts;
    int spaces = step - insm_cursor_vcol() % step;
    // The first space replaces a character in Replace mode; the others are added.
    ln_ins_char(' ');
    while (--spaces > 0) {
        if (nm_state.edit_state == MODE_VREPLACE) {
            ln_ins_char(' ');
        } else {
            ln_ins_str(" ");
            if (insm_is_replace()) rstack_push(0);
        }
    }
    if (!cur_buffer->p_expandtab) compress_white();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Line breaks and indent

int insm_newline() {
    if (insm_check_abbr('\n')) return OK;
    if (insm_restart_after_move() == FAIL) return FAIL;
    if (insm_is_replace()) rstack_push(0);
    redo_append_key(NL);
    int result = ln_open_line(FORWARD, TRUE, FALSE, insm_state.next_indent);
    insm_state.next_indent = 0;
    return result;
}

void insm_change_indent(int type, int amount, int rounding, int replaced) {
    (void)replaced;
    int saved_list = ln_list_off();
    const char* line = ml_get_curline();
    int old_bytes = 0;
    while (is_blank_c((uint8_t)line[old_bytes])) ++old_bytes;
    int old_width = ln_get_indent();
    int in_text = cursor().col >= old_bytes;
    int after_indent = cursor().col - old_bytes;       // bytes after the indent
    int before_end = old_width - insm_cursor_vcol();   // columns before the end of the indent

    int sw = shiftwidth();
    int width = old_width;
    if (type == INDENT_SET) {
        width = amount;
    } else if (type == INDENT_INC) {
        width = rounding ? (old_width / sw + 1) * sw : old_width + sw;
    } else {
        width = rounding && old_width % sw ? (old_width / sw) * sw : old_width - sw;
    }
    if (width < 0) width = 0;
    ln_set_indent(width, TRUE);
    int new_bytes = cursor().col;

    if (nm_state.edit_state & MODE_INSERT) {
        if (in_text) {
            cursor().col = (ColNr)(new_bytes + after_indent);
        } else {
            int want = width - before_end;
            if (want < 0) want = 0;
            cursor().col = 0;
            const char* l = ml_get_curline();
            while (l[cursor().col] && is_blank_c((uint8_t)l[cursor().col]) && insm_cursor_vcol() < want) ++cursor().col;
            if (insm_cursor_vcol() > want && cursor().col > 0) --cursor().col;
        }
        if (cursor().lnum == insm_state.start_pos.lnum) {
            int start = insm_state.start_pos.col + new_bytes - old_bytes;
            insm_state.start_pos.col = (ColNr)(start < 0 ? 0 : start);
        }
        if (insm_state.auto_indent_end > 0) insm_state.auto_indent_end = (ColNr)new_bytes;
        if (insm_is_replace()) {
            for (int i = old_bytes; i < new_bytes; ++i) rstack_push(0);
            for (int i = new_bytes; i < old_bytes; ++i) rstack_join(0);
        }
    }
    cur_window->p_list = (int16_t)saved_list;
    cur_window->set_wanted_col = TRUE;
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

void insm_indent_key(int key, int last_key) {
    if (insm_restart_after_move() == FAIL) return;
    redo_append_key(key);
    const char* line = ml_get_curline();
    int col = cursor().col;
    if (key == CTRL_D && (last_key == '0' || last_key == '^') && col > 0 && line[col - 1] == last_key) {
        // "0 CTRL-D" and "^ CTRL-D": the typed character goes with all indent.
        --cursor().col;
        if (insm_is_replace()) rstack_backspace();
        else ln_del_char(FALSE);
        if (last_key == '^') insm_state.next_indent = ln_get_indent();
        insm_change_indent(INDENT_SET, 0, TRUE, 0);
    } else {
        insm_change_indent(key == CTRL_D ? INDENT_DEC : INDENT_INC, 0, TRUE, 0);
    }
    insm_state.auto_indent = FALSE;
}

// ---------------------------------------------------------------------------
// CTRL-V, CTRL-R, CTRL-E and CTRL-Y

int insm_literal() {
    if (main_flags.interrupt_pending) return CTRL_C;
    ++input_state.mapping_off;
    ++input_state.keys_allowed;
    int radix = 10;
    int max_digits = 3;
    int digits = 0;
    int code = 0;
    int next = 0;
    int code_point = FALSE;
    for (;;) {
        next = key_get_safe();
        if (next == KEY_IGNORE || next == KEY_VSCROLL || next == KEY_HSCROLL) continue;
        if (digits == 0 && radix == 10 && (next == 'x' || next == 'X')) {
            radix = 16;
            max_digits = 2;
            continue;
        }
        if (digits == 0 && radix == 10 && (next == 'o' || next == 'O')) {
            radix = 8;
            continue;
        }
        if (digits == 0 && radix == 10 && enc_utf8 && (next == 'u' || next == 'U')) {
            // A character by its code point: 4 or 8 hex digits.
            radix = 16;
            max_digits = next == 'u' ? 4 : 8;
            code_point = TRUE;
            continue;
        }
        int value;
        if (KEY_IS_SPECIAL(next)) break;
        if (radix == 16) {
            if (!((next >= '0' && next <= '9') || (next >= 'a' && next <= 'f') || (next >= 'A' && next <= 'F'))) break;
            value = hex_digit_value(next);
        } else if (radix == 8) {
            if (next < '0' || next > '7') break;
            value = next - '0';
        } else {
            if (!is_digit(next)) break;
            value = next - '0';
        }
        code = code * radix + value;
        if (code > (code_point ? 0x10FFFF : 255)) code = code_point ? 0x10FFFF : 255;
        next = 0;
        if (++digits >= max_digits) break;
    }
    if (digits == 0) {
        // No number: the key itself.
        code = next == KEY_NUL ? NL : next;
        next = 0;
    }
    if (code == 0) code = NL;   // a NUL is kept as a line break
    --input_state.keys_allowed;
    --input_state.mapping_off;
    if (next) key_unget(next);
    main_flags.interrupt_pending = FALSE;
    if (code_point && digits > 0 && code >= 0x80) {
        // Inserted here as its UTF-8 bytes; redone by its code point.
        char ch[4];
        int n = utf8_encode(code, ch);
        if (n == 0) return -1;
        ln_ins_char_bytes(ch, n);
        char keys[16];
        snprintf(keys, sizeof keys, "U%08X", (unsigned)code);
        redo_append_string(keys);
        return -1;
    }
    return code;
}

void insm_register() {
    ++input_state.mapping_off;
    int name = key_get_safe();
    int how = 0;
    if (name == CTRL_R || name == CTRL_O || name == CTRL_P) {
        how = name;
        name = key_get_safe();
    }
    --input_state.mapping_off;
    if (how == CTRL_O || how == CTRL_P) {
        // Put as text before the cursor, the cursor after it.
        if (insm_restart_after_move() == FAIL) return;
        redo_append_key(CTRL_R);
        redo_append_key(how);
        redo_append_key(name);
        reg_put(name, BACKWARD, 1, PUTF_AFTER_TEXT | (how == CTRL_P ? PUTF_INDENT : 0));
        return;
    }
    if (reg_insert(name, how == CTRL_R) == FAIL) mp_beep();
}

// A paste (the clipboard the user pasted) is text, not typing: its text is
// stuffed with every control character after CTRL-V and its lines joined
// by line breaks, and for the paste alone 'paste' is on (no 'autoindent',
// no 'textwidth' or 'wrapmargin' breaks, no abbreviations, no mappings, no
// 'showmatch'); the key that ends the paste follows its text. It is part of
// this insert: one undo step.
static int16_t paste_set_paste;  // 'paste' was switched on for a paste

void insm_paste() {
    int was = p_paste;
    if (!was) opt_set_by_name("paste", TRUE, nullptr);
    if (reg_insert('*', REG_EXACTLY) == FAIL) {
        if (!was) opt_set_by_name("paste", FALSE, nullptr);
        mp_beep();
        return;
    }
    paste_set_paste = (int16_t)!was;
    stuff_key(KEY_PASTE_END);
}

void insm_paste_end() {
    if (!paste_set_paste) return;
    paste_set_paste = FALSE;
    opt_set_by_name("paste", FALSE, nullptr);
}

void insm_copy_char(int below) {
    LineNr lnum = cursor().lnum + (below ? 1 : -1);
    if (lnum < 1 || lnum > cur_buffer->store.line_count) {
        mp_beep();
        return;
    }
    int vcol = insm_cursor_vcol();
    const char* line = ml_get_line(lnum);
    int at;
    int i = scr_win_col_byte(cur_window, line, vcol, &at);
    int c = (uint8_t)line[i];
    if (c == 0) {
        mp_beep();
        return;
    }
    // Taken literally; digits and letters need no CTRL-V (it would make them a code).
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) redo_append_key(CTRL_V);
    insm_state.no_format = TRUE;
    insm_special(c, TRUE, FALSE);
    insm_state.no_format = FALSE;
}

// ---------------------------------------------------------------------------
// Cursor keys

// The key moves the cursor; FALSE when it is no cursor key. *ok is FALSE
// when the move was impossible.
static int move_cursor(int key, int* ok) {
    int ctrl = (input_state.key_modifiers & MOD_CTRL) != 0;
    int shift = (input_state.key_modifiers & MOD_SHIFT) != 0;
    Buffer* b = cur_buffer;
    if (ctrl && key == KEY_LEFT) key = KEY_S_LEFT;
    if (ctrl && key == KEY_RIGHT) key = KEY_S_RIGHT;
    switch (key) {
    case KEY_HOME: case KEY_K_HOME: case KEY_X_HOME: case KEY_S_HOME:
        if (ctrl) cursor().lnum = 1;
        cursor().col = 0;
        cur_window->set_wanted_col = TRUE;
        return TRUE;
    case KEY_END: case KEY_K_END: case KEY_X_END: case KEY_S_END:
        if (ctrl) cursor().lnum = b->store.line_count;
        cursor().col = (ColNr)strlen(ml_get_curline());
        cur_window->set_wanted_col = TRUE;
        return TRUE;
    case KEY_LEFT:
        if (cursor().col > 0) {
            cursor().col = (ColNr)mb_prev(ml_get_curline(), cursor().col);
        } else if (p_whichwrap && strchr(p_whichwrap, '[') && cursor().lnum > 1) {
            --cursor().lnum;
            cursor().col = (ColNr)strlen(ml_get_curline());
        } else {
            *ok = FALSE;
        }
        cur_window->set_wanted_col = TRUE;
        return TRUE;
    case KEY_S_LEFT:
        if ((cursor().lnum == 1 && cursor().col == 0) || word_backward(1, FALSE, FALSE) == FAIL) *ok = FALSE;
        cur_window->set_wanted_col = TRUE;
        return TRUE;
    case KEY_RIGHT:
        if (*ml_get_cursor() != 0) {
            cursor().col = (ColNr)(cursor().col + mb_len(ml_get_cursor()));
        } else if (p_whichwrap && strchr(p_whichwrap, ']') && cursor().lnum < b->store.line_count) {
            ++cursor().lnum;
            cursor().col = 0;
        } else {
            *ok = FALSE;
        }
        cur_window->set_wanted_col = TRUE;
        return TRUE;
    case KEY_S_RIGHT:
        if (word_forward(1, FALSE, FALSE) == FAIL) *ok = FALSE;
        cur_window->set_wanted_col = TRUE;
        return TRUE;
    case KEY_UP:
        nm_update_wanted_col();
        if (ln_cursor_up(1, TRUE) == FAIL) *ok = FALSE;
        return TRUE;
    case KEY_DOWN:
        nm_update_wanted_col();
        if (ln_cursor_down(1, TRUE) == FAIL) *ok = FALSE;
        return TRUE;
    case KEY_PAGEUP: case KEY_K_PAGEUP: case KEY_S_UP:
        if (scroll_page(BACKWARD, 1) == FAIL) *ok = FALSE;
        return TRUE;
    case KEY_PAGEDOWN: case KEY_K_PAGEDOWN: case KEY_S_DOWN:
        if (scroll_page(FORWARD, 1) == FAIL) *ok = FALSE;
        return TRUE;
    case KEY_MOUSEDOWN:
    case KEY_MOUSEUP:
        // The wheel scrolls three lines, a page with Shift.
        if (shift) scroll_page(key == KEY_MOUSEDOWN ? BACKWARD : FORWARD, 1);
        else if (key == KEY_MOUSEDOWN) scroll_down(3);
        else scroll_up(3);
        return TRUE;
    default:
        return FALSE;
    }
}

int insm_cursor_key(int key) {
    insm_hide_dollar();
    Pos old = cursor();
    int ok = TRUE;
    if (!move_cursor(key, &ok)) return FALSE;
    if (!ok) mp_beep();
    insm_cursor_moved(old);
    return TRUE;
}

void insm_cursor_moved(Pos old) {
    if (old.lnum == cursor().lnum && old.col == cursor().col) return;
    scr_note_cursor_moved(cur_window);
    if (!insm_state.moved) {
        // The insertion so far is complete: "." repeats it.
        redo_append_key(ESC);
        insm_finish(old);
        insm_state.moved = TRUE;
    }
}
