// Word, sentence, paragraph and section motions and the character search
// of f, F, t, T, ";" and ",". They move the current window's cursor.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "search/motions.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

static Pos& cursor() { return cur_window->cursor; }

static int char_at_cursor() { return (uint8_t)*ml_get_cursor(); }

static int cursor_line_empty() { return cursor().col == 0 && *ml_get_curline() == 0; }

static LineNr last_line() { return cur_buffer->store.line_count; }

// --- Words ---------------------------------------------------------------------

// The class of the character under the cursor: 0 for blanks and the end of
// a line, 1 for keyword characters (every other character for big words),
// 2 for the rest.
static int16_t class_big;

static int char_class_at_cursor() {
    int c = char_at_cursor();
    if (c == ' ' || c == '\t' || c == 0) return 0;
    if (mb_is_multi((uint8_t)c)) {
        // Letters of any script are keyword characters, spaces of any
        // script blanks.
        int32_t code = mb_code(ml_get_cursor());
        if (mb_is_space(code)) return 0;
        if (class_big) return 1;
        return mb_is_keyword(code) ? 1 : 2;
    }
    if (class_big) return 1;
    return is_keyword_char(c) ? 1 : 2;
}

static int inc_cursor() { return ln_pos_inc(&cursor()); }
static int dec_cursor() { return ln_pos_dec(&cursor()); }

// Steps over characters of class cls; TRUE when the buffer's edge was hit.
static int skip_class(int cls, int dir) {
    while (char_class_at_cursor() == cls)
        if ((dir == FORWARD ? inc_cursor() : dec_cursor()) == -1) return TRUE;
    return FALSE;
}

int word_forward(int32_t count, int blank_delimited, int stop) {
    class_big = (int16_t)blank_delimited;
    while (--count >= 0) {
        int start_class = char_class_at_cursor();
        // At least one character is passed, unless on the buffer's last one.
        int on_last_line = cursor().lnum == last_line();
        int i = inc_cursor();
        if (i == -1 || (i >= 1 && on_last_line)) return FAIL;
        if (i >= 1 && stop && count == 0) return OK;
        if (start_class != 0) {
            while (char_class_at_cursor() == start_class) {
                i = inc_cursor();
                if (i == -1 || (i >= 1 && stop && count == 0)) return OK;
            }
        }
        // The blanks and line ends up to the next word or an empty line.
        while (char_class_at_cursor() == 0) {
            if (cursor_line_empty()) break;
            i = inc_cursor();
            if (i == -1 || (i >= 1 && stop && count == 0)) return OK;
        }
    }
    return OK;
}

// Passes the blanks and line ends from the cursor in direction `dir`, then
// the word after them: 1 where an empty line comes first and `stop_at_empty`
// (the cursor stays on it), -1 where the buffer ends first, else 0.
static int pass_blanks_and_word(int dir, int stop_at_empty) {
    while (char_class_at_cursor() == 0) {
        if (stop_at_empty && cursor_line_empty()) return 1;
        if ((dir == FORWARD ? inc_cursor() : dec_cursor()) == -1) return -1;
    }
    return skip_class(char_class_at_cursor(), dir) ? -1 : 0;
}

int word_backward(int32_t count, int blank_delimited, int stop) {
    class_big = (int16_t)blank_delimited;
    while (--count >= 0) {
        int start_class = char_class_at_cursor();
        if (dec_cursor() == -1) return FAIL;
        if (!stop || start_class == char_class_at_cursor() || start_class == 0) {
            int passed = pass_blanks_and_word(BACKWARD, TRUE);
            if (passed == -1) return OK;
            if (passed == 1) {
                stop = FALSE;
                continue;
            }
        }
        inc_cursor();   // one too far back
        stop = FALSE;
    }
    return OK;
}

int word_end(int32_t count, int blank_delimited, int stop, int empty) {
    class_big = (int16_t)blank_delimited;
    while (--count >= 0) {
        int start_class = char_class_at_cursor();
        if (inc_cursor() == -1) return FAIL;
        if (char_class_at_cursor() == start_class && start_class != 0) {
            if (skip_class(start_class, FORWARD)) return FAIL;
        } else if (!stop || start_class == 0) {
            int passed = pass_blanks_and_word(FORWARD, empty);
            if (passed == -1) return FAIL;
            if (passed == 1) {
                stop = FALSE;
                continue;
            }
        }
        dec_cursor();   // one too far
        stop = FALSE;
    }
    return OK;
}

int word_end_backward(int32_t count, int blank_delimited, int stop) {
    class_big = (int16_t)blank_delimited;
    while (--count >= 0) {
        int start_class = char_class_at_cursor();
        int i = dec_cursor();
        if (i == -1) return FAIL;
        if (stop && i == 1) return OK;
        if (start_class != 0) {
            while (char_class_at_cursor() == start_class) {
                i = dec_cursor();
                if (i == -1 || (stop && i == 1)) return OK;
            }
        }
        while (char_class_at_cursor() == 0) {
            if (cursor_line_empty()) break;
            i = dec_cursor();
            if (i == -1 || (stop && i == 1)) return OK;
        }
    }
    return OK;
}

// --- Paragraphs and sections ------------------------------------------------------

// s (after the ".") names a macro of the list: two-character names, a name
// ending in a space matching a one-letter macro.
static int in_macro_list(const char* list, const char* s) {
    if (!list) return FALSE;
    for (const char* m = list; m[0]; m += 2) {
        int one_letter_line = s[1] == 0 || s[1] == ' ';
        int one_letter_name = m[1] == 0 || m[1] == ' ';
        if (m[0] == s[0] && ((one_letter_line && one_letter_name) || m[1] == s[1])) return TRUE;
        if (m[1] == 0) break;
    }
    return FALSE;
}

int starts_paragraph(LineNr lnum, int what, int both) {
    const char* s = ml_get_line(lnum);
    if ((uint8_t)*s == what || *s == '\f' || (both && *s == '}')) return TRUE;
    if (*s == '.' && (in_macro_list(p_sections, s + 1) || (!what && in_macro_list(p_paragraphs, s + 1))))
        return TRUE;
    return FALSE;
}

int paragraph_move(OperatorArgs* pending_op, int dir, int32_t count, int what, int both) {
    LineNr cur = cursor().lnum;
    while (--count >= 0) {
        int passed_text = FALSE;
        for (int first = TRUE;; first = FALSE) {
            if (*ml_get_line(cur) != 0) passed_text = TRUE;
            if (!first && passed_text && starts_paragraph(cur, what, both)) break;
            cur += dir;
            if (cur < 1 || cur > last_line()) {
                if (count) return FAIL;
                cur -= dir;
                break;
            }
        }
    }
    mark_set_context();
    if (both && *ml_get_line(cur) == '}') ++cur;   // the "}" line is included
    if (cur > last_line()) cur = last_line();
    cursor().lnum = cur;
    cursor().col = 0;
    if (cur == last_line() && what != '}') {
        ColNr len = (ColNr)strlen(ml_get_line(cur));
        if (len != 0) {
            cursor().col = (ColNr)(len - 1);
            if (pending_op) pending_op->inclusive = TRUE;
        }
    }
    return OK;
}

// --- Sentences ---------------------------------------------------------------------

static int char_at(const Pos* pos) { return (uint8_t)*ml_get_pos(pos); }

static int line_empty(LineNr lnum) { return *ml_get_line(lnum) == 0; }

// Phase 1: an empty line, a paragraph start or one step back. Returns TRUE
// when the position is already the result.
static int sentence_start_phase(Pos* pos, int dir, int more_counts, int* failed) {
    if (char_at(pos) == 0) {
        do {
            if ((dir == FORWARD ? ln_pos_inc_line(pos) : ln_pos_dec_line(pos)) == -1) break;
        } while (char_at(pos) == 0);
        return dir == FORWARD;
    }
    if (dir == FORWARD && pos->col == 0 && starts_paragraph(pos->lnum, 0, FALSE)) {
        if (pos->lnum == last_line()) {
            *failed = TRUE;
            return TRUE;
        }
        ++pos->lnum;
        return TRUE;
    }
    if (dir == BACKWARD) ln_pos_dec_line(pos);
    (void)more_counts;
    return FALSE;
}

// Phase 2: back over blanks (and, backward, closing punctuation). Returns
// TRUE when forward it stopped in front of an empty line (the result).
static int sentence_skip_back(Pos* pos, int dir) {
    int found_dot = FALSE;
    int c;
    while ((c = char_at(pos)) == ' ' || c == '\t' || (dir == BACKWARD && c && strchr(".!?)]\"'", c))) {
        if (c && strchr(".!?", c)) {
            // A sentence end is passed only once.
            if (found_dot) break;
            found_dot = TRUE;
        }
        if (ln_pos_dec_line(pos) == -1) break;
        if (dir == FORWARD && line_empty(pos->lnum)) {
            ln_pos_inc_line(pos);
            return TRUE;
        }
    }
    return FALSE;
}

// Phase 3: the end of the sentence. Returns FAIL when the buffer's edge was
// hit with counts left; *no_skip is set when the edge ended the scan.
static int sentence_find_end(Pos* pos, int dir, int more_counts, int* no_skip) {
    LineNr start_lnum = pos->lnum;
    int cpo_j = p_cpoptions && strchr(p_cpoptions, 'J') != nullptr;
    for (;;) {
        int c = char_at(pos);
        if (c == 0 || (pos->col == 0 && starts_paragraph(pos->lnum, 0, FALSE))) {
            if (dir == BACKWARD && pos->lnum != start_lnum) {
                ++pos->lnum;
                pos->col = 0;
            }
            return OK;
        }
        if (c == '.' || c == '!' || c == '?') {
            Pos t = *pos;
            int r;
            do {
                r = ln_pos_inc(&t);
                if (r == -1) break;
            } while ((c = char_at(&t)) != 0 && strchr(")]\"'", c));
            int end = r == -1 || c == 0 || (!cpo_j && (c == ' ' || c == '\t'));
            if (!end && cpo_j && c == ' ') {
                Pos u = t;
                end = ln_pos_inc(&u) >= 0 && char_at(&u) == ' ';
            }
            if (end) {
                *pos = t;
                if (char_at(pos) == 0) ln_pos_inc(pos);   // past the line end
                return OK;
            }
        }
        if ((dir == FORWARD ? ln_pos_inc_line(pos) : ln_pos_dec_line(pos)) == -1) {
            if (more_counts) return FAIL;
            *no_skip = TRUE;
            return OK;
        }
    }
}

int sentence_move(int dir, int32_t count) {
    Pos pos = cursor();
    int no_skip = FALSE;
    while (--count >= 0) {
        int failed = FALSE;
        int done = sentence_start_phase(&pos, dir, count > 0, &failed);
        if (failed) return FAIL;
        if (!done) done = sentence_skip_back(&pos, dir);
        if (!done && sentence_find_end(&pos, dir, count > 0, &no_skip) == FAIL) return FAIL;
        // The blanks after the sentence end.
        int c;
        while (!no_skip && ((c = char_at(&pos)) == ' ' || c == '\t'))
            if (ln_pos_inc_line(&pos) == -1) break;
    }
    mark_set_context();
    cursor() = pos;
    return OK;
}

// --- Character search ----------------------------------------------------------------

static int32_t last_char;
static int16_t last_char_dir;
static int16_t last_char_type;

int search_char(int c, int dir, int type, int32_t count) {
    if (c != 0) {
        if (!input_state.last_key_stuffed) {
            last_char = c;
            last_char_dir = (int16_t)dir;
            last_char_type = (int16_t)type;
        }
    } else {
        if (last_char == 0) return FAIL;
        int reverse = dir != 0;
        c = last_char;
        dir = reverse ? -last_char_dir : last_char_dir;
        type = last_char_type;
    }
    const char* line = ml_get_curline();
    int col = cursor().col;
    while (count-- > 0) {
        for (;;) {
            if (dir > 0) {
                if (line[col] == 0) return FAIL;
                col += mb_len(line + col);
                if (line[col] == 0) return FAIL;
            } else {
                if (col <= 0) return FAIL;
                col = mb_prev(line, col);
            }
            if (mb_code(line + col) == c) break;
        }
    }
    // t and T stop before the character.
    if (type) col = dir > 0 ? mb_prev(line, col) : col + mb_len(line + col);
    cursor().col = (ColNr)col;
    return OK;
}
