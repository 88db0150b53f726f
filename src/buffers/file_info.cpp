// The file information message (CTRL-G) and the cursor information message
// (g CTRL-G).
#include "buffers/file_info.h"

#include <cstdio>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/cells.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "os/env.h"
#include "os/paths.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

// The size of the message buffer, terminating NUL included.
#define INFO_SIZE 1025

// An unset 'shortmess' holds no flags.
static int shortmess_has(int c) { return p_shortmess && strchr(p_shortmess, c) != nullptr; }

static int buffer_is_empty(Buffer* buf) {
    return buf->store.line_count <= 1 && *ml_get(buf, 1, FALSE) == 0;
}

// "%d" when the column (in characters) and the screen column agree, else
// "%d-%d".
static void column_form(char* out, size_t size, int col, int screen_col) {
    // The two columns differ after a tab or a wide character: character 5 shown at screen column
    // 12 gives "5-12".
    if (col == screen_col) snprintf(out, size, "%d", col);
    else snprintf(out, size, "%d-%d", col, screen_col);
}

// The cursor's column in characters, from 1.
static int cursor_char_col() { return mb_count(ml_get_curline(), cur_window->cursor.col) + 1; }

static int cursor_screen_col() {
    int shown = 0;
    // The second output of pos_screen_span is the cursor's screen column. Callers add 1 to it.
    pos_screen_span(cur_window, cur_window->cursor, nullptr, &shown, nullptr);
    return shown;
}

static size_t name_part(char* buf, int full, int short_home) {
    Buffer* b = cur_buffer;
    size_t len = 0;
    // "full" of 2 or more puts "buf 3: " before the quoted name.
    if (full >= 2) len += (size_t)snprintf(buf, INFO_SIZE, "buf %d: ", b->number);
    buf[len++] = '"';
    // The short name is used only when not asked for the full one and when the buffer has one.
    const char* name = (full || !b->name) ? b->full_name : b->name;
    if (!name || !*name) {
        snprintf(buf + len, INFO_SIZE - len, "No File");
    } else {
        env_shorten_home(short_home ? b : nullptr, name, buf + len, (int)(INFO_SIZE - len), TRUE);
    }
    // The length returned excludes the closing quote, which file_info_message writes.
    return strlen(buf);
}

void file_info_message(int full, int short_home, int no_truncate) {
    // The buffer is static, so the text outlives the call.
    static char info[INFO_SIZE];
    Buffer* b = cur_buffer;
    size_t len = name_part(info, full, short_home);
    int changed = b->changed;
    int readonly = b->p_readonly;
    int flagged = b->flags & (BUF_NOT_EDITED | BUF_NEW_FILE | BUF_READ_ERROR | BUF_LINES_SPLIT);
    // The closing quote comes first, then the flags. The trailing blank is added only when
    // something follows the quote: a changed read-only buffer with 'm' and 'r' in 'shortmess'
    // gives "\" [+][RO] ".
    snprintf(info + len, INFO_SIZE - len, "\"%s%s%s%s%s%s%s",
             changed ? (shortmess_has('m') ? " [+]" : " [Modified]") : " ",
             (b->flags & BUF_NOT_EDITED) ? "[Not edited]" : "",
             (b->flags & BUF_NEW_FILE) ? "[New file]" : "",
             (b->flags & BUF_READ_ERROR) ? "[Read errors]" : "",
             (b->flags & BUF_LINES_SPLIT) ? "[long lines split]" : "",
             readonly ? (shortmess_has('r') ? "[RO]" : "[readonly]") : "",
             (changed || readonly || flagged) ? " " : "");
    len = strlen(info);
    // An empty buffer gets this text instead of the line and column part.
    if (buffer_is_empty(b)) {
        snprintf(info + len, INFO_SIZE - len, "--No lines in buffer--");
    } else {
        LineNr lnum = cur_window->cursor.lnum;
        LineNr count = b->store.line_count;
        char col[40];
        column_form(col, sizeof col, cursor_char_col(), cursor_screen_col() + 1);
        snprintf(info + len, INFO_SIZE - len, "line %ld of %ld --%d%%-- col %s", (long)lnum, (long)count,
                 (int)((int64_t)lnum * 100 / count), col);
    }
    len = strlen(info);
    // The argument part is added only with two or more arguments and at least 35 bytes left.
    if (arglist_state.arg_count > 1 && INFO_SIZE - len >= 35) {
        int index = cur_window->arg_index;
        const char* arg = index < arglist_state.arg_count ? arglist_state.arg_list[index] : nullptr;
        // When the buffer's file is not the current argument, the index is put in parentheses: "
        // (file (2) of 5)" rather than " (file 2 of 5)".
        int same = arg && b->full_name && path_compare(arg, b->full_name, TRUE) == PATH_SAME;
        snprintf(info + len, INFO_SIZE - len, same ? " (%s%d of %d)" : " (%s(%d) of %d)",
                 shortmess_has('f') ? "" : "file ", index + 1, arglist_state.arg_count);
    }
    // Without truncation the message may scroll. Otherwise it is cut to fit.
    if (no_truncate) {
        mp_show(info);
    } else {
        mp_show_trunc(info, FALSE, 0);
    }
}

void cursor_info_message() {
    Buffer* b = cur_buffer;
    if (buffer_is_empty(b)) {
        mp_show("--No lines in buffer--");
        return;
    }
    // A "dos" file format counts two bytes per line end, any other format one.
    int eol_size = b->p_fileformat && !strcmp(b->p_fileformat, "dos") ? 2 : 1;
    LineNr count = b->store.line_count;
    LineNr cursor_line = cur_window->cursor.lnum;
    int64_t total = 0, char_nr = 0;
    int64_t next_check = 100000;
    int cursor_line_len = 0, cursor_line_width = 0;
    for (LineNr lnum = 1; lnum <= count; ++lnum) {
        const char* line = ml_get(b, lnum, FALSE);
        int len = (int)strlen(line);
        if (lnum == cursor_line) {
            // char_nr is a byte offset from 1: bytes before the line plus the cursor's byte column
            // plus one.
            char_nr = total + cur_window->cursor.col + 1;
            cursor_line_len = mb_count(line, len);
            cursor_line_width = window_line_cells(cur_window, line);
        }
        total += len + eol_size;
        // Every 100000 bytes, typed keys are checked. An interrupt returns without any message.
        if (total >= next_check) {
            next_check = total + 100000;
            break_check();
            if (main_flags.interrupt_pending) return;
        }
    }
    // In binary mode, a last line without an end of line takes one line ending off the total.
    if (b->p_binary && !b->p_endofline) total -= eol_size;
    char col[40], line_col[40];
    column_form(col, sizeof col, cursor_char_col(), cursor_screen_col() + 1);
    // The line's length in characters and its width in cells, shown as "5-12" when they differ.
    column_form(line_col, sizeof line_col, cursor_line_len, cursor_line_width);
    char info[200];
    snprintf(info, sizeof info, "Col %s of %s; Line %ld of %ld; Char %ld of %ld", col, line_col, (long)cursor_line,
             (long)count, (long)char_nr, (long)total);
    mp_show(info);
}
