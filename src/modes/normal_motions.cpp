// The Normal-mode motions: characters, lines, words, sentences, paragraphs,
// sections, brackets, marks and the screen-row motions of "g". A motion
// sets the operator's motion kind and inclusive flag and moves the cursor;
// one that cannot move clears the operator with a beep.
#include <cstring>

#include "buffers/editing_above.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/mouse.h"
#include "modes/normal_private.h"
#include "modes/operators.h"
#include "modes/scroll.h"
#include "search/motions.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

// Returns a reference, so assigning to cursor() moves the current window's cursor directly rather
// than a copy.
static Pos& cursor() { return cur_window->cursor; }

// Nonzero only when 'whichwrap' is set and contains c; a null option pointer counts as an empty
// option.
static int whichwrap_has(int c) { return p_whichwrap && strchr(p_whichwrap, c) != nullptr; }

static int line_is_empty(LineNr lnum) { return *ml_get_line(lnum) == 0; }

// Most character motions start here: characterwise, with the inclusive flag chosen by the caller,
// before the cursor moves.
static void set_char_motion(OperatorArgs* oap, int inclusive) {
    oap->motion_kind = MOTION_CHAR;
    oap->inclusive = (int16_t)inclusive;
}

// Does work only while set_wanted_col is raised: it takes the current virtual column and clears
// the flag. A later j or k then returns to that column even after a shorter line, e.g. from column
// 12 over a 5-column line back to column 12.
void nm_update_wanted_col() {
    Window* w = cur_window;
    if (!w->set_wanted_col) return;
    scr_ensure_virtual_col(w);
    w->wanted_col = w->virtual_col;
    w->set_wanted_col = FALSE;
}

void nm_cursor_line_changed() { scr_note_cursor_moved(cur_window); }

// In Visual mode with an exclusive selection, an inclusive motion leaves the cursor one character
// too early, so the cursor steps over that character (by its multibyte length) and the motion
// becomes exclusive; on the NUL nothing changes.
void nm_adjust_for_sel(CommandArgs* cap) {
    if (vis_state.active && cap->oap->inclusive && nm_sel_exclusive() && *ml_get_cursor() != 0) {
        cursor().col = (ColNr)(cursor().col + mb_len(ml_get_cursor()));
        cap->oap->inclusive = FALSE;
    }
}

// --- Characters -----------------------------------------------------------------

void nv_left(CommandArgs* cap) {
    if (cap->cmd_key == KEY_LEFT && (input_state.key_modifiers & MOD_CTRL)) {
        // CTRL-<Left> is B.
        cap->arg = TRUE;
        nv_bck_word(cap);
        return;
    }
    OperatorArgs* oap = cap->oap;
    set_char_motion(oap, FALSE);
    int key = cap->cmd_key;
    // Each step of the count tries one character left; only a failed step (column 0) looks at
    // 'whichwrap'.
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        if (ln_step_left() == OK) continue;
        // Each key wraps only with its own flag: <BS> and CTRL-H need 'b', h needs 'h', <Left>
        // needs '<'.
        int wraps = ((key == KEY_BS || key == CTRL_H) && whichwrap_has('b')) || (key == 'h' && whichwrap_has('h')) ||
                    (key == KEY_LEFT && whichwrap_has('<'));
        if (wraps && cursor().lnum > 1) {
            --cursor().lnum;
            nm_cursor_line_changed();
            ln_to_screen_col(COL_END);
            cur_window->set_wanted_col = TRUE;
            // For d and c the line break is deleted: the end is the NUL.
            if ((oap->op_kind == OPR_DELETE || oap->op_kind == OPR_CHANGE) && !line_is_empty(cursor().lnum)) {
                if (*ml_get_cursor() != 0) cursor().col = (ColNr)(cursor().col + mb_len(ml_get_cursor()));
                cap->keep_op_end = TRUE;
            }
            continue;
        }
        // The beep comes only when the very first step failed and no operator waits; "5h" from
        // column 2 moves two columns and stops without a beep.
        if (oap->op_kind == OPR_NONE && n == cap->count_or_one) mp_beep();
        break;
    }
}

void nv_right(CommandArgs* cap) {
    if (cap->cmd_key == KEY_RIGHT && (input_state.key_modifiers & MOD_CTRL)) {
        // CTRL-<Right> is W.
        cap->arg = TRUE;
        nv_wordcmd(cap);
        return;
    }
    OperatorArgs* oap = cap->oap;
    set_char_motion(oap, FALSE);
    int key = cap->cmd_key;
    // In Visual mode, unless 'selection' starts with 'o', the cursor may go onto the NUL after the
    // line, so a step right only fails once it is already there.
    int past_line = vis_state.active && !(p_selection && p_selection[0] == 'o');
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        int at_end = past_line ? *ml_get_cursor() == 0 : ln_step_right() == FAIL;
        if (!at_end) {
            if (past_line) {
                // Advances by the byte length of the character under the cursor, so a multibyte
                // character is passed as a whole.
                cursor().col = (ColNr)(cursor().col + mb_len(ml_get_cursor()));
                cur_window->set_wanted_col = TRUE;
            }
            continue;
        }
        int wraps = (key == ' ' && whichwrap_has('s')) || (key == 'l' && whichwrap_has('l')) ||
                    (key == KEY_RIGHT && whichwrap_has('>'));
        // Wrapping needs a following line; on the last line the step falls through to the end
        // case.
        if (wraps && cursor().lnum < nm_line_count()) {
            // With d or c the first wrapping step only makes the motion inclusive and uses up one
            // count. For "2dl" on the last character: step one sets inclusive, step two moves to
            // column 0 of the next line and clears it, so the character and the line break are
            // both taken.
            if ((oap->op_kind == OPR_DELETE || oap->op_kind == OPR_CHANGE) && !oap->inclusive &&
                !line_is_empty(cursor().lnum)) {
                // The line break counts as a character: include the last one.
                oap->inclusive = TRUE;
            } else {
                ++cursor().lnum;
                cursor().col = 0;
                nm_cursor_line_changed();
                cur_window->set_wanted_col = TRUE;
                oap->inclusive = FALSE;
            }
            continue;
        }
        // Without an operator, beep only if nothing moved; with one, a non-empty line makes the
        // motion inclusive, so a count running past the end still takes the last character.
        if (oap->op_kind == OPR_NONE) {
            if (n == cap->count_or_one) mp_beep();
        } else if (!line_is_empty(cursor().lnum)) {
            oap->inclusive = TRUE;
        }
        break;
    }
}

// cap->arg chooses the first non-blank instead of column 0.
void nv_beginline(CommandArgs* cap) {
    set_char_motion(cap->oap, FALSE);
    if (cap->arg) ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
    else ln_begin_line(0);
}

// Home keys: column 0; with CTRL held line 1 as "gg".
void nv_home(CommandArgs* cap) {
    if (input_state.key_modifiers & MOD_CTRL) {
        cap->arg = FALSE;
        nv_goto(cap);
        return;
    }
    // Clears arg so nv_beginline picks column 0, not the first non-blank.
    cap->arg = 0;
    nv_beginline(cap);
}

// Inclusive, and wanted_col is COL_END so later vertical moves stay at line ends. The count moves
// count-1 lines down first: "3$" ends on the line two below.
void nv_dollar(CommandArgs* cap) {
    set_char_motion(cap->oap, TRUE);
    cur_window->wanted_col = COL_END;
    cur_window->set_wanted_col = FALSE;
    // Fails when fewer lines remain than the count asks; the top line is updated only without an
    // operator.
    if (ln_cursor_down(cap->count_or_one - 1, cap->oap->op_kind == OPR_NONE) == FAIL) {
        nm_motion_failed(cap);
        return;
    }
    nm_cursor_line_changed();
}

// End keys: end of line; with CTRL held the last line as "G".
void nv_end(CommandArgs* cap) {
    // CTRL-<End> becomes nv_goto with arg TRUE, the last line by default.
    if (input_state.key_modifiers & MOD_CTRL) {
        cap->arg = TRUE;
        nv_goto(cap);
        return;
    }
    nv_dollar(cap);
}

// The count n gives screen column n-1, so "8|" goes to column 7; no count gives column 0. The
// value is capped at 0x7FFE to keep it in the int16_t wanted_col.
void nv_pipe(CommandArgs* cap) {
    set_char_motion(cap->oap, FALSE);
    ln_begin_line(0);
    cur_window->wanted_col = (int16_t)(cap->count_given > 0 ? (cap->count_given - 1 > 0x7FFE ? 0x7FFE : cap->count_given - 1) : 0);
    cur_window->set_wanted_col = FALSE;
    ln_to_screen_col(cur_window->wanted_col);
}

// --- Lines ------------------------------------------------------------------------

// A linewise motion n lines down (or up); FAIL when the cursor cannot go
// that far (the motion has failed).
static int line_motion(CommandArgs* cap, int down, int32_t n) {
    // The wanted column is fixed before the move, so the line change cannot lose the column to
    // return to.
    cap->oap->motion_kind = MOTION_LINE;
    nm_update_wanted_col();
    int update_top = cap->oap->op_kind == OPR_NONE;
    if ((down ? ln_cursor_down(n, update_top) : ln_cursor_up(n, update_top)) == FAIL) {
        nm_motion_failed(cap);
        return FAIL;
    }
    nm_cursor_line_changed();
    return OK;
}

void nv_up(CommandArgs* cap) {
    // cap->arg makes the cursor go to the first non-blank after the move; a failed move leaves the
    // column alone.
    if (line_motion(cap, FALSE, cap->count_or_one) == OK && cap->arg) ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
}

void nv_down(CommandArgs* cap) {
    if (line_motion(cap, TRUE, cap->count_or_one) == OK && cap->arg) ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
}

// Moves count-1 lines, so "dd" covers the cursor line and "3dd" that line and the next two.
void nv_lineop(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (line_motion(cap, TRUE, cap->count_or_one - 1) == FAIL) return;
    // d, < and > use BOL_IF_SOL, yank leaves the column as it is, and every other operator goes to
    // the first non-blank.
    if (oap->op_kind == OPR_DELETE || oap->op_kind == OPR_SHIFT_LEFT || oap->op_kind == OPR_SHIFT_RIGHT)
        ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
    else if (oap->op_kind != OPR_YANK)
        ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
}

// G (cap->arg TRUE: the last line by default) and gg (line 1).
void nv_goto(CommandArgs* cap) {
    // A given count overrides the default, then the line is held between 1 and the last line:
    // "500G" in a 120-line buffer goes to 120.
    LineNr lnum = cap->arg ? nm_line_count() : 1;
    cap->oap->motion_kind = MOTION_LINE;
    mark_set_context();
    if (cap->count_given != 0) lnum = cap->count_given;
    if (lnum < 1) lnum = 1;
    if (lnum > nm_line_count()) lnum = nm_line_count();
    cursor().lnum = lnum;
    nm_cursor_line_changed();
    ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
}

void nv_scroll_hml(CommandArgs* cap) {
    Window* w = cur_window;
    cap->oap->motion_kind = MOTION_LINE;
    mark_set_context();
    scr_ensure_bottom_line();
    if (cap->cmd_key == 'L') {
        LineNr lnum = w->bottom_line - 1;
        if (cap->count_or_one - 1 >= lnum) lnum = 1;
        else lnum -= cap->count_or_one - 1;
        if (lnum > nm_line_count()) lnum = nm_line_count();
        cursor().lnum = lnum;
    } else {
        int32_t n;
        if (cap->cmd_key == 'M') {
            // M adds up the screen rows of the lines from top_line until half the rows in use are
            // reached. With height 20 and 4 empty rows half is 8; if every line takes 2 rows the
            // loop stops at n = 3.
            int half = (w->height - w->empty_rows + 1) / 2;
            int used = 0;
            for (n = 0; w->top_line + n < nm_line_count(); ++n) {
                used += scroll_line_rows(w->top_line + n);
                if (used >= half) break;
            }
        } else {
            n = cap->count_or_one - 1;
        }
        LineNr lnum = w->top_line + n;
        // A line past the buffer, or one below top_line, is replaced by the last line.
        if (lnum > nm_line_count() || lnum < w->top_line) lnum = nm_line_count();
        cursor().lnum = lnum;
    }
    nm_cursor_line_changed();
    // scroll_keep_margin may move the cursor again, so the line change is reported once more after
    // it.
    scroll_keep_margin();
    nm_cursor_line_changed();
    ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
}

// --- Words --------------------------------------------------------------------------

// w, W, e, E and <S-Right> (CTRL-<Right> as W).
void nv_wordcmd(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    int key = cap->cmd_key;
    int big = cap->arg;
    // For <S-Right> and CTRL-<Right> only CTRL chooses WORDs, whatever cap->arg held.
    if (key == KEY_S_RIGHT || key == KEY_RIGHT) big = (input_state.key_modifiers & MOD_CTRL) != 0;
    int to_end = key == 'e' || key == 'E';
    int stop_at_class = FALSE;
    oap->inclusive = (int16_t)to_end;
    // Only w and W with c pending look at the character under the cursor; an empty line keeps the
    // plain w behaviour.
    if (!to_end && oap->op_kind == OPR_CHANGE) {
        int c = (uint8_t)*ml_get_cursor();
        if (c != 0) {
            if (c == ' ' || c == '\t') {
                // "cw" on a blank changes only that blank when 'cpoptions' has "w".
                if (cap->count_or_one == 1 && p_cpoptions && strchr(p_cpoptions, 'w')) {
                    set_char_motion(oap, TRUE);
                    return;
                }
            } else {
                // "cw" on a word changes to its end, as "ce".
                oap->inclusive = TRUE;
                to_end = TRUE;
                stop_at_class = TRUE;
            }
        }
    }
    oap->motion_kind = MOTION_CHAR;
    cur_window->set_wanted_col = TRUE;
    // e and E use word_end; w and W use word_forward, whose last argument is TRUE while an
    // operator is pending.
    int r = to_end ? word_end(cap->count_or_one, big, stop_at_class, FALSE)
                   : word_forward(cap->count_or_one, big, oap->op_kind != OPR_NONE);
    nm_cursor_line_changed();
    // The cursor does not stay on the NUL after a line.
    if (cursor().col > 0 && *ml_get_cursor() == 0) {
        cursor().col = (ColNr)mb_prev(ml_get_curline(), cursor().col);
        oap->inclusive = TRUE;
    }
    // The NUL adjustment runs before the failure check, so even a failed motion does not leave the
    // cursor on the NUL.
    if (r == FAIL) nm_motion_failed(cap);
    else nm_adjust_for_sel(cap);
}

// b, B and <S-Left> (CTRL-<Left> as B).
void nv_bck_word(CommandArgs* cap) {
    int big = cap->arg;
    // As in nv_wordcmd, for <S-Left> and CTRL-<Left> only CTRL chooses WORDs.
    if (cap->cmd_key == KEY_S_LEFT || cap->cmd_key == KEY_LEFT) big = (input_state.key_modifiers & MOD_CTRL) != 0;
    set_char_motion(cap->oap, FALSE);
    cur_window->set_wanted_col = TRUE;
    int r = word_backward(cap->count_or_one, big, FALSE);
    nm_cursor_line_changed();
    if (r == FAIL) nm_motion_failed(cap);
}

// --- Character search, brackets, sentences, paragraphs ----------------------------

void nv_csearch(CommandArgs* cap) {
    int key = cap->cmd_key;
    // type is TRUE for t and T; f and t are inclusive, F and T exclusive.
    int type = key == 't' || key == 'T';
    set_char_motion(cap->oap, !(key == 'F' || key == 'T'));
    int ok;
    if (key == ';' || key == ',') {
        // ";" and "," give search_char no character, and its second argument is TRUE only for ",".
        ok = search_char(0, key == ',', 0, cap->count_or_one);
    } else {
        int dir = (key == 'F' || key == 'T') ? BACKWARD : FORWARD;
        // A key of more than one byte in arg_text is decoded as a multibyte character; a special
        // key always fails.
        int c = cap->arg_text[1] ? mb_code(cap->arg_text) : cap->arg_key;
        ok = !KEY_IS_SPECIAL(cap->arg_key) && search_char(c, dir, type, cap->count_or_one);
    }
    if (!ok) {
        nm_motion_failed(cap);
        return;
    }
    cur_window->set_wanted_col = TRUE;
    nm_adjust_for_sel(cap);
}

void nv_percent(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    oap->inclusive = TRUE;
    // With a count N the motion is linewise to line ceil(lines * N / 100): 200 lines and "33%"
    // give (6600 + 99) / 100 = 66. The product is taken in int64_t; a count over 100 fails.
    if (cap->count_given) {
        if (cap->count_given > 100) {
            nm_motion_failed(cap);
            return;
        }
        oap->motion_kind = MOTION_LINE;
        mark_set_context();
        cursor().lnum = (LineNr)(((int64_t)nm_line_count() * cap->count_given + 99) / 100);
        nm_cursor_line_changed();
        ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
        return;
    }
    oap->motion_kind = MOTION_CHAR;
    // Without a count, % goes to the match of the bracket found by bracket_match and stays
    // inclusive.
    Pos* pos = bracket_match(oap, 0, 0, 0);
    if (!pos) {
        nm_motion_failed(cap);
        return;
    }
    mark_set_context();
    cursor() = *pos;
    nm_cursor_line_changed();
    cur_window->set_wanted_col = TRUE;
    nm_adjust_for_sel(cap);
}

void nv_brace(CommandArgs* cap) {
    // Only "(" is inclusive. The line change is reported even when sentence_move fails.
    set_char_motion(cap->oap, cap->cmd_key == '(');
    cur_window->set_wanted_col = TRUE;
    if (sentence_move(cap->arg, cap->count_or_one) == FAIL) nm_motion_failed(cap);
    nm_cursor_line_changed();
}

void nv_findpar(CommandArgs* cap) {
    set_char_motion(cap->oap, FALSE);
    cur_window->set_wanted_col = TRUE;
    if (paragraph_move(cap->oap, cap->arg, cap->count_or_one, 0, FALSE) == FAIL) nm_motion_failed(cap);
    nm_cursor_line_changed();
}

// "[(", "[{", "])", "]}", the comment and preprocessor motions: count
// times the unmatched character. FAIL (with a beep) when none.
static int unmatched_motion(CommandArgs* cap, int key, int find, Pos* found) {
    Pos start = cursor();
    found->lnum = 0;
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        Pos* pos = bracket_match(cap->oap, find, key == '[' ? BM_BACKWARD : BM_FORWARD, 0);
        if (!pos) break;
        *found = *pos;
        cursor() = *found;
    }
    cursor() = start;
    if (found->lnum == 0) {
        nm_motion_failed(cap);
        return FAIL;
    }
    return OK;
}

// "[m", "]m", "[M", "]M": the start or end of a method, found through the
// braces of the class around it (up to 9999 levels out).
static int method_motion(CommandArgs* cap, int key, int c, Pos* found) {
    // Walks out through the enclosing braces one by one, at most 9999 times; new_pos ends on the
    // outermost, prev_pos on the one inside it.
    int findc = key == '[' ? '{' : '}';
    Pos start = cursor();
    Pos new_pos = {0, 0}, prev_pos = {0, 0};
    // Out to the class braces: the last one found is the class, the one
    // before it the method the cursor is in.
    for (int n = 9999; n > 0; --n) {
        Pos* pos = bracket_match(cap->oap, findc, key == '[' ? BM_BACKWARD : BM_FORWARD, 0);
        if (!pos) break;
        prev_pos = new_pos;
        new_pos = *pos;
        cursor() = new_pos;
    }
    cursor() = start;
    // norm: "[m" and "]M" look for a brace of the kind they go towards.
    int norm = (findc == '{') == (c == 'm');
    int32_t n = cap->count_or_one;
    Pos* pos = nullptr;
    Pos result = {0, 0};
    // When a brace inside the class was found it is the first candidate, and for norm it uses up
    // one count.
    if (prev_pos.lnum != 0) {
        // Inside a method: its brace counts.
        result = prev_pos;
        pos = &result;
        cursor() = prev_pos;
        if (norm) --n;
    }
    for (; n > 0; --n) {
        for (;;) {
            // Steps one character at a time; a negative result means the buffer's edge was passed,
            // which ends all rounds with the last candidate kept.
            if ((findc == '{' ? ln_pos_dec(&cursor()) : ln_pos_inc(&cursor())) < 0) {
                n = 0;   // the buffer's edge
                break;
            }
            int ch = (uint8_t)*ml_get_cursor();
            if (ch != '{' && ch != '}') continue;
            // A match of the wanted kind for norm, or any brace in the last round otherwise, is
            // the result.
            if ((ch == findc && norm) || (n == 1 && !norm)) {
                // The brace looked for.
                result = cursor();
                pos = &result;
                n = 0;
            } else if (new_pos.lnum == 0) {
                // Started outside the class: now inside it.
                new_pos = cursor();
                result = new_pos;
                pos = &result;
            } else {
                // Another method: over it to its other brace.
                Pos* other = bracket_match(cap->oap, ch == '{' ? '}' : '{', ch == '{' ? BM_FORWARD : BM_BACKWARD, 0);
                if (!other) {
                    pos = nullptr;
                    n = 0;
                } else {
                    result = *other;
                    pos = &result;
                    cursor() = result;
                }
            }
            break;
        }
    }
    // The cursor goes back to where it started; nv_brackets moves it only once the search has
    // succeeded.
    cursor() = start;
    if (!pos) {
        nm_motion_failed(cap);
        return FAIL;
    }
    *found = *pos;
    return OK;
}

// "[" and "]" with their second key.
void nv_brackets(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    int key = cap->cmd_key;
    int c = cap->arg_key;
    set_char_motion(oap, FALSE);
    if (c == '[' || c == ']') {
        // Sections: "[[" and "]]" stop at "{", "[]" and "][" at "}".
        int what = c == key ? '{' : '}';
        cur_window->set_wanted_col = TRUE;
        // Only "][" with an operator pending passes TRUE as the last argument of paragraph_move.
        int both = oap->op_kind != OPR_NONE && key == ']' && c == '[';
        if (paragraph_move(oap, cap->arg, cap->count_or_one, what, both) == FAIL) nm_motion_failed(cap);
        else if (oap->op_kind == OPR_NONE) ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
        nm_cursor_line_changed();
        return;
    }
    // "[" or "]" and a mouse key: a put at the mouse with the indent adjusted.
    if (key_mouse_decode(c, nullptr, nullptr) >= 0) {
        nm_mouse(oap, c, key == '[' ? -1 : 1, cap->count_or_one, TRUE);
        return;
    }
    if (c == 'p' || c == 'P') {
        if (nm_refuse_op(oap)) return;
        // Only "]p" puts forward; "[p", "[P" and "]P" put backward, all with PUTF_INDENT.
        reg_put(oap->reg_name, (key == ']' && c == 'p') ? FORWARD : BACKWARD, cap->count_or_one, PUTF_INDENT);
        return;
    }
    const char* wanted = key == '[' ? "{(*/#mM" : "})*/#mM";
    // The range test comes before strchr, since strchr would match 0 against the terminator and
    // keys above 255 are not characters; "*" searches the same way as "/".
    if (c > 0 && c < 256 && strchr(wanted, c)) {
        Pos found;
        if (c == 'm' || c == 'M') {
            if (method_motion(cap, key, c, &found) == FAIL) return;
        } else if (unmatched_motion(cap, key, c == '*' ? '/' : c, &found) == FAIL) {
            return;
        }
        mark_set_context();
        cursor() = found;
        nm_cursor_line_changed();
        cur_window->set_wanted_col = TRUE;
        return;
    }
    nm_motion_failed(cap);
}

// --- Marks and the jump list ---------------------------------------------------------

static void cursor_to_mark(CommandArgs* cap, int linewise, Pos* pos, int set_context) {
    // A mark that fails the check cancels the operator, yet the motion kind and flags below are
    // still set.
    if (mark_check(pos) == FAIL) {
        nm_cancel_op(cap->oap);
    } else {
        if (set_context) mark_set_context();
        cursor() = *pos;
        nm_cursor_line_changed();
        if (linewise) ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
        else ln_clamp_cursor();
    }
    cap->oap->motion_kind = linewise ? MOTION_LINE : MOTION_CHAR;
    cap->oap->inclusive = FALSE;
    cur_window->set_wanted_col = TRUE;
}

void nv_gomark(CommandArgs* cap) {
    // ' is linewise and goes to the first non-blank; ` keeps the column and is only clamped.
    int linewise = cap->cmd_key == '\'';
    Pos* pos = mark_get(cap->arg_key, cap->oap->op_kind == OPR_NONE);
    // For a mark in another file no position is taken from pos; the cursor is only clamped on its
    // line.
    if (pos == MARK_OTHER_FILE) {
        nm_cursor_line_changed();
        if (linewise) {
            ln_clamp_cursor_line();
            ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
        } else {
            ln_clamp_cursor();
        }
        return;
    }
    cursor_to_mark(cap, linewise, pos, TRUE);
}

// CTRL-O (cap->arg set) and CTRL-I / <Tab>.
void nv_pcmark(CommandArgs* cap) {
    // CTRL-O passes a negative count and CTRL-I a positive one; a null result fails the motion.
    Pos* pos = mark_jump_move(cap->cmd_key == CTRL_O ? -cap->count_or_one : cap->count_or_one);
    if (pos == MARK_OTHER_FILE) {
        cur_window->set_wanted_col = TRUE;
        nm_cursor_line_changed();
        ln_clamp_cursor();
    } else if (pos) {
        cursor_to_mark(cap, FALSE, pos, FALSE);
    } else {
        nm_motion_failed(cap);
    }
}

// --- Screen rows ("gj", "gk", "g0", "g^", "gm", "g$") ---------------------------------

static int text_width() {
    // Reserves 8 columns while 'number' is set, and never returns less than 1, because the result
    // is used as a divisor.
    int width = scr_grid.columns;
    if (cur_window->p_number) width -= 8;
    return width > 0 ? width : 1;
}

void nm_screen_line_motion(CommandArgs* cap, int down) {
    // Without 'wrap' each line is one row, so this is j or k with arg FALSE, staying off the first
    // non-blank.
    if (!cur_window->p_wrap) {
        cap->arg = FALSE;
        if (down) nv_down(cap);
        else nv_up(cap);
        return;
    }
    OperatorArgs* oap = cap->oap;
    set_char_motion(oap, FALSE);
    int width = text_width();
    int start = 0;
    pos_screen_span(cur_window, cursor(), &start, nullptr, nullptr);
    nm_update_wanted_col();
    // The target column within a row: the wanted column modulo width, or the last column for
    // COL_END.
    int want = cur_window->wanted_col == COL_END ? width - 1 : cur_window->wanted_col % width;
    int row_start = start - start % width;
    int moved = 0;
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        int line_width = window_line_cells(cur_window, ml_get_curline());
        if (down) {
            // Rows are width columns wide. With width 80, a 200-cell line has rows at 0, 80 and
            // 160; going down from 160 gives 240, which is not below 200, so the cursor moves to
            // row 0 of the next line.
            if (row_start + width < line_width) {
                row_start += width;
            } else if (cursor().lnum < nm_line_count()) {
                ++cursor().lnum;
                row_start = 0;
            } else {
                break;
            }
        } else {
            if (row_start >= width) {
                row_start -= width;
            } else if (cursor().lnum > 1) {
                --cursor().lnum;
                // Going up into a line starts on its last row: a 200-cell line gives 199 - 199 %
                // 80 = 160.
                int w = window_line_cells(cur_window, ml_get_curline());
                row_start = w > 0 ? (w - 1) - (w - 1) % width : 0;
            } else {
                break;
            }
        }
        ++moved;
    }
    if (moved == 0) {
        nm_motion_failed(cap);
        return;
    }
    nm_cursor_line_changed();
    // ln_to_screen_col may change wanted_col, so it is saved and put back; repeated gj or gk keeps
    // aiming at the same column.
    int16_t keep = cur_window->wanted_col;
    ln_to_screen_col(row_start + want);
    cur_window->wanted_col = keep;
    cur_window->set_wanted_col = FALSE;
}

// which: '0' start, '^' first non-blank, 'm' middle, '$' end of the row.
void nm_screen_row_position(CommandArgs* cap, int which) {
    OperatorArgs* oap = cap->oap;
    set_char_motion(oap, which == '$');
    int width = text_width();
    int row_start;
    // With 'wrap' the row is the one holding the cursor; without it the row begins at left_col.
    if (cur_window->p_wrap) {
        int start = 0;
        pos_screen_span(cur_window, cursor(), &start, nullptr, nullptr);
        row_start = start - start % width;
    } else {
        row_start = cur_window->left_col;
    }
    switch (which) {
    case '0':
        ln_to_screen_col(row_start);
        break;
    case '^': {
        ln_to_screen_col(row_start);
        const char* line = ml_get_curline();
        while ((line[cursor().col] == ' ' || line[cursor().col] == '\t') && line[cursor().col + 1]) ++cursor().col;
        break;
    }
    case 'm':
        ln_to_screen_col(row_start + width / 2);
        break;
    default:
        // "g$" with a count first moves count-1 lines down; row_start is still the one taken from
        // the starting line.
        for (int32_t n = cap->count_or_one - 1; n > 0; --n)
            if (ln_cursor_down(1, FALSE) == FAIL) break;
        ln_to_screen_col(row_start + width - 1);
        break;
    }
    cur_window->set_wanted_col = TRUE;
}

// --- Searches ---------------------------------------------------------------------------

// A search may end on the NUL after a line ("/$"): the cursor moves back
// onto the last character, and a pending operator then includes it.
void nm_adjust_cursor(OperatorArgs* oap) {
    // In Visual mode the cursor may stay on the NUL, unless 'selection' starts with 'o'.
    if (cursor().col > 0 && *ml_get_cursor() == 0 && (!vis_state.active || (p_selection && *p_selection == 'o'))) {
        cursor().col = (ColNr)mb_prev(ml_get_curline(), cursor().col);
        if (oap->op_kind != OPR_NONE) oap->inclusive = TRUE;
    }
}

void nv_search(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (cap->cmd_key == '?' && oap->op_kind == OPR_ROT13) {
        // "g??" is "g?g?".
        nv_operator(cap);
        return;
    }
    int dir_char = cap->cmd_key == '?' ? '?' : '/';
    // The previous pattern is freed before a new one is read; a null result ends the command and
    // cancels the operator.
    mem_free(cap->search_text);
    cap->search_text = editing_above.read_command_line(dir_char, 0);
    if (!cap->search_text) {
        nm_cancel_op(oap);
        return;
    }
    set_char_motion(oap, FALSE);
    cur_window->set_wanted_col = TRUE;
    // A result of 0 is a failed search and cancels the operator, 2 makes the motion linewise, and
    // any other result keeps it characterwise.
    int r = search_command(dir_char, cap->search_text, cap->count_or_one,
                           SRCH_MARK | SRCH_OFFSET | SRCH_ECHO | SRCH_MSG | SRCH_NFMSG, oap);
    if (r != 0) nm_adjust_cursor(oap);
    nm_cursor_line_changed();
    if (r == 0) nm_cancel_op(oap);
    else if (r == 2) oap->motion_kind = MOTION_LINE;
}

// n (cap->arg 0) and N.
void nv_next(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    set_char_motion(oap, FALSE);
    cur_window->set_wanted_col = TRUE;
    // No direction character and no pattern are given, so the last search is used; cap->arg adds
    // SRCH_REVERSE for N.
    int r = search_command(0, nullptr, cap->count_or_one,
                           SRCH_MARK | SRCH_OFFSET | SRCH_ECHO | SRCH_MSG | SRCH_NFMSG | (cap->arg ? SRCH_REVERSE : 0), oap);
    if (r != 0) nm_adjust_cursor(oap);
    nm_cursor_line_changed();
    if (r == 0) nm_cancel_op(oap);
    else if (r == 2) oap->motion_kind = MOTION_LINE;
}
