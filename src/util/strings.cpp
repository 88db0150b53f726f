// String helpers: allocated copies, searching bytes, trimming and list items.
// Bytes are compared as unsigned values, so characters above 0x7F match
// whether they come in as a char or as an int.
#include <cstring>

#include "util/memory.h"

#define CTRL_V 0x16

char* text_save(const char* s) {
    // The length is known: one copy of the bytes with their NUL.
    int32_t n = (int32_t)strlen(s);
    char* p = (char*)mem_alloc_report(n + 1);
    if (p) memcpy(p, s, (size_t)n + 1);
    return p;
}

// The copy stops early at a NUL within the first n bytes (the rest of the
// area is zeroed), so a short text is never read past its end.
char* text_save_n(const char* s, int32_t n) {
    if (n < 0) n = 0;
    char* p = (char*)mem_alloc_report(n + 1);
    if (!p) return nullptr;
    strncpy(p, s, (size_t)n);
    p[n] = 0;
    return p;
}

char* text_save_escaped(const char* s, const char* chars) {
    int32_t len = 0;
    for (const char* q = s; *q; ++q) len += text_find_byte(chars, *q) ? 2 : 1;
    char* p = (char*)mem_alloc_report(len + 1);
    if (!p) return nullptr;
    char* d = p;
    for (const char* q = s; *q; ++q) {
        if (text_find_byte(chars, *q)) *d++ = '\\';
        *d++ = *q;
    }
    *d = 0;
    return p;
}

char* text_save_upper(const char* s) {
    char* p = text_save(s);
    if (p) text_upper(p);
    return p;
}

char* text_save_n_upper(const char* s, int32_t n) {
    char* p = text_save_n(s, n);
    if (p) text_upper(p);
    return p;
}

// Only "a" to "z": the other letters of the character set keep their case.
void text_upper(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = (char)(*s - 'a' + 'A');
}

void fill_spaces(char* p, int32_t n) {
    if (n > 0) memset(p, ' ', (size_t)n);
}

// A space or tab after a backslash or CTRL-V is part of the text (an escaped
// blank) and stays, and so does everything before it; the first character
// is never removed.
void del_trailing_white(char* s) {
    size_t len = strlen(s);
    while (len > 1 && (s[len - 1] == ' ' || s[len - 1] == '\t') && s[len - 2] != '\\' &&
           s[len - 2] != CTRL_V)
        s[--len] = 0;
}

// The searches look at the bytes of the text only: searching for NUL finds
// nothing.
char* text_find_byte(const char* s, int c) {
    uint8_t b = (uint8_t)c;
    for (; *s; ++s)
        if ((uint8_t)*s == b) return (char*)s;
    return nullptr;
}

char* text_find_last_byte(const char* s, int c) {
    uint8_t b = (uint8_t)c;
    const char* found = nullptr;
    for (; *s; ++s)
        if ((uint8_t)*s == b) found = s;
    return (char*)found;
}

char* text_find_any(const char* s, const char* set) {
    for (; *s; ++s)
        if (text_find_byte(set, *s)) return (char*)s;
    return nullptr;
}

int is_white(int c) { return c == ' ' || (c >= 9 && c <= 13) ? TRUE : FALSE; }

// Copies the next item of a list such as ".,c:\tmp,c:\temp" into buf.
int list_item_copy(const char** p, char* buf, int size, const char* separators) {
    const char* s = *p;
    int len = 0;
    // A leading dot belongs to the item even when "." is a separator (the
    // items of 'suffixes' begin with one).
    if (*s == '.') {
        if (len < size - 1) buf[len++] = *s;
        ++s;
    }
    while (*s && !text_find_byte(separators, *s)) {
        // A backslash before a separator makes it part of the item.
        if (s[0] == '\\' && s[1] != 0 && text_find_byte(separators, s[1])) ++s;
        if (len < size - 1) buf[len++] = *s;
        ++s;
    }
    if (size > 0) buf[len] = 0;
    while (*s && (text_find_byte(separators, *s) || *s == ' ')) ++s;
    *p = s;
    return len;
}
