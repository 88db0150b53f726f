// The search command of "/", "?", "n" and "N" with its offsets and ";"
// chains, and the pattern addresses of Ex command lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"


// --- Stepping one character through the buffer -----------------------------------

// Forward over one character, to the next line after the last one; FAIL at
// the end of the buffer (the position may then be on the line's end).
static int step_forward(Pos* pos) {
    const char* line = ml_get(cur_buffer, pos->lnum, FALSE);
    // A column beyond the line (an Ex address searches from COL_END) is
    // its end.
    ColNr len = (ColNr)strlen(line);
    if (pos->col > len) pos->col = len;
    int here = line[pos->col] != 0 ? mb_len(line + pos->col) : 0;
    if (here > 0 && line[pos->col + here] != 0) {
        pos->col = (ColNr)(pos->col + here);
        return OK;
    }
    if (pos->lnum < cur_buffer->store.line_count) {
        ++pos->lnum;
        pos->col = 0;
        return OK;
    }
    pos->col = (ColNr)(pos->col + here);
    return FAIL;
}

// Back over one character, to the last character of the previous line
// from column 0; FAIL at the start of the buffer.
static int step_backward(Pos* pos) {
    const char* line = ml_get(cur_buffer, pos->lnum, FALSE);
    ColNr len = (ColNr)strlen(line);
    if (pos->col > len) pos->col = len;
    if (pos->col > 0) {
        pos->col = (ColNr)mb_prev(line, pos->col);
        return OK;
    }
    if (pos->lnum <= 1) return FAIL;
    --pos->lnum;
    line = ml_get(cur_buffer, pos->lnum, FALSE);
    len = (ColNr)strlen(line);
    pos->col = (ColNr)(len > 0 ? mb_prev(line, len) : 0);
    return OK;
}

// --- Parsing the pattern and its offset ----------------------------------------------

// Reads the offset after the pattern into *off; returns past it.
static char* parse_offset(char* p, int options, SearchOffset* off) {
    off->line = FALSE;
    off->end = 0;
    off->value = 0;
    if (*p == '+' || *p == '-' || is_digit((uint8_t)*p)) {
        off->line = TRUE;
    } else if ((options & SRCH_OFFSET) && (*p == 'e' || *p == 's' || *p == 'b')) {
        if (*p == 'e') off->end = SRCH_END;
        ++p;
    }
    if (is_digit((uint8_t)*p) || *p == '+' || *p == '-') {
        if (is_digit((uint8_t)*p) || is_digit((uint8_t)p[1])) off->value = (int32_t)atol(p);
        else off->value = *p == '-' ? -1 : 1;
        ++p;
        while (is_digit((uint8_t)*p)) ++p;
    }
    return p;
}

// Shows the search on the command line: the direction, the pattern and the
// offset.
static void echo_search(int dir_char, const char* pattern, const SearchOffset* off) {
    if (!mp_screen_usable()) return;
    if (*pattern == 0 && search_state.last_patterns[search_state.last_pattern_used].pattern) pattern = search_state.last_patterns[search_state.last_pattern_used].pattern;
    size_t size = strlen(pattern) + 40;
    char* text = (char*)mem_alloc((int32_t)size, FALSE);
    if (text == nullptr) return;
    text[0] = (char)dir_char;
    strcpy(text + 1, pattern);
    if (off->line || off->end || off->value) {
        char* p = text + strlen(text);
        *p++ = (char)dir_char;
        if (off->end) *p++ = 'e';
        else if (!off->line) *p++ = 's';
        if (off->value > 0 || off->line) *p++ = '+';
        if (off->value != 0 || off->line) snprintf(p, 20, "%ld", (long)off->value);
        else *p = 0;
    }
    // A long search is cut at the front ("<") rather than asking for Return.
    int16_t saved = mp_state.history_suspended;
    mp_state.history_suspended = TRUE;
    mp_show_trunc(text, TRUE, 0);
    mp_state.history_suspended = saved;
    mem_free(text);
}

// --- Offsets ---------------------------------------------------------------------------

// Takes a character offset back from the start position, so that
// repeating "/pat/e+1" finds the next match.
static void take_back_offset(Pos* pos, const SearchOffset* off) {
    if (off->line || off->value == 0) return;
    if (pos->lnum < 1 || pos->lnum > cur_buffer->store.line_count) return;
    if (off->value > 0) {
        for (int32_t c = off->value; c > 0; --c) {
            if (step_backward(pos) == FAIL) {
                pos->lnum = 0;
                pos->col = COL_END;
                return;
            }
        }
    } else {
        for (int32_t c = off->value; c < 0; ++c) {
            if (step_forward(pos) == FAIL) {
                pos->lnum = cur_buffer->store.line_count + 1;
                pos->col = 0;
                return;
            }
        }
    }
}

// Applies the offset to the found position; 2 for a line offset, else 1.
static int apply_offset(Pos* pos, const SearchOffset* off) {
    if (off->line) {
        LineNr l = pos->lnum + off->value;
        LineNr count = cur_buffer->store.line_count;
        pos->lnum = l < 1 ? 1 : l > count ? count : l;
        pos->col = 0;
        return 2;
    }
    if (off->value > 0) {
        for (int32_t c = off->value; c > 0; --c)
            if (step_forward(pos) == FAIL) break;
    } else if (off->value < 0) {
        // Back over characters, to the lines before once the line's start
        // is passed.
        for (int32_t c = off->value; c < 0; ++c)
            if (step_backward(pos) == FAIL) break;
    }
    return 1;
}

// --- The search command -------------------------------------------------------------------

// One part of a search command (the text before a ";"): searches from *pos
// with the pattern at *text and leaves *text after it and its offset.
// 0 failed, 1 found, 2 found with a line offset.
static int search_part(int dir_char, char** text, int32_t count, int options, OperatorArgs* pending_op, Pos* pos) {
    SearchOffset* off = &search_state.last_patterns[PAT_SEARCH].offset;
    char* pat = *text;
    if (pat == nullptr || *pat == 0 || *pat == dir_char) {
        if (search_state.last_patterns[PAT_SEARCH].pattern == nullptr) {
            mp_error("No previous regular expression");
            return 0;
        }
    }
    char* search_text = (char*)"";
    char* delimiter = nullptr;
    if (pat != nullptr && *pat != 0) {
        char* p = re_skip(pat, dir_char, p_magic);
        if (*p == dir_char) {
            delimiter = p;
            *p++ = 0;
        }
        search_text = pat;
        p = parse_offset(p, options, off);
        search_state.used_len += (int32_t)(p - pat);
        pat = p;
    }
    if (options & SRCH_ECHO) echo_search(dir_char, search_text, off);

    take_back_offset(pos, off);
    int follows_chain = pat != nullptr && *pat == ';';
    int search_options = off->end | (options & (SRCH_KEEP | SRCH_HISTORY | SRCH_MSG | SRCH_NFMSG | SRCH_START));
    if (!follows_chain) search_options |= options & SRCH_NOOFFSET;
    int ok = search_buffer(cur_buffer, pos, dir_char == '/' ? FORWARD : BACKWARD, search_text, count, search_options,
                           PAT_LAST);
    if (delimiter) *delimiter = (char)dir_char;
    *text = pat;
    if (ok == FAIL) return 0;
    if (off->end && pending_op) pending_op->inclusive = TRUE;
    int result = 1;
    if (!(options & SRCH_NOOFFSET) || follows_chain) result = apply_offset(pos, off);
    return result;
}

int search_command(int dir_char, const char* pattern, int32_t count, int options, OperatorArgs* pending_op) {
    SearchOffset* off = &search_state.last_patterns[PAT_SEARCH].offset;
    if (p_cpoptions && strchr(p_cpoptions, 'o') && off->line) {
        off->line = FALSE;
        off->value = 0;
    }
    SearchOffset saved_offset = *off;
    search_state.used_len = 0;

    if (dir_char == 0) dir_char = off->dir;
    else off->dir = (int16_t)dir_char;
    if (options & SRCH_REVERSE) dir_char = dir_char == '/' ? '?' : '/';

    // A working copy: the delimiters are cut out while searching.
    char* copy = nullptr;
    if (pattern != nullptr) {
        copy = text_save(pattern);
        if (copy == nullptr) return 0;
    }
    char* text = copy;
    Pos pos = cur_window->cursor;
    int result;
    for (;;) {
        result = search_part(dir_char, &text, count, options, pending_op, &pos);
        if (result == 0) break;
        if (!(options & SRCH_OFFSET) || text == nullptr || *text != ';') break;
        ++text;
        if (*text != '?' && *text != '/') {
            mp_error("Expected '?' or '/'  after ';'");
            result = 0;
            break;
        }
        dir_char = (uint8_t)*text++;
        search_state.used_len += 2;
    }
    if (result != 0) {
        if (options & SRCH_MARK) mark_set_context();
        cur_window->cursor = pos;
        cur_window->set_wanted_col = TRUE;
    }
    mem_free(copy);
    if (options & SRCH_KEEP) *off = saved_offset;
    return result;
}

// --- Ex addresses ---------------------------------------------------------------------

int search_address(char** text, LineNr from, int skip, LineNr* lnum) {
    char* cmd = *text;
    if (*cmd == '\\') {
        ++cmd;
        int use;
        if (*cmd == '&') use = PAT_SUBST;
        else if (*cmd == '?' || *cmd == '/') use = PAT_SEARCH;
        else {
            mp_error("\\ should be followed by /, ? or &");
            return FAIL;
        }
        if (!skip) {
            Pos pos = {from, (ColNr)(*cmd == '?' ? 0 : COL_END)};
            if (search_buffer(cur_buffer, &pos, *cmd == '?' ? BACKWARD : FORWARD, "", 1,
                              SRCH_MSG | SRCH_NFMSG | SRCH_START, use) == FAIL)
                return FAIL;
            *lnum = pos.lnum;
        }
        *text = cmd + 1;
        return OK;
    }

    int dir_char = (uint8_t)*cmd++;
    char* end = re_skip(cmd, dir_char, p_magic);
    char* after = *end == dir_char ? end + 1 : end;
    if (skip) {
        *text = after;
        return OK;
    }
    // The pattern with its closing delimiter and nothing after it: no
    // offset is read, and the remembered offset is cleared (also for "//").
    int32_t len = (int32_t)(end - cmd);
    char* pattern = (char*)mem_alloc(len + 2, FALSE);
    if (pattern == nullptr) return FAIL;
    memcpy(pattern, cmd, (size_t)len);
    pattern[len] = (char)dir_char;
    pattern[len + 1] = 0;
    Pos saved = cur_window->cursor;
    cur_window->cursor.lnum = from;
    cur_window->cursor.col = (ColNr)(dir_char == '/' ? COL_END : 0);
    int r = search_command(dir_char, pattern, 1, SRCH_START | SRCH_HISTORY | SRCH_MSG | SRCH_NFMSG | SRCH_NOOFFSET,
                           nullptr);
    if (r != 0) *lnum = cur_window->cursor.lnum;
    cur_window->cursor = saved;
    mem_free(pattern);
    if (r == 0) return FAIL;
    *text = after;
    return OK;
}
