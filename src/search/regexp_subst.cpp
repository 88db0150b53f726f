// Replacement strings: "~" expansion (re_tilde) and the expansion of "&",
// "\1" and the case conversions against the last match (re_substitute).
//
// re_state.prev_replace is owned here and in the compiler ("~" in a pattern); it
// always holds a copy, never a string a caller owns.
#include <cstring>

#include "display/message.h"
#include "os/os_services.h"
#include "search/regexp.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

namespace {

#define CHAR_CTRL_V 22
#define CHAR_CR 13
#define CHAR_NL 10
#define CHAR_TAB 9
#define CHAR_BS 8

// The case conversion in effect while expanding.
enum CaseMode { CASE_NONE, CASE_UPPER_ONE, CASE_LOWER_ONE, CASE_UPPER_ALL, CASE_LOWER_ALL };

struct Expansion {
    char* out;      // where the next byte goes (when writing)
    int32_t len;    // bytes produced so far
    int write;      // write the bytes, or only count them
    CaseMode mode;
};

void put_raw(Expansion* x, int c) {
    if (x->write) x->out[x->len] = (char)c;
    ++x->len;
}

// A character through the case conversion; a one-character conversion ends
// with it.
void put_converted(Expansion* x, int c) {
    switch (x->mode) {
    case CASE_UPPER_ONE:
        c = upper_table[(uint8_t)c];
        x->mode = CASE_NONE;
        break;
    case CASE_LOWER_ONE:
        c = lower_table[(uint8_t)c];
        x->mode = CASE_NONE;
        break;
    case CASE_UPPER_ALL: c = upper_table[(uint8_t)c]; break;
    case CASE_LOWER_ALL: c = lower_table[(uint8_t)c]; break;
    case CASE_NONE: break;
    }
    put_raw(x, c);
}

// With "utf-8": the character of len bytes at s (with its marks) through
// the case conversion. Its code point takes its simple case mapping, whose
// UTF-8 may be longer or shorter ("ſ" upper is "S"); the marks and an
// invalid byte are copied as they are.
void put_converted_utf8(Expansion* x, const char* s, int len) {
    int32_t code;
    int seq = utf8_seq(s, &code);
    int i = 0;
    if (seq > 0 && x->mode != CASE_NONE) {
        int upper = x->mode == CASE_UPPER_ONE || x->mode == CASE_UPPER_ALL;
        int32_t mapped = upper ? mb_toupper(code) : mb_tolower(code);
        char enc[4];
        int n = mapped != code ? utf8_encode(mapped, enc) : 0;
        if (n > 0) {
            for (int k = 0; k < n; ++k) put_raw(x, (uint8_t)enc[k]);
            i = seq;
        }
    }
    if (x->mode == CASE_UPPER_ONE || x->mode == CASE_LOWER_ONE) x->mode = CASE_NONE;
    for (; i < len; ++i) put_raw(x, (uint8_t)s[i]);
}

// Copies the text of group n; FAIL when the text has changed since the match
// (a NUL inside the group).
int put_group(Expansion* x, RegProg* prog, int n) {
    const char* s = prog->group_start[n];
    const char* end = prog->group_end[n];
    if (!s || !end) return OK;
    while (s < end) {
        if (*s == 0) {
            mp_error("Damaged match string");
            return FAIL;
        }
        int len = 1;
        if (*s == CHAR_CR) {
            // Keeps the substitute command from breaking the line here.
            put_raw(x, CHAR_CTRL_V);
            put_raw(x, CHAR_CR);
        } else if (enc_utf8 && ((len = mb_len(s)) > 1 || (uint8_t)*s >= 0x80)) {
            if (len > end - s) len = (int)(end - s);
            put_converted_utf8(x, s, len);
        } else {
            put_converted(x, (uint8_t)*s);
        }
        s += len;
    }
    return OK;
}

// The character a backslash sequence other than a group or a case change
// stands for.
int escaped_char(int c) {
    switch (c) {
    case 'r': return CHAR_CR;
    case 'n': return CHAR_NL;
    case 't': return CHAR_TAB;
    case 'b': return CHAR_BS;
    default: return c;
    }
}

}  // namespace

int re_substitute(RegProg* prog, const char* replacement, char* output, int write_output,
                  int magic) {
    if (!prog || !replacement || (write_output && !output)) {
        mp_error("Null argument");
        return 0;
    }
    if (prog->program[0] != RX_PROGRAM_MAGIC) {
        mp_error("Corrupted regexp program");
        return 0;
    }
    Expansion x = {output, 0, write_output, CASE_NONE};
    const char* src = replacement;
    while (*src != 0) {
        int c = (uint8_t)*src++;
        int group = -1;
        if (c == '&' && magic) {
            group = 0;
        } else if (c == '\\' && *src != 0) {
            int e = (uint8_t)*src;
            if (e == '&' && !magic) {
                group = 0;
                ++src;
            } else if (e >= '0' && e <= '9') {
                group = e - '0';
                ++src;
            } else if (strchr("uUlLeE", e)) {
                ++src;
                x.mode = e == 'u' ? CASE_UPPER_ONE
                       : e == 'l' ? CASE_LOWER_ONE
                       : e == 'U' ? CASE_UPPER_ALL
                       : e == 'L' ? CASE_LOWER_ALL
                                  : CASE_NONE;
                continue;
            } else {
                c = escaped_char(e);
                ++src;
            }
        }
        if (group < 0 && enc_utf8 && c >= 0x80 && src[-1] == (char)c) {
            // A character of several bytes of the replacement itself.
            int len = mb_len(src - 1);
            put_converted_utf8(&x, src - 1, len);
            src += len - 1;
        } else if (group < 0)
            put_converted(&x, c);
        else if (!put_group(&x, prog, group))
            break;
    }
    if (write_output) output[x.len] = 0;
    return x.len + 1;
}

char* re_tilde(char* replacement, int magic) {
    char* result = replacement;
    size_t i = 0;
    while (result[i] != 0) {
        char* p = result + i;
        int tilde_len = (*p == '~' && magic) ? 1 : (*p == '\\' && p[1] == '~' && !magic) ? 2 : 0;
        if (!tilde_len) {
            // An escaped character is passed over.
            i += (*p == '\\' && p[1] != 0) ? 2 : 1;
            continue;
        }
        if (!re_state.prev_replace) {
            // No previous replacement: the "~" is removed.
            memmove(p, p + tilde_len, strlen(p + tilde_len) + 1);
            continue;
        }
        size_t prev_len = strlen(re_state.prev_replace);
        size_t rest = strlen(p + tilde_len);
        char* joined = (char*)mem_alloc((int32_t)(i + prev_len + rest + 1), TRUE);
        if (!joined) {
            if (result != replacement) mem_free(result);
            return nullptr;
        }
        memcpy(joined, result, i);
        memcpy(joined + i, re_state.prev_replace, prev_len);
        memcpy(joined + i + prev_len, p + tilde_len, rest + 1);
        if (result != replacement) mem_free(result);
        result = joined;
        i += prev_len;
    }
    char* copy = text_save(result);
    if (copy) {
        mem_free(re_state.prev_replace);
        re_state.prev_replace = copy;
    }
    return result;
}
