// Stand-in for the range parsing of the Ex command lines until the full
// dispatcher is built: line numbers, ".", "$", "%", marks, and "+" and "-"
// offsets, pattern addresses, one or two addresses separated by "," or ";".
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "modes/marks.h"
#include "search/search_command.h"

static int is_digit_char(int c) { return c >= '0' && c <= '9'; }

// Reads a run of decimal digits and leaves *p after them: "12a" gives 12 with *p on the 'a'.
static LineNr read_digits(char** p) {
    LineNr n = 0;
    while (is_digit_char(**p)) n = n * 10 + (*(*p)++ - '0');
    return n;
}

// One address with its offsets; *given is false when there is none.
static int parse_address(char** p, LineNr* lnum, int* given) {
    // *p is advanced only on OK; on FAIL it still points at the start of the address.
    char* s = *p;
    while (*s == ' ' || *s == '\t') ++s;
    *given = TRUE;
    // The cursor line is the base, so a bare "+3" means three lines below the cursor.
    LineNr l = cur_window->cursor.lnum;
    if (*s == '.') {
        ++s;
    } else if (*s == '$') {
        ++s;
        l = cur_buffer->store.line_count;
    } else if (is_digit_char(*s)) {
        l = read_digits(&s);
    } else if (*s == '\'') {
        // A quote at the end of the text has no mark name after it.
        if (!s[1]) {
            mp_error("Unknown mark");
            return FAIL;
        }
        Pos* pos = mark_get((uint8_t)s[1], FALSE);
        if (mark_check(pos) == FAIL) return FAIL;
        l = pos->lnum;
        s += 2;
    } else if (*s == '/' || *s == '?' || *s == '\\') {
        if (search_address(&s, l, FALSE, &l) == FAIL) return FAIL;
    } else if (*s != '+' && *s != '-') {
        *given = FALSE;
    }
    for (;;) {
        while (*s == '+' || *s == '-') {
            int sign = *s++ == '+' ? 1 : -1;
            // A sign without digits counts 1: "-" is the line above the base, and "+2-" is one
            // line below the base.
            LineNr n = is_digit_char(*s) ? read_digits(&s) : 1;
            l += sign * n;
            *given = TRUE;
        }
        // "/one//two/": the next pattern searches from the line found so far.
        if (!*given || (*s != '/' && *s != '?')) break;
        if (search_address(&s, l, FALSE, &l) == FAIL) return FAIL;
    }
    *lnum = l;
    *p = s;
    return OK;
}

// Each address that is given shifts the previous last line into first_line. "3,7" gives 3 to 7
// with address_count 2, and "3,7,9" gives 7 to 9. With no address, both lines are the cursor line
// and address_count is 0.
int ex_parse_range(char** p, ExCmdArgs* ea) {
    LineNr cursor = cur_window->cursor.lnum;
    ea->first_line = ea->last_line = cursor;
    ea->address_count = 0;
    char* s = *p;
    if (*s == '%') {
        ea->first_line = 1;
        ea->last_line = cur_buffer->store.line_count;
        ea->address_count = 2;
        *p = s + 1;
        return OK;
    }
    for (;;) {
        LineNr l;
        int given;
        if (parse_address(&s, &l, &given) == FAIL) return FAIL;
        if (given) {
            ea->first_line = ea->last_line;
            ea->last_line = l;
            if (ea->address_count < 2) ++ea->address_count;
            // A single address makes both ends that line.
            if (ea->address_count == 1) ea->first_line = l;
        }
        while (*s == ' ' || *s == '\t') ++s;
        if (*s == ',' || *s == ';') {
            // With ";", later addresses count from this one because the cursor is moved to it.
            // `cursor` keeps the original line for the empty-address case below.
            if (*s == ';' && given) cur_window->cursor.lnum = l;
            ++s;
            // An address left empty before the separator counts as the cursor line, so ",5" means
            // the cursor line to 5.
            if (!given) {
                ea->first_line = ea->last_line = cursor;
                ea->address_count = 1;
            }
            continue;
        }
        break;
    }
    if (ea->address_count > 0 &&
        (ea->first_line < 0 || ea->last_line < 0 || ea->last_line > cur_buffer->store.line_count ||
         ea->first_line > cur_buffer->store.line_count)) {
        mp_error("Invalid range");
        return FAIL;
    }
    // A backward range is swapped without a message: "7,3" becomes 3 to 7.
    if (ea->first_line > ea->last_line) {
        LineNr t = ea->first_line;
        ea->first_line = ea->last_line;
        ea->last_line = t;
    }
    *p = s;
    return OK;
}
