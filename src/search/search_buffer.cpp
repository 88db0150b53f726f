// Searching the lines of a buffer forward or backward for a pattern, with
// the wrap-around of 'wrapscan' and its messages.
#include <cstring>

#include "buffers/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "options/option_vars.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "util/memory.h"

int32_t search_match_len;

// Where a search starts and what a match in the start line must satisfy.
struct SearchScan {
    RegProg* prog;
    Pos start;
    int first_line;   // the line being searched is the start line
    int min_advance;  // 1: a match at the start position does not count
    int end;          // the position of interest is the end of the match
    int next_at_end;  // "c" in 'cpoptions': the next try begins after a match
};

static ColNr match_col(const RegProg* prog, const char* line) { return (ColNr)(prog->group_start[0] - line); }
static ColNr match_end_col(const RegProg* prog, const char* line) { return (ColNr)(prog->group_end[0] - line); }

// Runs the pattern again on the rest of the line after the match found
// last; FALSE when there is no further match.
static int next_match_in_line(SearchScan* s, const char* line) {
    ColNr start = match_col(s->prog, line);
    ColNr end = match_end_col(s->prog, line);
    int col;
    if (s->next_at_end) col = end == start ? end + 1 : end;
    else col = start + 1;
    if (col > (int)strlen(line) || line[col] == 0) return FALSE;
    return re_exec(s->prog, line + col, FALSE);
}

// The match in the start line going forward lies after the start position.
static int after_start(const SearchScan* s, const char* line) {
    ColNr start = match_col(s->prog, line);
    if (s->end) return match_end_col(s->prog, line) - 1 >= s->start.col + s->min_advance;
    return start - (line[start] == 0 ? 1 : 0) >= s->start.col + s->min_advance;
}

// The match in the start line going backward lies before the start position.
static int before_start(const SearchScan* s, const char* line) {
    if (s->end) return match_end_col(s->prog, line) - 1 + s->min_advance <= s->start.col;
    return match_col(s->prog, line) + s->min_advance <= s->start.col;
}

// Looks for a suitable match in line (the pattern matched in it already);
// on TRUE *col and *end_col are the match's columns.
static int accept_in_line(SearchScan* s, const char* line, int dir, ColNr* col, ColNr* end_col) {
    if (dir == FORWARD) {
        if (s->first_line) {
            while (!after_start(s, line))
                if (!next_match_in_line(s, line)) return FALSE;
        }
        *col = match_col(s->prog, line);
        *end_col = match_end_col(s->prog, line);
        return TRUE;
    }
    // Backward: the last match in the line (before the start in the first).
    int found = FALSE;
    for (;;) {
        if (s->first_line && !before_start(s, line)) break;
        found = TRUE;
        *col = match_col(s->prog, line);
        *end_col = match_end_col(s->prog, line);
        if (!next_match_in_line(s, line)) break;
    }
    return found;
}

// What one count of the search ended with.
enum { SCAN_FOUND, SCAN_NOT_FOUND, SCAN_INTERRUPTED, SCAN_ERROR };

// One count: from s->start through the buffer, wrapping with 'wrapscan'.
static int scan_buffer(Buffer* buf, SearchScan* s, int dir, int messages, Pos* found, ColNr* found_end) {
    LineNr line_count = buf->store.line_count;
    s->first_line = TRUE;
    if (s->start.lnum == 0) {
        s->start.lnum = 1;
        s->start.col = 0;
        s->first_line = FALSE;
    }
    LineNr lnum = s->start.lnum;
    if (dir == BACKWARD && s->start.col == 0) {
        lnum = s->start.lnum - 1;
        s->first_line = FALSE;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (; lnum > 0 && lnum <= line_count; lnum += dir, s->first_line = FALSE) {
            const char* line = ml_get(buf, lnum, FALSE);
            ColNr col, end_col;
            if (re_exec(s->prog, line, TRUE)) {
                if (accept_in_line(s, line, dir, &col, &end_col)) {
                    found->lnum = lnum;
                    found->col = col;
                    *found_end = end_col;
                    return SCAN_FOUND;
                }
            } else {
                if (re_exec_error) return SCAN_ERROR;
                break_check_counted();
                if (interrupt_pending) return SCAN_INTERRUPTED;
            }
            if (re_exec_error) return SCAN_ERROR;
            if (pass == 1 && lnum == s->start.lnum) return SCAN_NOT_FOUND;
        }
        if (pass == 1 || !p_wrapscan) break;
        lnum = dir == BACKWARD ? line_count : 1;
        if (messages && !opt_shortmess_has('s')) {
            const char* text = dir == BACKWARD ? "search hit TOP, continuing at BOTTOM" : "search hit BOTTOM, continuing at TOP";
            int attr = hlg_attr('w');
            if (mp_show_attr(text, attr)) mp_keep_message(text, attr);
        }
    }
    return SCAN_NOT_FOUND;
}

static void not_found_message(int dir) {
    const char* text = last_pattern_text ? last_pattern_text : "";
    if (p_wrapscan) mp_error_str("Pattern not found: %s", text);
    else if (dir == BACKWARD) mp_error_str("search hit TOP without match for: %s", text);
    else mp_error_str("search hit BOTTOM without match for: %s", text);
}

int search_buffer(Buffer* buf, Pos* pos, int dir, const char* pattern, int32_t count, int options, int use) {
    RegProg* prog = search_compile(pattern, PAT_SEARCH, use, options & (SRCH_HISTORY | SRCH_KEEP));
    if (prog == nullptr) {
        if ((options & (SRCH_MSG | SRCH_NFMSG)) && !re_error)
            mp_error_str("Invalid search string: %s", last_pattern_text ? last_pattern_text : "");
        return FAIL;
    }
    SearchScan s;
    s.prog = prog;
    s.min_advance = (options & SRCH_START) ? 0 : 1;
    s.end = (options & SRCH_END) != 0;
    s.next_at_end = p_cpoptions && strchr(p_cpoptions, 'c') != nullptr;
    int messages = (options & (SRCH_MSG | SRCH_NFMSG)) != 0;

    Pos at = *pos;
    ColNr end_col = 0;
    int result = SCAN_FOUND;
    for (int32_t n = count < 1 ? 1 : count; n > 0 && result == SCAN_FOUND; --n) {
        s.start = at;
        result = scan_buffer(buf, &s, dir, messages, &at, &end_col);
        if (result != SCAN_FOUND) break;
        search_match_len = end_col - at.col;
        // With SRCH_END the position is the match's last character (the
        // next count starts from there too).
        if (s.end && !(options & SRCH_NOOFFSET)) at.col = (ColNr)(end_col > 0 ? end_col - 1 : 0);
    }
    mem_free(prog);

    if (result == SCAN_FOUND) {
        *pos = at;
        return OK;
    }
    if (result == SCAN_INTERRUPTED) mp_error("Interrupted");
    else if (result == SCAN_NOT_FOUND && (options & SRCH_MSG) && (options & SRCH_NFMSG)) not_found_message(dir);
    return FAIL;
}
