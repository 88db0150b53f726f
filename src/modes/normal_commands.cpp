// The Normal-mode commands that are not motions: operators and their
// one-key shorthands, "r", "J", "~", puts, CTRL-A/CTRL-X, entering Insert
// mode, ".", marks, registers, recording, command lines, "Z", CTRL-G,
// ESC and the commands this edition does not have.
#include <cstring>

#include "buffers/buffer_changed.h"
#include "buffers/buffer_list.h"
#include "buffers/editing_above.h"
#include "buffers/file_info.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "modes/mouse.h"
#include "modes/normal_private.h"
#include "modes/operators.h"
#include "modes/registers.h"
#include "os/os_services.h"
#include "search/motions.h"
#include "search/search.h"
#include "search/tags.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/mbchar.h"
#include "util/memory.h"

static Pos& cursor() { return cur_window->cursor; }

// The redo chain of a simple command: register, count, the keys.
static void prep_redo_cmd(CommandArgs* cap) {
    nm_set_redo(cap->oap->reg_name, cap->count_given, 0, cap->cmd_key, 0, cap->arg_key);
}

void nm_stuff_op(CommandArgs* cap, const char* keys) {
    stuff_prepare();
    if (cap->count_given) stuff_number(cap->count_given);
    stuff_string(keys);
}


int nm_edit(int command, int start_of_line, int32_t count) {
    // A command typed after CTRL-O that enters Insert mode starts a new
    // insertion, not a restarted one; only "r" with a line break and "gr"
    // return to the Insert mode that CTRL-O left.
    int keep = command == 'r' || command == 'v' ? nm_state.resume_insert : 0;
    nm_state.resume_insert = 0;
    int busy = insm_edit(command, start_of_line, count);
    if (busy) nm_state.insert_busy = TRUE;
    if (nm_state.resume_insert == 0) nm_state.resume_insert = (int16_t)keep;
    return busy;
}

// --- Operators ---------------------------------------------------------------------

// d, y, c, <, >, !, = and the operators of "g" (the second key in arg_key).
static void start_operator(CommandArgs* cap, int op) {
    OperatorArgs* oap = cap->oap;
    if (op == oap->op_kind) {
        // The same operator twice works on count lines.
        nv_lineop(cap);
    } else if (!nm_refuse_op(oap)) {
        oap->start = cursor();
        oap->op_kind = (int16_t)op;
    }
}

void nv_operator(CommandArgs* cap) {
    int op;
    if (cap->cmd_key == 'g') op = nm_op_from_keys('g', cap->arg_key);
    else if (cap->cmd_key == '?') op = OPR_ROT13;   // "g??"
    else op = nm_op_from_keys(cap->cmd_key, 0);
    start_operator(cap, op);
}

// x, X, D, C, s, S and Y on a Visual area: the operators d, d, d, c, c, c
// and y; upper case makes the area linewise, except that in a block C and D
// reach the end of every line.
void nm_visual_shortcut(CommandArgs* cap, int key) {
    if (key >= 'A' && key <= 'Z') {
        if (vis_state.kind != CTRL_V) {
            vis_state.kind = 'V';
        } else if (key == 'C' || key == 'D') {
            cur_window->wanted_col = COL_END;
            cur_window->set_wanted_col = FALSE;
        }
    }
    int op = (key == 'Y' || key == 'y') ? OPR_YANK : (key == 'C' || key == 'c' || key == 's' || key == 'S') ? OPR_CHANGE
                                                                                                              : OPR_DELETE;
    start_operator(cap, op);
}

// x, X, D, C, s, S, Y and <Del>.
void nv_abbrev(CommandArgs* cap) {
    int key = cap->cmd_key == KEY_DEL ? 'x' : cap->cmd_key;
    if (vis_state.active) {
        nm_visual_shortcut(cap, key);
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    static const char keys[] = "xXDCsSY";
    static const char* const expansions[] = {"dl", "dh", "d$", "c$", "cl", "cc", "yy"};
    const char* p = strchr(keys, key);
    if (p) nm_stuff_op(cap, expansions[p - keys]);
}

// "&": repeat the last ":s".
void nv_optrans_amp(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    nm_stuff_op(cap, ":s\r");
}

// --- r -----------------------------------------------------------------------------

// Replaces count characters at the cursor with c in place.
// The count characters at the cursor become count times the character
// `text` (its bytes).
static void replace_chars(CommandArgs* cap, const char* text) {
    int32_t count = cap->count_or_one;
    const char* line = ml_get_curline();
    int col = cursor().col;
    int old_bytes = mb_offset(line + col, count);
    int text_len = (int)strlen(text);
    size_t len = strlen(line);
    size_t new_len = len - (size_t)old_bytes + (size_t)count * (size_t)text_len;
    if (new_len > 0x7FFFFFF0) return;
    char* copy = (char*)mem_alloc((int32_t)new_len + 1, TRUE);
    if (!copy) return;
    memcpy(copy, line, (size_t)col);
    char* p = copy + col;
    for (int32_t i = 0; i < count; ++i, p += text_len) memcpy(p, text, (size_t)text_len);
    memcpy(p, line + col + old_bytes, len - (size_t)(col + old_bytes) + 1);
    cur_buffer->change_start = cursor();
    if (ml_change_line(cursor().lnum, copy, FALSE) == FAIL) return;
    buffer_set_changed();
    cursor().col = (ColNr)(col + (count - 1) * text_len);
    cur_buffer->change_end = cursor();
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
    cur_window->set_wanted_col = TRUE;
}

void nv_replace(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (nm_refuse_op(oap)) return;
    int c = cap->arg_key;
    int literal = cap->arg_key2 == CTRL_V;
    if (KEY_IS_SPECIAL(c) || c == 0) {
        nm_cancel_op_beep(oap);
        return;
    }
    if (vis_state.active) {
        start_operator(cap, OPR_REPLACE);
        return;
    }
    const char* at = ml_get_cursor();
    if (mb_count(at, (int)strlen(at)) < cap->count_or_one) {
        nm_cancel_op_beep(oap);
        return;
    }
    if (!literal && c == TAB && (cur_buffer->p_expandtab || p_smarttab)) {
        // A TAB that expands is done by Replace mode.
        stuff_number(cap->count_or_one);
        stuff_key('R');
        stuff_key(TAB);
        stuff_key(ESC);
        return;
    }
    if (u_save_cursor_line() == FAIL) return;
    if (!literal && (c == CR || c == NL)) {
        // The characters become one line break, inserted by Insert mode.
        ln_del_chars(mb_offset(ml_get_cursor(), cap->count_or_one), FALSE);
        stuff_key(CR);
        stuff_key(ESC);
        nm_edit('r', FALSE, cap->count_or_one);
        return;
    }
    nm_set_redo(oap->reg_name, cap->count_given, 0, 'r', literal ? CTRL_V : 0, c);
    for (int i = 1; cap->arg_text[i]; ++i) redo_append_key((uint8_t)cap->arg_text[i]);
    char byte[2] = {(char)c, 0};
    replace_chars(cap, cap->arg_text[1] ? cap->arg_text : byte);
    if (p_showmatch && (c == ')' || c == '}' || c == ']')) match_flash();
    insm_set_last(c);
}

// --- J, ~, p, CTRL-A ---------------------------------------------------------------

// J and gJ (insert_spaces FALSE).
static void join_lines(CommandArgs* cap, int insert_spaces) {
    OperatorArgs* oap = cap->oap;
    if (vis_state.active) {
        start_operator(cap, insert_spaces ? OPR_JOIN : OPR_JOIN_NOSPACE);
        return;
    }
    if (nm_refuse_op(oap)) return;
    int32_t count = cap->count_given <= 1 ? 2 : cap->count_given;
    if (cursor().lnum + count - 1 > nm_line_count()) {
        nm_cancel_op_beep(oap);
        return;
    }
    if (insert_spaces) nm_set_redo(oap->reg_name, count, 0, 'J', 0, 0);
    else nm_set_redo(oap->reg_name, count, 0, 'g', 'J', 0);
    opr_join_lines(count, insert_spaces, TRUE);
}

void nv_join(CommandArgs* cap) { join_lines(cap, TRUE); }

static void swap_case_chars(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (nm_refuse_op_or_visual(oap)) return;
    int ww_tilde = p_whichwrap && strchr(p_whichwrap, '~');
    if (*ml_get_curline() == 0 && !ww_tilde) {
        nm_cancel_op_beep(oap);
        return;
    }
    prep_redo_cmd(cap);
    if (u_save_cursor_line() == FAIL) return;
    Pos start = cursor();
    int changed = FALSE;
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        changed |= opr_case_char(OPR_CASE_SWAP, &cursor());
        ln_pos_inc(&cursor());
        if (*ml_get_cursor() == 0) {
            if (ww_tilde && cursor().lnum < nm_line_count()) {
                ++cursor().lnum;
                cursor().col = 0;
                if (n > 1 && u_save_cursor_line() == FAIL) break;
            } else {
                break;
            }
        }
    }
    ln_clamp_cursor();
    cur_window->set_wanted_col = TRUE;
    nm_cursor_line_changed();
    if (changed) {
        buffer_set_changed();
        cur_buffer->change_start = start;
        cur_buffer->change_end = cursor();
        if (cur_buffer->change_end.col > 0) --cur_buffer->change_end.col;
        scr_request_redraw(REDRAW_ALL_LINES);
    }
}

void nv_tilde(CommandArgs* cap) {
    if (!p_tildeop && !vis_state.active && cap->oap->op_kind != OPR_CASE_SWAP) swap_case_chars(cap);
    else start_operator(cap, OPR_CASE_SWAP);
}

// p and P; "gp" and "gP" come through with cmd_key 'g'.
void nv_put(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (oap->op_kind != OPR_NONE || vis_state.active) {
        nm_cancel_op_beep(oap);
        return;
    }
    prep_redo_cmd(cap);
    int key = cap->cmd_key == 'g' ? cap->arg_key : cap->cmd_key;
    reg_put(oap->reg_name, key == 'P' ? BACKWARD : FORWARD, cap->count_or_one,
            cap->cmd_key == 'g' ? PUTF_AFTER_TEXT : 0);
}

// A paste of the clipboard: put before the cursor ("*P), or in Visual mode
// in the place of the area ("-d"*P), as Shift+Insert does by default;
// the keys are not mapped.
void nv_paste(CommandArgs* cap) {
    if (cap->oap->op_kind != OPR_NONE) {
        nm_cancel_op_beep(cap->oap);
        return;
    }
    typeahead_insert(vis_state.active ? "\"-d\"*P" : "\"*P", -1, 0, TRUE);
}

// CTRL-A and CTRL-X; the operator sets the redo chain itself.
void nv_addsub(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    opr_add_subtract(cap->cmd_key, cap->count_or_one);
}

// --- Insert mode ------------------------------------------------------------------

void nv_edit(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    int key = cap->cmd_key == KEY_INS ? 'i' : cap->cmd_key;
    if ((key == 'A' || key == 'I') && vis_state.active && vis_state.kind == CTRL_V) {
        start_operator(cap, key == 'A' ? OPR_BLOCK_APPEND : OPR_BLOCK_INSERT);
        return;
    }
    if ((key == 'a' || key == 'i') && (oap->op_kind != OPR_NONE || vis_state.active)) {
        // No text objects in this edition.
        nm_cancel_op_beep(oap);
        return;
    }
    if (nm_refuse_op_or_visual(oap)) return;
    switch (key) {
    case 'A':
        cur_window->set_wanted_col = TRUE;
        cursor().col = (ColNr)(cursor().col + strlen(ml_get_cursor()));
        break;
    case 'I':
        ln_begin_line(BOL_NONBLANK);
        break;
    case 'a':
        if (*ml_get_cursor() != 0) cursor().col = (ColNr)(cursor().col + mb_len(ml_get_cursor()));
        break;
    }
    nm_edit(key, FALSE, cap->count_or_one);
}

void nv_open(CommandArgs* cap) {
    if (vis_state.active) {
        nv_visual_corner(cap);
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    int up = cap->cmd_key == 'O';
    LineNr top = cursor().lnum - (up ? 1 : 0);
    LineNr bot = cursor().lnum + (up ? 0 : 1);
    if (u_save_range(top, bot) == FAIL) return;
    if (ln_open_line(up ? BACKWARD : FORWARD, TRUE, FALSE, 0) == FAIL) return;
    nm_edit(cap->cmd_key, TRUE, cap->count_or_one);
}

void nv_Replace(CommandArgs* cap) {
    if (vis_state.active) {
        // Whole lines are changed.
        vis_state.kind = 'V';
        start_operator(cap, OPR_CHANGE);
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    if (u_save_cursor_line() == FAIL) return;
    nm_edit('R', FALSE, cap->count_or_one);
}

// --- Undo and redo ------------------------------------------------------------------

// "u": in Visual mode and after "gu" the lower-case operator; else undo
// count steps. CTRL-R redoes, "U" restores the last changed line (in Visual
// mode and after "gU" the upper-case operator).
void nv_undo(CommandArgs* cap) {
    if (cap->cmd_key == 'u' && (vis_state.active || cap->oap->op_kind == OPR_LOWER)) {
        start_operator(cap, OPR_LOWER);
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    u_undo_command(cap->count_or_one);
}

void nv_redo(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    u_redo_command(cap->count_or_one);
}

void nv_Undo(CommandArgs* cap) {
    if (vis_state.active || cap->oap->op_kind == OPR_UPPER) {
        start_operator(cap, OPR_UPPER);
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    u_restore_line();
}

void nv_dot(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    if (redo_start(cap->count_given, nm_state.resume_insert != 0 && !insm_state.moved) == FAIL) nm_cancel_op_beep(cap->oap);
}

// --- Marks, registers, recording ----------------------------------------------------

void nv_mark(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    if (mark_set(cap->arg_key) == FAIL) nm_cancel_op_beep(cap->oap);
}

void nv_regname(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (nm_refuse_op(oap)) return;
    if (cap->arg_key != 0 && !KEY_IS_SPECIAL(cap->arg_key) && reg_valid(cap->arg_key, FALSE)) {
        oap->reg_name = cap->arg_key;
        nm_state.operator_count = cap->count_given;   // the count before the register stays
    } else {
        nm_cancel_op_beep(oap);
    }
}

void nv_record(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (oap->op_kind == OPR_FORMAT) {
        // "gqq" formats lines, as "gqgq".
        start_operator(cap, OPR_FORMAT);
        return;
    }
    if (nm_refuse_op(oap)) return;
    if (!input_state.executing_register && record_toggle(cap->arg_key) == FAIL) nm_cancel_op_beep(oap);
}

void nv_at(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    for (int32_t n = cap->count_or_one; n > 0 && !main_flags.interrupt_pending; --n) {
        if (register_execute(cap->arg_key, FALSE, FALSE) == FAIL) {
            nm_cancel_op_beep(cap->oap);
            break;
        }
        break_check();
    }
}

// --- Command lines ----------------------------------------------------------------------

void nv_colon(CommandArgs* cap) {
    if (vis_state.active) {
        start_operator(cap, OPR_EX_RANGE);
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    if (cap->count_given) {
        // "count:" becomes ":.,.+(count - 1)".
        stuff_prepare();
        stuff_key('.');
        if (cap->count_given > 1) {
            stuff_string(",.+");
            stuff_number(cap->count_given - 1);
        }
    }
    editing_above.execute_typed_commands();
    // A command that put the cursor on the first non-blank of a line of
    // blanks left it on the line's end, where Normal mode cannot stand.
    ln_clamp_cursor();
}

void nv_exmode(CommandArgs* cap) {
    if (vis_state.active) {
        mp_beep();
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    main_modes.ex_mode_on = TRUE;
}

void nv_help(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    stuff_string(":help\r");
}

void nv_clear(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    scr_request_redraw(REDRAW_CLEAR);
}

void nv_ctrlg(CommandArgs* cap) {
    if (vis_state.active) {
        vis_state.select = !vis_state.select;
        if (p_showmode) scr_state.cmdline_redraw_due = TRUE;
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    file_info_message(cap->count_given, FALSE, TRUE);
}

// CTRL-^: the alternate file, or the buffer numbered by the count.
void nv_hat(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    bl_get_file((int)cap->count_given, 0, GF_SET_MARK | GF_ALTERNATE | GF_SWITCHBUF, FALSE);
}

void nv_Zet(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    if (cap->arg_key == 'Z') stuff_string(":x\r");
    else if (cap->arg_key == 'Q') stuff_string(":q!\r");
    else nm_cancel_op_beep(cap->oap);
}

// CTRL-T: tags are not available yet.
// CTRL-T: back to an older entry of the tag stack.
void nv_tagpop(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    tag_do(TK_POP, cap->count_or_one, FALSE, TRUE, "");
}

void nv_suspend(CommandArgs* cap) {
    nm_clear_op(cap->oap);
    if (vis_state.active) nm_end_visual();
    stuff_string(":st\r");
}

// CTRL-W: the window commands are not available yet.
// CTRL-W and its key: the window commands, with the count typed before or
// after CTRL-W.
void nv_window(CommandArgs* cap) {
    if (cap->oap->op_kind != OPR_NONE) {
        nm_cancel_op_beep(cap->oap);
        return;
    }
    ctrl_w_command(cap->count_given, cap->arg_key);
}

void nv_ctrlo(CommandArgs* cap) {
    if (vis_state.active && vis_state.select) {
        vis_state.select = FALSE;
        if (p_showmode) scr_state.cmdline_redraw_due = TRUE;
        nm_state.select_resume = 2;
        return;
    }
    nv_pcmark(cap);
}

// ESC (cap->arg FALSE) and CTRL-C.
void nv_esc(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    int nothing_pending = oap->op_kind == OPR_NONE && cap->count_given == 0 && oap->reg_name == 0 && !p_insertmode;
    if (cap->arg) nm_state.resume_insert = 0;
    if (vis_state.active) {
        nm_end_visual();
        ln_clamp_cursor_col();
        cur_window->set_wanted_col = TRUE;
        scr_request_redraw(REDRAW_INVERTED);
    } else if (nothing_pending) {
        mp_beep();
    }
    nm_cancel_op(oap);
    if (nm_state.resume_insert == 0 && p_insertmode) nm_state.resume_insert = 'a';
}

void nv_ctrlbsl(CommandArgs* cap) {
    if (cap->arg_key == CTRL_N) {
        nm_cancel_op(cap->oap);
        if (vis_state.active) {
            nm_end_visual();
            ln_clamp_cursor_col();
            scr_request_redraw(REDRAW_INVERTED);
        }
    } else {
        nm_cancel_op_beep(cap->oap);
    }
}

void nv_ignore(CommandArgs* cap) { (void)cap; }

// Mouse keys: the mouse commands.
void nv_mouse(CommandArgs* cap) { nm_mouse(cap->oap, cap->cmd_key, -1, cap->count_or_one, FALSE); }

// The GUI scrolls by itself; a pending operator is cleared with a beep.
void nv_scrollbar(CommandArgs* cap) {
    if (cap->oap->op_kind != OPR_NONE) nm_cancel_op_beep(cap->oap);
}

// --- g ---------------------------------------------------------------------------------

// "ge" and "gE": back to the end of a word, inclusive.
static void g_word_end_backward(CommandArgs* cap, int bigword) {
    cap->oap->motion_kind = MOTION_CHAR;
    cap->oap->inclusive = TRUE;
    cur_window->set_wanted_col = TRUE;
    if (word_end_backward(cap->count_or_one, bigword, FALSE) == FAIL) nm_motion_failed(cap);
    nm_cursor_line_changed();
}

// "gI": Insert mode in column 0, before any indent.
static void g_insert_in_column_0(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    cursor().col = 0;
    nm_edit('g', FALSE, cap->count_or_one);
}

// "gR": Virtual Replace mode; the cursor line is saved for undo first.
static void g_virtual_replace(CommandArgs* cap) {
    if (nm_refuse_op_or_visual(cap->oap)) return;
    if (u_save_cursor_line() == FAIL) return;
    nm_edit('V', FALSE, cap->count_or_one);
}

// "gr": one character replaced in Virtual Replace mode, typed and then ESC.
static void g_replace_char_virtually(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    if (nm_refuse_op_or_visual(oap)) return;
    if (KEY_IS_SPECIAL(cap->arg_key2) || cap->arg_key2 == 0) {
        nm_cancel_op_beep(oap);
        return;
    }
    if (u_save_cursor_line() == FAIL) return;
    stuff_key(cap->arg_key2);
    stuff_key(ESC);
    nm_edit('v', FALSE, 1);
}

// "gs": a pause of count seconds, which CTRL-C ends.
static void g_sleep(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    for (int32_t n = cap->count_or_one * 10; n > 0 && !main_flags.interrupt_pending; --n) {
        os_delay(100);
        break_check();
    }
}

// One line per "g" command; the help page lists them in this order.
void nv_g_cmd(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    int c = cap->arg_key;
    // "g" and a mouse key: as the key with Ctrl (tag jump, back in the tags).
    if (key_mouse_decode(c, nullptr, nullptr) >= 0) {
        input_state.key_modifiers = MOD_CTRL;
        nm_mouse(oap, c, -1, cap->count_or_one, FALSE);
        return;
    }
    switch (c) {
    case CTRL_G: if (!nm_refuse_op(oap)) cursor_info_message(); return;
    case 'a': if (!nm_refuse_op(oap)) editing_above.char_code_message(); return;
    case CTRL_H: case KEY_BS: case 'h': case 'H':
        nv_select_mode_start(cap, c == 'h' ? 'v' : c == 'H' ? 'V' : CTRL_V);
        return;
    case 'v': nm_reselect(cap, FALSE); return;
    case 'V': vis_state.reselect = FALSE; return;
    case CTRL_RSB: case ']': case '*': case '#': nv_ident(cap); return;
    case '$': case KEY_END: case KEY_K_END: case KEY_X_END: nm_screen_row_position(cap, '$'); return;
    case '0': case KEY_HOME: case KEY_K_HOME: case KEY_X_HOME: nm_screen_row_position(cap, '0'); return;
    case '^': case 'm': nm_screen_row_position(cap, c); return;
    case 'j': case KEY_DOWN: nm_screen_line_motion(cap, TRUE); return;
    case 'k': case KEY_UP: nm_screen_line_motion(cap, FALSE); return;
    case 'e': case 'E': g_word_end_backward(cap, c == 'E'); return;
    case 'g': cap->arg = FALSE; nv_goto(cap); return;
    case 'I': g_insert_in_column_0(cap); return;
    case 'J': join_lines(cap, FALSE); return;
    case 'P': case 'p': nv_put(cap); return;
    case 'R': g_virtual_replace(cap); return;
    case 'r': g_replace_char_virtually(cap); return;
    case 'q': case 'U': case 'u': case '~': case '?': start_operator(cap, nm_op_from_keys('g', c)); return;
    case 's': g_sleep(cap); return;
    case 'D': case 'd': nm_goto_definition(cap, c == 'D'); return;
    }
    nm_cancel_op_beep(oap);
}
