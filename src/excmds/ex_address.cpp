// Addresses of Ex command ranges: line numbers, ".", "$", marks, patterns,
// and "+"/"-" offsets; the range check.
#include <cstring>

#include "buffers/records.h"
#include "excmds/ex_dispatch.h"
#include "util/chars.h"
#include "util/memory.h"
#include "modes/marks.h"
#include "search/search_command.h"
#include "storage/line_store.h"


static LineNr read_number(char** p) {
    LineNr n = 0;
    while (is_digit(**p)) {
        if (n < 100000000) n = n * 10 + (**p - '0');
        ++*p;
    }
    return n;
}

// Passes over a pattern up to its unescaped delimiter (and past it).
static char* skip_pattern(char* p, int delim) {
    while (*p && *p != delim) {
        if (*p == '\\' && p[1]) ++p;
        ++p;
    }
    return *p ? p + 1 : p;
}

// Searches from line `from` for the pattern (null: the last search pattern,
// `use` PAT_SEARCH or PAT_SUBST); the line found, or 0 after the search's
// message. A forward search starts at the end of the line, a backward one at
// its start, so the line itself never matches.
static LineNr search_from(LineNr from, int dir_char, char* pattern, int use, int32_t* used) {
    Pos saved = cur_window->cursor;
    cur_window->cursor.lnum = from;
    cur_window->cursor.col = dir_char == '/' ? (ColNr)strlen(ml_get_line(from)) : 0;
    const int options = SRCH_START | SRCH_HISTORY | SRCH_MSG | SRCH_NFMSG;
    LineNr found = 0;
    if (use == PAT_SUBST) {
        Pos pos = cur_window->cursor;
        if (search_buffer(cur_buffer, &pos, FORWARD, nullptr, 1, options, PAT_SUBST) == OK) found = pos.lnum;
    } else if (search_command(dir_char, pattern, 1, options, nullptr)) {
        found = cur_window->cursor.lnum;
    }
    if (used) *used = search_used_len;
    cur_window->cursor = saved;
    return found;
}

// A pattern address at *p ("/pat/", "?pat?", "\/", "\?", "\&") searched from
// `from`; 0 after an error, which *error names when it is the dispatcher's.
static LineNr pattern_address(char** p, LineNr from, int parse_only, int* failed) {
    char* s = *p;
    if (*s == '/' || *s == '?') {
        int delim = *s++;
        if (parse_only) {
            *p = skip_pattern(s, delim);
            return from;
        }
        int32_t used = 0;
        LineNr l = search_from(from, delim, s, PAT_SEARCH, &used);
        // The search took the pattern up to its delimiter.
        char* e = s + used;
        if (*e == delim) ++e;
        *p = e;
        if (l == 0) *failed = TRUE;
        return l;
    }
    // A backslash address.
    ++s;
    if (*s != '/' && *s != '?' && *s != '&') {
        *failed = 2;
        return 0;
    }
    *p = s + 1;
    if (parse_only) return from;
    LineNr l = *s == '&' ? search_from(from, '/', nullptr, PAT_SUBST, nullptr)
                         : search_from(from, *s, (char*)"", PAT_SEARCH, nullptr);
    if (l == 0) *failed = TRUE;
    return l;
}

static const char* address_error;

LineNr ex_parse_address(int parse_only, char** text) {
    char* p = *text;
    while (is_white(*p)) ++p;
    LineNr lnum = ADDRESS_NONE;
    int failed = FALSE;
    address_error = nullptr;
    switch (*p) {
        case '.':
            ++p;
            lnum = cur_window->cursor.lnum;
            break;
        case '$':
            ++p;
            lnum = cur_buffer->store.line_count;
            break;
        case '\'':
            if (!p[1]) {
                *text = nullptr;
                return 0;
            }
            if (parse_only) {
                lnum = 0;
            } else {
                Pos* m = mark_get((uint8_t)p[1], FALSE);
                if (mark_check(m) == FAIL) {
                    *text = nullptr;
                    return 0;
                }
                lnum = m->lnum;
            }
            p += 2;
            break;
        case '/':
        case '?':
        case '\\':
            lnum = pattern_address(&p, cur_window->cursor.lnum, parse_only, &failed);
            break;
        default:
            if (is_digit(*p)) lnum = read_number(&p);
            break;
    }
    for (;;) {
        if (failed) break;
        while (is_white(*p)) ++p;
        if (*p == '+' || *p == '-' || is_digit(*p)) {
            if (lnum == ADDRESS_NONE) lnum = cur_window->cursor.lnum;
            LineNr n;
            if (is_digit(*p)) {
                n = read_number(&p);
            } else {
                int sign = *p++ == '+' ? 1 : -1;
                n = is_digit(*p) ? read_number(&p) : 1;
                n *= sign;
            }
            lnum += n;
        } else if ((*p == '/' || *p == '?') && lnum != ADDRESS_NONE) {
            lnum = pattern_address(&p, lnum, parse_only, &failed);
        } else {
            break;
        }
    }
    if (failed) {
        if (failed == 2) address_error = "\\ should be followed by /, ? or &";
        *text = nullptr;
        return 0;
    }
    *text = p;
    return lnum;
}

// The error of the last failed ex_parse_address that is the dispatcher's to
// give (null: the failure has given its own message).
const char* ex_address_error() { return address_error; }

const char* ex_check_range(ExCmdArgs* ea) {
    if (ea->first_line < 0 || ea->last_line < 0 || ea->first_line > ea->last_line ||
        ((ea->flags & EXF_RANGE) && !(ea->flags & EXF_NOTADDR) && ea->last_line > cur_buffer->store.line_count))
        return "Invalid range";
    return nullptr;
}

char* ex_after_bar(char* text) {
    while (is_white(*text)) ++text;
    if (*text == '|' || *text == '\n') return text + 1;
    return nullptr;
}
