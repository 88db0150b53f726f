// The operators that change lines in place: shift ("<", ">"), the case
// operators ("~", "g~", "gu", "gU", "g?") and joining lines ("J", "gJ").
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "modes/registers_private.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/mbchar.h"
#include "util/memory.h"

// Defined with the delete operator; it redraws the screen from the cursor line on, and every
// operator here calls it after its changes.
void opr_note_lines_changed();

// A 'shiftwidth' of zero or less counts as 8, so the divisions and multiplications below never use
// zero.
static int32_t shift_width() {
    int32_t sw = cur_buffer->p_shiftwidth;
    return sw > 0 ? sw : 8;
}

// ---------------------------------------------------------------------------
// Shift

void opr_shift_line(int left, int rounding, int amount) {
    int32_t sw = shift_width();
    // Reads and sets the indent of the cursor line, so the caller must put the cursor on the line
    // first, as opr_shift does.
    int32_t indent = ln_get_indent();
    // With 'shiftround' the indent lands on a multiple of the shift width: with width 4 and indent
    // 10, one right shift gives 12, and one left shift gives 8.
    if (rounding) {
        int32_t n = indent / sw;
        // A left shift from an indent that is not a multiple uses up one step just to round down:
        // 10 with width 4 becomes 8, not 4.
        if (left && indent % sw) --amount;
        if (left) {
            n -= amount;
            if (n < 0) n = 0;
        } else {
            n += amount;
        }
        indent = n * sw;
    } else if (left) {
        indent -= (int32_t)amount * sw;
        if (indent < 0) indent = 0;
    } else {
        indent += (int32_t)amount * sw;
    }
    ln_set_indent((int)indent, TRUE);
}

void opr_shift(OperatorArgs* oap, int cursor_to_top, int amount) {
    Window* w = cur_window;
    // The undo save covers all lines of the range before any of them changes; when it fails
    // nothing is shifted.
    if (u_save_range(oap->start.lnum - 1, oap->end.lnum + 1) == FAIL) return;
    ColNr old_col = w->cursor.col;
    int left = oap->op_kind == OPR_SHIFT_LEFT;
    for (LineNr l = oap->start.lnum; l <= oap->end.lnum; ++l) {
        // Empty lines are skipped, so they never get an indent.
        if (*ml_get_line(l) == 0) continue;
        w->cursor = Pos{l, 0};
        opr_shift_line(left, p_shiftround, amount);
    }
    // After a block shift the cursor keeps its old column on the first line, clamped to that
    // line's length.
    if (oap->on_block) {
        w->cursor = Pos{oap->start.lnum, old_col};
        ln_clamp_cursor_col();
    } else if (cursor_to_top) {
        w->cursor = Pos{oap->start.lnum, 0};
        ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
    } else {
        w->cursor.lnum = oap->end.lnum;
        ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
    }
    opr_note_lines_changed();
    // The message appears only when more lines than 'report' were shifted, e.g. "3 lines >ed 1
    // time".
    if (oap->op_lines > p_report)
        mp_show_fmt("%ld line%s %ced %d time%s", (long)oap->op_lines, oap->op_lines == 1 ? "" : "s",
                    left ? '<' : '>', amount, amount == 1 ? "" : "s");
    opr_set_change_marks(oap->start, oap->end);
}

// ---------------------------------------------------------------------------
// Case

static int case_of(int op, int c) {
    // Only ASCII letters change; every other byte comes back as it is.
    int lower = c >= 'a' && c <= 'z';
    int upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) return c;
    // Example: 'y' gives (24 + 13) % 26 = 11, which is 'l'.
    if (op == OPR_ROT13) {
        int base = lower ? 'a' : 'A';
        return base + (c - base + 13) % 26;
    }
    // Any operator other than lower and upper case, such as toggle, flips the case.
    if (lower) return op == OPR_LOWER ? c : c - 'a' + 'A';
    return op == OPR_UPPER ? c : c - 'A' + 'a';
}

// Declared ahead because opr_case_char calls it.
static int case_range(int op, LineNr lnum, int from, int to);

int opr_case_char(int op_kind, Pos* pos) {
    // In UTF-8 the whole character at pos goes through case_range, because its new form may have a
    // different byte length.
    if (enc_utf8) return case_range(op_kind, pos->lnum, pos->col, pos->col + mb_len(ml_get_pos(pos)));
    char* line = ml_get_line(pos->lnum);
    int c = (uint8_t)line[pos->col];
    int nc = case_of(op_kind, c);
    // An unchanged byte returns FALSE without rewriting the line.
    if (nc == c) return FALSE;
    char* copy = text_save(line);
    if (!copy) return FALSE;
    copy[pos->col] = (char)nc;
    ml_change_line(pos->lnum, copy, FALSE);
    return TRUE;
}

// The case operator on a code point of UTF-8 text: letters of every script
// with a simple case mapping change; rot13 is for ASCII letters only.
static int32_t case_of_code(int op, int32_t c) {
    if (c < 0x80) return case_of(op, c);
    if (op == OPR_ROT13) return c;
    int32_t upper = mb_toupper(c), lower = mb_tolower(c);
    if (op == OPR_UPPER) return upper;
    if (op == OPR_LOWER) return lower;
    // Toggle: a character without case has upper == lower == c and stays as it is.
    return upper != c ? upper : lower;
}

// The same for UTF-8 text, where a character may change its length.
static int case_range_utf8(int op, LineNr lnum, int from, int to) {
    const char* line = ml_get_line(lnum);
    int len = (int)strlen(line);
    if (to > len) to = len;
    GrowText out{};
    // The bytes before `from` are copied unchanged.
    grow_text_add(&out, line, from);
    int changed = FALSE;
    int i = from;
    while (i < to) {
        int32_t code;
        int seq = utf8_seq(line + i, &code);
        int32_t nc = seq > 0 ? case_of_code(op, code) : code;
        char enc[4];
        // Only a changed code point is encoded again. Others, including bytes that utf8_seq
        // reports as length 0, are copied as they stand, one byte at a time for the latter.
        int n = seq > 0 && nc != code ? utf8_encode(nc, enc) : 0;
        if (n > 0) {
            grow_text_add(&out, enc, n);
            changed = TRUE;
        } else {
            if (seq == 0) seq = 1;
            grow_text_add(&out, line + i, seq);
        }
        i += seq;
    }
    // Nothing changed: the buffer is dropped and the line stays untouched.
    if (!changed) {
        grow_text_clear(&out);
        return FALSE;
    }
    // The loop stops at or past `to`, so the rest of the line follows the converted part.
    grow_text_add_str(&out, line + i);
    char* copy = grow_text_take(&out);
    if (!copy) return FALSE;
    ml_change_line(lnum, copy, FALSE);
    return TRUE;
}

// Converts bytes from..to (exclusive) of line lnum; true when one changed.
static int case_range(int op, LineNr lnum, int from, int to) {
    if (enc_utf8) return case_range_utf8(op, lnum, from, to);
    const char* line = ml_get_line(lnum);
    int len = (int)strlen(line);
    if (to > len) to = len;
    int changed = FALSE;
    char* copy = nullptr;
    // The line is copied only when the first byte actually changes.
    for (int i = from; i < to; ++i) {
        int c = (uint8_t)line[i];
        int nc = case_of(op, c);
        if (nc == c) continue;
        if (!copy) {
            copy = text_save(line);
            if (!copy) return FALSE;
        }
        copy[i] = (char)nc;
        changed = TRUE;
    }
    if (copy) ml_change_line(lnum, copy, FALSE);
    return changed;
}

void opr_case(OperatorArgs* oap) {
    if (u_save_range(oap->start.lnum - 1, oap->end.lnum + 1) == FAIL) return;
    opr_set_change_marks(oap->start, oap->end);
    int op = oap->op_kind;
    int32_t changed_lines = 0;
    for (LineNr l = oap->start.lnum; l <= oap->end.lnum; ++l) {
        // For linewise motions the end value means "to the end of the line"; case_range clamps it
        // to the line length.
        int from = 0, to = 0x7FFFFFFF;
        if (oap->motion_kind == MOTION_BLOCK) {
            // Yank mode leaves out characters cut by a block edge, so half of a wide character
            // never changes.
            BlockLine bl = opr_block_line(l, FALSE, oap);
            from = bl.inner_col;
            to = bl.inner_col + bl.inner_len;
        } else if (oap->motion_kind == MOTION_CHAR) {
            if (l == oap->start.lnum) from = oap->start.col;
            // An inclusive end takes all bytes of its character: end column 5 with a 2-byte
            // character gives to = 7.
            if (l == oap->end.lnum) to = oap->end.col + (oap->inclusive ? mb_len(ml_get_pos(&oap->end)) : 0);
        }
        if (case_range(op, l, from, to)) ++changed_lines;
    }
    if (changed_lines > 0) buffer_set_changed();
    if (oap->motion_kind == MOTION_CHAR && oap->op_lines == 1) {
        scr_note_change_at_cursor();
        scr_request_redraw(REDRAW_FROM_CURSOR);
    } else {
        opr_note_lines_changed();
    }
    // Counts only lines that really changed, not the lines in the range.
    if (changed_lines > p_report)
        mp_show_fmt("%ld line%s ~ed", (long)changed_lines, changed_lines == 1 ? "" : "s");
}

// ---------------------------------------------------------------------------
// Join

int opr_join_one(int insert_spaces, int redraw) {
    Window* w = cur_window;
    LineNr lnum = w->cursor.lnum;
    // The last line has nothing after it to join.
    if (lnum >= cur_buffer->store.line_count) return FAIL;
    char* cur = text_save(ml_get_line(lnum));
    if (!cur) return FAIL;
    const char* next = ml_get_line(lnum + 1);
    int cur_len = (int)strlen(cur);
    int spaces = 0;
    if (insert_spaces) {
        while (*next == ' ' || *next == '\t') ++next;
        int last = cur_len > 0 ? (uint8_t)cur[cur_len - 1] : 0;
        // No space is added before ')', after a trailing TAB, or to an empty line.
        if (*next != ')' && cur_len > 0 && last != '\t') {
            // The character before a trailing space decides the second one.
            int end = last == ' ' && cur_len > 1 ? (uint8_t)cur[cur_len - 2] : last;
            int cpo_j = p_cpoptions && strchr(p_cpoptions, 'j');
            int sentence_end = end == '.' || (!cpo_j && (end == '?' || end == '!'));
            spaces = (last != ' ' ? 1 : 0) + (p_joinspaces && sentence_end ? 1 : 0);
        }
    }
    int next_len = (int)strlen(next);
    char* joined = (char*)mem_alloc(cur_len + spaces + next_len + 1, TRUE);
    if (!joined) {
        mem_free(cur);
        return FAIL;
    }
    memcpy(joined, cur, (size_t)cur_len);
    memset(joined + cur_len, ' ', (size_t)spaces);
    memcpy(joined + cur_len + spaces, next, (size_t)next_len + 1);
    mem_free(cur);
    // The screen rows are counted before the change, so the redraw can tell whether the joined
    // line became shorter on screen.
    int rows_before = redraw ? ln_screen_rows(lnum) + ln_screen_rows(lnum + 1) : 0;
    // A line too long for the line store: nothing is joined.
    if (ml_change_line(lnum, joined, FALSE) == FAIL) return FAIL;
    ml_remove_line(lnum + 1, FALSE);
    buffer_set_changed();
    mark_shift_lines(lnum + 1, lnum + 1, -1, -1);
    int new_len = cur_len + spaces + next_len;
    // The cursor goes to the first added byte: for "ab" joined with "cd" and one space, that is
    // column 2, the space. When nothing was added, it goes to the last character.
    w->cursor.col = (ColNr)(cur_len < new_len ? cur_len : (new_len > 0 ? new_len - 1 : 0));
    if (redraw) {
        if (ln_screen_rows(lnum) < rows_before) scr_note_change_above_cursor();
        scr_forget_bottom_line();
        scr_request_redraw(REDRAW_FROM_CURSOR);
    }
    w->set_wanted_col = TRUE;
    return OK;
}

void opr_join_lines(int32_t count, int insert_spaces, int redraw) {
    Window* w = cur_window;
    LineNr lnum = w->cursor.lnum;
    LineNr bottom = lnum + count;
    // Joining count lines takes count - 1 joins. For the undo range, bottom is clamped to one past
    // the last line.
    if (bottom > cur_buffer->store.line_count + 1) bottom = cur_buffer->store.line_count + 1;
    if (u_save_range(lnum - 1, bottom) == FAIL) return;
    // For more than 10 joins, no join redraws by itself; the redraw below does it once.
    int each = redraw && count <= 10;
    for (int32_t i = 1; i < count; ++i) {
        break_check_counted();
        // An interrupt or a failed join stops the loop with a beep; the joins already done stay.
        if (main_flags.interrupt_pending || opr_join_one(insert_spaces, each) == FAIL) {
            mp_beep();
            break;
        }
    }
    opr_note_lines_changed();
}
