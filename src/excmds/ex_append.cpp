// Adding and replacing lines typed after the command (":append", ":insert",
// ":change") and showing the character under the cursor (":ascii").
#include <cstdio>
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/cmdline.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

// Reads lines one at a time and inserts each after the one before, starting after line `after`.
// The reading stops at a line that is only ".", at an abandoned line (null), or at a failure.
void append_lines(LineNr after, ExGetLine supplier, void* supplier_data) {
    int16_t saved_state = nm_state.edit_state;
    // The edit state is insert mode while the lines are read, and it is put back afterwards.
    nm_state.edit_state = MODE_INSERT;
    LineNr lnum = after;
    int saved_undo = FALSE;
    for (;;) {
        mp_state.append_messages = TRUE;
        mp_state.need_hit_return = FALSE;
        // A supplier given in the command arguments provides the lines. Without one, they are
        // typed on a command line with no prompt character.
        char* line = supplier ? supplier(0, supplier_data, 0) : cl_getline(0);
        mp_state.rows_before_more = (int16_t)(scr_grid.rows - 1);
        if (!line) break;
        if (line[0] == '.' && line[1] == 0) {
            mem_free(line);
            break;
        }
        // Undo is saved once, just before the first line goes in, so a "." typed at once leaves no
        // undo step.
        if (!saved_undo) {
            if (u_save_range(after, after + 1) == FAIL) {
                mem_free(line);
                break;
            }
            saved_undo = TRUE;
        }
        // Marks below the insertion point move down one line for each line added.
        mark_shift_lines(lnum + 1, MARK_DELETED - 1, 1, 0);
        int ok = ml_insert_line(lnum, line, 0, FALSE);
        mem_free(line);
        if (ok == FAIL) break;
        ++lnum;
        buffer_set_changed();
        mp_state.line_has_output = TRUE;
    }
    nm_state.edit_state = saved_state;
    // The change range is recorded only when at least one line went in.
    if (lnum > after) {
        cur_buffer->change_start = Pos{after + 1, 0};
        cur_buffer->change_end = Pos{lnum, 0};
    }
    LineNr cursor = lnum > 0 ? lnum : 1;
    if (cursor > cur_buffer->store.line_count) cursor = cur_buffer->store.line_count;
    cur_window->cursor = Pos{cursor, 0};
    ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);
    mp_state.need_hit_return = FALSE;
    ex_state.ex_printed_self = TRUE;
    scr_request_redraw(REDRAW_ALL_LINES);
}

void ex_append(ExCmdArgs* ea) { append_lines(ea->last_line, ea->supplier, ea->supplier_data); }

void ex_insert(ExCmdArgs* ea) {
    LineNr after = ea->last_line - 1;
    append_lines(after > 0 ? after : 0, ea->supplier, ea->supplier_data);
}

void ex_change(ExCmdArgs* ea) {
    LineNr first = ea->first_line, last = ea->last_line;
    if (first < 1) first = 1;
    // The undo range covers the lines between first - 1 and last + 1, which are the lines about to
    // be replaced.
    if (u_save_range(first - 1, last + 1) == FAIL) return;
    LineNr count = last - first + 1;
    // Marks inside the range are deleted, and marks below it move up by count.
    mark_shift_lines(first, last, MARK_DELETED, -count);
    for (LineNr i = 0; i < count; ++i) {
        // The loop stops once the buffer becomes empty, so deleting every line never removes more
        // than exists.
        if (cur_buffer->store.flags & LS_EMPTY_BUFFER) break;
        ml_remove_line(first, FALSE);
    }
    buffer_set_changed();
    // The new lines go where the removed ones were.
    append_lines(first - 1, ea->supplier, ea->supplier_data);
}

// The form of a byte that 'isprint' does not change: "^X", "^?" or the
// byte itself.
static void raw_form(int c, char* out) {
    // Control bytes add 64, so 1 becomes "^A"; 127 becomes "^?".
    if (c < 32) snprintf(out, 8, "^%c", c + 64);
    else if (c == 127) snprintf(out, 8, "^?");
    else snprintf(out, 8, "%c", c);
}

// A character of UTF-8 text: the character and its code point, then the
// code point of each combining mark on it; a byte that is no character as
// its byte.
static void show_code_points(const char* at) {
    int bytes = mb_len(at);
    int32_t code;
    int seq = utf8_seq(at, &code);
    // A byte that does not start a valid UTF-8 sequence is shown as a single byte.
    if (seq == 0) {
        int c = (uint8_t)*at;
        mp_show_fmt("<%c>  %d,  Hex %02x,  Octal %03o", c, c, c, c);
        return;
    }
    char text[160];
    int n = snprintf(text, sizeof text, "<%.*s> %ld, Hex %04lx, Octal %lo", bytes, at, (long)code, (long)code,
                     (long)code);
    // Each further sequence inside mb_len's length is a combining mark. Marks stop being added
    // when fewer than 24 bytes of the buffer remain.
    for (int i = seq; i < bytes && n < (int)sizeof text - 24; i += seq) {
        seq = utf8_seq(at + i, &code);
        if (seq == 0) break;
        n += snprintf(text + n, sizeof text - (size_t)n, " + %04lx", (long)code);
    }
    mp_show(text);
}

void ex_ascii(ExCmdArgs*) { ex_char_code_message(); }

void ex_char_code_message() {
    const char* text = ml_get_curline();
    if (*text == 0) {
        mp_show("empty line");
        return;
    }
    const char* at = text + cur_window->cursor.col;
    int c = (uint8_t)*at;
    if (mb_is_multi((uint8_t)c) || mb_len(at) > 1) {
        show_code_points(at);
        return;
    }
    // A NUL in the text is stored as a newline, so it is reported as 0.
    if (c == '\n') c = 0;  // the stored form of NUL
    char shown[16], printable[32] = "", meta[32] = "", raw[8];
    snprintf(shown, sizeof shown, "%s", char_form(c));
    // The raw form is added only for control and high bytes that is_print_char accepts, since then
    // the shown form may differ from it.
    if (is_print_char(c) && (c < 32 || c > 126)) {
        raw_form(c, raw);
        snprintf(printable, sizeof printable, "  <%s>", raw);
    }
    // Bytes of 128 and above also get a meta form made from char_form of the byte minus 128.
    if (c >= 128) snprintf(meta, sizeof meta, "  <M-%s>", char_form(c - 128));
    mp_show_fmt("<%s>%s%s  %d,  Hex %02x,  Octal %03o", shown, printable, meta, c, c, c);
}
