// Addresses of Ex command ranges: line numbers, ".", "$", marks, patterns,
// and "+"/"-" offsets; the range check.
#include <cstring>

#include "core/records.h"
#include "excmds/ex_dispatch.h"
#include "modes/marks.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/memory.h"


// Digits after n reaches 100000000 are consumed but no longer added, which keeps n from
// overflowing. In "1234567890" the final "0" is dropped, so n is 123456789.
static LineNr read_number(char** p) {
    LineNr n = 0;
    while (is_digit(**p)) {
        if (n < 100000000) n = n * 10 + (**p - '0');
        ++*p;
    }
    return n;
}

// A pattern address at *p ("/pat/", "?pat?", "\/", "\?", "\&") searched
// from `from` by the search commands; 0 after an error, which *failed tells
// (2: a backslash not followed by "/", "?" or "&", the dispatcher's error).
static LineNr pattern_address(char** p, LineNr from, int parse_only, int* failed) {
    char* s = *p;
    // A backslash address must be "\/", "\?" or "\&". Any other backslash sets failed to 2, and
    // ex_address_error then reports it.
    if (*s == '\\' && s[1] != '/' && s[1] != '?' && s[1] != '&') {
        *failed = 2;
        return 0;
    }
    LineNr lnum = from;
    if (search_address(p, from, parse_only, &lnum) == FAIL) {
        *failed = TRUE;
        return 0;
    }
    // When only parsing, the pattern is skipped and the starting line is returned in place of a
    // match.
    return parse_only ? from : lnum;
}

static const char* address_error;

// Reads one address: a base part, then any number of "+", "-", number or pattern parts. It returns
// ADDRESS_NONE when there is none. On an error it returns 0 and sets *text to null.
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
            // A quote with nothing after it is an error. No message is set here for the dispatcher
            // to give.
            if (!p[1]) {
                *text = nullptr;
                return 0;
            }
            // When only parsing, a mark is not looked up, so an unset mark is not an error at this
            // point.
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
        // An offset without a base starts from the cursor line, so "+2" is the cursor line plus 2.
        // A bare "-" counts as 1, and a number after a base is added, so "5 3" gives 8.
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
    // Lines must be non-negative and in order. Only commands with EXF_RANGE and without
    // EXF_NOTADDR are held to the buffer's length, since for the others the numbers are counts. In
    // a buffer of 10 lines, ":5,12d" is rejected.
    if (ea->first_line < 0 || ea->last_line < 0 || ea->first_line > ea->last_line ||
        ((ea->flags & EXF_RANGE) && !(ea->flags & EXF_NOTADDR) && ea->last_line > cur_buffer->store.line_count))
        return "Invalid range";
    return nullptr;
}

char* ex_after_bar(char* text) {
    while (is_white(*text)) ++text;
    // Returns the text after a "|" or newline, or null when anything else follows the blanks.
    if (*text == '|' || *text == '\n') return text + 1;
    return nullptr;
}
