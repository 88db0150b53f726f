// Conversions between the Windows character set and UTF-8.
#include "platform/host/charset.h"

#include <cstdlib>
#include <cstring>

namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes map to themselves.
constexpr uint16_t HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// Bytes 0x80..0x9F are looked up in the table at index c - 0x80. Every other byte keeps its own
// value as the code point.
uint32_t host_cp1252_to_unicode(uint8_t c) {
    if (c >= 0x80 && c < 0xA0) return HIGH_CONTROLS[c - 0x80];
    return c;
}

// This is the inverse of host_cp1252_to_unicode. Values below 0x80 and 0xA0..0xFF are their own
// byte. Anything else is found by a linear search of the 32 entries, so the self-mapped entries
// round-trip to the same byte. Other values in 0x80..0x9F, and anything not in the table, give -1.
int host_unicode_to_cp1252(uint32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return (int)u;
    for (int i = 0; i < 32; ++i)
        if (HIGH_CONTROLS[i] == u) return 0x80 + i;
    return -1;
}

// The branch is chosen by magnitude alone. For example, U+00E9 is below 0x800, so it takes two
// bytes: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
int host_utf8_encode(uint32_t u, char* out) {
    if (u < 0x80) {
        out[0] = (char)u;
        return 1;
    }
    if (u < 0x800) {
        out[0] = (char)(0xC0 | (u >> 6));
        out[1] = (char)(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = (char)(0xE0 | (u >> 12));
        out[1] = (char)(0x80 | ((u >> 6) & 0x3F));
        out[2] = (char)(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | ((u >> 18) & 0x07));
    out[1] = (char)(0x80 | ((u >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[3] = (char)(0x80 | (u & 0x3F));
    return 4;
}

// Lead bytes C0 and C1 (which could only start overlong two-byte forms), F5..FF and stray
// continuation bytes 80..BF all fall to the -1 branch.
int host_utf8_decode(const char* s, int32_t len, uint32_t* u) {
    if (len <= 0) return 0;
    uint8_t b = (uint8_t)s[0];
    int n;
    uint32_t v, min;
    if (b < 0x80) {
        *u = b;
        return 1;
    } else if (b >= 0xC2 && b < 0xE0) {
        n = 2;
        v = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
        n = 3;
        v = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
        n = 4;
        v = b & 0x07;
        min = 0x10000;
    } else {
        return -1;
    }
    // Bytes are checked in order, so a bad continuation byte gives -1 before a later truncation
    // could give 0.
    for (int i = 1; i < n; ++i) {
        if (i >= len) return 0;
        uint8_t c = (uint8_t)s[i];
        if ((c & 0xC0) != 0x80) return -1;
        v = (v << 6) | (c & 0x3F);
    }
    // This rejects overlong forms (E0 80 80 decodes to 0, which is below min 0x800), F4 leads
    // above 0x10FFFF, and UTF-16 surrogates.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return -1;
    *u = v;
    return n;
}

// Every byte maps below 0x10000, so it encodes in at most 3 bytes; len * 3 + 1 covers the worst
// case plus the NUL.
char* host_cp1252_to_utf8(const char* s, int32_t len, int32_t* out_len) {
    char* out = (char*)malloc((size_t)len * 3 + 1);
    if (!out) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < len; ++i) n += host_utf8_encode(host_cp1252_to_unicode((uint8_t)s[i]), out + n);
    out[n] = 0;
    if (out_len) *out_len = n;
    return out;
}

// The first pass drops each CR that directly precedes an LF, so a lone CR stays. The result is
// then converted according to the utf8_text mode.
char* host_text_to_outside(const char* s, int32_t len, int32_t* out_len) {
    char* lf = (char*)malloc((size_t)len + 1);
    if (!lf) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < len; ++i)
        if (!(s[i] == '\r' && i + 1 < len && s[i + 1] == '\n')) lf[n++] = s[i];
    char* out = host_text_to_utf8(lf, n, out_len);
    free(lf);
    return out;
}

// The character set is converted first, and len becomes the converted length. Doubling it covers
// text made only of lone CRs or LFs, each growing to CR LF.
char* host_text_from_outside(const char* s, int32_t len, int32_t* out_len) {
    char* text = host_text_from_utf8(s, len, &len);
    if (!text) return nullptr;
    char* out = (char*)malloc((size_t)len * 2 + 1);
    if (!out) {
        free(text);
        return nullptr;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < len; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CR LF is consumed as one line end, so it is not emitted as two.
            if (text[i] == '\r' && i + 1 < len && text[i + 1] == '\n') ++i;
            out[n++] = '\r';
            out[n++] = '\n';
        } else {
            out[n++] = text[i];
        }
    }
    out[n] = 0;
    free(text);
    if (out_len) *out_len = n;
    return out;
}

// The output is never longer than the input: each decoded sequence yields one byte, and each
// undecodable byte is copied once.
char* host_utf8_to_cp1252(const char* s, int32_t len, int32_t* out_len) {
    char* out = (char*)malloc((size_t)len + 1);
    if (!out) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < len;) {
        uint32_t u;
        int got = host_utf8_decode(s + i, len - i, &u);
        // Both an invalid lead (-1) and a truncated tail (0) copy one byte and retry decoding at
        // the next.
        if (got <= 0) {
            out[n++] = s[i++];
            continue;
        }
        int c = host_unicode_to_cp1252(u);
        out[n++] = c < 0 ? '?' : (char)c;
        i += got;
    }
    out[n] = 0;
    if (out_len) *out_len = n;
    return out;
}

namespace {
// This is false until host_set_utf8_text(true), so by default text is converted to and from
// Windows-1252.
bool utf8_text;

char* copy_text(const char* s, int32_t len, int32_t* out_len) {
    char* out = (char*)malloc((size_t)len + 1);
    if (!out) return nullptr;
    memcpy(out, s, (size_t)len);
    out[len] = 0;
    *out_len = len;
    return out;
}
}  // namespace

// Zero-advance bytes join the group until a nonzero one ends it. With dx {8,0,0,16}, i=0 gives
// length 1 and advance 8, and i=1 gives length 3 and advance 16.
int32_t host_next_cluster(const int32_t* dx, int32_t len, int32_t i, int32_t* advance) {
    int32_t j = i, sum = 0;
    while (j < len) {
        sum += dx[j++];
        if (dx[j - 1] != 0) break;
    }
    *advance = sum;
    return j - i;
}

void host_set_utf8_text(bool on) { utf8_text = on; }
bool host_utf8_text() { return utf8_text; }

char* host_text_to_utf8(const char* s, int32_t len, int32_t* out_len) {
    return utf8_text ? copy_text(s, len, out_len) : host_cp1252_to_utf8(s, len, out_len);
}

char* host_text_from_utf8(const char* s, int32_t len, int32_t* out_len) {
    return utf8_text ? copy_text(s, len, out_len) : host_utf8_to_cp1252(s, len, out_len);
}
