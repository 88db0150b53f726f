// The identifier commands: "*", "#", K, CTRL-] and their "g" forms take the
// identifier under the cursor; "gd" and "gD" look for its definition.
#include <cstdio>
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "modes/normal_private.h"
#include "search/motions.h"
#include "search/search.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

static Pos& cursor() { return cur_window->cursor; }



// Finds the word at or after the cursor and returns its length, with *start set to its first byte,
// or returns 0 after an error message. With FIND_IDENT the first pass looks for keyword
// characters. When FIND_STRING is also set and no keyword turns up, a second pass takes the run of
// non-blanks instead. Example: on "  foo.bar" with the cursor at column 0 and FIND_IDENT, the scan
// skips to column 2 and returns 3 for "foo".
int ident_under_cursor(const char** start, int find_type) {
    const char* line = ml_get_curline();
    int col = cursor().col;
    int i;
    for (i = (find_type & FIND_IDENT) ? 0 : 1; i < 2; ++i) {
        while (line[col] && (i == 0 ? !is_keyword_char((uint8_t)line[col]) : is_white((uint8_t)line[col]))) ++col;
        // Backs up to the start of the word, so a cursor in the middle of a word still gets all of
        // it.
        while (col > 0 && (i == 0 ? is_keyword_char((uint8_t)line[col - 1])
                                  : (!is_white((uint8_t)line[col - 1]) &&
                                     (!(find_type & FIND_IDENT) || !is_keyword_char((uint8_t)line[col - 1])))))
            --col;
        // Stops after the first pass unless strings are allowed and no keyword character was
        // found; i then records which kind of run to measure.
        if (!(find_type & FIND_STRING) || is_keyword_char((uint8_t)line[col])) break;
    }
    if (line[col] == 0 || (!is_keyword_char((uint8_t)line[col]) && !(find_type & FIND_STRING))) {
        mp_error((find_type & FIND_STRING) ? "No string under cursor" : "No identifier under cursor");
        return 0;
    }
    *start = line + col;
    int len = 0;
    // i is 0 only when the keyword pass broke out; otherwise the length is the run of non-blanks.
    if (i == 0) {
        while (is_keyword_char((uint8_t)line[col + len])) ++len;
    } else {
        while (line[col + len] && !is_white((uint8_t)line[col + len])) ++len;
    }
    return len;
}

// The Visual text of one line; Visual mode ends. FAIL (with a beep) for
// more than one line.
static int visual_text(CommandArgs* cap, const char** start, int* len) {
    // With an exclusive selection the character at the later end is not selected, so that end
    // steps back one character; this moves the real cursor or anchor.
    if (vis_state.kind != 'V' && nm_sel_exclusive() && !(vis_state.anchor.lnum == cursor().lnum && vis_state.anchor.col == cursor().col)) {
        Pos* later = (vis_state.anchor.lnum < cursor().lnum || (vis_state.anchor.lnum == cursor().lnum && vis_state.anchor.col < cursor().col))
                         ? &cursor()
                         : &vis_state.anchor;
        if (later->col > 0) later->col = (ColNr)mb_prev(ml_get_line(later->lnum), later->col);
    }
    if (vis_state.anchor.lnum != cursor().lnum) {
        nm_cancel_op_beep(cap->oap);
        return FAIL;
    }
    const char* line = ml_get_curline();
    if (vis_state.kind == 'V') {
        *start = line;
        *len = (int)strlen(line);
    } else {
        int a = vis_state.anchor.col, b = cursor().col;
        if (b < a) {
            int t = a;
            a = b;
            b = t;
        }
        *start = line + a;
        *len = b - a + (line[b] == 0 ? 0 : mb_len(line + b));
    }
    nm_end_visual();
    scr_request_redraw(REDRAW_INVERTED);
    return OK;
}

// Appends the identifier with the escapes: a backslash before the
// characters of `escaped`, CTRL-V before bytes outside 32..126.
static void append_escaped(char* buf, size_t size, const char* text, int len, const char* escaped, int ctrl_v) {
    size_t n = strlen(buf);
    // n + 3 < size leaves room for an escape, the byte and the terminating NUL, so long text is
    // cut short rather than written past buf.
    for (int i = 0; i < len && n + 3 < size; ++i) {
        int c = (uint8_t)text[i];
        // A byte gets either a backslash or a CTRL-V, never both.
        if (escaped && c && strchr(escaped, c)) buf[n++] = '\\';
        else if (ctrl_v && (c < 32 || c > 126)) buf[n++] = CTRL_V;
        buf[n++] = (char)c;
    }
    buf[n] = 0;
}

void nv_ident(CommandArgs* cap) {
    OperatorArgs* oap = cap->oap;
    int key = cap->cmd_key;
    int g_cmd = key == 'g';
    if (g_cmd) key = cap->arg_key;
    if (key == POUND) key = '#';
    const char* text = nullptr;
    int len = 0;
    // Only these keys can take their text from a one-line Visual area. visual_text ends Visual
    // mode, so the refusal check that follows only sees a pending operator.
    if (key == ']' || key == CTRL_RSB || key == 'K') {
        if (vis_state.active && visual_text(cap, &text, &len) == FAIL) return;
        if (nm_refuse_op_or_visual(oap)) return;
    }
    if (!text) {
        int type = (key == '*' || key == '#' || key == 'K') ? FIND_IDENT | FIND_STRING : FIND_IDENT;
        len = ident_under_cursor(&text, type);
        // ident_under_cursor has already shown the error message.
        if (len == 0) {
            nm_cancel_op(oap);
            return;
        }
    }
    int is_man = p_keywordprg && !strcmp(p_keywordprg, "man");
    int is_man_s = p_keywordprg && !strcmp(p_keywordprg, "man -s");
    char buf[1100];
    buf[0] = 0;
    if (key == '*' || key == '#') {
        // The search starts at the identifier, so it finds the next one.
        mark_set_context();
        // The context mark records the old position before the cursor moves to the identifier's
        // start.
        cursor().col = (ColNr)(text - ml_get_curline());
        const char* line = ml_get_curline();
        text = line + cursor().col;
        int word = is_keyword_char((uint8_t)text[0]);
        // "*" on foo searches for \<foo\>, while "g*" searches for plain foo; a word bound is
        // added only at an end that is a keyword character.
        if (!g_cmd && word) strcpy(buf, "\\<");
        append_escaped(buf, sizeof buf, text, len, p_magic ? "/?.*~[^$\\" : "/?^$\\", FALSE);
        if (!g_cmd && is_keyword_char((uint8_t)text[len - 1])) strcat(buf, "\\>");
        search_state.skip_smartcase_next = TRUE;
        oap->motion_kind = MOTION_CHAR;
        oap->inclusive = FALSE;
        cur_window->set_wanted_col = TRUE;
        // "*" searches forward and "#" backward, count times.
        int r = search_command(key == '*' ? '/' : '?', buf, cap->count_or_one,
                               SRCH_ECHO | SRCH_MSG | SRCH_NFMSG | SRCH_HISTORY, oap);
        nm_cursor_line_changed();
        if (r == 0) nm_cancel_op(oap);
        return;
    }
    // The count is put before the command, except for K with a man program, which takes the count
    // as the manual section: count 3 with "man -s" gives ":! man -s 3 " before the word, and no
    // count turns "man -s" into plain "man".
    if (cap->count_given && !(key == 'K' && (is_man || is_man_s))) {
        stuff_prepare();
        stuff_number(cap->count_given);
    }
    if (key == 'K') {
        if (!p_keywordprg || !*p_keywordprg) {
            strcpy(buf, ":he ");
        } else {
            snprintf(buf, sizeof buf, ":! %s ", (!cap->count_given && is_man_s) ? "man" : p_keywordprg);
            if (cap->count_given && (is_man || is_man_s))
                snprintf(buf + strlen(buf), sizeof buf - strlen(buf), "%ld ", (long)cap->count_given);
        }
        // Backslashes guard characters that the shell command line treats specially; for ":he"
        // only bytes outside 32..126 get CTRL-V.
        append_escaped(buf, sizeof buf, text, len, *p_keywordprg ? " \t\\\"|" : nullptr, TRUE);
    } else {
        // "]" and "g]" list matches with ":ts"; in a help buffer CTRL-] opens help; "g CTRL-]"
        // uses ":tj".
        if (key == ']') strcpy(buf, ":ts ");
        else if (cur_buffer->is_help) strcpy(buf, ":he ");
        else if (g_cmd) strcpy(buf, ":tj ");
        else strcpy(buf, ":ta ");
        append_escaped(buf, sizeof buf, text, len, nullptr, TRUE);
    }
    stuff_string(buf);
    // The newline runs the command line that was stuffed.
    stuff_string("\n");
}

// gd (from the start of the function) and gD (from line 1).
void nm_goto_definition(CommandArgs* cap, int from_first_line) {
    OperatorArgs* oap = cap->oap;
    const char* text;
    int len = ident_under_cursor(&text, FIND_IDENT);
    if (len == 0) {
        nm_cancel_op_beep(oap);
        return;
    }
    char pattern[600];
    // 250 bytes plus the word bounds and the NUL fit easily in the 600-byte pattern.
    if (len > 250) len = 250;
    snprintf(pattern, sizeof pattern, is_keyword_char((uint8_t)*text) ? "\\<%.*s\\>" : "%.*s", len, text);
    Pos old = cursor();
    int16_t saved_wrapscan = p_wrapscan;
    int16_t saved_smartcase = p_smartcase;
    // The search must not wrap from the end back to the top, and the identifier is matched without
    // smartcase; both options are restored right after the search.
    p_wrapscan = FALSE;
    p_smartcase = FALSE;
    if (from_first_line || paragraph_move(nullptr, BACKWARD, 1, '{', FALSE) == FAIL) {
        mark_set_context();
        cursor().lnum = 1;
    } else {
        // Up to the blank line before the function.
        while (cursor().lnum > 1 && *skip_white(ml_get_curline()) != 0) --cursor().lnum;
    }
    cursor().col = 0;
    Pos pos = cursor();
    int ok = search_buffer(cur_buffer, &pos, FORWARD, pattern, 1, SRCH_START | SRCH_KEEP, PAT_LAST);
    p_wrapscan = saved_wrapscan;
    p_smartcase = saved_smartcase;
    if (ok == FAIL || pos.lnum >= old.lnum) {
        cursor() = old;
        nm_cancel_op_beep(oap);
    } else {
        cursor() = pos;
        cur_window->set_wanted_col = TRUE;
    }
    nm_cursor_line_changed();
}
