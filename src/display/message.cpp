// Message output: the core writer, starting and ending a message, shown and
// error messages, their truncation, and the copy to the redirection file.
#include "display/message.h"

#include <cstdarg>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message_private.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/typeahead.h"
#include "os/env.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

// The state as the editor starts.
static MessageState starting_state() {
    MessageState s = {};
    s.info_column = 80;
    s.key_source = key_get;
    s.raw_key_source = key_read_raw;
    return s;
}

MessageState mp_state = starting_state();
static char* undrawn_line;    // the typed-ahead line, while mp_state.message_area_stale
static int16_t undrawn_row;   // the row it starts on

// Depth of mp_show_attr calls: a message given while a message is being
// shown is still shown, one given at the third level is dropped.
static int16_t nesting;

// Receives the text of formatted messages.
static char format_buffer[IO_BUFFER_SIZE];

// Holds the kept message.
static char kept_buffer[IO_BUFFER_SIZE];

// Column of the redirection file, and the file it belongs to.
static int32_t redirect_col;
static FILE* redirect_col_file;

// A message was started without a newline on the screen: the next text
// copied to the redirection file starts a new line there. Starts without
// text between them (a command line's message sequence, then its first
// message) make one new line, not empty lines.
static int16_t redirect_newline_due;

int mp_screen_usable() { return full_screen_active && scr_valid(FALSE); }

int mp_cells(int c) {
    int n = char_cells(c);
    return n < 1 ? 1 : n;
}

void mp_compute_command_row() {
    int32_t height = p_cmdheight < 1 ? 1 : p_cmdheight;
    int32_t row = scr_grid.rows - height;
    if (row < 0) row = 0;
    mp_state.command_row = (int16_t)row;
}

void mp_keep_message(const char* text, int attr) {
    if (text == nullptr) {
        mp_state.kept_message = nullptr;
        return;
    }
    size_t n = strlen(text);
    if (n >= sizeof kept_buffer) n = sizeof kept_buffer - 1;
    memmove(kept_buffer, text, n);
    kept_buffer[n] = 0;
    mp_state.kept_message = kept_buffer;
    mp_state.kept_message_attr = (int16_t)attr;
}

void mp_redirect_write(const char* text) {
    FILE* f = mp_state.redirect_file;
    if (f == nullptr || mp_state.redirect_paused || *text == 0) return;
    if (f != redirect_col_file) {
        redirect_col_file = f;
        redirect_col = 0;
    }
    if (redirect_newline_due) {
        redirect_newline_due = FALSE;
        if (*text != '\n' && *text != '\r') {
            fputc('\n', f);
            redirect_col = 0;
        }
    }
    if (*text != '\n' && *text != '\r')
        for (; redirect_col < mp_state.col; ++redirect_col) fputc(' ', f);
    fputs(text, f);
    for (const char* s = text; *s != 0; ++s) {
        if (*s == '\r' || *s == '\n')
            redirect_col = 0;
        else if (*s == '\t')
            redirect_col = (redirect_col / 8 + 1) * 8;
        else
            ++redirect_col;
    }
}

// Set while the standard error stream holds a message line without its end.
static int16_t stderr_line_open;

// Output written without a screen while the editor starts, kept for the
// screen: records of a 16-bit attribute and a NUL-terminated text.
static GrowArray held_output = {0, 0, 1, 256, nullptr};
static int16_t holding_output;
static const int HELD_OUTPUT_MAX = 16000;

void mp_hold_output(int on) { holding_output = (int16_t)on; }

static void hold_text(const char* text, int attr) {
    int n = (int)strlen(text);
    if (held_output.len + n + 3 > HELD_OUTPUT_MAX || grow_ensure(&held_output, n + 3) == FAIL) return;
    char* at = (char*)held_output.data + held_output.len;
    at[0] = (char)(attr & 0xFF);
    at[1] = (char)((attr >> 8) & 0xFF);
    memcpy(at + 2, text, (size_t)n + 1);
    held_output.len = (int16_t)(held_output.len + n + 3);
    held_output.room = (int16_t)(held_output.room - (n + 3));
}

int mp_show_held_output() {
    holding_output = FALSE;
    char* data = (char*)held_output.data;
    int len = held_output.len;
    grow_init(&held_output, 1, 256);
    if (len == 0 || !mp_screen_usable()) {
        mem_free(data);
        return FALSE;
    }
    mp_state.message_started = FALSE;
    mp_begin();
    for (int i = 0; i + 2 < len;) {
        int attr = (uint8_t)data[i] | (uint8_t)data[i + 1] << 8;
        const char* text = data + i + 2;
        mp_puts_attr(text, attr);
        i += 2 + (int)strlen(text) + 1;
    }
    mp_clear_to_end();
    mem_free(data);
    return TRUE;
}

// Output while there is no screen: to the standard error stream, nothing at
// all in silent batch mode. The stream is a host text stream: lines end in a
// plain newline. While the editor starts, the output is also kept for the
// screen.
static void write_without_screen(const char* text, int attr) {
    if (holding_output) hold_text(text, attr);
    for (const char* s = text; *s != 0; ++s) {
        if (!main_modes.silent_batch) {
            fputc(*s, stderr);
            stderr_line_open = *s != '\n';
        }
        if (*s == '\r' || *s == '\n')
            mp_state.col = 0;
        else
            ++mp_state.col;
    }
    mp_state.line_has_output = TRUE;
}

void mp_end_stderr_line() {
    if (stderr_line_open) fputc('\n', stderr);
    stderr_line_open = FALSE;
}

// Scroll the whole screen up one row to make room for message output.
// Returns FALSE when the user stopped the listing at the more prompt.
static int scroll_for_output() {
    scr_delete_lines(0, 0, 1, scr_grid.rows, TRUE);
    mp_state.row = (int16_t)(scr_grid.rows >= 2 ? scr_grid.rows - 2 : 0);
    if (mp_state.col >= scr_grid.columns) mp_state.col = (int16_t)(scr_grid.columns - 1);
    ++mp_state.scrolled_lines;
    mp_state.need_hit_return = TRUE;
    scr_request_redraw_all(REDRAW_ALL_LINES);
    scr_state.cmdline_redraw_due = TRUE;
    if (mp_state.command_row > 0 && !main_modes.ex_mode_on) --mp_state.command_row;
    if (p_more && --mp_state.rows_before_more == 0 && nm_state.edit_state != MODE_HIT_RETURN && !mp_state.no_more_prompt &&
        !main_modes.ex_mode_on)
        return !mp_more_prompt();
    return TRUE;
}

// Moves the message cursor on by cells, to the next row at the right edge.
static void advance_cursor(int cells) {
    mp_state.line_has_output = TRUE;
    mp_state.col = (int16_t)(mp_state.col + cells);
    if (mp_state.col >= scr_grid.columns) {
        mp_state.col = 0;
        if (mp_state.row < scr_grid.rows - 1) ++mp_state.row;
    }
}

// Hands the character at s to the screen at the message cursor and moves
// the cursor past it. With "utf-8" a wide character that finds one column
// left shows ">" in each half, as in a window, so that the command line's
// columns stay those of its text. Gives its bytes.
static int put_char(const char* s, int attr) {
    int cells;
    int len = scr_put_text_char(s, mp_state.row, mp_state.col, attr, &cells);
    if (cells == 2 && mp_state.col == scr_grid.columns - 1) {
        advance_cursor(1);   // the screen showed the first ">"
        scr_put_text_char(">", mp_state.row, mp_state.col, attr, &cells);
    }
    advance_cursor(cells);
    return len;
}

static void draw_undrawn_line();

static int16_t batch_printing;   // the output goes to standard output

int mp_batch_print_begin() {
    if (!main_modes.silent_batch) return FALSE;
    ++batch_printing;
    mp_state.line_has_output = FALSE;
    return TRUE;
}

void mp_batch_print_end(int began) {
    if (!began) return;
    --batch_printing;
    fputc('\n', stdout);
    fflush(stdout);
    mp_state.line_has_output = FALSE;
    mp_state.col = 0;
}

void mp_puts_attr(const char* text, int attr) {
    if (batch_printing) {
        fputs(text, stdout);
        return;
    }
    mp_redirect_write(text);
    if (attr & MSG_HIST) {
        attr &= ~MSG_HIST;
        mp_history_add(text, -1, attr);
    }
    if (mp_state.scrolled_lines) mp_state.need_hit_return = TRUE;
    if (!mp_screen_usable()) {
        write_without_screen(text, attr);
        return;
    }
    mp_state.message_started = TRUE;
    if (mp_state.message_area_stale && *text != 0) {
        // Output below the line puts the line above it; output in its place
        // clears the area, as it would clear the drawn line.
        if (*text == '\n') draw_undrawn_line();
        mp_state.message_area_stale = FALSE;
        mp_clear_to_end();
        mem_free(undrawn_line);
        undrawn_line = nullptr;
    }
    for (const char* s = text; *s != 0; ++s) {
        int c = (uint8_t)*s;
        // On the last row a newline, the last column or a TAB that would
        // reach it first scroll the screen: the bottom-right cell is never
        // written.
        if (mp_state.row >= scr_grid.rows - 1 &&
            (c == '\n' || mp_state.col >= scr_grid.columns - 1 ||
             (c == '\t' && mp_state.col >= ((scr_grid.columns - 1) & ~7)))) {
            if (mp_state.no_more_prompt && mp_state.rows_before_more == 0) break;
            if (!scroll_for_output()) {
                mp_state.row = (int16_t)(scr_grid.rows - 1);
                mp_state.col = 0;
                return;
            }
        }
        if (c == '\n') {
            mp_state.line_has_output = FALSE;
            mp_state.col = 0;
            if (mp_state.row < scr_grid.rows - 1) ++mp_state.row;
        } else if (c == '\r') {
            mp_state.col = 0;
        } else if (c == '\b') {
            if (mp_state.col > 0) --mp_state.col;
        } else if (c == '\t') {
            do put_char(" ", attr);
            while (mp_state.col & 7);
        } else {
            s += put_char(s, attr) - 1;
        }
    }
    mp_check_last_col();
}

void mp_keep_undrawn_line(const char* prompt, const char* text, int len) {
    mem_free(undrawn_line);
    size_t plen = strlen(prompt);
    undrawn_line = (char*)mem_alloc((int32_t)(plen + (size_t)len + 1), FALSE);
    if (undrawn_line == nullptr) return;
    memcpy(undrawn_line, prompt, plen);
    memcpy(undrawn_line + plen, text, (size_t)len);
    undrawn_line[plen + (size_t)len] = 0;
    undrawn_row = mp_state.row;
}

// Draws the kept line at its row; the message cursor stays after it. The
// drawing is no output: it goes to no redirection file.
static void draw_undrawn_line() {
    mp_state.message_area_stale = FALSE;
    char* line = undrawn_line;
    undrawn_line = nullptr;
    // A command that made the screen smaller left the row behind.
    if (line == nullptr || !mp_screen_usable() || undrawn_row >= scr_grid.rows) {
        mem_free(line);
        return;
    }
    int16_t saved_paused = mp_state.redirect_paused;
    mp_state.redirect_paused = TRUE;
    mp_state.row = undrawn_row;
    mp_state.col = 0;
    mp_put_trans(line);
    mp_clear_to_end();
    mp_state.redirect_paused = saved_paused;
    mem_free(line);
}

void mp_draw_undrawn_line() {
    if (!mp_state.message_area_stale) return;
    // The line was the last thing drawn; the message state stays as its
    // commands left it, as after a line drawn while it was typed.
    int16_t row = mp_state.row, col = mp_state.col;
    int16_t output = mp_state.line_has_output, started = mp_state.message_started;
    draw_undrawn_line();
    mp_state.row = row;
    mp_state.col = col;
    mp_state.line_has_output = output;
    mp_state.message_started = started;
}

void mp_check_last_col() {
    if (mp_state.row >= scr_grid.rows - 1 && mp_state.col >= mp_state.info_column) {
        mp_state.need_hit_return = TRUE;
        scr_state.cmdline_redraw_due = TRUE;
    }
}

void mp_begin() {
    mp_state.kept_message = nullptr;
    int newline_done = FALSE;
    if (mp_state.append_messages == 0 && full_screen_active) {
        mp_state.row = mp_state.command_row;
        mp_state.col = 0;
    } else if (mp_state.line_has_output) {
        mp_putc('\n');
        newline_done = TRUE;
        if (!main_modes.ex_mode_on) mp_state.command_row = mp_state.row;
    }
    if (!mp_state.message_started) mp_state.rows_before_more = mp_state.command_row;
    mp_state.line_has_output = FALSE;
    scr_cursor_off();
    if (!newline_done) redirect_newline_due = TRUE;
}

void mp_clear_to_end() {
    if (!mp_screen_usable()) return;
    scr_fill(mp_state.row, mp_state.row + 1, mp_state.col, scr_grid.columns, ' ', ' ', 0);
    scr_fill(mp_state.row + 1, scr_grid.rows, 0, scr_grid.columns, ' ', ' ', 0);
}

void mp_clear_cmdline() {
    // Without a screen there is no command line to clear: a new line starts.
    if (!mp_screen_usable() && mp_state.line_has_output && mp_state.col > 0) write_without_screen("\n", 0);
    mp_state.row = mp_state.command_row;
    mp_state.col = 0;
    mp_clear_to_end();
}

int mp_end() {
    if (mp_state.need_hit_return && !main_flags.app_is_exiting && nm_state.edit_state != MODE_CMDLINE) {
        mp_hit_return_prompt(FALSE);
        return FALSE;
    }
    tc_flush();
    return TRUE;
}

char* mp_shorten_middle(const char* text, int room) {
    if (room < 4) return nullptr;
    char* buf = (char*)mem_alloc(room + 1, FALSE);
    if (buf == nullptr) return nullptr;
    const uint8_t* s = (const uint8_t*)text;
    int len = (int)strlen(text);
    room -= 3;

    // The head: characters while the width is below half the room, less
    // the last one taken.
    int width = 0;
    int head = 0;
    while (head < len && width < room / 2) width += mp_cells(s[head++]);
    if (head > 0) width -= mp_cells(s[--head]);

    // The tail: characters from the end until the width reaches the room,
    // less one when it went beyond.
    int tail = len;
    while (tail > head && width < room) width += mp_cells(s[--tail]);
    if (width > room) width -= mp_cells(s[tail++]);

    memcpy(buf, text, (size_t)head);
    memcpy(buf + head, "...", 3);
    memcpy(buf + head + 3, text + tail, (size_t)(len - tail) + 1);
    return buf;
}

// Cells the messages may use from mp_state.command_row to the end of the screen.
static int message_room() {
    return (scr_grid.rows - mp_state.command_row - 1) * scr_grid.columns + mp_state.info_column;
}

int mp_show(const char* text) { return mp_show_attr(text, 0); }

int mp_show_attr(const char* text, int attr) {
    if (text == nullptr) return TRUE;
    attr &= ~MSG_HIST;
    if (nesting >= 2) return TRUE;
    ++nesting;

    // The kept message shown again after a redraw is in the history already.
    if (!(text == mp_state.kept_message && (text[0] == '<' || mp_history_last_is(text))))
        mp_history_add(text, -1, attr);

    char* shortened = nullptr;
    if (mp_state.append_messages == 0 && !mp_state.need_hit_return && !main_modes.ex_mode_on && opt_shortmess_has('T')) {
        int room = message_room() - 1;
        if (text_cells(text) > room) {
            shortened = mp_shorten_middle(text, room);
            if (shortened != nullptr) text = shortened;
        }
    }

    mp_begin();
    mp_put_trans_lines(text, attr);
    mp_clear_to_end();
    int stayed = mp_end();
    mem_free(shortened);
    --nesting;
    return stayed;
}

void mp_show_warning(const char* text, int attr) {
    if (mp_show_attr(text, attr) && !mp_state.scrolled_lines) mp_keep_message(text, attr);
    mp_state.line_has_output = FALSE;
    mp_state.col = 0;
}

int mp_show_fmt(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(format_buffer, sizeof format_buffer, fmt, ap);
    va_end(ap);
    return mp_show_attr(format_buffer, 0);
}

int mp_show_fmt_attr(int attr, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(format_buffer, sizeof format_buffer, fmt, ap);
    va_end(ap);
    return mp_show_attr(format_buffer, attr);
}

char* mp_trunc_front(char* text, int force) {
    if (force || (opt_shortmess_has('t') && !main_modes.ex_mode_on)) {
        // With no room at all (the command line below the screen's last
        // row) the text is cut to its "<" and nothing more.
        int len = (int)strlen(text);
        int n = len - message_room() + 1;
        if (n > len - 1) n = len - 1;
        if (n > 0) {
            text += n;
            *text = '<';
        }
    }
    return text;
}

char* mp_show_trunc(char* text, int force, int attr) {
    mp_history_add(text, -1, attr);
    text = mp_trunc_front(text, force);
    int16_t saved = mp_state.history_suspended;
    mp_state.history_suspended = TRUE;
    int stayed = mp_show_attr(text, attr);
    mp_state.history_suspended = saved;
    return stayed ? text : nullptr;
}

// While a command file is sourced, name the file and the line before its
// errors: the file once for a run of errors from it, the line again for
// each new line.
static void show_source_heading(int error_attr) {
    int name_differs = source_state.source_name != nullptr &&
                       (mp_state.heading_file == nullptr || strcmp(source_state.source_name, mp_state.heading_file) != 0);
    if (source_state.source_name != nullptr && (name_differs || source_state.source_line != mp_state.heading_line)) {
        ++mp_state.hit_return_deferred;
        if (name_differs) {
            static const char fmt[] = "Error detected while processing %s:";
            size_t size = sizeof fmt + strlen(source_state.source_name);
            char* heading = (char*)mem_alloc((int32_t)size, FALSE);
            if (heading != nullptr) {
                snprintf(heading, size, fmt, source_state.source_name);
                mp_show_attr(heading, error_attr);
                mem_free(heading);
            }
        }
        if (source_state.source_line != 0) {
            char line[32];
            snprintf(line, sizeof line, "line %4ld:", (long)source_state.source_line);
            mp_show_attr(line, hlg_attr('n'));
        }
        mp_state.heading_line = source_state.source_line;
        --mp_state.hit_return_deferred;
    }
    if (name_differs || source_state.source_name == nullptr) {
        mem_free(mp_state.heading_file);
        mp_state.heading_file = nullptr;
        if (source_state.source_name != nullptr) {
            size_t size = strlen(source_state.source_name) + 1;
            mp_state.heading_file = (char*)mem_alloc((int32_t)size, FALSE);
            if (mp_state.heading_file != nullptr) memcpy(mp_state.heading_file, source_state.source_name, size);
        }
    }
}

int mp_error(const char* text) {
    if (mp_state.errors_off) return TRUE;
    ++mp_state.errors_given;
    if (main_flags.global_running) ++main_flags.global_running;   // ends the ":global" loop
    if (p_errorbells)
        mp_beep();
    else
        input_flush(FALSE);
    mp_state.error_shown = TRUE;
    mp_state.error_on_display = TRUE;
    ++mp_state.append_messages;
    int attr = hlg_attr('e');
    if (mp_state.scrolled_lines) mp_state.need_hit_return = TRUE;
    show_source_heading(attr);
    int stayed = mp_show_attr(text, attr);
    // In Insert mode the error holds the last row in place of the mode
    // message, which a redraw still due would put back over it at once: it
    // comes back with the next redraw that asks for it.
    if (stayed && (nm_state.edit_state & MODE_INSERT) && !mp_state.scrolled_lines) scr_state.cmdline_redraw_due = FALSE;
    return stayed;
}

int mp_error_str(const char* fmt, const char* str) {
    if (str == nullptr)
        str = "[NULL]";
    else if (strlen(fmt) + strlen(str) >= IO_BUFFER_SIZE)
        str = "[string too long]";
    // The text put in (a file name, a command) shows a newline as "^@";
    // only the message's own newlines start a line.
    char shown[IO_BUFFER_SIZE];
    if (strchr(str, '\n')) {
        mp_copy_newlines_shown(shown, sizeof shown, str);
        str = shown;
    }
    snprintf(format_buffer, sizeof format_buffer, fmt, str);
    return mp_error(format_buffer);
}

int mp_error_num(const char* fmt, int32_t n) {
    snprintf(format_buffer, sizeof format_buffer, fmt, (long)n);
    return mp_error(format_buffer);
}

void mp_reset() {
    mem_free(undrawn_line);
    undrawn_line = nullptr;
    mem_free(mp_state.heading_file);
    mp_history_clear();
    int16_t width = mp_state.info_column;
    mp_state = starting_state();
    mp_state.info_column = width;
    batch_printing = 0;
    redirect_newline_due = FALSE;
    holding_output = FALSE;
    grow_clear(&held_output);
    nesting = 0;
    stderr_line_open = FALSE;
}
