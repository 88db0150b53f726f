// Placeholder character classes: ASCII rules until the real tables exist.
#include "util/chars.h"

#include <cstdlib>

uint8_t char_class[256];
int16_t classes_initialised;

int classes_build() { return OK; }
const char* char_form(int c) { static char b[5]; b[0] = (char)c; b[1] = 0; return b; }
int char_cells(int c) { return 1; }
int text_cells(const char* s) { int n = 0; while (*s++) ++n; return n; }
int tab_cells(int c, int col) { return 1; }
int window_tab_cells(Window* win, int c, int col) { return 1; }
int line_cells(const char* s) { return text_cells(s); }
int window_line_cells(Window* win, const char* s) { return text_cells(s); }
void pos_screen_span(Window* win, Pos pos, int* start, int* cursor, int* end) {}
void screen_column_span(Pos pos1, Pos pos2, int* left, int* right) {}
int is_ident_char(int c) { return c == '_' || (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z'); }
int is_file_char(int c) { return c > ' ' && c < 127; }
int is_print_char(int c) { return c >= ' ' && c < 127; }
int is_keyword_char(int c) { return is_ident_char(c); }
int is_digit(int c) { return c >= '0' && c <= '9'; }
char* skip_white(const char* s) { while (*s == ' ' || *s == '\t') ++s; return (char*)s; }
char* skip_to_white(const char* s) { while (*s && *s != ' ' && *s != '\t') ++s; return (char*)s; }
char* skip_to_white_escaped(const char* s) { return skip_to_white(s); }
char* skip_digits(const char* s) { while (is_digit(*s)) ++s; return (char*)s; }
int32_t read_number(const char** s) { char* e; long v = strtol(*s, &e, 10); *s = e; return (int32_t)v; }
int is_blank_line(const char* s) { for (; *s; ++s) if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return FALSE; return TRUE; }
void parse_number(const char* s, int allow_octal, int allow_hex, int* kind, int* length,
                  int32_t* signed_value, uint32_t* unsigned_value) {}
int hex_digit_value(int c) { return 0; }
