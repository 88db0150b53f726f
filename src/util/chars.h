// Character classes, printable forms, display cells and number parsing.
#pragma once

#include "util/types.h"

struct Window;

#define CLASS_CELLS 0x03
#define CLASS_PRINT 0x04
#define CLASS_IDENT 0x08
#define CLASS_FNAME 0x10

extern uint8_t char_class[256];
extern int16_t classes_initialised;

int classes_build();
const char* char_form(int c);
int char_cells(int c);
int text_cells(const char* s);
int tab_cells(int c, int col);
int window_tab_cells(Window* win, int c, int col);
int line_cells(const char* s);
int window_line_cells(Window* win, const char* s);
void pos_screen_span(Window* win, Pos pos, int* start, int* cursor, int* end);
void screen_column_span(Pos pos1, Pos pos2, int* left, int* right);
int is_ident_char(int c);
int is_file_char(int c);
int is_print_char(int c);
int is_keyword_char(int c);
int is_digit(int c);
char* skip_white(const char* s);
char* skip_to_white(const char* s);
char* skip_to_white_escaped(const char* s);
char* skip_digits(const char* s);
int32_t read_number(const char** s);
int is_blank_line(const char* s);
void parse_number(const char* s, int allow_octal, int allow_hex, int* kind, int* length,
                  int32_t* signed_value, uint32_t* unsigned_value);
int hex_digit_value(int c);
