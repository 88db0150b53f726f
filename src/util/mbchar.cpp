// Characters of more than one byte: UTF-8 sequences, combining marks, cells,
// classes and case, from the Unicode tables of utf8proc.
#include "util/mbchar.h"

#include <utf8proc.h>

#include <cstring>

#include "core/records.h"
#include "util/chars.h"

int16_t enc_utf8;

// --- Code points --------------------------------------------------------------

int utf8_seq(const char* p, int32_t* code) {
    const uint8_t* s = (const uint8_t*)p;
    uint8_t b = s[0];
    if (b < 0x80) {
        if (code) *code = b;
        return b ? 1 : 0;
    }
    int len;
    int32_t c;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;   // also stops at the NUL
        c = (c << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    if (code) *code = c;
    return len;
}

int utf8_encode(int32_t code, char* out) {
    if (!utf8proc_codepoint_valid(code)) return 0;
    return (int)utf8proc_encode_char(code, (utf8proc_uint8_t*)out);
}

int utf8_is_mark(int32_t code) {
    if (code < 0x300) return FALSE;
    utf8proc_category_t cat = utf8proc_category(code);
    return cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME || cat == UTF8PROC_CATEGORY_MC;
}

static int hidden_category(int cat) {
    return cat == UTF8PROC_CATEGORY_CC || cat == UTF8PROC_CATEGORY_CF || cat == UTF8PROC_CATEGORY_CS ||
           cat == UTF8PROC_CATEGORY_CN || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP;
}

int utf8_is_hidden(int32_t code) {
    if (code < 0xA0) return TRUE;   // ASCII is never asked about; C1 controls
    return hidden_category(utf8proc_category(code));
}

// The cells of a code point of 0x80 and above that shows as itself, or 0
// when it is shown as the "<xx>" forms of its bytes: one property lookup.
// The answers for the first 64K code points are kept once found (the cells
// plus one; 0: not asked yet): the display asks for every character shown.
static uint8_t shown_cells_kept[0x10000];

static int shown_cells(int32_t code) {
    if (code < 0xA0) return 0;
    if (code < 0x10000 && shown_cells_kept[code]) return shown_cells_kept[code] - 1;
    const utf8proc_property_t* prop = utf8proc_get_property(code);
    int cells = hidden_category(prop->category) ? 0 : prop->charwidth == 2 ? 2 : 1;   // a mark without a base takes a cell of its own
    if (code < 0x10000) shown_cells_kept[code] = (uint8_t)(cells + 1);
    return cells;
}

// --- Characters in text -------------------------------------------------------

// A code point that shows as itself and may carry combining marks.
static int takes_marks(int32_t code, int len) { return len > 0 && !(code >= 0x80 && utf8_is_hidden(code)); }

int mb_len_utf8(const char* p) {
    const uint8_t* s = (const uint8_t*)p;
    // The common case: an ASCII character not followed by a mark.
    if (s[0] < 0x80 && (s[0] == 0 || s[1] < 0xCC)) return 1;
    int32_t code;
    int len = utf8_seq(p, &code);
    if (len == 0) return 1;
    if ((uint8_t)p[len] < 0xCC || !takes_marks(code, len)) return len;
    int32_t mark;
    int n;
    while ((uint8_t)p[len] >= 0xCC && (n = utf8_seq(p + len, &mark)) > 0 && utf8_is_mark(mark)) len += n;
    return len;
}

// The start of the code point or invalid byte that ends just before col.
static int code_point_before(const char* line, int col) {
    for (int back = 1; back <= 4 && back <= col; ++back) {
        uint8_t b = (uint8_t)line[col - back];
        if ((b & 0xC0) != 0x80) {
            if (utf8_seq(line + col - back, nullptr) == back) return col - back;
            break;
        }
    }
    return col - 1;
}

int mb_prev_utf8(const char* line, int col) {
    int start = code_point_before(line, col);
    // Marks belong to the character before them: go back to a base, then
    // walk forward to the character that ends at col.
    int32_t code;
    while (start > 0 && utf8_seq(line + start, &code) > 0 && utf8_is_mark(code))
        start = code_point_before(line, start);
    for (;;) {
        int next = start + mb_len_utf8(line + start);
        if (next >= col) return start;
        start = next;
    }
}

int mb_start(const char* line, int col) {
    if (!enc_utf8 || col <= 0 || line[col] == 0) return col;
    int start = mb_prev_utf8(line, col + 1);
    return start;
}

int mb_count(const char* s, int len) {
    if (!enc_utf8) return len;
    int n = 0;
    for (int i = 0; i < len && s[i]; i += mb_len_utf8(s + i)) ++n;
    return n;
}

int mb_offset(const char* s, int n) {
    int i = 0;
    for (; n > 0 && s[i]; --n) i += mb_len(s + i);
    return i;
}

int32_t mb_code(const char* p) {
    if (!enc_utf8 || (uint8_t)*p < 0x80) return (uint8_t)*p;
    int32_t code;
    return utf8_seq(p, &code) > 0 ? code : (uint8_t)*p;
}

int mb_encode(int32_t c, char* out) {
    if (enc_utf8 && c >= 0x80) {
        int n = utf8_encode(c, out);
        if (n > 0) return n;
    }
    out[0] = (char)c;
    return 1;
}

int mb_cells(const char* p) {
    uint8_t b = (uint8_t)*p;
    if (!enc_utf8 || b < 0x80) return char_cells(b);   // marks after it take no cell
    int32_t code;
    int len = utf8_seq(p, &code);
    if (len == 0) return 4;
    int cells = shown_cells(code);
    return cells ? cells : 4 * len;
}

// 0x80..0x9F of the Windows character set; zero where the set has none.
static const uint16_t windows_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int mb_windows_char_utf8(int c, char* out) {
    int32_t code = c >= 0xA0 ? c : c >= 0x80 ? windows_high[c - 0x80] : c;
    if (code == 0) code = '?';
    return utf8_encode(code, out);
}

static int hex_form(const char* p, int len, char* out) {
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < len; ++i) {
        uint8_t b = (uint8_t)p[i];
        char* o = out + 4 * i;
        o[0] = '<';
        o[1] = digits[b >> 4];
        o[2] = digits[b & 15];
        o[3] = '>';
    }
    return 4 * len;
}

int mb_len_cells(const char* p, int* cells) {
    int32_t code;
    int len = utf8_seq(p, &code);
    if (len == 0) {
        *cells = 4;
        return 1;
    }
    if (code < 0x80) {
        *cells = char_cells(code);
    } else {
        int shown = shown_cells(code);
        *cells = shown ? shown : 4 * len;
    }
    if ((uint8_t)p[len] < 0xCC || !takes_marks(code, len)) return len;
    int32_t mark;
    int n;
    while ((uint8_t)p[len] >= 0xCC && (n = utf8_seq(p + len, &mark)) > 0 && utf8_is_mark(mark)) len += n;
    return len;
}

int mb_show(const char* p, int bytes, char* out, int* cells) {
    int32_t code;
    int len = utf8_seq(p, &code);
    if (len == 0) {
        *cells = hex_form(p, 1, out);
        return FALSE;
    }
    // A printable ASCII character with marks, or one of 0x80 and above.
    int shown = code < 0x80 ? (code >= 0x20 && code < 0x7F) : shown_cells(code);
    if (shown == 0) {
        *cells = hex_form(p, len, out);
        return FALSE;
    }
    if (bytes > 16) bytes = 16;   // marks beyond the room are not drawn
    memcpy(out, p, (size_t)bytes);
    *cells = shown;
    return TRUE;
}

// --- Classes and case ---------------------------------------------------------

int mb_is_keyword(int32_t c) {
    if (c < 0x80 || !enc_utf8) return is_keyword_char(c);
    switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
        return TRUE;
    default:
        return FALSE;
    }
}

int mb_is_space(int32_t c) {
    if (c < 0x80 || !enc_utf8) return c == ' ' || c == '\t';
    return utf8proc_category(c) == UTF8PROC_CATEGORY_ZS;
}

int32_t mb_toupper(int32_t c) {
    if (!enc_utf8 || c < 0x80) return c >= 0 && c < 256 ? upper_table[c] : c;
    return utf8proc_toupper(c);
}

int32_t mb_tolower(int32_t c) {
    if (!enc_utf8 || c < 0x80) return c >= 0 && c < 256 ? lower_table[c] : c;
    return utf8proc_tolower(c);
}

int mb_isupper(int32_t c) { return mb_tolower(c) != c; }

// With "utf-8" the folded forms of the first 64K code points, kept once
// found (0: not asked yet; no code point but the NUL folds to 0): a search
// that ignores case asks for every character of the text.
static uint16_t folded_kept[0x10000];

int32_t mb_fold(int32_t c) {
    if (!enc_utf8 || c <= 0 || c >= 0x10000) return mb_tolower(mb_toupper(c));
    if (!folded_kept[c]) {
        int32_t f = mb_tolower(mb_toupper(c));
        if (f <= 0 || f >= 0x10000) return f;   // not kept: outside the table
        folded_kept[c] = (uint16_t)f;
    }
    return folded_kept[c];
}
