// Character classes, printable forms, display cells and number parsing.
//
// One class byte per byte value says how many screen cells the byte takes and
// whether it is printable, an identifier character or a file-name character.
// The keyword characters are kept per buffer. Both are rebuilt from
// 'isident', 'isprint', 'isfname' and the buffer's 'iskeyword'.
#include "util/chars.h"

#include <algorithm>
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "util/mbchar.h"

uint8_t upper_table[256];
uint8_t lower_table[256];

#define CTRL_V 0x16

// The table before any option was applied: control characters and bytes
// from 127 up take two cells, 32-126 one cell and are printable.
static void classes_reset(uint8_t* table) {
    for (int c = 0; c < 256; ++c) table[c] = (c >= 32 && c <= 126) ? (1 | CLASS_PRINT) : 2;
}

// Starts out in the reset state so that widths are sensible even before the
// options have been applied; classes_initialised tells whether they were.
uint8_t char_class[256];
int16_t classes_initialised;

static const bool char_class_ready = (classes_reset(char_class), true);

static int is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One character of a class list: a decimal number or the character itself.
// A number is held at 1000 so that a long one cannot wrap into range.
static int class_list_char(const char** p) {
    if (!is_digit((uint8_t)**p)) return (uint8_t)*(*p)++;
    int n = 0;
    for (; is_digit((uint8_t)**p); ++*p) {
        n = n * 10 + (**p - '0');
        if (n > 1000) n = 1000;
    }
    return n;
}

enum { LIST_IDENT, LIST_PRINT, LIST_FNAME, LIST_KEYWORD };

// Applies one class list ("@,48-57,^a,_" and the like) to the tables.
static int apply_class_list(const char* p, int which, uint8_t* keywords) {
    while (*p) {
        int exclude = FALSE;
        if (*p == '^' && p[1] != 0) {
            exclude = TRUE;
            ++p;
        }
        int first = class_list_char(&p);
        int last = -1;
        if (*p == '-' && p[1] != 0) {
            ++p;
            last = class_list_char(&p);
        }
        int alpha_only = FALSE;
        if (last == -1) {
            if (first == '@') {
                alpha_only = TRUE;
                first = 1;
                last = 255;
            } else {
                last = first;
            }
        }
        if (first < 1 || first > 255 || last < first || last > 255 || (*p != 0 && *p != ','))
            return FAIL;

        for (int c = first; c <= last; ++c) {
            if (alpha_only && !is_ascii_alpha(c)) continue;
            switch (which) {
            case LIST_IDENT:
                if (exclude) char_class[c] &= ~CLASS_IDENT;
                else char_class[c] |= CLASS_IDENT;
                break;
            case LIST_PRINT:
                // The printable ASCII range is fixed; the list only decides
                // about control characters and the upper half.
                if (c < 32 || c > 126) {
                    if (exclude) char_class[c] = (uint8_t)((char_class[c] & ~(CLASS_CELLS | CLASS_PRINT)) | 2);
                    else char_class[c] = (uint8_t)((char_class[c] & ~CLASS_CELLS) | 1 | CLASS_PRINT);
                }
                break;
            case LIST_FNAME:
                if (exclude) char_class[c] &= ~CLASS_FNAME;
                else char_class[c] |= CLASS_FNAME;
                break;
            case LIST_KEYWORD:
                if (keywords) keywords[c] = exclude ? 0 : 1;
                break;
            }
        }

        // One separating comma, then blanks: a second comma is the comma
        // character itself, as in the default 'isfname'.
        if (*p == ',') ++p;
        while (*p == ' ') ++p;
    }
    return OK;
}

int classes_build() {
    classes_reset(char_class);
    uint8_t* keywords = cur_buffer ? cur_buffer->keyword_chars : nullptr;
    if (keywords) memset(keywords, 0, 256);

    const char* lists[4] = {p_isident, p_isprint, p_isfname, cur_buffer ? cur_buffer->p_iskeyword : nullptr};
    for (int which = LIST_IDENT; which <= LIST_KEYWORD; ++which) {
        if (lists[which] && apply_class_list(lists[which], which, keywords) == FAIL) return FAIL;
    }
    classes_initialised = TRUE;
    return OK;
}

// Special keys are shown as "~@" and the form of a byte taken from the key.
static int special_key_byte(int c) {
    int b = c & 0xFF;
    if (b == 0) return 255;
    if (b == 128) return 254;
    return b;
}

static void byte_form(int c, char* out) {
    if (is_print_char(c) || (!classes_initialised && c >= 32 && c <= 126)) {
        out[0] = (char)c;
        out[1] = 0;
        return;
    }
    if (c < 128) {
        out[0] = '^';
        if (c == '\n') {
            out[1] = '@';  // a NUL of the file, stored as a line feed
        } else if (c == '\r' && cur_buffer && cur_buffer->p_fileformat &&
                   strcmp(cur_buffer->p_fileformat, "mac") == 0) {
            out[1] = 'J';  // a line break inside a mac-format line
        } else {
            out[1] = (char)(c ^ 0x40);
        }
    } else {
        int low = c - 128;
        if (c >= 160 && c <= 254) {
            out[0] = '|';
            out[1] = (char)low;
        } else {
            out[0] = '~';
            out[1] = (char)(low ^ 0x40);
        }
    }
    out[2] = 0;
}

const char* char_form(int c) {
    static char form[5];
    if (c >= 256) {
        form[0] = '~';
        form[1] = '@';
        byte_form(special_key_byte(c), form + 2);
    } else {
        byte_form(c & 0xFF, form);
    }
    return form;
}

// A printable ASCII character followed by combining marks ("utf-8").
static int ascii_with_marks(const char* p) {
    return enc_utf8 && (uint8_t)p[1] >= 0xCC && (uint8_t)*p >= 0x20 && (uint8_t)*p < 0x7F && mb_len(p) > 1;
}

const char* text_char_form(const char* p, int* bytes) {
    if (!mb_is_multi((uint8_t)*p) && !ascii_with_marks(p)) {
        *bytes = 1;
        return char_form((uint8_t)*p);
    }
    static char form[17];
    int cells;
    *bytes = mb_len(p);
    int is_char = mb_show(p, *bytes, form, &cells);
    form[is_char ? std::min(*bytes, 16) : cells] = 0;
    return form;
}

int char_cells(int c) {
    if (c >= 256) return (char_class[special_key_byte(c)] & CLASS_CELLS) + 2;
    return char_class[c & 0xFF] & CLASS_CELLS;
}

int cells_add(int a, int b) { return a >= CELLS_MAX - b ? CELLS_MAX : a + b; }

int16_t cells_to_col16(int cells) { return (int16_t)(cells < 0 ? 0 : cells > 0x7FFF ? 0x7FFF : cells); }

int text_cells(const char* s) {
    int n = 0;
    if (enc_utf8) {
        while (*s) {
            int cells;
            s += mb_len_cells(s, &cells);
            n = cells_add(n, cells);
        }
        return n;
    }
    for (; *s; ++s) n = cells_add(n, char_cells((uint8_t)*s));
    return n;
}

int is_ident_char(int c) { return c >= 0 && c < 256 && (char_class[c] & CLASS_IDENT) != 0; }
int is_file_char(int c) { return c >= 0 && c < 256 && (char_class[c] & CLASS_FNAME) != 0; }
int is_print_char(int c) { return c >= 0 && c < 256 && (char_class[c] & CLASS_PRINT) != 0; }

int is_keyword_char(int c) {
    return c >= 0 && c < 256 && cur_buffer && cur_buffer->keyword_chars[c] != 0;
}

int is_digit(int c) { return c >= '0' && c <= '9'; }

char* skip_white(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    return (char*)s;
}

char* skip_to_white(const char* s) {
    while (*s && *s != ' ' && *s != '\t') ++s;
    return (char*)s;
}

char* skip_to_white_escaped(const char* s) {
    for (; *s && *s != ' ' && *s != '\t'; ++s) {
        if ((*s == '\\' || *s == CTRL_V) && s[1] != 0) ++s;
    }
    return (char*)s;
}

char* skip_digits(const char* s) {
    while (is_digit((uint8_t)*s)) ++s;
    return (char*)s;
}

int32_t read_number(const char** s) {
    const char* p = *s;
    int negative = *p == '-';
    if (negative) ++p;
    uint32_t n = 0;
    for (; is_digit((uint8_t)*p); ++p) n = n * 10 + (uint32_t)(*p - '0');
    *s = p;
    return (int32_t)(negative ? 0u - n : n);
}

int is_blank_line(const char* s) {
    for (; *s; ++s) {
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return FALSE;
    }
    return TRUE;
}

static int is_hex_digit(int c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_digit_value(int c) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c <= '@') return c - '0';
    return c - 'A' + 10;
}

void parse_number(const char* s, int allow_octal, int allow_hex, int* kind, int* length,
                  int32_t* signed_value, uint32_t* unsigned_value) {
    const char* p = s;
    int negative = *p == '-';
    if (negative) ++p;

    int found = 0;
    if (p[0] == '0') {
        if (allow_hex && (p[1] == 'x' || p[1] == 'X') && is_hex_digit((uint8_t)p[2])) {
            found = (uint8_t)p[1];
            p += 2;
        } else if (allow_octal && is_digit((uint8_t)p[1])) {
            found = '0';
        }
    }

    // Accumulated unsigned so that an overflow wraps instead of being undefined.
    uint32_t n = 0;
    if (found == '0') {
        for (; *p >= '0' && *p <= '7'; ++p) n = n * 8 + (uint32_t)(*p - '0');
    } else if (found != 0) {
        for (; is_hex_digit((uint8_t)*p); ++p) n = n * 16 + (uint32_t)hex_digit_value((uint8_t)*p);
    } else {
        for (; is_digit((uint8_t)*p); ++p) n = n * 10 + (uint32_t)(*p - '0');
    }

    if (kind) *kind = found;
    if (length) *length = (int)(p - s);
    if (signed_value) *signed_value = (int32_t)(negative && found == 0 ? 0u - n : n);
    if (unsigned_value) *unsigned_value = n;
}
