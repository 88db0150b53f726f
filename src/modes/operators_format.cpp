// The format operator "gq" without 'formatprg': the lines of each paragraph
// are joined and broken again at the text width.
//
// Lines are broken here at the last blank before the text width (or the
// first one after it when a word is longer), the way Insert mode breaks
// text while typing: the new line gets the indent of the paragraph's first
// line with 'autoindent', or of its second line with 'formatoptions' "2".
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/cells.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

void opr_note_lines_changed();

// The formatting width, as Insert mode breaks lines (with force: never 0).
static int text_width() { return insm_text_width(TRUE); }

// The line starts with an nroff macro named in list (pairs of characters,
// a space standing for no second character).
static int is_macro(const char* line, const char* list) {
    if (line[0] != '.' || !list) return FALSE;
    for (const char* p = list; p[0]; p += p[1] ? 2 : 1) {
        if (line[1] != p[0]) continue;
        char second = p[1] ? p[1] : ' ';
        if ((second == ' ' && (line[2] == 0 || line[2] == ' ')) || line[2] == second) return TRUE;
        if (!p[1]) break;
    }
    return FALSE;
}

static int ends_paragraph(LineNr lnum) {
    const char* line = ml_get_line(lnum);
    return *line == 0 || is_macro(line, p_paragraphs) || is_macro(line, p_sections);
}

// An indent `width` cells wide: TABs where 'expandtab' is off, then spaces.
static void add_indent(GrowText* text, int width) {
    int ts = cur_buffer->p_tabstop > 0 ? (int)cur_buffer->p_tabstop : 8;
    if (!cur_buffer->p_expandtab) {
        grow_text_add_fill(text, '\t', width / ts);
        width %= ts;
    }
    grow_text_add_fill(text, ' ', width);
}

// Breaks line lnum, whose text is `line` (a copy), once where the text
// width is passed: TRUE when it became two lines.
static int break_once(LineNr lnum, int tw, int next_indent, const char* line) {
    int len = (int)strlen(line);
    // Where the text width is passed.
    int vcol = 0, over = -1;
    for (int i = 0; i < len; i += mb_len(line + i)) {
        vcol += scr_win_char_cells(cur_window, line + i, vcol);
        if (vcol > tw) {
            over = i;
            break;
        }
    }
    if (over < 0) return FALSE;
    int indent_end = 0;
    while (indent_end < len && (line[indent_end] == ' ' || line[indent_end] == '\t')) ++indent_end;
    // The last blank at or before it, after the indent; else the first after.
    int brk = -1;
    for (int i = over; i > indent_end; --i)
        if (line[i] == ' ' || line[i] == '\t') {
            brk = i;
            break;
        }
    if (brk < 0)
        for (int i = over + 1; i < len; ++i)
            if (line[i] == ' ' || line[i] == '\t') {
                brk = i;
                break;
            }
    if (brk < 0) return FALSE;
    int head_end = brk;
    while (head_end > indent_end && (line[head_end - 1] == ' ' || line[head_end - 1] == '\t')) --head_end;
    int tail = brk;
    while (tail < len && (line[tail] == ' ' || line[tail] == '\t')) ++tail;
    if (tail >= len) {
        char* p = text_save_n(line, head_end);
        if (p) ml_change_line(lnum, p, FALSE);
        return FALSE;
    }
    GrowText rest{};
    add_indent(&rest, next_indent);
    grow_text_add_str(&rest, line + tail);
    char* rest_text = grow_text_take(&rest);
    if (!rest_text) return FALSE;
    // The rest goes in first, so that a failure loses nothing.
    int inserted = ml_insert_line(lnum, rest_text, (int32_t)strlen(rest_text) + 1, FALSE);
    mem_free(rest_text);
    if (inserted == FAIL) return FALSE;
    char* head = text_save_n(line, head_end);
    if (head) ml_change_line(lnum, head, FALSE);
    mark_shift_lines(lnum + 1, MARK_DELETED, 1, 0);
    return TRUE;
}

// Breaks line lnum at the text width; returns the number of lines it
// became.
static LineNr break_line(LineNr lnum, int tw, int next_indent) {
    LineNr made = 1;
    for (;;) {
        char* line = text_save(ml_get_line(lnum));
        int broke = line && break_once(lnum, tw, next_indent, line);
        mem_free(line);
        if (!broke) return made;
        ++lnum;
        ++made;
    }
}

void opr_format(OperatorArgs* oap) {
    Window* w = cur_window;
    LineNr old_count = cur_buffer->store.line_count;
    if (u_save_range(oap->start.lnum - 1, oap->end.lnum + 1) == FAIL) return;
    int tw = text_width();
    cur_buffer->change_start = oap->start;
    int second_from_2 = cur_buffer->p_formatoptions && strchr(cur_buffer->p_formatoptions, '2');

    LineNr l = oap->start.lnum;
    LineNr last = oap->end.lnum;
    while (l <= last && !main_flags.interrupt_pending) {
        if (ends_paragraph(l)) {
            ++l;
            continue;
        }
        int first_indent = ln_get_indent_of(l);
        int next_indent = cur_buffer->p_autoindent ? first_indent : 0;
        if (second_from_2 && l < last && !ends_paragraph(l + 1)) next_indent = ln_get_indent_of(l + 1);
        w->cursor = Pos{l, 0};
        while (l < last && !ends_paragraph(l + 1)) {
            break_check_counted();
            if (main_flags.interrupt_pending) break;
            if (opr_join_one(TRUE, FALSE) == FAIL) {
                mp_beep();
                break;
            }
            --last;
            if (line_cells(ml_get_line(l)) > 3 * tw) {
                // A long joined line is broken now, to keep it short.
                LineNr n = break_line(l, tw, next_indent);
                l += n - 1;
                last += n - 1;
                w->cursor = Pos{l, 0};
            }
        }
        LineNr n = break_line(l, tw, next_indent);
        last += n - 1;
        l += n;
    }
    buffer_set_changed();
    w->cursor = Pos{l - 1 < oap->start.lnum ? oap->start.lnum : l - 1, 0};
    if (w->cursor.lnum > last) w->cursor.lnum = last;
    if (oap->end_moved_back && w->cursor.lnum < cur_buffer->store.line_count) ++w->cursor.lnum;
    ln_begin_line(BOL_NONBLANK);
    opr_note_lines_changed();
    mp_report_lines(cur_buffer->store.line_count - old_count);
    cur_buffer->change_end = w->cursor;
}
