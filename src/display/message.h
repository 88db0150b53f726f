// Messages, errors, listings and the prompts that keep them on the screen.
//
// Messages are written into the screen grid at the message cursor
// (mp_state.row, mp_state.col), which starts on the command line at the
// bottom. When output reaches the last row the whole screen scrolls up by
// one row; the windows are redrawn after the user has seen the messages.
// Without a usable screen (before full-screen mode, or after it) messages
// go to the standard error stream.
#pragma once

#include <cstdio>

#include "core/types.h"

#define MSG_HIST 0x1000   // attribute flag: also add the text to the history

// The messages' state: the message cursor, the prompts that are due, the
// kept message, the redirection and the history.
struct MessageHistoryEntry;
struct MessageState {
    int16_t row;   // the message cursor
    int16_t col;
    int16_t command_row;
    int16_t append_messages;
    int16_t scrolled_lines;
    int16_t need_hit_return;
    int16_t hit_return_deferred;
    int16_t in_key_read;
    int16_t line_has_output;
    int16_t message_started;
    int16_t rows_before_more;
    int16_t no_more_prompt;
    int16_t quit_listing;
    int16_t errors_off;
    int16_t error_shown;
    // Errors given so far: a repeating command sees whether one of its
    // repetitions failed.
    int32_t errors_given;
    int16_t error_on_display;
    char* kept_message;
    int16_t kept_message_attr;
    int16_t history_suspended;
    int16_t redirect_paused;
    int16_t info_column;   // equals scr_grid.columns; set again with the grid

    // The command-line area still shows what was there before a command
    // line that was typed ahead and never drawn: the first output of the
    // line's messages clears the area first, as drawing the line would have
    // (see mp_keep_undrawn_line).
    int16_t message_area_stale;

    // The command file and line for which the "Error detected while
    // processing" heading was last shown (owned copy, or null).
    char* heading_file;
    int32_t heading_line;

    // The file of ":redir" (null: none). Message output is copied into it.
    FILE* redirect_file;

    // Where the prompts get their keys: through the typeahead (the
    // hit-return prompt and the yes/no question) or directly from the user
    // (the more prompt and a direct yes/no question). A key of 0 or less
    // means that no key could be read; the prompt then ends as if Return
    // (or "q", or "n") was typed.
    int (*key_source)();
    int (*raw_key_source)();

    MessageHistoryEntry* history;   // the oldest entry
    int16_t history_len;
};
extern MessageState mp_state;

// That line, prompt included, to be drawn where it belongs: before output
// that goes below it (the output then stands under it, as under a line
// typed key by key), or when its commands end without output.
void mp_keep_undrawn_line(const char* prompt, const char* text, int len);
void mp_draw_undrawn_line();

// The messages' reset (the unit tests start from it): mp_state as the
// editor starts (message cursor at the top left, no pending prompt or kept
// message, no history, the key sources of the prompts as they start), but
// for info_column, which follows the screen's width.
void mp_reset();

// One message of the history, oldest first.
struct MessageHistoryEntry {
    MessageHistoryEntry* next;
    char* text;        // owned
    int16_t attr;
};

#define MSG_HISTORY_MAX 20

// The formatting functions take printf formats; a "%ld" takes a long, so a
// 32-bit number is passed as (long)n.
int mp_show(const char* text);
int mp_show_attr(const char* text, int attr);
int mp_show_fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int mp_show_fmt_attr(int attr, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int mp_error(const char* text);
int mp_error_str(const char* fmt, const char* str);
int mp_error_num(const char* fmt, int32_t n);
// Shows text with its front cut when it does not fit: the text itself is
// changed ("<" replaces its new first character). Returns the text shown,
// or null when a hit-return prompt followed.
char* mp_show_trunc(char* text, int force, int attr);
// Ex batch mode ("-es") prints what the printing commands print (":print",
// ":number", ":=", ":set x?") to standard output, a line each, as a line
// editor does in a shell pipe. Between begin (TRUE when batch mode is on)
// and end the output goes there and nowhere else.
int mp_batch_print_begin();
void mp_batch_print_end(int began);
// The front cut alone, for a message shown later: with 'shortmess' "t" (or
// force) the text is cut in place to what fits; returns its new start.
char* mp_trunc_front(char* text, int force);
void mp_begin();
void mp_clear_to_end();
void mp_clear_cmdline();
int mp_end();
void mp_check_last_col();
void mp_putc(int c);
void mp_putc_attr(int c, int attr);
void mp_puts(const char* text);
void mp_puts_attr(const char* text, int attr);
void mp_puts_heading(const char* text);
int mp_put_trans(const char* text);
int mp_put_trans_attr(const char* text, int attr);
int mp_put_trans_len(const char* text, int len, int attr);
// The printable form of a message, each newline in it starting a new line
// (a newline in a file name or a line is shown as "^@" by the others).
int mp_put_trans_lines(const char* text, int attr);
// Copies text into out (room bytes, NUL included) with each newline written
// as "^@", as far as it fits: a name or a line put into a message shows a
// newline so instead of starting a new line. The bytes written.
size_t mp_copy_newlines_shown(char* out, size_t room, const char* text);
void mp_put_home_shortened(const char* file_name);
void mp_put_long(const char* text, int attr);
void mp_put_long_len(const char* text, int len, int attr);
int mp_put_keys(const char* keys, int space_as_name);
const char* mp_key_to_text(const char** keys_cursor, int space_as_name);
void mp_put_line(const char* text);
void mp_history_add(const char* text, int len, int attr);
void mp_history_show();
void mp_history_clear();
// The messages the user has had the chance to read: a typed key marks
// every message before it read; mp_history_unread gives each message
// added after the mark to `each`, oldest first.
void mp_history_mark_read();
void mp_history_unread(void (*each)(const char* text));
void mp_hit_return_prompt(int redraw);
void mp_repeat_prompt();
int mp_yes_no_question(const char* question, int direct);
void mp_report_lines(int32_t n);
void mp_beep();
void mp_redirect_write(const char* text);
// At exit: ends a message line left open on the standard error stream.
void mp_end_stderr_line();

// A warning: shown, kept for the redraw when nothing scrolled, and left for
// the next message to overwrite (the message column goes back to 0).
void mp_show_warning(const char* text, int attr);

// While the editor starts, before its screen is up, the output written to
// the standard error stream is also kept (on: TRUE), so that it can be shown
// on the screen once that is started: mp_show_held_output shows it from the
// command line on (it stops the keeping) and returns TRUE when there was any.
void mp_hold_output(int on);
int mp_show_held_output();

// Make text (copied) the message that the main loop shows again after the
// next redraw.
void mp_keep_message(const char* text, int attr);

// Put mp_state.command_row on the first row of the command-line area,
// 'cmdheight' rows above the bottom of the screen.
void mp_compute_command_row();

// A copy of text, shortened in the middle to at most room cells: its head,
// "...", and its tail. Null when the allocation fails. The caller frees it.
char* mp_shorten_middle(const char* text, int room);

// The messages can be shown on the screen grid (else they go to the
// standard error stream).
int mp_screen_usable();
