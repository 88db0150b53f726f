// The Normal-mode command cycle: one command with its register, count,
// command key and second key; the operator table; cancelling and refusing
// an operator; the redo chain of a command and the Ex command of the
// filtering operators.
#include "modes/normal.h"

#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/marks.h"
#include "modes/normal_private.h"
#include "os/os_services.h"
#include "util/memory.h"

// --- The operator table ---------------------------------------------------------

// First key, second key (0 for one), always linewise; index = OPR_ value.
static const char operator_table[][3] = {
    {0, 0, FALSE},     {'d', 0, FALSE},   {'y', 0, FALSE},   {'c', 0, FALSE},
    {'<', 0, TRUE},    {'>', 0, TRUE},    {'!', 0, TRUE},    {'g', '~', FALSE},
    {'=', 0, TRUE},    {'g', 'q', TRUE},  {':', 0, TRUE},    {'g', 'U', FALSE},
    {'g', 'u', FALSE}, {'J', 0, TRUE},    {'g', 'J', TRUE},  {'g', '?', FALSE},
    {'r', 0, FALSE},   {'I', 0, FALSE},   {'A', 0, FALSE},
};
#define OPERATOR_COUNT ((int)(sizeof operator_table / sizeof operator_table[0]))

int nm_op_from_keys(int c1, int c2) {
    if (c1 == 'r') return OPR_REPLACE;
    if (c1 == '~') return OPR_CASE_SWAP;
    for (int i = 1; i < OPERATOR_COUNT; ++i)
        if (operator_table[i][0] == c1 && operator_table[i][1] == c2) return i;
    return OPR_NONE;
}

int nm_op_key1(int op) { return op > 0 && op < OPERATOR_COUNT ? operator_table[op][0] : 0; }
int nm_op_key2(int op) { return op > 0 && op < OPERATOR_COUNT ? operator_table[op][1] : 0; }
int nm_op_is_linewise(int op) { return op > 0 && op < OPERATOR_COUNT ? (int)operator_table[op][2] : (int)FALSE; }

// --- Cancelling -------------------------------------------------------------------

void nm_clear_op(OperatorArgs* oap) { memset(oap, 0, sizeof *oap); }

void nm_cancel_op(OperatorArgs* oap) {
    oap->op_kind = OPR_NONE;
    oap->reg_name = 0;
}

void nm_cancel_op_beep(OperatorArgs* oap) {
    nm_cancel_op(oap);
    mp_beep();
}

int nm_refuse_op(OperatorArgs* oap) {
    if (oap->op_kind == OPR_NONE) return FALSE;
    nm_cancel_op_beep(oap);
    return TRUE;
}

int nm_refuse_op_or_visual(OperatorArgs* oap) {
    if (oap->op_kind == OPR_NONE && !vis_state.active) return FALSE;
    nm_cancel_op_beep(oap);
    return TRUE;
}

void nm_motion_failed(CommandArgs* cap) { nm_cancel_op_beep(cap->oap); }

// --- Redo and the Ex command of an operator ------------------------------------

void nm_set_redo(int reg_name, long count, int cmd1, int cmd2, int cmd3, int cmd4) {
    redo_reset();
    if (reg_name != 0) {
        redo_append_key('"');
        redo_append_key(reg_name);
    }
    if (count) redo_append_number(count);
    if (cmd1) redo_append_key(cmd1);
    if (cmd2) redo_append_key(cmd2);
    if (cmd3) redo_append_key(cmd3);
    if (cmd4) redo_append_key(cmd4);
}

void nm_op_to_ex(OperatorArgs* oap) {
    stuff_key(':');
    if (oap->on_visual) {
        stuff_string("'<,'>");
    } else {
        Pos cur = cur_window->cursor;
        if (oap->start.lnum == cur.lnum) stuff_key('.');
        else stuff_number(oap->start.lnum);
        if (oap->end.lnum != oap->start.lnum) {
            stuff_key(',');
            if (oap->end.lnum == cur.lnum) {
                stuff_key('.');
            } else if (oap->end.lnum == nm_line_count()) {
                stuff_key('$');
            } else if (oap->start.lnum == cur.lnum) {
                stuff_string(".+");
                stuff_number(oap->op_lines - 1);
            } else {
                stuff_number(oap->end.lnum);
            }
        }
    }
    if (oap->op_kind != OPR_EX_RANGE) stuff_key('!');
    if (oap->op_kind == OPR_REINDENT) {
        stuff_string(p_equalprg && *p_equalprg ? p_equalprg : "indent");
        stuff_key('\n');
    } else if (oap->op_kind == OPR_FORMAT) {
        stuff_string(p_formatprg && *p_formatprg ? p_formatprg : "fmt");
        stuff_key('\n');
    }
}

// --- Small shared helpers ---------------------------------------------------------

LineNr nm_line_count() {
    LineNr n = cur_buffer->store.line_count;
    return n < 1 ? 1 : n;
}

int nm_sel_exclusive() { return vis_state.active && p_selection && p_selection[0] == 'e'; }

// --- Reading the command ------------------------------------------------------------

static int keymodel_has(const char* word) { return p_keymodel && strstr(p_keymodel, word) != nullptr; }

static int has_flag(int c, int flag) {
    const NmCommand* cmd = nm_find_command(c);
    return cmd && (cmd->flags & flag);
}

// Shifted cursor keys become their plain keys; null result: not such a key.
static int unshifted_key(int c) {
    switch (c) {
    case KEY_S_UP: return KEY_UP;
    case KEY_S_DOWN: return KEY_DOWN;
    case KEY_S_LEFT: return KEY_LEFT;
    case KEY_S_RIGHT: return KEY_RIGHT;
    case KEY_S_HOME: return KEY_HOME;
    case KEY_S_END: return KEY_END;
    }
    return 0;
}

// The keypad's keys that are commands are the commands' own keys; a NUL
// key is KEY_NUL.
static int keypad_key_as_command(int c) {
    switch (c) {
    case 0: return KEY_NUL;
    case KEY_K_MULTIPLY: return '*';
    case KEY_K_MINUS: return '-';
    case KEY_K_PLUS: return '+';
    case KEY_K_DIVIDE: return '/';
    }
    return c;
}

// Keys that have a meaning of their own in Visual and Select mode.
// Returns the key to execute.
static int visual_key_rules(int c) {
    if (vis_state.select && ((c >= ' ' && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) || c == NL || c == CR ||
                       c == KEY_K_ENTER)) {
        // Typed text replaces the selection.
        stuff_prepare();
        stuff_key(c);
        return 'c';
    }
    // Backspace deletes the selection.
    if (vis_state.select && (c == CTRL_H || c == KEY_BS)) return 'x';
    if (keymodel_has("stopsel") && !(input_state.key_modifiers & MOD_SHIFT) && has_flag(c, NMF_STOPSEL)) {
        nm_end_visual();
        scr_request_redraw(REDRAW_INVERTED);
    }
    if (keymodel_has("startsel")) {
        int plain = unshifted_key(c);
        if (plain) return plain;
        if (has_flag(c, NMF_STARTSEL_SHIFT)) input_state.key_modifiers = 0;
    }
    return c;
}

// Outside Visual mode a shifted key may start a selection.
static int start_selection_rules(int c) {
    if (!keymodel_has("startsel")) return c;
    int plain = unshifted_key(c);
    if (!plain) {
        if (!(input_state.key_modifiers & MOD_SHIFT)) return c;
        if (c == KEY_X_END) plain = KEY_K_END;
        else if (has_flag(c, NMF_STARTSEL_SHIFT)) plain = c;
        else return c;
    }
    int select = input_state.last_key_typed && stuff_is_empty() && typeahead_mapped_len() == 0 && p_selectmode &&
                 strstr(p_selectmode, "key") != nullptr;
    nm_start_visual('v');
    vis_state.select = select;
    return plain;
}

// The count, with the window command's own count after CTRL-W.
// Returns the command key; *ctrl_w_seen tells that CTRL-W was read.
static int read_count(CommandArgs* cap, int c, int* ctrl_w_seen) {
    OperatorArgs* oap = cap->oap;
    for (;;) {
        while ((c >= '1' && c <= '9') || (cap->count_given != 0 && (c == KEY_DEL || c == '0'))) {
            if (c == KEY_DEL) {
                cap->count_given /= 10;
            } else if (cap->count_given > 99999999L) {
                cap->count_given = 999999999L;
            } else {
                cap->count_given = cap->count_given * 10 + (c - '0');
            }
            if (*ctrl_w_seen) ++input_state.mapping_off;
            c = key_get_safe();
            if (*ctrl_w_seen) --input_state.mapping_off;
        }
        if (c == CTRL_W && !*ctrl_w_seen && oap->op_kind == OPR_NONE) {
            *ctrl_w_seen = TRUE;
            nm_state.operator_count = cap->count_given;
            cap->count_given = 0;
            ++input_state.mapping_off;
            c = key_get_safe();
            --input_state.mapping_off;
            continue;
        }
        return c;
    }
}

// The count before an operator multiplies the count after it. Both may be
// as large as 999999999: their product is taken in 64 bits and held to the
// largest count.
static void combine_with_operator_count(CommandArgs* cap) {
    if (nm_state.operator_count != 0) {
        int64_t count = cap->count_given ? (int64_t)cap->count_given * nm_state.operator_count : nm_state.operator_count;
        if (count > 999999999L || count < 0) count = 999999999L;
        cap->count_given = (int32_t)count;
    }
    nm_state.operator_count = cap->count_given;
    cap->count_or_one = cap->count_given ? cap->count_given : 1;
}

// Whether the command needs a second key.
static int needs_second_key(CommandArgs* cap, const NmCommand* cmd) {
    int c = cap->cmd_key;
    OperatorArgs* oap = cap->oap;
    if (!cmd) return FALSE;
    if (cmd->flags & NMF_SECOND) return TRUE;
    if ((cmd->flags & NMF_SECOND_NOOP) && oap->op_kind == OPR_NONE) {
        if (c == 'Z' && vis_state.active) return FALSE;
        return TRUE;
    }
    if (c == 'q') return oap->op_kind == OPR_NONE && !input_state.rec_active && !input_state.executing_register;
    if (c == 'a' || c == 'i') return oap->op_kind != OPR_NONE || vis_state.active;
    return FALSE;
}

static void read_second_key(CommandArgs* cap) {
    ++input_state.mapping_off;
    ++input_state.keys_allowed;
    int c = cap->cmd_key;
    if (c == 'r') nm_state.edit_state = MODE_REPLACE;
    cap->arg_key = (int16_t)key_get_safe();
    if (c == 'g' && cap->arg_key == 'r') {
        nm_state.edit_state = MODE_REPLACE;
        cap->arg_key2 = (int16_t)key_get_safe();
    }
    if (c == 'r' && cap->arg_key == CTRL_V) {
        // A literal character follows.
        cap->arg_key = (int16_t)key_get_safe();
        cap->arg_key2 = CTRL_V;
    }
    // A character of several bytes is one argument.
    int last = c == 'g' && cap->arg_key == 'r' ? cap->arg_key2 : cap->arg_key;
    if (last > 0 && last < 256) key_get_char_rest(last, cap->arg_text);
    --input_state.keys_allowed;
    --input_state.mapping_off;
}

// A message that the command wrote stays in view a moment before
// Visual mode or a resumed Insert mode redraws the command line.
static void keep_message_in_view(CommandArgs* cap, Pos old_pos, int command_busy) {
    OperatorArgs* oap = cap->oap;
    Pos cur = cur_window->cursor;
    int unmoved_visual = vis_state.active && old_pos.lnum == cur.lnum && old_pos.col == cur.col;
    int scrolled = mp_state.scrolled_lines > 0;
    int wanted = (p_showmode && (unmoved_visual || nm_state.resume_insert) &&
                  (scr_state.cmdline_clear_due || scr_state.cmdline_redraw_due) &&
                  (mp_state.line_has_output || (mp_state.message_started && scrolled)) && input_state.last_key_typed) ||
                 (nm_state.resume_insert && !vis_state.active && (scrolled || mp_state.error_on_display));
    if (!wanted || oap->reg_name != 0 || command_busy || !stuff_is_empty() || !typeahead_all_typed() ||
        oap->op_kind != OPR_NONE)
        return;
    int16_t saved_state = nm_state.edit_state;
    if (nm_state.resume_insert) nm_state.edit_state = MODE_INSERT;
    if (scr_state.pending_redraw && mp_state.kept_message && !mp_state.error_on_display) {
        char* text = text_save(mp_state.kept_message);
        scr_update(scr_state.pending_redraw);
        if (text) {
            mp_show_attr(text, mp_state.kept_message_attr);
            mem_free(text);
        }
    }
    scr_set_cursor();
    scr_cursor_on();
    tc_flush();
    if (scrolled || mp_state.error_on_display) os_delay(1000);
    if (!key_available()) input_gui_wait(3000);
    nm_state.edit_state = saved_state;
    mp_state.error_on_display = FALSE;
}

// Phase: the state of the pending operator; the GUI cursor takes the shape
// of the mode nm_effective_mode gives.
static void note_pending_operator(OperatorArgs* oap) {
    int16_t was_pending = nm_state.op_pending_at_start;
    nm_state.op_pending_at_start = oap->op_kind != OPR_NONE;
    if (was_pending != nm_state.op_pending_at_start) gui_calls.draw_cursor(TRUE, FALSE);
    if (oap->op_kind == OPR_NONE && oap->reg_name == 0) nm_state.operator_count = 0;
}

// Phase: the keys. The command key (keypad keys and Visual mode's rules
// applied), its count, and the second key of the commands that take one;
// after CTRL-W the key read is the window command. A Visual area made by a
// mapping is remembered while Insert mode is to be resumed.
static void read_command_keys(CommandArgs* ca) {
    int mapped_before = typeahead_mapped_len();
    nm_state.edit_state = MODE_NORMAL_BUSY;
    int c = key_get_safe();
    if (nm_state.resume_insert == 0) nm_state.visual_mapping_len = 0;
    else if (nm_state.visual_mapping_len || (vis_state.active && mapped_before == 0 && typeahead_mapped_len() > 0))
        nm_state.visual_mapping_len = (int16_t)typeahead_mapped_len();

    c = keypad_key_as_command(c);
    if (vis_state.active) c = visual_key_rules(c);

    int ctrl_w_seen = FALSE;
    c = read_count(ca, c, &ctrl_w_seen);
    combine_with_operator_count(ca);

    if (ctrl_w_seen) {
        ca->arg_key = (int16_t)c;
        ca->cmd_key = CTRL_W;
    } else {
        ca->cmd_key = (int16_t)c;
        if (needs_second_key(ca, nm_find_command(c))) read_second_key(ca);
    }
}

// Phase: the command runs, then the pending operator applies. Shifted keys
// may start a selection first; the register is kept only by some commands.
// TRUE when Insert mode, started by the command or its operator, was left
// by CTRL-O: its restart waits for the Normal command that follows.
static int execute_command(CommandArgs* ca) {
    OperatorArgs* oap = ca->oap;
    if (!vis_state.active) {
        int plain = start_selection_rules(ca->cmd_key);
        if (plain != ca->cmd_key) ca->cmd_key = (int16_t)plain;
    }

    // The message line is free for this command's messages: an error
    // overwrites what an earlier command left there instead of scrolling
    // below it.
    mp_state.col = 0;
    mp_state.line_has_output = FALSE;
    const NmCommand* cmd = nm_find_command(ca->cmd_key);
    ColNr old_col = cur_window->wanted_col;
    Pos old_pos = cur_window->cursor;
    nm_state.insert_busy = FALSE;
    if (!cmd) {
        nm_cancel_op_beep(oap);
    } else {
        ca->arg = cmd->arg;
        cmd->handler(ca);
    }
    int command_busy = nm_state.insert_busy ? TRUE : FALSE;

    if (oap->op_kind == OPR_NONE && !nm_state.op_pending_at_start && !(cmd && (cmd->flags & NMF_KEEPREG)))
        oap->reg_name = 0;

    nm_do_operator(ca, ca->search_text, &command_busy, old_col, FALSE, ca->keep_op_end);
    keep_message_in_view(ca, old_pos, command_busy);
    return command_busy;
}

// Phase: the end of the command. The GUI cursor shows the operator is done,
// Select mode comes back after its one Visual command, and Insert mode
// restarts after CTRL-O's command when nothing more is pending.
static void end_command(CommandArgs* ca, int command_busy) {
    OperatorArgs* oap = ca->oap;
    if (nm_state.op_pending_at_start || ca->cmd_key == 'r') {
        nm_state.op_pending_at_start = FALSE;
        gui_calls.draw_cursor(TRUE, FALSE);
    }
    mark_check_context();
    if (nm_state.select_resume == 1) {
        vis_state.select = TRUE;
        nm_state.select_resume = 0;
        if (p_showmode) scr_state.cmdline_redraw_due = TRUE;
    }
    if (nm_state.resume_insert && !command_busy && !vis_state.active && nm_state.visual_mapping_len == 0 && oap->op_kind == OPR_NONE &&
        stuff_is_empty() && oap->reg_name == 0) {
        // Insert mode sees nm_state.resume_insert still set: it is restarting.
        int cmd = nm_state.resume_insert;
        insm_edit(cmd == 'I' ? 'i' : cmd, FALSE, 1);
    }
    if (nm_state.select_resume == 2) nm_state.select_resume = 1;
}

void nm_command(OperatorArgs* oap) {
    CommandArgs ca;
    memset(&ca, 0, sizeof ca);
    ca.oap = oap;
    note_pending_operator(oap);
    read_command_keys(&ca);

    // Back in Normal mode; ESC as second key cancels.
    nm_state.edit_state = MODE_NORMAL;
    int command_busy = FALSE;
    if (ca.arg_key == ESC && ca.cmd_key != CTRL_W) {
        nm_cancel_op(oap);
        if (p_insertmode) nm_state.resume_insert = 'a';
    } else {
        command_busy = execute_command(&ca);
    }
    end_command(&ca, command_busy);
    mem_free(ca.search_text);
}

void nm_run_script_commands(int level) {
    int saved_state = nm_state.edit_state;
    nm_state.edit_state = MODE_NORMAL;
    OperatorArgs oa;
    nm_clear_op(&oa);
    do {
        ln_clamp_cursor();
        nm_command(&oa);
        key_peek();
    } while (input_state.script_files[level] != nullptr);
    nm_state.edit_state = (int16_t)saved_state;
}
