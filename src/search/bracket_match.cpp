// Matching brackets, C comments and preprocessor lines: the "%" command and
// the unmatched-bracket motions of "[" and "]".
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "search/motions.h"
#include "storage/line_store.h"
#include "util/chars.h"

static Pos match_pos;

static LineNr last_line() { return cur_buffer->store.line_count; }

static const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Looks c up in 'matchpairs': the partner and whether c opens the pair.
static int find_pair(int c, int* partner, int* is_open) {
    const char* p = cur_buffer->p_matchpairs;
    if (!p) return FALSE;
    while (p[0] && p[1] == ':' && p[2]) {
        if ((uint8_t)p[0] == c) {
            *partner = (uint8_t)p[2];
            *is_open = TRUE;
            return TRUE;
        }
        if ((uint8_t)p[2] == c) {
            *partner = (uint8_t)p[0];
            *is_open = FALSE;
            return TRUE;
        }
        p += 3;
        if (*p == ',') ++p;
    }
    return FALSE;
}

// --- Preprocessor lines -------------------------------------------------------------

static Pos* match_preprocessor(OperatorArgs* oap, int initc, int hash_dir) {
    if (oap) oap->motion_kind = MOTION_LINE;
    Pos pos = cur_window->cursor;
    if (initc != '#') {
        const char* p = skip_blanks(skip_blanks(ml_get_line(pos.lnum)) + 1);
        if (!strncmp(p, "if", 2) || !strncmp(p, "el", 2)) hash_dir = 1;
        else if (!strncmp(p, "endif", 5)) hash_dir = -1;
        else return nullptr;
    }
    int level = 0;
    pos.col = 0;
    while (!main_flags.interrupt_pending) {
        if (hash_dir > 0 ? pos.lnum == last_line() : pos.lnum == 1) break;
        pos.lnum += hash_dir;
        break_check_counted();
        const char* line = ml_get_line(pos.lnum);
        const char* p = skip_blanks(line);
        if (*p != '#') continue;
        pos.col = (ColNr)(p - line);
        p = skip_blanks(p + 1);
        int found = FALSE;
        if (hash_dir > 0) {
            if (!strncmp(p, "if", 2)) {
                ++level;
            } else if (!strncmp(p, "el", 2)) {
                found = level == 0;
            } else if (!strncmp(p, "endif", 5)) {
                found = level == 0;
                --level;
            }
        } else {
            if (!strncmp(p, "if", 2)) {
                found = level == 0;
                --level;
            } else if (initc == '#' && !strncmp(p, "el", 2)) {
                found = level == 0;
            } else if (!strncmp(p, "endif", 5)) {
                ++level;
            }
        }
        if (found) {
            match_pos = pos;
            return &match_pos;
        }
    }
    return nullptr;
}

// The column of a "//" comment in the line, or COL_END.
static int line_comment_col(const char* line) {
    const char* p = strstr(line, "//");
    return p ? (int)(p - line) : COL_END;
}

// --- The scan ------------------------------------------------------------------------

struct MatchScan {
    Pos pos;
    const char* line;
    int initc;            // increments the level
    int findc;            // the wanted character
    int backwards;
    int comment_dir;      // 0, FORWARD or BACKWARD
    int ignore_comment_end;
    int cpo_match;        // 'cpoptions' has "%": no quote intelligence
    int flags;
    int32_t max_lines;
    // The scan's state from character to character:
    int level;            // pairs opened inside the match, or comments
    int do_quotes;        // quotes pair up in this line; -1: not counted yet
    int start_in_quotes;  // the start was inside quotes; -1: not known yet
    int inquote;          // the scan is inside a pair of quotes
    int comment_col;      // where a "//" comment starts in the line
    Pos comment_start;    // backwards: the last "/*" passed
};

// Phase 1 for "%": what is under or after the cursor. Returns FALSE when
// there is nothing to match; *hash_dir is set for a preprocessor match.
static int start_percent(MatchScan* s, int* hash_dir) {
    const char* line = s->line;
    if (!s->cpo_match) {
        const char* p = skip_blanks(line);
        int col = s->pos.col;
        if (*p == '#' && col <= p - line) {
            // Other preprocessor lines ("#define f(x)") match brackets.
            p = skip_blanks(p + 1);
            if (!strncmp(p, "if", 2) || !strncmp(p, "el", 2)) *hash_dir = 1;
            else if (!strncmp(p, "endif", 5)) *hash_dir = -1;
            if (*hash_dir) return TRUE;
        } else if (line[col] == '/') {
            if (line[col + 1] == '*') {
                s->comment_dir = FORWARD;
                s->pos.col++;
            } else if (col > 0 && line[col - 1] == '*') {
                s->comment_dir = BACKWARD;
                s->backwards = TRUE;
                s->pos.col--;
            }
        } else if (line[col] == '*') {
            if (line[col + 1] == '/') {
                s->comment_dir = BACKWARD;
                s->backwards = TRUE;
            } else if (col > 0 && line[col - 1] == '/') {
                s->comment_dir = FORWARD;
            }
        }
        if (s->comment_dir) return TRUE;
    }
    // The first character of a pair at or after the cursor.
    if (line[s->pos.col] == 0 && s->pos.col > 0) --s->pos.col;
    for (;; ++s->pos.col) {
        int c = (uint8_t)line[s->pos.col];
        if (c == 0) break;
        int partner, is_open;
        if (find_pair(c, &partner, &is_open)) {
            s->initc = c;
            s->findc = partner;
            s->backwards = !is_open;
            return TRUE;
        }
    }
    if (!s->cpo_match && *skip_blanks(line) == '#') {
        *hash_dir = 1;
        return TRUE;
    }
    return FALSE;
}

// One step in the scan direction; FALSE at the buffer's edge or beyond
// max_lines. *new_line is set when a line was crossed.
static int scan_step(MatchScan* s, int32_t* travelled, int* new_line) {
    *new_line = FALSE;
    if (s->backwards) {
        if (s->pos.col == 0) {
            if (s->pos.lnum == 1) return FALSE;
            --s->pos.lnum;
            if (s->max_lines && (*travelled)++ > s->max_lines) return FALSE;
            s->line = ml_get_line(s->pos.lnum);
            s->pos.col = (ColNr)strlen(s->line);
            *new_line = TRUE;
            break_check_counted();
        } else {
            --s->pos.col;
        }
    } else {
        if (s->line[s->pos.col] == 0) {
            if (s->pos.lnum == last_line()) return FALSE;
            ++s->pos.lnum;
            if (s->max_lines && (*travelled)++ > s->max_lines) return FALSE;
            s->line = ml_get_line(s->pos.lnum);
            s->pos.col = 0;
            *new_line = TRUE;
            break_check_counted();
        } else {
            ++s->pos.col;
        }
    }
    return TRUE;
}

// Counts the quotes of the line: TRUE when they come in pairs (text between
// them is skipped). *start_inside tells whether the start column is inside.
static int quotes_paired(const char* line, int start_col, int* start_inside) {
    int count = 0;
    *start_inside = FALSE;
    const char* p;
    for (p = line; *p; ++p) {
        if (p == line + start_col) *start_inside = count & 1;
        if (*p == '"' && (p == line || p[-1] != '\'' || p[1] != '\'')) ++count;
        if (*p == '\\' && p[1] != 0) ++p;
    }
    return (count & 1) == 0;
}

static int ends_in_backslash(const char* line) {
    size_t n = strlen(line);
    return n > 0 && line[n - 1] == '\\';
}

// What one character of the scan decides.
enum ScanVerdict {
    SCAN_GO_ON,      // the scan goes on
    SCAN_FOUND,      // match_pos holds the match
    SCAN_NOT_FOUND,  // there is no match
    SCAN_END,        // the scan ends here; an open comment may still match
};

// Phase: a "{" or "}" in the first column, where a scan asked to stop
// there ends.
static int at_stopping_brace(const MatchScan* s) {
    const char* line = s->line;
    return s->pos.col == 0 && (s->flags & BM_STOP_AT_BRACE) && (line[0] == '{' || line[0] == '}');
}

// The brace is the match when it is the one wanted and nothing is open;
// otherwise the scan ends there.
static int stopping_brace_verdict(const MatchScan* s) {
    if ((uint8_t)s->line[0] == s->findc && s->level == 0) {
        match_pos = s->pos;
        return SCAN_FOUND;
    }
    return SCAN_END;
}

// Phase: inside a comment. Comments do not nest; quotes in them are
// ignored. Forward the "*/" ends the scan; backward a "/*" before any "//"
// comment opens a level, and a "*/" gives the comment's start.
static int scan_comment(MatchScan* s) {
    const char* line = s->line;
    int col = s->pos.col;
    if (s->comment_dir == FORWARD) {
        if (line[col] == '*' && line[col + 1] == '/') {
            match_pos = s->pos;
            match_pos.col++;
            return SCAN_FOUND;
        }
        return SCAN_GO_ON;
    }
    if (col == 0) return SCAN_GO_ON;
    if (line[col - 1] == '/' && line[col] == '*' && col < s->comment_col) {
        ++s->level;
        s->comment_start = s->pos;
        s->comment_start.col--;
    } else if (line[col - 1] == '*' && line[col] == '/') {
        if (s->level > 0) {
            match_pos = s->comment_start;
        } else if (col > 1 && line[col - 2] == '/') {
            match_pos = s->pos;
            match_pos.col -= 2;
        } else if (s->ignore_comment_end) {
            return SCAN_GO_ON;
        } else {
            return SCAN_NOT_FOUND;
        }
        return SCAN_FOUND;
    }
    return SCAN_GO_ON;
}

// Phase: the quotes of a line, counted once when the scan enters it.
// Brackets inside a pair of quotes are skipped; a line whose quotes do not
// pair up is taken as continued by a backslash at its end or the previous
// line's, and whether the scan starts inside quotes is decided there.
static void count_quotes(MatchScan* s) {
    if (s->cpo_match) {
        s->do_quotes = 0;
    } else if (s->do_quotes == -1) {
        int start_inside;
        s->do_quotes = quotes_paired(s->line, s->pos.col + s->backwards, &start_inside);
        if (!s->do_quotes) {
            s->inquote = FALSE;
            if (ends_in_backslash(s->line)) {
                s->do_quotes = 1;
                if (s->start_in_quotes == -1) {
                    s->inquote = TRUE;
                    s->start_in_quotes = TRUE;
                } else if (s->backwards) {
                    s->inquote = TRUE;
                }
            }
            if (s->pos.lnum > 1 && ends_in_backslash(ml_get_line(s->pos.lnum - 1))) {
                s->do_quotes = 1;
                if (s->start_in_quotes == -1) {
                    s->inquote = start_inside;
                    if (s->inquote) s->start_in_quotes = TRUE;
                } else if (!s->backwards) {
                    s->inquote = TRUE;
                }
            }
            // Reading the line before may have moved this one.
            s->line = ml_get_line(s->pos.lnum);
        }
    }
    if (s->start_in_quotes == -1) s->start_in_quotes = FALSE;
}

// Phase: a character constant 'x' or '\x' is stepped over; TRUE when it was.
static int skip_char_constant(MatchScan* s) {
    const char* line = s->line;
    int col = s->pos.col;
    if (s->backwards) {
        if (col > 1) {
            if (line[col - 2] == '\'') {
                s->pos.col -= 2;
                return TRUE;
            }
            if (line[col - 2] == '\\' && col > 2 && line[col - 3] == '\'') {
                s->pos.col -= 3;
                return TRUE;
            }
        }
    } else if (line[col + 1]) {
        if (line[col + 1] == '\\' && line[col + 2] && line[col + 3] == '\'') {
            s->pos.col += 3;
            return TRUE;
        }
        if (line[col + 2] == '\'') {
            s->pos.col += 2;
            return TRUE;
        }
    }
    return FALSE;
}

// Phase: one character outside comments. The end of a line without a
// backslash ends any quote; a quote not escaped toggles being inside; a
// bracket outside quotes opens a level or, with none open, is the match.
static int scan_char(MatchScan* s) {
    const char* line = s->line;
    int col = s->pos.col;
    int c = (uint8_t)line[col];
    if (c == 0) {
        if (col == 0 || line[col - 1] != '\\') {
            s->inquote = FALSE;
            s->start_in_quotes = FALSE;
        }
        return SCAN_GO_ON;
    }
    if (c == '"') {
        if (s->do_quotes) {
            int k = col - 1;
            while (k >= 0 && line[k] == '\\') --k;
            if (((col - 1 - k) & 1) == 0) {
                s->inquote = !s->inquote;
                s->start_in_quotes = FALSE;
            }
        }
        return SCAN_GO_ON;
    }
    if (c == '\'' && !s->cpo_match && s->initc != '\'' && s->findc != '\'' && skip_char_constant(s))
        return SCAN_GO_ON;
    if ((!s->inquote || s->start_in_quotes == TRUE) && (c == s->initc || c == s->findc)) {
        if (c == s->initc) {
            ++s->level;
        } else {
            if (s->level == 0) {
                match_pos = s->pos;
                return SCAN_FOUND;
            }
            --s->level;
        }
    }
    return SCAN_GO_ON;
}

// Steps from the start character by character until the partner is found
// at level 0, the buffer's edge or max_lines is reached, or Ctrl-C.
static Pos* scan_for_match(MatchScan* s) {
    int32_t travelled = 0;
    s->level = 0;
    s->do_quotes = -1;
    s->start_in_quotes = -1;
    s->inquote = FALSE;
    s->comment_col = s->comment_dir == BACKWARD ? line_comment_col(s->line) : COL_END;
    s->comment_start = {0, 0};
    int verdict = SCAN_GO_ON;
    while (verdict == SCAN_GO_ON && !main_flags.interrupt_pending) {
        int new_line;
        if (!scan_step(s, &travelled, &new_line)) break;
        if (new_line) {
            s->do_quotes = -1;
            if (s->comment_dir == BACKWARD) s->comment_col = line_comment_col(s->line);
        }
        if (at_stopping_brace(s)) {
            verdict = stopping_brace_verdict(s);
        } else if (s->comment_dir) {
            verdict = scan_comment(s);
        } else {
            count_quotes(s);
            verdict = scan_char(s);
        }
    }
    if (verdict == SCAN_FOUND) return &match_pos;
    if (verdict == SCAN_NOT_FOUND) return nullptr;
    if (s->comment_dir == BACKWARD && s->level > 0) {
        match_pos = s->comment_start;
        return &match_pos;
    }
    return nullptr;
}

Pos* bracket_match(OperatorArgs* pending_op, int match_char, int flags, int32_t max_lines) {
    MatchScan s;
    memset(&s, 0, sizeof s);
    s.pos = cur_window->cursor;
    s.line = ml_get_line(s.pos.lnum);
    s.cpo_match = p_cpoptions && strchr(p_cpoptions, '%') != nullptr;
    s.flags = flags;
    s.max_lines = max_lines;
    int hash_dir = 0;
    if (match_char == '/' || match_char == '*') {
        s.comment_dir = (flags & BM_BACKWARD) ? BACKWARD : FORWARD;
        s.backwards = s.comment_dir == BACKWARD;
        s.ignore_comment_end = match_char == '/';
    } else if (match_char == '#') {
        hash_dir = (flags & BM_BACKWARD) ? -1 : 1;
    } else if (match_char != 0) {
        int partner, is_open;
        if (!find_pair(match_char, &partner, &is_open)) return nullptr;
        // An opening character: backward for an unmatched one, the closing
        // character raising the level; a closing one the other way.
        s.findc = match_char;
        s.initc = partner;
        s.backwards = is_open;
    } else if (!start_percent(&s, &hash_dir)) {
        return nullptr;
    }
    if (hash_dir) return match_preprocessor(pending_op, match_char, hash_dir);
    return scan_for_match(&s);
}
