// Stand-in for searching until the regular-expression engine exists: a
// pattern is matched literally, except that a backslash takes the next
// character as it is, "\<" and "\>" match the start and end of a word, a
// leading "^" the start of a line and a trailing "$" its end. Search
// offsets and ";" are not understood, and the search is not echoed on the
// command line. The messages are the real ones.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "options/option_vars.h"
#include "search/search.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/memory.h"

// Set by search_command to how many characters of its pattern text were used: the length up to the
// closing delimiter, 1 when the text starts with the delimiter, 0 for no text (for example 3 for
// "foo/e" searched with '/').
int32_t search_used_len;
// The 'smartcase' skip flag given to the next new pattern; search_buffer remembers it with that
// pattern and clears it once the pattern is parsed.
int16_t skip_smartcase_next;

// The direction character that search_command uses when it is given 0; the first such search goes
// forward.
static int16_t last_dir = '/';

// --- The literal pattern -------------------------------------------------------

#define PATTERN_MAX 256

// The zero fill in parse_pattern keeps text NUL-terminated, which has_upper relies on; the anchor
// flags hold what was stripped from the ends.
struct LiteralPattern {
    char text[PATTERN_MAX];
    int16_t len;
    int16_t word_start;   // "\<" in front
    int16_t word_end;     // "\>" behind
    int16_t line_start;   // "^"
    int16_t line_end;     // "$"
    int16_t ignore_case;
};

static int has_upper(const char* p) {
    for (; *p; ++p)
        if (isupper((uint8_t)*p)) return TRUE;
    return FALSE;
}

// Reads "^" and then "\<" only at the front, and "\>" or "$" only as the very last characters;
// anywhere else a backslash takes the next character literally, so "a\$" is the text "a$" without
// an end anchor, and a trailing lone backslash is kept. "^\<foo\>" gives the text "foo" with three
// anchors set.
static int parse_pattern(const char* src, LiteralPattern* lp, int skip_smartcase) {
    memset(lp, 0, sizeof *lp);
    if (*src == '^') {
        lp->line_start = TRUE;
        ++src;
    }
    if (src[0] == '\\' && src[1] == '<') {
        lp->word_start = TRUE;
        src += 2;
    }
    while (*src) {
        if (src[0] == '\\' && src[1] == '>' && src[2] == 0) {
            lp->word_end = TRUE;
            break;
        }
        if (src[0] == '$' && src[1] == 0) {
            lp->line_end = TRUE;
            break;
        }
        if (src[0] == '\\' && src[1]) ++src;
        // Leaves the last byte zero, so a body of 255 or more characters is refused.
        if (lp->len >= PATTERN_MAX - 1) return FAIL;
        lp->text[lp->len++] = *src++;
    }
    // The uppercase check looks only at the literal text, after the anchors and escapes are gone.
    lp->ignore_case = p_ignorecase && !(p_smartcase && !skip_smartcase && has_upper(lp->text));
    return OK;
}

static int chars_equal(int a, int b, int ignore_case) {
    return ignore_case ? tolower(a) == tolower(b) : a == b;
}

// The pattern matches at col of line.
static int matches_at(const LiteralPattern* lp, const char* line, int col) {
    // A word start needs a keyword character at col and none just before it; a word end needs the
    // last matched character to be one and the next not.
    if (lp->line_start && col != 0) return FALSE;
    if (lp->word_start && (!is_keyword_char((uint8_t)line[col]) || (col > 0 && is_keyword_char((uint8_t)line[col - 1]))))
        return FALSE;
    for (int i = 0; i < lp->len; ++i) {
        // Stops at the line's NUL, so a match never reads past the line.
        if (!line[col + i] || !chars_equal((uint8_t)line[col + i], (uint8_t)lp->text[i], lp->ignore_case))
            return FALSE;
    }
    int end = col + lp->len;
    // end == 0 means an empty text at column 0, which has no last character to test.
    if (lp->word_end && (end == 0 || is_keyword_char((uint8_t)line[end]) || !is_keyword_char((uint8_t)line[end - 1])))
        return FALSE;
    if (lp->line_end && line[end] != 0) return FALSE;
    return TRUE;
}

// The first match in line at or after col (forward), or the last one
// before or at col (backward); -1 when none.
static int match_in_line(const LiteralPattern* lp, const char* line, int col, int dir) {
    int len = (int)strlen(line);
    if (dir == FORWARD) {
        // Runs up to the length itself, so an empty text or "$" can match at the line's end.
        for (int c = col < 0 ? 0 : col; c <= len; ++c)
            if (matches_at(lp, line, c)) return c;
    } else {
        // A start beyond the line, such as COL_END, is clamped to its length.
        for (int c = col > len ? len : col; c >= 0; --c)
            if (matches_at(lp, line, c)) return c;
    }
    return -1;
}

// --- Searching a buffer -------------------------------------------------------------

static const char* pattern_to_use(const char* pattern) {
    if (pattern && *pattern) return pattern;
    if (!last_patterns[0].pattern) {
        mp_error("No previous regular expression");
        return nullptr;
    }
    return last_patterns[0].pattern;
}

static void remember_pattern(const char* pattern, int skip_smartcase) {
    // The remembered pattern handed back in is kept as it is, rather than copied from text that is
    // then freed.
    if (last_patterns[0].pattern == pattern) return;
    char* copy = text_save(pattern);
    if (!copy) return;
    mem_free(last_patterns[0].pattern);
    last_patterns[0].pattern = copy;
    last_patterns[0].magic = p_magic;
    last_patterns[0].no_scs = (int16_t)skip_smartcase;
}

static int search_once(Buffer* buf, Pos* pos, int dir, const LiteralPattern* lp, int min_advance, int messages) {
    LineNr count = buf->store.line_count;
    Pos start = *pos;
    if (start.lnum < 1) {
        start = Pos{1, 0};
        min_advance = 0;
    }
    LineNr lnum = start.lnum;
    int wrapped = FALSE;
    for (int first = TRUE;; first = FALSE) {
        // Checked on each line so a long search can be stopped; search_buffer then reports
        // "Interrupted".
        if (interrupt_pending) return FAIL;
        const char* line = ml_get(buf, lnum, FALSE);
        int found;
        if (first) {
            // min_advance 1 skips a match at the start column, so repeating a search moves on;
            // going backward from column 0 leaves nothing on the first line.
            int col = dir == FORWARD ? start.col + min_advance : start.col - min_advance;
            found = col < 0 && dir == BACKWARD ? -1 : match_in_line(lp, line, col, dir);
        } else {
            found = match_in_line(lp, line, dir == FORWARD ? 0 : COL_END, dir);
        }
        if (found >= 0) {
            pos->lnum = lnum;
            pos->col = (ColNr)found;
            return OK;
        }
        // After a wrap the start line is searched whole once more, catching matches before the
        // start column, and then the search fails.
        if (wrapped && lnum == start.lnum) return FAIL;
        lnum += dir;
        if (lnum < 1 || lnum > count) {
            if (!p_wrapscan || wrapped) return FAIL;
            wrapped = TRUE;
            // An "s" in 'shortmess' hides the wrap message.
            if (messages && !(p_shortmess && strchr(p_shortmess, 's')))
                mp_show(dir == BACKWARD ? "search hit TOP, continuing at BOTTOM" : "search hit BOTTOM, continuing at TOP");
            lnum = dir == FORWARD ? 1 : count;
        }
    }
}

int search_buffer(Buffer* buf, Pos* pos, int dir, const char* pattern, int32_t count, int options, int use) {
    (void)use;
    const char* pat = pattern_to_use(pattern);
    if (!pat) return FAIL;
    LiteralPattern lp;
    // A new pattern takes the pending skip flag, a reused one the flag remembered with it.
    int skip = (pattern && *pattern) ? skip_smartcase_next : last_patterns[0].no_scs;
    if (parse_pattern(pat, &lp, skip) == FAIL) {
        if (options & (SRCH_MSG | SRCH_NFMSG)) mp_error_str("Invalid search string: %s", pat);
        return FAIL;
    }
    // The pattern is remembered before searching, so a failed search still sets it for "n".
    if (!(options & SRCH_KEEP)) remember_pattern(pat, skip);
    skip_smartcase_next = FALSE;
    int messages = options & (SRCH_MSG | SRCH_NFMSG);
    Pos p = *pos;
    // Each of the count searches starts from the previous match; pos changes only when all count
    // are found.
    for (int32_t n = count; n > 0; --n) {
        if (search_once(buf, &p, dir, &lp, (options & SRCH_START) ? 0 : 1, messages) == FAIL) {
            if (interrupt_pending) {
                mp_error("Interrupted");
            } else if ((options & SRCH_MSG) && (options & SRCH_NFMSG)) {
                const char* shown = last_patterns[0].pattern ? last_patterns[0].pattern : pat;
                if (p_wrapscan) mp_error_str("Pattern not found: %s", shown);
                else if (dir == BACKWARD) mp_error_str("search hit TOP without match for: %s", shown);
                else mp_error_str("search hit BOTTOM without match for: %s", shown);
            }
            return FAIL;
        }
    }
    *pos = p;
    return OK;
}

// --- The search command -----------------------------------------------------------------

int search_command(int dir_char, const char* pattern, int32_t count, int options, OperatorArgs* pending_op) {
    (void)pending_op;
    if (dir_char == 0) dir_char = last_dir;
    else last_dir = (int16_t)dir_char;
    // Reversed after remembering, so "N" keeps the remembered direction.
    if (options & SRCH_REVERSE) dir_char = dir_char == '/' ? '?' : '/';
    // The pattern ends at an unescaped delimiter; what follows is ignored.
    char* text = nullptr;
    // An empty text or one starting with the delimiter ("//") leaves text null, so search_buffer
    // reuses the remembered pattern.
    if (pattern && *pattern && *pattern != dir_char) {
        text = text_save(pattern);
        if (!text) return 0;
        char* p = text;
        while (*p && *p != dir_char) {
            // An escaped delimiter does not end the pattern; its backslash stays for
            // parse_pattern, so "a\/b/e" searches for "a/b" and ignores the "e".
            if (*p == '\\' && p[1]) ++p;
            ++p;
        }
        search_used_len = (int32_t)(p - text);
        *p = 0;
    } else {
        search_used_len = pattern && *pattern ? 1 : 0;
    }
    Pos pos = cur_window->cursor;
    int ok = search_buffer(cur_buffer, &pos, dir_char == '/' ? FORWARD : BACKWARD, text, count,
                           options & (SRCH_KEEP | SRCH_HISTORY | SRCH_MSG | SRCH_NFMSG | SRCH_START), PAT_LAST);
    mem_free(text);
    if (ok == FAIL) return 0;
    if (options & SRCH_MARK) mark_set_context();
    cur_window->cursor = pos;
    cur_window->set_wanted_col = TRUE;
    return 1;
}
