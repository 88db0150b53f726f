// Searching the lines of a buffer forward or backward for a pattern, with
// the wrap-around of 'wrapscan' and its messages.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "util/mbchar.h"
#include "util/memory.h"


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
// The start of the match's last character (its start for an empty match).
static ColNr match_last_col(const RegProg* prog, const char* line) {
    ColNr end = match_end_col(prog, line);
    return end > match_col(prog, line) ? (ColNr)mb_prev(line, end) : end - 1;
}

// Runs the pattern again on the rest of the line after the match found
// last; FALSE when there is no further match.
static int next_match_in_line(SearchScan* s, const char* line) {
    ColNr start = match_col(s->prog, line);
    ColNr end = match_end_col(s->prog, line);
    int col;
    if (s->next_at_end) col = end == start ? end + mb_len(line + end) : end;
    else col = start + mb_len(line + start);
    if (col > (int)strlen(line) || line[col] == 0) return FALSE;
    return re_exec(s->prog, line + col, FALSE);
}

// The match in the start line going forward lies after the start position.
static int after_start(const SearchScan* s, const char* line) {
    ColNr start = match_col(s->prog, line);
    if (s->end) return match_last_col(s->prog, line) >= s->start.col + s->min_advance;
    return start - (line[start] == 0 ? 1 : 0) >= s->start.col + s->min_advance;
}

// The match in the start line going backward lies before the start position.
static int before_start(const SearchScan* s, const char* line) {
    if (s->end) return match_last_col(s->prog, line) + s->min_advance <= s->start.col;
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

// --- Skipping blocks ----------------------------------------------------------------

// A program whose matches all hold a literal lets the search pass over whole
// data blocks of the line store that do not contain it: the text of a
// block's lines lies together between text_start and text_end.
struct Literal {
    const char* text;
    size_t len;
    size_t rare;   // the index of the byte that is looked for first
};

// Picks the byte of the literal least likely to be common in text, so that
// memchr hops over most of a block.
static size_t rare_byte(const char* text, size_t len) {
    static const char common[] = " etaoinsrhldcumfpgwybvkxjqz";
    size_t best = 0, best_rank = 0;
    for (size_t i = 0; i < len; ++i) {
        const char* at = strchr(common, text[i]);
        size_t rank = at ? (size_t)(at - common) : sizeof common;
        if (i == 0 || rank > best_rank) {
            best = i;
            best_rank = rank;
        }
    }
    return best;
}

// The literal occurs in the n bytes at d.
static int holds_literal(const char* d, size_t n, const Literal& lit) {
    if (n < lit.len) return FALSE;
    const char* p = d + lit.rare;
    const char* end = d + n - (lit.len - 1 - lit.rare);   // the rare byte's last possible place
    uint8_t c = (uint8_t)lit.text[lit.rare];
    while (p < end) {
        p = (const char*)memchr(p, c, (size_t)(end - p));
        if (p == nullptr) return FALSE;
        if (memcmp(p - lit.rare, lit.text, lit.len) == 0) return TRUE;
        ++p;
    }
    return FALSE;
}

// The node after node in the program, or null.
static const uint8_t* node_next(const uint8_t* node) {
    int offset = (node[1] << 8) | node[2];
    if (offset == 0) return nullptr;
    return node[0] == RX_LOOP_BACK ? node - offset : node + offset;
}

// A literal that every match contains: the matcher's own, or else the text
// that a pattern of one branch begins with (after "^"). len 0: none.
static Literal required_literal(const RegProg* prog) {
    if (prog->must_text && prog->must_len > 0)
        return {prog->must_text, (size_t)prog->must_len, rare_byte(prog->must_text, (size_t)prog->must_len)};
    const uint8_t* branch = prog->program + 1;
    const uint8_t* after = node_next(branch);
    if (after == nullptr || after[0] != RX_END) return {nullptr, 0, 0};
    const uint8_t* scan = branch + 3;
    if (scan[0] == RX_LINE_START) scan = node_next(scan);
    if (scan == nullptr || scan[0] != RX_TEXT) return {nullptr, 0, 0};
    const char* text = (const char*)scan + 3;
    size_t len = strlen(text);
    return {text, len, len ? rare_byte(text, len) : 0};
}

// The first line from lnum on in direction dir whose data block may hold
// the program's literal, not going past limit (a line that is searched
// anyway).
static LineNr skip_blocks(Buffer* buf, Literal lit, LineNr lnum, int dir, LineNr limit) {
    LineStore* store = &buf->store;
    while (lnum >= 1 && lnum <= store->line_count && lnum != limit) {
        Block* block = ml_find_block(buf, lnum, ML_FIND);
        if (block == nullptr) return lnum;
        const char* d = block->data;
        uint16_t text_start, text_end;
        memcpy(&text_start, d + 4, sizeof text_start);
        memcpy(&text_end, d + 6, sizeof text_end);
        if (text_end > text_start && holds_literal(d + text_start, (size_t)(text_end - text_start), lit))
            return lnum;
        LineNr next = dir == FORWARD ? store->locked_last_line + 1 : store->locked_first_line - 1;
        if (dir == FORWARD ? (lnum < limit && next > limit) : (lnum > limit && next < limit)) return limit;
        lnum = next;
        break_check_counted();
        if (main_flags.interrupt_pending) return lnum;
    }
    return lnum;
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
    // Ignoring case, the literal may stand in the text in another case.
    Literal lit = re_state.ignore_case ? Literal{nullptr, 0, 0} : required_literal(s->prog);
    int skip = lit.len > 0;
    // The changed copy of a line must be in its block to be seen there.
    if (skip && (buf->store.flags & LS_COPY_CHANGED)) ml_flush_cached(buf);
    for (int pass = 0; pass < 2; ++pass) {
        for (; lnum > 0 && lnum <= line_count; lnum += dir, s->first_line = FALSE) {
            if (skip && !s->first_line) {
                lnum = skip_blocks(buf, lit, lnum, dir, pass == 1 ? s->start.lnum : 0);
                if (main_flags.interrupt_pending) return SCAN_INTERRUPTED;
                if (lnum < 1 || lnum > line_count) break;
            }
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
                if (re_state.exec_error) return SCAN_ERROR;
                break_check_counted();
                if (main_flags.interrupt_pending) return SCAN_INTERRUPTED;
            }
            if (re_state.exec_error) return SCAN_ERROR;
            if (pass == 1 && lnum == s->start.lnum) return SCAN_NOT_FOUND;
        }
        if (pass == 1 || !p_wrapscan) break;
        lnum = dir == BACKWARD ? line_count : 1;
        if (messages && !opt_shortmess_has('s')) {
            const char* text = dir == BACKWARD ? "search hit TOP, continuing at BOTTOM" : "search hit BOTTOM, continuing at TOP";
            mp_show_warning(text, hlg_attr('w'));
        }
    }
    return SCAN_NOT_FOUND;
}

static void not_found_message(int dir) {
    const char* text = search_state.last_pattern_text ? search_state.last_pattern_text : "";
    if (p_wrapscan) mp_error_str("Pattern not found: %s", text);
    else if (dir == BACKWARD) mp_error_str("search hit TOP without match for: %s", text);
    else mp_error_str("search hit BOTTOM without match for: %s", text);
}

int search_buffer(Buffer* buf, Pos* pos, int dir, const char* pattern, int32_t count, int options, int use) {
    RegProg* prog = search_compile(pattern, PAT_SEARCH, use, options & (SRCH_HISTORY | SRCH_KEEP));
    if (prog == nullptr) {
        if ((options & (SRCH_MSG | SRCH_NFMSG)) && !re_state.error)
            mp_error_str("Invalid search string: %s", search_state.last_pattern_text ? search_state.last_pattern_text : "");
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
        search_state.match_len = end_col - at.col;
        // With SRCH_END the position is the match's last character (the
        // next count starts from there too).
        if (s.end && !(options & SRCH_NOOFFSET))
            at.col = (ColNr)(end_col > at.col ? mb_prev(ml_get(buf, at.lnum, FALSE), end_col) : end_col > 0 ? end_col - 1 : 0);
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
