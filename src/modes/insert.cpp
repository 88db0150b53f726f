// Insert, Replace and Virtual Replace mode: starting, the key loop,
// leaving, and the last inserted text.
//
// An insertion runs from insm_edit (or from the first change after a
// cursor key) to insm_finish. While it runs:
// - the redo chain holds its command and every key that changed the text,
//   so that "." repeats it; insm_state.new_skip is the length of the command
//   part. After a cursor key (insm_state.moved) the chain is not touched until
//   the next change restarts it as "1i".
// - every change first calls insm_restart_after_move, which saves the
//   cursor line for undo unless the open undo step already holds it in a
//   region that follows the line count (u_lines_saved): one stay in Insert
//   mode is one undo step, and each line is saved once.
// - the undo step stays open: the key reader closes it only outside Insert
//   mode or after a cursor key.
// At its end the redo chain becomes the last inserted text (register ".",
// CTRL-A) and the change marks '[ and '] are set.
#include "modes/insert.h"

#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "modes/insert_private.h"
#include "modes/lines.h"
#include "modes/mouse.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

InsertState insm_state;

static char* insm_last_text;     // the redo chain of the last insertion, ending in ESC
static int32_t insm_last_skip;   // bytes at its front that are the command
static int32_t errors_at_repetition;  // mp_state.errors_given when the insertion or its repetition began

void insm_reset_globals() {
    mem_free(insm_last_text);
    insm_last_text = nullptr;
    insm_last_skip = 0;
    errors_at_repetition = 0;
    rstack_clear();
    insm_state = InsertState{};
}

static Pos& cursor() { return cur_window->cursor; }

int insm_is_replace() { return (nm_state.edit_state & REPLACE_FLAG) != 0; }

int insm_cursor_vcol() {
    const char* line = ml_get_curline();
    int saved_list = ln_list_off();
    int vcol = scr_win_col_start(cur_window, line, cursor().col);
    cur_window->p_list = (int16_t)saved_list;
    return vcol;
}

static int line_width(const char* line) {
    int saved_list = ln_list_off();
    int width = window_line_cells(cur_window, line);
    cur_window->p_list = (int16_t)saved_list;
    return width;
}

// ---------------------------------------------------------------------------
// The last inserted text

const char* insm_last_inserted() {
    if (!insm_last_text || (int32_t)strlen(insm_last_text) < insm_last_skip) return nullptr;
    return insm_last_text + insm_last_skip;
}

char* insm_last_inserted_copy() {
    const char* text = insm_last_inserted();
    if (!text) return nullptr;
    int32_t len = (int32_t)strlen(text);
    if (len > 0 && text[len - 1] == ESC) --len;
    return text_save_n(text, len);
}

void insm_set_last(int c) {
    char text[8];
    int n = 0;
    text[n++] = CTRL_V;
    n += key_put_stream(text + n, c);
    text[n++] = ESC;
    text[n] = 0;
    mem_free(insm_last_text);
    insm_last_text = text_save(text);
    insm_last_skip = is_digit(c) ? 1 : 0;
}

int insm_replay_last(int command, int32_t count, int no_esc) {
    const char* text = insm_last_inserted();
    if (!text) {
        mp_error("No inserted text yet");
        return FAIL;
    }
    if (command) stuff_key(command);
    int32_t len = (int32_t)strlen(text);
    if (len > 0 && text[len - 1] == ESC) --len;
    // A trailing "0" or "^" would join a following CTRL-D into "0 CTRL-D":
    // it is stuffed as a literal character.
    int last = 0;
    if (len > 0 && (text[len - 1] == '0' || text[len - 1] == '^') &&
        (no_esc || (text[0] == CTRL_D && count > 1))) {
        last = text[len - 1];
        --len;
    }
    char* part = text_save_n(text, len);
    if (!part) return FAIL;
    do {
        stuff_string(part);
        if (last == '0') stuff_string("\026048");
        else if (last == '^') stuff_string("\026^");
    } while (--count > 0);
    mem_free(part);
    if (!no_esc) stuff_key(ESC);
    return OK;
}

// ---------------------------------------------------------------------------
// Starting and stopping an insertion

int insm_save_lines(LineNr first, LineNr last) {
    if (u_lines_saved(first, last)) return OK;
    return u_save_range(first - 1, last + 1);
}

int insm_restart_after_move() {
    if (insm_state.moved) {
        // The first change after a cursor key starts a new insertion: "."
        // repeats only what is typed from here.
        if (u_save_cursor_line() == FAIL) return FAIL;
        insm_state.moved = FALSE;
        insm_state.start_pos = cursor();
        insm_state.start_width = line_width(ml_get_curline());
        insm_state.auto_indent_end = 0;
        if (nm_state.edit_state == MODE_VREPLACE) {
            insm_state.vr_line_count = cur_buffer->store.line_count;
            insm_state.vr_lines_changed = 1;
            insm_state.vr_col = COL_END;
        }
        redo_reset();
        redo_append_string("1i");
        insm_state.new_skip = 2;
        return OK;
    }
    LineNr lnum = cursor().lnum;
    return insm_save_lines(lnum, lnum);
}

// A line that holds nothing but the automatic indent loses it again, as
// does white space the insertion left at the end of its line.
static void drop_unused_indent(Pos end_pos) {
    if (end_pos.lnum < 1 || end_pos.lnum > cur_buffer->store.line_count) return;
    const char* line = ml_get_line(end_pos.lnum);
    int len = (int)strlen(line);
    if (end_pos.col < len) return;
    int keep = len;
    while (keep > 0 && (line[keep - 1] == ' ' || line[keep - 1] == '\t')) --keep;
    if (keep == len) return;
    if (insm_save_lines(end_pos.lnum, end_pos.lnum) == FAIL) return;
    char* cut = text_save_n(line, keep);
    if (!cut) return;
    ml_change_line(end_pos.lnum, cut, FALSE);
    buffer_set_changed();
    if (cursor().lnum == end_pos.lnum) {
        cursor().col = (ColNr)keep;
        scr_note_change_at_cursor();
    }
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

void insm_finish(Pos end_pos) {
    redo_unblock();
    rstack_clear();
    char* text = redo_contents();
    if (text) {
        mem_free(insm_last_text);
        insm_last_text = text;
        insm_last_skip = insm_state.new_skip;
    }
    if (insm_state.auto_indent && !insm_state.moved) {
        drop_unused_indent(end_pos);
        ColNr len = (ColNr)strlen(ml_get_line(end_pos.lnum));
        if (end_pos.col > len) end_pos.col = len;
    }
    insm_state.auto_indent = FALSE;
    cur_buffer->change_start = insm_state.start_pos;
    cur_buffer->change_end = end_pos;
}

int insm_escape(int32_t* count, int command) {
    if (!insm_state.moved) {
        if (command != 'r' && command != 'v') redo_append_key(ESC);
        // The repetitions stop at an interrupt and at the first one that
        // failed ("Line is becoming too long"): the others would fail too.
        if (*count > 1) {
            break_check();
            if (main_flags.interrupt_pending || mp_state.errors_given != errors_at_repetition) *count = 0;
        }
        // With a count the insertion is typed again before the mode ends.
        if (--*count > 0) {
            errors_at_repetition = mp_state.errors_given;
            if (redo_start_insert() == OK) return FALSE;
        }
        insm_finish(cursor());
    }
    insm_hide_dollar();

    int after_ctrl_o = nm_state.resume_insert != 0;
    if (!after_ctrl_o && !insm_state.moved) cur_window->set_wanted_col = TRUE;
    if (cursor().col > 0 && (!after_ctrl_o || *ml_get_cursor() == 0)) {
        cursor().col = (ColNr)mb_prev(ml_get_curline(), cursor().col);
        cur_window->set_wanted_col = TRUE;
    }
    // A paste whose end was flushed away ends with the mode.
    insm_paste_end();
    nm_state.edit_state = MODE_NORMAL;
    if (input_state.rec_active || after_ctrl_o) scr_state.cmdline_redraw_due = TRUE;
    else if (p_showmode) scr_state.cmdline_clear_due = TRUE;
    scr_note_cursor_moved(cur_window);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Abbreviations and the "$" of a change

// Abbreviations belong to the mapping subsystem; until it expands them
// here, no abbreviation is ever expanded.
int insm_check_abbr(int c) {
    if (p_paste || map_state.abbr_disabled || !map_state.abbr_list) return FALSE;
    // Keys Insert mode handles itself act again after the expansion.
    int key = c;
    if (c == ESC || c == CTRL_O || c == '\r' || c == '\n' || c == TAB || c == CTRL_L) key = c + 0x100;
    Pos cursor = cur_window->cursor;
    int min_col = insm_state.start_pos.lnum == cursor.lnum ? insm_state.start_pos.col : 0;
    return abbr_check(key, ml_get_curline(), cursor.col, min_col);
}

void insm_hide_dollar() {
    if (insm_state.dollar_col == 0) return;
    insm_state.dollar_col = 0;
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

// ---------------------------------------------------------------------------
// The key loop

static void show_screen() {
    if (!stuff_is_empty() || key_available()) return;
    if (scr_state.pending_redraw) scr_update(scr_state.pending_redraw);
    else if (scr_state.cmdline_redraw_due || scr_state.cmdline_clear_due) scr_mode_message();
    scr_set_cursor();
    scr_cursor_on();
}

// The start of an insertion's redo chain: the count and the command.
static void redo_command(int command, int32_t count) {
    redo_reset();
    redo_append_number(count);
    switch (command) {
    case 'V': redo_append_string("gR"); break;
    case 'v': redo_append_string("gr"); break;
    case 'g': redo_append_string("gI"); break;
    default: redo_append_key(command); break;
    }
}

static int32_t redo_length() {
    char* text = redo_contents();
    int32_t len = text ? (int32_t)strlen(text) : 0;
    mem_free(text);
    return len;
}

// With 'keymodel' "startsel" a shifted cursor key starts a selection: it
// is executed by one Normal-mode command after CTRL-O.
static int start_selection_key(int c) {
    if (!p_keymodel || !strstr(p_keymodel, "startsel")) return FALSE;
    int always = c == KEY_S_UP || c == KEY_S_DOWN || c == KEY_S_LEFT || c == KEY_S_RIGHT || c == KEY_S_HOME ||
                 c == KEY_S_END;
    int shifted = (input_state.key_modifiers & MOD_SHIFT) &&
                  (c == KEY_K_HOME || c == KEY_K_PAGEUP || c == KEY_K_END || c == KEY_K_PAGEDOWN || c == KEY_X_END ||
                   c == KEY_X_HOME || c == KEY_PAGEDOWN || c == KEY_PAGEUP);
    if (!always && !shifted) return FALSE;
    stuff_key(CTRL_O);
    // Leaving Insert mode at the end of the line already moves left.
    if (c == KEY_S_LEFT && *ml_get_cursor() == 0) return TRUE;
    if (input_state.key_modifiers) {
        char prefix[4] = {(char)KEY_LEAD, (char)KEY_SUB_MODIFIER, (char)input_state.key_modifiers, 0};
        stuff_string(prefix);
    }
    stuff_key(c);
    return TRUE;
}

// Starting again after CTRL-O: back in Insert mode once the command is done.
static void resume_after_ctrl_o() {
    insm_state.moved = TRUE;
    const char* line = ml_get_curline();
    // The command may have left the cursor past the end of the line.
    ColNr len = (ColNr)strlen(line);
    if (cursor().col > len) cursor().col = len;
    int at_end = insm_state.ctrl_o_at_end && insm_state.ctrl_o_line == cursor().lnum;
    int here = line[cursor().col] != 0 ? mb_len(line + cursor().col) : 0;
    int on_last = here > 0 && line[cursor().col + here] == 0;
    if ((at_end || cur_window->wanted_col > cursor().col) && on_last) cursor().col = (ColNr)(cursor().col + here);
}

// The mode's state when it begins.
static void begin_insertion(int command, int start_of_line, int32_t count, int restarting) {
    if (mp_state.error_on_display) scr_message_delay(TRUE);
    errors_at_repetition = mp_state.errors_given;
    insm_state.start_pos = cursor();
    if (start_of_line) insm_state.start_pos.col = 0;
    insm_state.start_width = line_width(ml_get_curline());
    insm_state.first_blank_col = COL_END;
    if (!insm_state.auto_indent) insm_state.auto_indent_end = 0;

    if (command != 0 && !restarting) redo_command(command, count);

    if (command == 'R') {
        nm_state.edit_state = MODE_REPLACE;
    } else if (command == 'V' || command == 'v') {
        nm_state.edit_state = MODE_VREPLACE;
        insm_state.vr_line_count = cur_buffer->store.line_count;
        insm_state.vr_lines_changed = 1;
        insm_state.vr_col = COL_END;
    } else {
        nm_state.edit_state = MODE_INSERT;
    }

    if (restarting && stuff_is_empty()) {
        resume_after_ctrl_o();
    } else {
        insm_state.moved = FALSE;
        insm_state.ctrl_o_at_end = FALSE;
    }
    nm_state.resume_insert = 0;

    if (p_showmode) scr_state.cmdline_redraw_due = TRUE;
    if (!p_insertmode && !restarting) buffer_readonly_warning(0);
    insm_state.new_skip = redo_length();
}

// What a key did to the mode.
// KEY_IS_TEXT is only passed between the phases of do_key: the key goes in
// as a typed character.
enum KeyResult { KEY_STAYS, KEY_LEAVES, KEY_LEAVES_FOR_COMMAND, KEY_IS_TEXT };

// Leaves the mode for one Normal-mode command (CTRL-O, CTRL-Z).
static KeyResult leave_for_command(int32_t* count, int command) {
    *count = 0;
    nm_state.resume_insert = nm_state.edit_state == MODE_VREPLACE ? 'V' : nm_state.edit_state == MODE_REPLACE ? 'R' : 'I';
    insm_state.ctrl_o_line = cursor().lnum;
    insm_state.ctrl_o_at_end = *ml_get_cursor() == 0;
    insm_escape(count, command);
    return KEY_LEAVES_FOR_COMMAND;
}

// The <Insert> key: Insert and Replace (or Virtual Replace) mode swap.
static void toggle_replace(int command) {
    redo_append_key(KEY_INS);
    if (nm_state.edit_state == MODE_INSERT) {
        nm_state.edit_state = command == 'V' || command == 'v' ? MODE_VREPLACE : MODE_REPLACE;
        if (nm_state.edit_state == MODE_VREPLACE) {
            insm_state.vr_line_count = cur_buffer->store.line_count;
            insm_state.vr_lines_changed = 1;
        }
    } else {
        nm_state.edit_state = MODE_INSERT;
    }
    if (p_showmode) scr_state.cmdline_redraw_due = TRUE;
}

// A character typed as text.
static void normal_char(int c, int16_t* inserted_space) {
    if (c == ' ') {
        *inserted_space = TRUE;
        if (insm_state.first_blank_col == COL_END && cursor().lnum == insm_state.start_pos.lnum)
            insm_state.first_blank_col = (ColNr)insm_cursor_vcol();
    }
    if (is_keyword_char(c) || !insm_check_abbr(c)) insm_special(c, FALSE, FALSE);
}

// Ends the mode as ESC does; the mode stays when the insertion cannot end.
static KeyResult leave_by_escape(int32_t* count, int command) {
    return insm_escape(count, command) ? KEY_LEAVES : KEY_STAYS;
}

// <Help> and <F1>: the help command runs after the mode ends ('insertmode'
// comes back to it).
static KeyResult help_key(int32_t* count, int command) {
    stuff_key(KEY_HELP);
    if (p_insertmode) stuff_key('i');
    *count = 0;
    return leave_by_escape(count, command);
}

// Phase: the keys that leave or change the mode. An abbreviation before
// ESC, CTRL-O or CTRL-L is expanded first and the mode stays; with
// 'insertmode' ESC and CTRL-C do not leave it, and CTRL-L and CTRL-Z do
// (otherwise they are text).
static KeyResult mode_key(int c, int32_t* count, int command) {
    switch (c) {
    case KEY_INS:
        toggle_replace(command);
        return KEY_STAYS;
    case CTRL_Z:
        if (!p_insertmode) return KEY_IS_TEXT;
        stuff_string(":st\r");
        return leave_for_command(count, command);
    case CTRL_O:
        if (insm_check_abbr(c)) return KEY_STAYS;
        return leave_for_command(count, command);
    case KEY_HELP:
        return help_key(count, command);
    case ESC:
        if (insm_check_abbr(c)) return KEY_STAYS;
        [[fallthrough]];
    case CTRL_C:
        if (p_insertmode && stuff_is_empty() && typeahead_all_typed()) {
            // The editor stays in Insert mode.
            if (main_flags.interrupt_pending) main_flags.interrupt_pending = FALSE;
            else mp_beep();
            return KEY_STAYS;
        }
        return leave_by_escape(count, command);
    case CTRL_L:
        if (!p_insertmode) return KEY_IS_TEXT;
        if (insm_check_abbr(c)) return KEY_STAYS;
        return leave_by_escape(count, command);
    }
    return KEY_IS_TEXT;
}

// Phase: the keys that insert something other than themselves: the last
// insertion again, a register, an indent step, a tab, a line break or the
// character above or below. Each ends a run of typed spaces.
static KeyResult insert_key(int c, int32_t* count, int command, int last_key, int16_t* inserted_space) {
    switch (c) {
    case CTRL_AT:
    case KEY_NUL:
    case CTRL_A:
        // CTRL-@ inserts the text with its ESC, which then ends the mode.
        if (insm_replay_last(0, 1, c == CTRL_A) == FAIL && c != CTRL_A && !p_insertmode)
            return leave_by_escape(count, command);
        break;
    case CTRL_R:
        insm_register();
        break;
    case CTRL_T:
    case CTRL_D:
        insm_indent_key(c, last_key);
        break;
    case TAB:
    case KEY_TAB:
        if (!insm_tab()) normal_char(TAB, inserted_space);
        break;
    case CR:
    case NL:
    case KEY_K_ENTER:
        if (insm_newline() == FAIL && !p_insertmode) return leave_by_escape(count, command);
        break;
    case CTRL_E:
    case CTRL_Y:
        insm_copy_char(c == CTRL_E);
        break;
    }
    *inserted_space = FALSE;
    return KEY_STAYS;
}

// Phase: the keys that delete: <Del> the character under the cursor;
// Backspace, CTRL-W and CTRL-U a character, a word or the line before it.
static KeyResult delete_key(int c, int16_t* inserted_space) {
    if (c == KEY_DEL) {
        insm_del_key();
        return KEY_STAYS;
    }
    int what = c == CTRL_W ? BS_WORD : c == CTRL_U ? BS_LINE : BS_CHAR;
    insm_backspace(c, what, *inserted_space);
    *inserted_space = FALSE;
    return KEY_STAYS;
}

// Phase: the keys no case names: <F1>, the cursor keys, the mouse; the
// rest is text.
static KeyResult other_key(int c, int32_t* count, int command) {
    if (c == key_function(1) || c == key_extra_function(1)) return help_key(count, command);
    if (insm_cursor_key(c)) return KEY_STAYS;
    // Clicks and drags move the cursor (a move that starts a new
    // insertion); the middle button inserts at the cursor.
    if (key_mouse_decode(c, nullptr, nullptr) >= 0) {
        Pos old = cur_window->cursor;
        insm_hide_dollar();
        if (nm_mouse(nullptr, c, -1, 1, FALSE)) insm_cursor_moved(old);
        return KEY_STAYS;
    }
    if (c == KEY_VSCROLL || c == KEY_HSCROLL || c == KEY_MOUSE) return KEY_STAYS;
    return KEY_IS_TEXT;
}

// One key typed in the mode, by the group it belongs to.
static KeyResult do_key(int c, int32_t* count, int command, int last_key, int16_t* inserted_space) {
    KeyResult result;
    switch (c) {
    case KEY_INS: case CTRL_Z: case CTRL_O: case KEY_HELP: case ESC: case CTRL_C: case CTRL_L:
        result = mode_key(c, count, command);
        break;
    case CTRL_AT: case KEY_NUL: case CTRL_A: case CTRL_R: case CTRL_T: case CTRL_D: case TAB: case KEY_TAB:
    case CR: case NL: case KEY_K_ENTER: case CTRL_E: case CTRL_Y:
        return insert_key(c, count, command, last_key, inserted_space);
    case KEY_DEL: case KEY_BS: case CTRL_H: case CTRL_W: case CTRL_U:
        return delete_key(c, inserted_space);
    case KEY_PASTE:
        insm_paste();
        return KEY_STAYS;
    case KEY_PASTE_END:
        insm_paste_end();
        return KEY_STAYS;
    case KEY_IGNORE:
    case KEY_SELECT:
        return KEY_STAYS;
    // The keypad's operator keys are their characters.
    case KEY_K_PLUS: c = '+'; result = KEY_IS_TEXT; break;
    case KEY_K_MINUS: c = '-'; result = KEY_IS_TEXT; break;
    case KEY_K_DIVIDE: c = '/'; result = KEY_IS_TEXT; break;
    case KEY_K_MULTIPLY: c = '*'; result = KEY_IS_TEXT; break;
    default:
        result = other_key(c, count, command);
        break;
    }
    if (result != KEY_IS_TEXT) return result;
    normal_char(c, inserted_space);
    return KEY_STAYS;
}

int insm_edit(int command, int start_of_line, int32_t count) {
    int restarting = nm_state.resume_insert != 0;
    begin_insertion(command, start_of_line, count, restarting);
    // "r" with a count replaced count characters by one line break.
    if (command == 'r') count = 1;

    int16_t inserted_space = FALSE;
    int last_key = 0;
    for (;;) {
        if (insm_state.moved) count = 0;
        else cur_window->set_wanted_col = TRUE;
        show_screen();

        int c = key_get_safe();
        if (c == CTRL_BSL) {
            // CTRL-\ CTRL-N leaves the mode; CTRL-\ and another key is text.
            ++input_state.mapping_off;
            int next = key_get_safe();
            --input_state.mapping_off;
            if (next == CTRL_N) {
                count = 0;
                insm_escape(&count, command);
                return FALSE;
            }
            key_unget(next);
        }

        KeyResult result;
        if (c == CTRL_V || c == CTRL_Q) {
            redo_append_key(CTRL_V);
            int lit = insm_literal();
            if (lit >= 0) insm_special(lit, FALSE, TRUE);
            result = KEY_STAYS;
            c = CTRL_V;
        } else if (start_selection_key(c)) {
            result = KEY_STAYS;
        } else {
            result = do_key(c, &count, command, last_key, &inserted_space);
        }
        if (result == KEY_LEAVES) return FALSE;
        if (result == KEY_LEAVES_FOR_COMMAND) return TRUE;
        if (insm_state.moved) inserted_space = FALSE;
        last_key = c;
    }
}
