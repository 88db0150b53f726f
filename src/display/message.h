// Messages, errors, listings and the prompts that keep them on the screen.
#pragma once

#include "util/types.h"

#define MSG_HIST 0x1000   // attribute flag: also add the text to the history

extern int16_t mp_row;
extern int16_t mp_col;
extern int16_t command_row;
extern int16_t append_messages;
extern int16_t scrolled_lines;
extern int16_t need_hit_return;
extern int16_t hit_return_deferred;
extern int16_t in_key_read;
extern int16_t line_has_output;
extern int16_t message_started;
extern int16_t rows_before_more;
extern int16_t no_more_prompt;
extern int16_t quit_listing;
extern int16_t errors_off;
extern int16_t error_shown;
extern int16_t error_on_display;
extern char* kept_message;
extern int16_t kept_message_attr;
extern int16_t history_suspended;
extern int16_t redirect_paused;
extern int16_t info_column;

// Current sourcing context: the file (or "command line", or an environment
// variable's name) whose commands are being executed, and the line number.
extern const char* sourcing_name;
extern int32_t sourcing_lnum;

int mp_show(const char* text);
int mp_show_attr(const char* text, int attr);
int mp_show_fmt(const char* fmt, ...);
int mp_show_fmt_attr(int attr, const char* fmt, ...);
int mp_error(const char* text);
int mp_error_str(const char* fmt, const char* str);
int mp_error_num(const char* fmt, int32_t n);
const char* mp_show_trunc(const char* text, int force, int attr);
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
void mp_put_number(int32_t n);
int mp_put_trans(const char* text);
int mp_put_trans_attr(const char* text, int attr);
int mp_put_trans_len(const char* text, int len, int attr);
void mp_put_home_shortened(const char* file_name);
void mp_put_long(const char* text, int attr);
void mp_put_long_len(const char* text, int len, int attr);
int mp_put_keys(const char* keys, int space_as_name);
const char* mp_key_to_text(const char** keys_cursor, int space_as_name);
void mp_put_line(const char* text);
void mp_history_add(const char* text, int len, int attr);
void mp_history_show();
void mp_hit_return_prompt(int redraw);
void mp_repeat_prompt();
int mp_yes_no_question(const char* question, int direct);
void mp_report_lines(int32_t n);
void mp_beep();
void mp_redirect_write(const char* text);
