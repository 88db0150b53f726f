// Stand-in for Insert mode until it is built: typed characters are inserted
// at the cursor (Replace mode types over the text), <BS> deletes the
// character before the cursor within the inserted text, CR and NL split
// the line, <Del> deletes under the cursor, CTRL-V inserts the next key
// literally, the cursor keys move, and ESC or CTRL-C ends the mode with the
// cursor moved left; a count repeats the inserted text. Abbreviations,
// 'textwidth', indent keys and register insertion are left out. The keys go
// into the redo chain, so that "." repeats the change, and the inserted text
// is kept for register ".".
#include "modes/insert.h"

#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/lines.h"
#include "modes/state.h"
#include "options/option_vars.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"

#define CTRL_C 0x03
#define CTRL_H 0x08
#define CTRL_V 0x16
#define ESC 0x1B

Pos insm_start_pos;
int16_t insm_moved;
int16_t insm_auto_indent;
ColNr insm_auto_indent_end;
LineNr insm_vr_line_count;
int32_t insm_vr_lines_changed;
int16_t rstack_offset;

static GrowArray rstack = {0, 0, 1, 50, nullptr};

void rstack_push(int c) {
    if (rstack.len < rstack_offset) rstack_offset = 0;
    if (grow_ensure(&rstack, 1) == FAIL) return;
    char* p = (char*)rstack.data + rstack.len - rstack_offset;
    memmove(p + 1, p, (size_t)rstack_offset);
    *p = (char)c;
    ++rstack.len;
    --rstack.room;
}

int rstack_pop() {
    if (rstack.len <= 0) return -1;
    --rstack.len;
    ++rstack.room;
    return (uint8_t)((char*)rstack.data)[rstack.len];
}

void rstack_clear() {
    grow_clear(&rstack);
    rstack_offset = 0;
}

int rstack_length() { return rstack.len; }

// --- The last inserted text -----------------------------------------------------

static char* last_text;   // without its ESC; null when nothing was inserted
static GrowArray typed = {0, 0, 1, 80, nullptr};

static void typed_add(int c) {
    if (grow_ensure(&typed, 2) == FAIL) return;
    char* p = (char*)typed.data;
    p[typed.len++] = (char)c;
    p[typed.len] = 0;
    --typed.room;
}

char* insm_last_inserted_copy() { return last_text ? text_save(last_text) : nullptr; }

void insm_set_last(int c) {
    char text[3] = {CTRL_V, (char)c, 0};
    mem_free(last_text);
    last_text = text_save(text);
}

static void keep_typed_text() {
    mem_free(last_text);
    last_text = text_save(typed.len ? (const char*)typed.data : "");
    grow_clear(&typed);
}

// --- Editing -----------------------------------------------------------------------

static Pos& cursor() { return cur_window->cursor; }

static void line_changed() {
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

// The key goes into the redo chain and the inserted text (not while a
// count repeats the insertion).
static void record_key(int c) {
    redo_append_key(c);
    if (!KEY_IS_SPECIAL(c) && !redo_blocked) typed_add(c);
}

// The first change after a cursor key starts a new insertion: "." repeats
// only what is typed from here.
static void restart_after_move() {
    if (!insm_moved) return;
    insm_moved = FALSE;
    insm_start_pos = cursor();
    redo_reset();
    redo_append_string("1i");
    grow_clear(&typed);
}

static int backspace_allows(const char* word) {
    return p_backspace && (strstr(p_backspace, word) != nullptr || !strcmp(p_backspace, "2"));
}

static void insert_char(int c) {
    restart_after_move();
    if (u_save_cursor_line() == FAIL) return;
    ln_ins_char(c);
    record_key(c);
}

static void backspace() {
    restart_after_move();
    Pos start = insm_start_pos;
    if (cursor().col == 0) {
        // Joining with the previous line needs "eol" in 'backspace'.
        if (cursor().lnum <= 1 || !backspace_allows("eol") ||
            (!backspace_allows("start") && cursor().lnum <= start.lnum)) {
            mp_beep();
            return;
        }
        LineNr lnum = cursor().lnum;
        if (u_save_range(lnum - 2, lnum + 1) == FAIL) return;
        --cursor().lnum;
        cursor().col = (ColNr)strlen(ml_get_curline());
        char* joined = (char*)mem_alloc((int32_t)(strlen(ml_get_line(lnum - 1)) + strlen(ml_get_line(lnum)) + 1), TRUE);
        if (!joined) return;
        strcpy(joined, ml_get_line(lnum - 1));
        strcat(joined, ml_get_line(lnum));
        ml_change_line(lnum - 1, joined, FALSE);
        ml_remove_line(lnum, FALSE);
        ln_changed();
        scr_request_redraw(REDRAW_ALL_LINES);
        if (insm_start_pos.lnum == lnum) insm_start_pos = cursor();
    } else {
        if (!backspace_allows("start") && cursor().lnum == start.lnum && cursor().col <= start.col) {
            mp_beep();
            return;
        }
        if (u_save_cursor_line() == FAIL) return;
        --cursor().col;
        if (edit_state == MODE_INSERT) ln_del_char(FALSE);
        line_changed();
        if (cursor().lnum == start.lnum && cursor().col < start.col) insm_start_pos.col = cursor().col;
    }
    record_key(KEY_BS);
}

static void new_line() {
    restart_after_move();
    if (u_save_range(cursor().lnum - 1, cursor().lnum + 1) == FAIL) return;
    if (edit_state & MODE_REPLACE & ~MODE_INSERT) rstack_push(0);
    ln_open_line(FORWARD, TRUE, FALSE, 0);
    record_key('\n');
}

// A cursor key: the insertion so far is what "." repeats.
static void cursor_key(int c) {
    Pos old = cursor();
    switch (c) {
    case KEY_LEFT: if (ln_step_left() == FAIL) mp_beep(); break;
    case KEY_RIGHT:
        if (*ml_get_cursor() != 0) ++cursor().col;
        else mp_beep();
        break;
    case KEY_UP: if (ln_cursor_up(1, TRUE) == FAIL) mp_beep(); break;
    case KEY_DOWN: if (ln_cursor_down(1, TRUE) == FAIL) mp_beep(); break;
    case KEY_HOME: case KEY_K_HOME: case KEY_X_HOME: cursor().col = 0; break;
    case KEY_END: case KEY_K_END: case KEY_X_END: cursor().col = (ColNr)strlen(ml_get_curline()); break;
    default: return;
    }
    if (old.lnum != cursor().lnum || old.col != cursor().col) {
        cur_window->set_wanted_col = TRUE;
        scr_note_cursor_moved(cur_window);
        if (!insm_moved) {
            // The insertion so far is complete: "." repeats it.
            redo_append_key(ESC);
            keep_typed_text();
            insm_moved = TRUE;
        }
    }
}

static void show_screen() {
    if (!stuff_is_empty() || key_available()) return;
    if (pending_redraw) scr_update(pending_redraw);
    else if (cmdline_redraw_due || cmdline_clear_due) scr_mode_message();
    scr_set_cursor();
    scr_cursor_on();
}

static void redo_command(int command, int32_t count) {
    redo_reset();
    if (count > 1) redo_append_number(count);
    switch (command) {
    case 'V': redo_append_string("gR"); break;
    case 'v': redo_append_string("gr"); break;
    case 'g': redo_append_string("gI"); break;
    default: redo_append_key(command); break;
    }
}

int insm_edit(int command, int start_of_line, int32_t count) {
    insm_start_pos = cursor();
    if (start_of_line) insm_start_pos.col = 0;
    insm_moved = FALSE;
    if (command != 0) redo_command(command, command == 'r' ? 1 : count);
    grow_clear(&typed);
    if (command == 'R') edit_state = MODE_REPLACE;
    else if (command == 'V' || command == 'v') edit_state = MODE_VREPLACE;
    else edit_state = MODE_INSERT;
    if (command == 'V' || command == 'v') {
        insm_vr_line_count = cur_buffer->store.line_count;
        insm_vr_lines_changed = 1;
    }
    if (p_showmode) cmdline_redraw_due = TRUE;
    for (;;) {
        show_screen();
        int c = key_get_safe();
        if (c == ESC || c == CTRL_C) {
            if (insm_moved) break;
            if (command != 'r' && command != 'v') redo_append_key(ESC);
            // With a count the inserted text is typed again.
            if (c == ESC && --count > 0 && redo_start_insert() == OK) continue;
            break;
        }
        if (c == CTRL_V) {
            ++mapping_off;
            int lit = key_get_safe();
            --mapping_off;
            redo_append_key(CTRL_V);
            if (!KEY_IS_SPECIAL(lit)) insert_char(lit);
        } else if (c == '\r' || c == '\n' || c == KEY_K_ENTER) {
            new_line();
        } else if (c == KEY_BS || c == CTRL_H) {
            backspace();
        } else if (c == KEY_DEL) {
            if (*ml_get_cursor() == 0 || u_save_cursor_line() == FAIL) {
                mp_beep();
            } else {
                ln_del_char(FALSE);
                line_changed();
                redo_append_key(KEY_DEL);
            }
        } else if (c == KEY_NUL) {
            insert_char('\n');
        } else if (KEY_IS_SPECIAL(c)) {
            cursor_key(c);
        } else {
            insert_char(c);
        }
    }
    // Leaving: the cursor moves back onto the last inserted character.
    redo_unblock();
    if (!insm_moved) keep_typed_text();
    rstack_clear();
    cur_buffer->change_start = insm_start_pos;
    cur_buffer->change_end = cursor();
    edit_state = MODE_NORMAL;
    if (cursor().col > 0) --cursor().col;
    cur_window->set_wanted_col = TRUE;
    if (p_showmode) cmdline_clear_due = TRUE;
    scr_note_cursor_moved(cur_window);
    return FALSE;
}
