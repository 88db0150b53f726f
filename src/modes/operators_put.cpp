// The put commands "p", "P", "gp", "gP", "]p" and "[p": inserting a
// register's text characterwise, linewise or as a block.
//
// The register's lines are only read while the buffer changes; nothing in
// here writes a register, so the pointers into it stay valid.
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "modes/register_clip.h"
#include "modes/registers_private.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

void opr_note_lines_changed();

#define ESC 0x1B

// The text that a put inserts: lines of one of the three kinds.
struct PutText {
    char** lines;
    int32_t count;
    int type;
};

static LineNr last_line() { return cur_buffer->store.line_count; }

// A long put (a large count) looks for an interrupt (CTRL-C, typed or as a
// signal) now and then, and stops there: what was put so far stays, as one
// undo step.
static int put_interrupted() {
    break_check_counted();
    return main_flags.interrupt_pending;
}

// Register "." is typed again: the insert command, the text, ESC.
static void put_inserted_text(int direction, int32_t count, int flags) {
    int cmd = count == -1 ? (direction == FORWARD ? 'o' : 'O') : (direction == FORWARD ? 'a' : 'i');
    if (count < 1) count = 1;
    if (insm_replay_last(cmd, count, FALSE) == FAIL) return;
    if ((flags & PUTF_AFTER_TEXT) && ml_get_cursor()[0] != 0 && ml_get_cursor()[1] != 0) stuff_string("l");
}

// The screen column where a block goes in: after the cursor character for
// a forward put.
static int block_column(int direction) {
    const char* line = ml_get_curline();
    int col = cur_window->cursor.col;
    int vcol = scr_win_col_start(cur_window, line, col);
    if (direction == FORWARD && line[col]) vcol += scr_win_char_cells(cur_window, line + col, vcol);
    return vcol;
}

static void put_block(PutText* t, int direction, int32_t count, int flags) {
    Window* w = cur_window;
    LineNr first = w->cursor.lnum;
    int vcol = block_column(direction);
    int width = 0;
    for (int32_t i = 0; i < t->count; ++i) {
        int c = line_cells(t->lines[i]);
        if (c > width) width = c;
    }
    LineNr bottom = first + t->count;
    if (bottom > last_line() + 1) bottom = last_line() + 1;
    if (u_save_range(first - 1, bottom) == FAIL) return;

    ColNr first_col = 0;
    Pos end_mark = w->cursor;
    for (int32_t i = 0; i < t->count; ++i) {
        LineNr lnum = first + i;
        if (lnum > last_line()) {
            if (ml_insert_line(last_line(), "", 1, FALSE) == FAIL) break;
        }
        const char* line = ml_get_line(lnum);
        // Find the byte where the column is reached.
        int idx = 0, at = 0;
        while (line[idx]) {
            int cw = scr_win_char_cells(cur_window, line + idx, at);
            if (at + cw > vcol) break;
            at += cw;
            idx += mb_len(line + idx);
        }
        int before = 0, after = 0, skip = 0;
        if (!line[idx]) {
            before = vcol - at;   // the line is short: spaces up to the column
        } else if (at < vcol && line[idx] == '\t') {
            // A TAB cut by the column becomes spaces on both sides.
            int cw = tab_cells('\t', at);
            before = vcol - at;
            after = at + cw - vcol;
            skip = 1;
        }
        GrowText nl{};
        grow_text_add(&nl, line, idx);
        grow_text_add_fill(&nl, ' ', before);
        int ins_col = (int)nl.len;
        int tail_empty = line[idx + skip] == 0 && after == 0;
        int cells = line_cells(t->lines[i]);
        for (int32_t k = 0; k < count; ++k) {
            grow_text_add_str(&nl, t->lines[i]);
            if (k < count - 1 || !tail_empty) grow_text_add_fill(&nl, ' ', width - cells);
        }
        int last_char = (int)nl.len - 1;
        grow_text_add_fill(&nl, ' ', after);
        grow_text_add_str(&nl, line + idx + skip);
        char* p = grow_text_take(&nl);
        if (!p || ml_change_line(lnum, p, FALSE) == FAIL) break;
        if (i == 0) first_col = (ColNr)ins_col;
        end_mark = Pos{lnum, (ColNr)(last_char < 0 ? 0 : last_char)};
    }
    buffer_set_changed();
    cur_buffer->change_end = end_mark;
    if (flags & PUTF_AFTER_TEXT) {
        w->cursor.lnum = first + t->count;
        if (w->cursor.lnum > last_line()) w->cursor.lnum = last_line();
        w->cursor.col = 0;
        ln_to_screen_col(vcol + width * count);
        w->set_wanted_col = TRUE;
    } else {
        w->cursor = Pos{first, first_col};
        w->set_wanted_col = TRUE;
    }
    opr_note_lines_changed();
}

// A characterwise text within one line.
static void put_in_line(PutText* t, int direction, int32_t count, int flags) {
    Window* w = cur_window;
    if (u_save_cursor_line() == FAIL) return;
    const char* line = ml_get_curline();
    int len = (int)strlen(line);
    int col = w->cursor.col;
    if (col > len) col = len;
    if (direction == FORWARD && len > 0 && col < len) {
        col += mb_len(line + col);   // after the whole character
        cur_buffer->change_end.col = (ColNr)col;
    }
    GrowText nl{};
    grow_text_add(&nl, line, col);
    for (int32_t k = 0; k < count && !put_interrupted(); ++k) grow_text_add_str(&nl, t->lines[0]);
    int32_t inserted = nl.len - col;
    grow_text_add_str(&nl, line + col);
    char* p = grow_text_take(&nl);
    // On the last character put, or after it (for "gp" and when Insert
    // mode goes on); an empty text leaves the cursor where it went in, which
    // may be the end of the line.
    int end = col + (int)inserted;
    if (p && inserted > 0 && !(flags & PUTF_AFTER_TEXT) && !nm_state.resume_insert) end = mb_prev(p, end);
    if (inserted == 0) end = col;
    if (!p || ml_change_line(w->cursor.lnum, p, FALSE) == FAIL) return;
    buffer_set_changed();
    if (end < 0) end = 0;
    w->cursor.col = (ColNr)end;
    w->set_wanted_col = TRUE;
    cur_buffer->change_end = w->cursor;
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

// Changes the indent of every put line by the same amount, so that the
// first non-empty one gets `indent`.
static void reindent_put_lines(LineNr first, LineNr last, int indent) {
    Window* w = cur_window;
    Pos saved = w->cursor;
    int delta = 0;
    int found = FALSE;
    for (LineNr l = first; l <= last && !found; ++l)
        if (*ml_get_line(l)) {
            delta = indent - ln_get_indent_of(l);
            found = TRUE;
        }
    if (!found || delta == 0) return;
    for (LineNr l = first; l <= last; ++l) {
        if (*ml_get_line(l) == 0) continue;
        int now = ln_get_indent_of(l) + delta;
        w->cursor = Pos{l, 0};
        ln_set_indent(now < 0 ? 0 : now, TRUE);
    }
    w->cursor = saved;
}

static void free_made_lines(char** made, int32_t count) {
    for (int32_t j = 0; j < count; ++j) mem_free(made[j]);
    mem_free(made);
}

// Linewise text, or characterwise text of several lines.
static void put_lines(PutText* t, int direction, int32_t count, int flags, int indent) {
    Window* w = cur_window;
    LineNr lnum = w->cursor.lnum;
    char** made = nullptr;  // characterwise: the lines made, owned; the first replaces the cursor line
    int32_t made_count = 0;
    LineNr after;          // new lines go after this line
    int put_col = 0;       // characterwise: where the text starts in the first line
    Pos end_mark;
    int after_col = 0;     // characterwise: the column after the text in the last line

    if (t->type == MOTION_LINE) {
        after = direction == FORWARD ? lnum : lnum - 1;
        if (u_save_range(after, after + 1) == FAIL) return;
    } else {
        if (u_save_cursor_line() == FAIL) return;
        const char* line = ml_get_curline();
        int len = (int)strlen(line);
        int col = w->cursor.col;
        if (col > len) col = len;
        if (direction == FORWARD && len > 0 && col < len) col += mb_len(line + col);
        put_col = col;
        // The cursor line up to the column, the text, and the rest of the
        // cursor line after its last line.
        int64_t lines = (int64_t)count * (t->count - 1) + 1;
        if (lines * (int64_t)sizeof(char*) <= INT32_MAX)
            made = (char**)mem_alloc((int32_t)(lines * (int64_t)sizeof(char*)), TRUE);
        if (!made) return;
        GrowText cur{};
        grow_text_add(&cur, line, col);
        for (int32_t k = 0; k < count && !put_interrupted(); ++k)
            for (int32_t i = 0; i < t->count; ++i) {
                if (i > 0) made[made_count++] = grow_text_take(&cur);
                grow_text_add_str(&cur, t->lines[i]);
            }
        end_mark.col = (ColNr)(cur.len == 0 ? 0 : mb_prev(cur.text, cur.len));
        after_col = cur.len;
        grow_text_add_str(&cur, line + col);
        made[made_count++] = grow_text_take(&cur);
        int complete = TRUE;
        for (int32_t j = 0; j < made_count; ++j) complete = complete && made[j];
        if (!complete || ml_change_line(lnum, made[0], FALSE) == FAIL) {
            if (complete) made[0] = nullptr;  // the line store had it
            free_made_lines(made, made_count);
            return;
        }
        made[0] = nullptr;
        after = lnum;
    }

    int32_t added = 0;
    if (t->type == MOTION_LINE) {
        for (int32_t k = 0; k < count && added == k * t->count && !put_interrupted(); ++k)
            for (int32_t i = 0; i < t->count; ++i) {
                const char* text = t->lines[i];
                if (ml_insert_line(after + added, text, (int32_t)strlen(text) + 1, FALSE) == FAIL) break;
                ++added;
            }
    } else {
        for (int32_t j = 1; j < made_count; ++j) {
            if (ml_insert_line(after + added, made[j], (int32_t)strlen(made[j]) + 1, FALSE) == FAIL) break;
            ++added;
        }
        free_made_lines(made, made_count);
    }
    buffer_set_changed();
    if (added > 0) mark_shift_lines(after + 1, MARK_DELETED, added, 0);

    if (t->type == MOTION_LINE) {
        LineNr first = after + 1;
        LineNr last = after + added;
        if (flags & PUTF_INDENT) reindent_put_lines(first, last, indent);
        cur_buffer->change_start = Pos{first, 0};
        int l = added > 0 ? (int)strlen(ml_get_line(last)) : 0;
        cur_buffer->change_end = Pos{last, (ColNr)(l > 0 ? l - 1 : 0)};
        if (flags & PUTF_AFTER_TEXT) {
            w->cursor = Pos{last + 1, 0};
            if (w->cursor.lnum > last_line()) w->cursor.lnum = last_line();
        } else {
            w->cursor = Pos{first, 0};
            ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
        }
    } else {
        LineNr last = lnum + added;
        end_mark.lnum = last;
        cur_buffer->change_end = end_mark;
        if (flags & PUTF_AFTER_TEXT) w->cursor = Pos{last, (ColNr)after_col};
        else w->cursor = Pos{lnum, (ColNr)put_col};
    }
    w->set_wanted_col = TRUE;
    opr_note_lines_changed();
    mp_report_lines(added);
}

void reg_put(int name, int direction, int32_t count, int flags) {
    Window* w = cur_window;
    name = reg_default_name(name);
    if (name == '*') reg_clip_fetch();
    int indent = (flags & PUTF_INDENT) ? ln_get_indent() : 0;

    cur_buffer->change_start = w->cursor;
    cur_buffer->change_end = w->cursor;
    if (direction == FORWARD) cur_buffer->change_start.col += mb_len(ml_get_cursor());

    if (name == '.') {
        put_inserted_text(direction, count, flags);
        return;
    }

    PutText t = {nullptr, 0, MOTION_CHAR};
    char* special = nullptr;
    int allocated = FALSE;
    if (reg_special(name, &special, &allocated, TRUE)) {
        if (!special) return;
        t.lines = &special;
        t.count = 1;
    } else {
        reg_select(name, FALSE);
        t.lines = reg_state.current->lines;
        t.count = reg_state.current->op_lines;
        t.type = reg_state.current->type;
    }
    if (count == -1) {
        t.type = MOTION_LINE;
        count = 1;
    }
    if (!t.lines || t.count == 0) {
        char nm[2] = {(char)(name ? name : '"'), 0};
        mp_error_str("Nothing in register %s", nm);
        return;
    }
    if (count < 1) count = 1;

    if (t.type == MOTION_BLOCK) put_block(&t, direction, count, flags);
    else if (t.type == MOTION_CHAR && t.count == 1 && !(flags & PUTF_INDENT)) put_in_line(&t, direction, count, flags);
    else put_lines(&t, direction, count, flags, indent);

    if (allocated) mem_free(special);

    if ((flags & PUTF_AFTER_TEXT) && !(nm_state.edit_state & MODE_INSERT) && !nm_state.resume_insert) {
        const char* line = ml_get_curline();
        int len = (int)strlen(line);
        if (len > 0 && w->cursor.col >= len) w->cursor.col = (ColNr)mb_prev(line, len);
    }
}
