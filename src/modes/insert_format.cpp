// Inserting typed characters, and breaking the line at 'textwidth' while
// typing (also used by the format operator with c = 0).
//
// A character is inserted only after insm_restart_after_move (undo saved,
// insertion restarted after a cursor key). Typed printable characters that
// wait in the typeahead are inserted together with the first one, up to
// 100, so that a long stretch of typing changes the line once per batch.
#include <cstdio>
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "modes/insert_private.h"
#include "modes/lines.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

#define BATCH_MAX 100

static Pos& cursor() { return cur_window->cursor; }

// A space or a TAB.
static int is_blank_c(int c) { return c == ' ' || c == '\t'; }

static int fo_has(int flag) {
    const char* fo = cur_buffer->p_formatoptions;
    return fo && strchr(fo, flag) != nullptr;
}


int insm_text_width(int force) {
    int width = (int)cur_buffer->p_textwidth;
    if (width == 0 && cur_buffer->p_wrapmargin) {
        width = scr_grid.columns - (int)cur_buffer->p_wrapmargin;
        if (width < 0) width = 0;
    }
    if (force && width == 0) {
        width = scr_grid.columns - 1;
        if (width > 79) width = 79;
    }
    return width;
}

// Byte column of the character that covers screen column vcol of the
// cursor line (the NUL when the line is shorter).
static int col_at_vcol(const char* line, int vcol) { return scr_win_col_byte(cur_window, line, vcol, nullptr); }

// ---------------------------------------------------------------------------
// Breaking the line

// Where to break the cursor line: the first blank of the last run of blanks
// that starts at or before want_col, searching back from the cursor (a word
// longer than the width is not broken: the first blank after it is taken).
// -1 when there is none. *text_col receives the column after the blanks.
static int find_break(const char* line, int start_col, int want_col, int* text_col) {
    int limit_to_start = (fo_has('b') || fo_has('v')) && cursor().lnum == insm_state.start_pos.lnum;
    int found = -1;
    int col = start_col;
    while (col > 0 && (!limit_to_start || col >= insm_state.start_pos.col)) {
        if (is_blank_c((uint8_t)line[col])) {
            int end = col;
            while (col > 0 && is_blank_c((uint8_t)line[col])) --col;
            if (col == 0 && is_blank_c((uint8_t)line[col])) break;   // only blanks before the text
            found = col + 1;
            *text_col = end + 1;
            if (found <= want_col) break;
            continue;
        }
        --col;
    }
    return found;
}

// One break: the blanks at found go, the rest of the line moves to a new
// line with the indent 'autoindent' and second_indent give it; the cursor
// keeps its place in the moved text.
static int break_at(int found, int text_col, int start_col, int second_indent) {
    int offset = start_col - text_col;
    if (offset < 0) offset = 0;
    cursor().col = (ColNr)found;
    if (ln_open_line(FORWARD, TRUE, TRUE, insm_state.next_indent) == FAIL) return FAIL;
    if (second_indent >= 0) ln_set_indent(second_indent, TRUE);
    int len = (int)strlen(ml_get_curline());
    int col = cursor().col + offset;
    cursor().col = (ColNr)(col > len ? len : col);
    return OK;
}

static void format_line(int c, int width, int force, int second_indent) {
    int first_line = TRUE;
    while (!main_flags.interrupt_pending) {
        int vcol = insm_cursor_vcol() + (c ? char_cells(c) : 0);
        if (c == 0 && !force) break;
        if (c == 0) {
            // Formatting a whole line: its end is what must fit.
            cursor().col = (ColNr)strlen(ml_get_curline());
            vcol = insm_cursor_vcol();
        }
        if (vcol <= width) break;
        if (!force && !fo_has('t')) break;
        const char* line = ml_get_curline();
        int start_col = cursor().col;
        int want_col = col_at_vcol(line, width);
        int text_col = 0;
        int found = find_break(line, start_col, want_col, &text_col);
        if (found <= 0) break;
        if (break_at(found, text_col, start_col, first_line ? second_indent : -1) == FAIL) break;
        first_line = FALSE;
        insm_state.auto_indent = FALSE;
    }
    scr_request_redraw(REDRAW_FROM_LINE_BEFORE_CURSOR);
}

static int should_format(int c, int width, int force) {
    if (width <= 0 || insm_state.no_format) return FALSE;
    if (force) return TRUE;
    if (is_blank_c(c)) return FALSE;
    if (insm_is_replace() && *ml_get_cursor() != 0) return FALSE;
    if (cursor().lnum != insm_state.start_pos.lnum) return TRUE;
    return (!fo_has('l') || insm_state.start_width <= width) && (!fo_has('b') || insm_state.first_blank_col <= width);
}

// ---------------------------------------------------------------------------
// Inserting

// Printable characters waiting in the typeahead that may join c in one
// change of the line; they are taken from the typeahead.
static int take_batch(char* batch, int n, int width) {
    int vcol = insm_cursor_vcol() + n;
    while (n < BATCH_MAX && key_available()) {
        int k = key_peek();
        if (k <= 0 || KEY_IS_SPECIAL(k) || mb_is_multi((uint8_t)k) || k == KEY_LEAD || k == KEY_GUI_LEAD || k < ' ' || k == 0x7F || k == '0' || k == '^' || !is_print_char(k)) break;
        if (width > 0 && vcol + 1 >= width) break;
        // A character that can end an abbreviation is typed on its own.
        if (map_state.abbr_list && !is_keyword_char(k)) break;
        key_get_safe();
        batch[n++] = (char)k;
        ++vcol;
    }
    batch[n] = 0;
    return n;
}

void insm_char(int c, int force, int second_indent, int literal) {
    if (insm_restart_after_move() == FAIL) return;
    int width = insm_text_width(force);
    if (should_format(c, width, force)) format_line(c, width, force, second_indent);
    if (c == 0) return;
    insm_state.auto_indent = FALSE;

    if (enc_utf8 && !literal && c >= 0xC2 && c <= 0xF4) {
        // The bytes of one character are inserted (or replace) together.
        char ch[5];
        int n = key_get_char_rest(c, ch);
        ln_ins_char_bytes(ch, n);
        for (int i = 0; i < n; ++i) redo_append_key((uint8_t)ch[i]);
        return;
    }
    if (c >= ' ' && c != 0x7F && c != '0' && c != '^' && !insm_is_replace() && !literal && is_print_char(c) &&
        key_available()) {
        char batch[BATCH_MAX + 1];
        batch[0] = (char)c;
        int n = take_batch(batch, 1, width);
        if (n > 1) {
            ln_ins_str(batch);
            for (int i = 0; i < n; ++i) redo_append_key((uint8_t)batch[i]);
            return;
        }
    }
    ln_ins_char(c);
    if (literal && is_digit(c)) {
        // Three digits, so that a digit typed next cannot join the code.
        char code[8];
        snprintf(code, sizeof code, "%03d", c);
        redo_append_string(code);
    } else {
        redo_append_key(c);
    }
}

void insm_special(int key, int allow_modifier, int literal) {
    (void)allow_modifier;
    if (KEY_IS_SPECIAL(key) || (input_state.key_modifiers && literal)) {
        // The key goes in as its name; the last character of the name is
        // inserted as a typed character.
        char name[64];
        snprintf(name, sizeof name, "%s", key_to_name(key, literal ? input_state.key_modifiers : 0));
        int len = (int)strlen(name);
        if (len == 0) return;
        key = (uint8_t)name[len - 1];
        if (len > 1) {
            if (insm_restart_after_move() == FAIL) return;
            name[len - 1] = 0;
            ln_ins_str(name);
            redo_append_string(name);
            literal = FALSE;
        }
    }
    insm_char(key, FALSE, -1, literal);
}
