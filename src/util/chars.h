// Character classes, printable forms, display cells and number parsing.
#pragma once

#include "core/types.h"

struct Window;

#define CLASS_CELLS 0x03
#define CLASS_PRINT 0x04
#define CLASS_IDENT 0x08
#define CLASS_FNAME 0x10

extern uint8_t char_class[256];
extern int16_t classes_initialised;

// Rebuilds the class table and the current buffer's keyword table from
// 'isident', 'isprint', 'isfname' and 'iskeyword'; FAIL for a malformed value.
int classes_build();
// The printable form of a byte or special key, in a static buffer that the
// next call overwrites.
const char* char_form(int c);
int char_cells(int c);
// The printable form of the character at p in text (of several bytes with
// "utf-8"), in a static buffer; *bytes gets its length. The form has one
// byte per cell, but for a character of "utf-8" shown as itself: then it is
// the character's UTF-8.
const char* text_char_form(const char* p, int* bytes);
// Upper-case and lower-case forms of every byte in the Windows character
// set, as the system converts them (os_init_case_tables fills them).
extern uint8_t upper_table[256];
extern uint8_t lower_table[256];
// Screen columns within a line stop growing at CELLS_MAX, far beyond the
// largest screen (0x7FFF x 0x7FFF cells), so that a huge 'tabstop' cannot
// overflow and a column plus a count of cells still fits an int.
#define CELLS_MAX 0x3FFFFFFF
// a + b for two cell counts of 0 .. CELLS_MAX, saturating at CELLS_MAX.
int cells_add(int a, int b);
// A column as the 16-bit fields of a window hold it: at most 0x7FFF.
int16_t cells_to_col16(int cells);
int text_cells(const char* s);
// Class tests for bytes; FALSE for values above 255.
int is_ident_char(int c);
int is_file_char(int c);
int is_print_char(int c);
int is_keyword_char(int c);   // the current buffer's keyword characters
int is_digit(int c);
char* skip_white(const char* s);
char* skip_to_white(const char* s);
// A backslash or CTRL-V keeps the next character in the word.
char* skip_to_white_escaped(const char* s);
char* skip_digits(const char* s);
// A decimal number with an optional "-"; *s moves past it.
int32_t read_number(const char** s);
// Only spaces, tabs, carriage returns and line feeds.
int is_blank_line(const char* s);
// Decimal, octal ("0" kind) or hexadecimal ('x'/'X' kind) number at s;
// length counts the sign and any "0x". Only decimal numbers take the sign.
void parse_number(const char* s, int allow_octal, int allow_hex, int* kind, int* length,
                  int32_t* signed_value, uint32_t* unsigned_value);
int hex_digit_value(int c);
