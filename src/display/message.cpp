// Placeholder messages: written to the standard error stream.
#include "display/message.h"

#include <cstdarg>
#include <cstdio>

int16_t mp_row, mp_col, command_row, append_messages, scrolled_lines, need_hit_return,
    hit_return_deferred, in_key_read, line_has_output, message_started, rows_before_more,
    no_more_prompt, quit_listing, errors_off, error_shown, error_on_display,
    kept_message_attr, history_suspended, redirect_paused, info_column;
char* kept_message;
const char* sourcing_name;
int32_t sourcing_lnum;

int mp_show(const char* text) { return mp_show_attr(text, 0); }
int mp_show_attr(const char* text, int attr) { fprintf(stderr, "%s\n", text); return TRUE; }
int mp_show_fmt(const char* fmt, ...) {
    va_list ap; va_start(ap, fmt); vfprintf(stderr, fmt, ap); va_end(ap); fputc('\n', stderr); return TRUE;
}
int mp_show_fmt_attr(int attr, const char* fmt, ...) {
    va_list ap; va_start(ap, fmt); vfprintf(stderr, fmt, ap); va_end(ap); fputc('\n', stderr); return TRUE;
}
int mp_error(const char* text) { error_shown = TRUE; fprintf(stderr, "%s\n", text); return TRUE; }
int mp_error_str(const char* fmt, const char* str) {
    error_shown = TRUE; fprintf(stderr, fmt, str ? str : "[NULL]"); fputc('\n', stderr); return TRUE;
}
int mp_error_num(const char* fmt, int32_t n) {
    error_shown = TRUE; fprintf(stderr, fmt, (long)n); fputc('\n', stderr); return TRUE;
}
const char* mp_show_trunc(const char* text, int force, int attr) { mp_show_attr(text, attr); return text; }
void mp_begin() {}
void mp_clear_to_end() {}
void mp_clear_cmdline() {}
int mp_end() { return TRUE; }
void mp_check_last_col() {}
void mp_putc(int c) { fputc(c, stderr); }
void mp_putc_attr(int c, int attr) { fputc(c, stderr); }
void mp_puts(const char* text) { fputs(text, stderr); }
void mp_puts_attr(const char* text, int attr) { fputs(text, stderr); }
void mp_puts_heading(const char* text) { fputs(text, stderr); }
void mp_put_number(int32_t n) { fprintf(stderr, "%ld", (long)n); }
int mp_put_trans(const char* text) { fputs(text, stderr); return 0; }
int mp_put_trans_attr(const char* text, int attr) { fputs(text, stderr); return 0; }
int mp_put_trans_len(const char* text, int len, int attr) { fprintf(stderr, "%.*s", len, text); return len; }
void mp_put_home_shortened(const char* file_name) { fputs(file_name, stderr); }
void mp_put_long(const char* text, int attr) { fputs(text, stderr); }
void mp_put_long_len(const char* text, int len, int attr) { fprintf(stderr, "%.*s", len, text); }
int mp_put_keys(const char* keys, int space_as_name) { fputs(keys, stderr); return 0; }
const char* mp_key_to_text(const char** keys_cursor, int space_as_name) { return ""; }
void mp_put_line(const char* text) { fputs(text, stderr); }
void mp_history_add(const char* text, int len, int attr) {}
void mp_history_show() {}
void mp_hit_return_prompt(int redraw) { need_hit_return = FALSE; }
void mp_repeat_prompt() {}
int mp_yes_no_question(const char* question, int direct) { return 'n'; }
void mp_report_lines(int32_t n) {}
void mp_beep() {}
void mp_redirect_write(const char* text) {}
