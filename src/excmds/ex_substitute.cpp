// ":substitute", ":&", ":~", ":smagic" and ":snomagic": replacing matches of
// a pattern in a range of lines, with the counts and report shared with
// ":global".
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/scroll.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/memory.h"

ExLinesState ex_lines_state;

// Kept between commands only with 'edcompatible'.
static int16_t subst_all;
static int16_t subst_ask;

#define KEY_CTRL_E 0x05
#define KEY_CTRL_Y 0x19
#define KEY_CTRL_V 0x16
#define KEY_CTRL_C_CODE 0x03
#define KEY_ESC_CODE 0x1B

// --- Parsing ------------------------------------------------------------------

struct SubstCommand {
    char* pattern;          // into the argument; null: none given
    int use;                // the remembered pattern an empty one stands for
    char* replacement;      // text_save'd; null: use ex_lines_state.last_replacement
    int do_all;
    int do_ask;
    int report_errors;
    int print_last;
    int ignore_case;        // -1 none, 0 "I", 1 "i"
};

// Splits the argument of the command into pattern, replacement, flags and
// count; FAIL after a message. Sets ea->next_command for "|".
static int subst_parse(ExCmdArgs* ea, SubstCommand* sc) {
    char* cmd = ea->argument;
    int is_s = ea->name_start && ea->name_start[0] == 's';
    sc->pattern = nullptr;
    sc->use = ea->name_start && ea->name_start[0] == '~' ? PAT_LAST : PAT_SUBST;
    sc->replacement = nullptr;
    sc->report_errors = TRUE;
    sc->print_last = FALSE;
    sc->ignore_case = -1;

    if (is_s && *cmd && !(*cmd == ' ' || *cmd == '\t') && !(*cmd >= '0' && *cmd <= '9') && !strchr("gcr|\"", *cmd)) {
        if (isalpha((uint8_t)*cmd)) {
            mp_error("Regular expressions can't be delimited by letters");
            return FAIL;
        }
        int delimiter;
        if (*cmd == '\\') {
            ++cmd;
            if (*cmd != '/' && *cmd != '?' && *cmd != '&') {
                mp_error("\\ should be followed by /, ? or &");
                return FAIL;
            }
            sc->use = *cmd == '&' ? PAT_SUBST : PAT_SEARCH;
            sc->pattern = (char*)"";
            delimiter = *cmd++;
        } else {
            delimiter = *cmd++;
            sc->pattern = cmd;
            cmd = re_skip(cmd, delimiter, p_magic);
            if (*cmd == delimiter) *cmd++ = 0;
            sc->use = PAT_LAST;
        }
        // The replacement: up to the next delimiter not after a backslash.
        char* repl = cmd;
        while (*cmd) {
            if (*cmd == delimiter) {
                *cmd++ = 0;
                break;
            }
            if (cmd[0] == '\\' && cmd[1] != 0) ++cmd;
            ++cmd;
        }
        if (!ea->parse_only) {
            char* copy = text_save(repl);
            if (!copy) return FAIL;
            mem_free(ex_lines_state.last_replacement);
            ex_lines_state.last_replacement = copy;
        }
    } else if (!ea->parse_only && ex_lines_state.last_replacement == nullptr) {
        mp_error("No previous substitute regular expression");
        return FAIL;
    }

    if (!p_edcompatible) {
        subst_all = p_gdefault ? TRUE : FALSE;
        subst_ask = FALSE;
    }
    for (;; ++cmd) {
        if (*cmd == 'g') subst_all = !subst_all;
        else if (*cmd == 'c') subst_ask = !subst_ask;
        else if (*cmd == 'e') sc->report_errors = !sc->report_errors;
        else if (*cmd == 'r') sc->use = PAT_LAST;
        else if (*cmd == 'p') sc->print_last = TRUE;
        else if (*cmd == 'i') sc->ignore_case = 1;
        else if (*cmd == 'I') sc->ignore_case = 0;
        else break;
    }
    sc->do_all = subst_all;
    sc->do_ask = subst_ask;

    cmd = skip_white(cmd);
    if (*cmd >= '0' && *cmd <= '9') {
        long n = strtol(cmd, &cmd, 10);
        if (n < 1) {
            if (sc->report_errors && !ea->parse_only) {
                mp_error("Zero count");
                return FAIL;
            }
        } else {
            // The count reaches at most the last line (compared before
            // adding, so that a large count cannot wrap around).
            LineNr last = cur_buffer->store.line_count;
            ea->first_line = ea->last_line;
            ea->last_line = n - 1 >= (long)last - ea->last_line ? last : ea->last_line + (LineNr)(n - 1);
        }
    }
    cmd = skip_white(cmd);
    if (*cmd && *cmd != '"') {
        if (*cmd != '|' && *cmd != '\n') {
            mp_error("Trailing characters");
            return FAIL;
        }
        ea->next_command = cmd + 1;
    }
    return OK;
}

// --- Asking -------------------------------------------------------------------

enum { ASK_YES, ASK_NO, ASK_ALL, ASK_QUIT };

// The window shows the match it asks about: the cursor on it, the window
// scrolled to it and drawn with the changes made so far (also while the
// command line holds back redrawing), the match in the IncSearch highlight.
// Messages of the command that scrolled the screen are drawn over; the
// question stands alone on the command line.
static void show_match() {
    int16_t saved_blocked = main_modes.redraw_blocked;
    main_modes.redraw_blocked = 0;
    if (mp_state.scrolled_lines || mp_state.need_hit_return) {
        mp_state.scrolled_lines = 0;
        mp_state.need_hit_return = FALSE;
        mp_compute_command_row();
        scr_request_redraw(REDRAW_CLEAR);
    }
    scr_scroll_to_cursor();
    scr_ensure_cursor();
    scr_update(scr_state.pending_redraw > REDRAW_VALID ? scr_state.pending_redraw : REDRAW_VALID);
    main_modes.redraw_blocked = saved_blocked;
    mp_state.line_has_output = FALSE;
    mp_clear_cmdline();
}

// The question for one match at (lnum, col); the answer.
static int subst_question(LineNr lnum, ColNr col, int32_t match_len, const char* replacement) {
    cur_window->cursor = Pos{lnum, col};
    scr_state.confirm_match_len = (int16_t)(match_len > 0 ? (match_len > 0x7FFF ? 0x7FFF : match_len) : 1);
    int16_t saved_state = nm_state.edit_state;
    nm_state.edit_state = MODE_CONFIRM;
    ++input_state.mapping_off;
    int16_t saved_append = mp_state.append_messages;
    int answer = -1;
    while (answer < 0) {
        show_match();
        mp_state.append_messages = 0;
        mp_show_fmt_attr(hlg_attr('r'), "replace with %s (y/n/a/q/^E/^Y)?", replacement);
        mp_state.append_messages = saved_append;
        scr_set_cursor();
        int c = key_get_safe();
        mp_clear_cmdline();
        mp_state.line_has_output = FALSE;
        if (c == 'y') answer = ASK_YES;
        else if (c == 'n') answer = ASK_NO;
        else if (c == 'a') answer = ASK_ALL;
        else if (c == 'q' || c == KEY_ESC_CODE || c == KEY_CTRL_C_CODE || c <= 0) answer = ASK_QUIT;
        else if (c == KEY_CTRL_E) scroll_up(1);
        else if (c == KEY_CTRL_Y) scroll_down(1);
    }
    if (answer == ASK_QUIT) main_flags.interrupt_pending = FALSE;
    scr_state.confirm_match_len = 0;
    scr_request_redraw(REDRAW_VALID);
    --input_state.mapping_off;
    nm_state.edit_state = saved_state;
    return answer;
}

// --- Substituting -------------------------------------------------------------

struct SubstRun {
    RegProg* prog;
    const char* replacement;  // after "~" expansion
    int magic;
    int do_all;
    int do_ask;
    int quit;                 // "q" answered
    int matched_any;          // some line matched
    LineNr first_changed;     // 0: none
    LineNr last_line;         // the end of the range (moves with split lines)
    LineNr saved_top;         // the lines saved for undo last: saved_top ..
    LineNr saved_bottom;      // saved_bottom - 1 (moving down with broken lines)
    // Buffers used again for every matching line: the copy of the line the
    // matches are found in, the new text built so far (out_len bytes, no
    // NUL) and one expanded replacement.
    char* copy;
    int32_t copy_size;
    char* out;
    int32_t out_len;
    int32_t out_size;
    char* expanded;
    int32_t expanded_size;
};

// Makes *buf hold at least `need` bytes, keeping its first `keep` bytes;
// it grows by half again at least, so that a long line grows a few times
// only.  FAIL (reported) when the memory cannot be had.
static int subst_reserve(char** buf, int32_t* size, int32_t need, int32_t keep) {
    if (need <= *size) return OK;
    if (need < 0) {
        mp_error("Line is becoming too long");
        return FAIL;
    }
    int32_t grown = *size + *size / 2;
    if (grown < need) grown = need;
    if (grown < 256) grown = 256;
    char* p = (char*)mem_alloc_line(grown);
    if (!p) return FAIL;
    if (keep > 0) memcpy(p, *buf, (size_t)keep);
    mem_free(*buf);
    *buf = p;
    *size = grown;
    return OK;
}

// Adds n bytes to the new text.
static int subst_out_append(SubstRun* sr, const char* text, int32_t n) {
    if (n <= 0) return OK;
    if (subst_reserve(&sr->out, &sr->out_size, sr->out_len + n, sr->out_len) == FAIL) return FAIL;
    memcpy(sr->out + sr->out_len, text, (size_t)n);
    sr->out_len += n;
    return OK;
}

// Lines saved for undo together: one region for many lines keeps the undo
// information close to the size of the text itself.
#define SUBST_SAVE_LINES 128

// Saves line lnum for undo before its first change, with the lines after
// it up to SUBST_SAVE_LINES (within the range): the region then also covers
// the next lines' changes and the lines the replacements break off.
static int subst_save_line(SubstRun* sr, LineNr lnum) {
    if (lnum >= sr->saved_top && lnum < sr->saved_bottom) return OK;
    LineNr bottom = lnum + SUBST_SAVE_LINES;
    if (bottom > sr->last_line + 1) bottom = sr->last_line + 1;
    if (bottom <= lnum) bottom = lnum + 1;
    if (u_save_range(lnum - 1, bottom) == FAIL) return FAIL;
    sr->saved_top = lnum;
    sr->saved_bottom = bottom;
    return OK;
}

// Inserts text (len bytes) as a new line above lnum; the line itself and
// the end of the range move down. FAIL when it could not be done.
static int subst_break_line(SubstRun* sr, LineNr* lnum, const char* text, int32_t len) {
    if (subst_save_line(sr, *lnum) == FAIL) return FAIL;
    if (ml_insert_line(*lnum - 1, text, len + 1, FALSE) == FAIL) return FAIL;
    mark_shift_lines(*lnum, MARK_DELETED - 1, 1, 0);
    ++*lnum;
    ++sr->last_line;
    ++sr->saved_bottom;
    return OK;
}

// Appends the expansion of the replacement to the new text, breaking the
// line at every carriage return the expansion adds. FAIL ends the command.
static int subst_expand(SubstRun* sr, LineNr* lnum) {
    int need = re_substitute(sr->prog, sr->replacement, nullptr, FALSE, sr->magic);
    if (need == 0) return FAIL;
    if (subst_reserve(&sr->expanded, &sr->expanded_size, need, 0) == FAIL) return FAIL;
    re_substitute(sr->prog, sr->replacement, sr->expanded, TRUE, sr->magic);
    // The expansion only shrinks on its way into the new text.
    if (subst_reserve(&sr->out, &sr->out_size, sr->out_len + need, sr->out_len) == FAIL) return FAIL;
    for (const char* p = sr->expanded; *p; ++p) {
        if (*p == KEY_CTRL_V && p[1] == '\r') {
            sr->out[sr->out_len++] = '\r';
            ++p;
        } else if (*p == '\r') {
            if (subst_break_line(sr, lnum, sr->out, sr->out_len) == FAIL) return FAIL;
            sr->out_len = 0;
        } else {
            sr->out[sr->out_len++] = *p;
        }
    }
    return OK;
}

// Replaces line lnum by the new text followed by the NUL-terminated `tail`;
// FAIL when it could not.
static int subst_store_line(SubstRun* sr, LineNr lnum, const char* tail) {
    if (subst_save_line(sr, lnum) == FAIL) return FAIL;
    int32_t tail_len = (int32_t)strlen(tail);
    char* line = (char*)mem_alloc_line(sr->out_len + tail_len + 1);
    if (!line) return FAIL;
    if (sr->out_len > 0) memcpy(line, sr->out, (size_t)sr->out_len);
    memcpy(line + sr->out_len, tail, (size_t)tail_len + 1);
    return ml_change_line(lnum, line, FALSE);
}

// The matches in line *lnum (which may move down when the replacement
// breaks lines). FAIL ends the command.
static int subst_line(SubstRun* sr, LineNr* lnum) {
    // Most lines do not match: only a matching line is copied, into a
    // buffer used again, and the replacements are built from the copy.
    const char* text = ml_get_line(*lnum);
    if (!re_exec(sr->prog, text, TRUE)) return OK;
    int32_t text_size = (int32_t)strlen(text) + 1;
    if (subst_reserve(&sr->copy, &sr->copy_size, text_size, 0) == FAIL) return FAIL;
    char* copy = sr->copy;
    memcpy(copy, text, (size_t)text_size);
    // The match found in the line is the same in the copy: its groups move
    // over to it.
    RegProg* prog = sr->prog;
    auto moved = [&](const char* at) -> const char* {
        return at && at >= text && at < text + text_size ? copy + (at - text) : nullptr;
    };
    for (int i = 0; i < RX_GROUPS; ++i) {
        prog->group_start[i] = moved(prog->group_start[i]);
        prog->group_end[i] = moved(prog->group_end[i]);
    }
    if (!sr->matched_any) mark_set_context();
    sr->matched_any = TRUE;

    sr->out_len = 0;          // the new text up to copied
    int32_t copied = 0;       // bytes of copy already in the new text (or skipped)
    int32_t prev_end = -1;    // end of the previous match
    int changed = FALSE;
    int result = OK;
    for (;;) {
        // The cursor is on the line while it changes, so that the undo step
        // remembers this line as where the change began.
        cur_window->cursor.lnum = *lnum;
        int32_t start = (int32_t)(sr->prog->group_start[0] - copy);
        int32_t end = (int32_t)(sr->prog->group_end[0] - copy);
        int32_t next_from;
        if (start == end && start == prev_end) {
            // An empty match where the previous one ended: skip a character.
            if (copy[start] == 0) break;
            next_from = start + 1;
        } else {
            int answer = ASK_YES;
            if (sr->do_ask) {
                if (changed) {
                    // Show the line as it is now before asking again.
                    if (subst_store_line(sr, *lnum, copy + copied) == FAIL) { result = FAIL; break; }
                }
                answer = subst_question(*lnum, (ColNr)(sr->out_len + (start - copied)), end - start, sr->replacement);
            }
            if (answer == ASK_QUIT) {
                sr->quit = TRUE;
                break;
            }
            if (answer == ASK_ALL) sr->do_ask = FALSE;
            if (answer != ASK_NO) {
                if (subst_out_append(sr, copy + copied, start - copied) == FAIL ||
                    subst_expand(sr, lnum) == FAIL) {
                    result = FAIL;
                    break;
                }
                copied = end;
                changed = TRUE;
                ++ex_lines_state.subst_count;
            }
            prev_end = end;
            next_from = end;
            if (!sr->do_all || main_flags.interrupt_pending) break;
        }
        // Once the rest of the line is empty no further match is tried.
        if (copy[next_from] == 0) break;
        if (!re_exec(sr->prog, copy + next_from, next_from == 0)) break;
        if (re_state.exec_error) break;
    }
    if (changed) {
        if (result == OK && subst_store_line(sr, *lnum, copy + copied) == FAIL) result = FAIL;
        ++ex_lines_state.subst_lines;
        if (!sr->first_changed) sr->first_changed = *lnum;
        cur_window->cursor = Pos{*lnum, 0};
    }
    return result;
}

int subst_message() {
    if (ex_lines_state.subst_count > p_report && (ex_state.cmdline_depth > 0 || ex_lines_state.subst_lines > 1 || p_report < 1)) {
        char text[120];
        snprintf(text, sizeof text, "%s%ld substitution%s on %ld line%s", main_flags.interrupt_pending ? "(Interrupted) " : "",
                 (long)ex_lines_state.subst_count, ex_lines_state.subst_count == 1 ? "" : "s", (long)ex_lines_state.subst_lines, ex_lines_state.subst_lines == 1 ? "" : "s");
        mp_show(text);
        mp_keep_message(text, 0);
        return TRUE;
    }
    if (main_flags.interrupt_pending) {
        mp_error("Interrupted");
        return TRUE;
    }
    return FALSE;
}

static void subst_run(ExCmdArgs* ea, int magic) {
    if (!main_flags.global_running) {
        ex_lines_state.subst_count = 0;
        ex_lines_state.subst_lines = 0;
    }
    SubstCommand sc;
    int16_t saved_magic = p_magic;
    p_magic = (int16_t)magic;
    int ok = subst_parse(ea, &sc);
    if (ok == FAIL || ea->parse_only) {
        p_magic = saved_magic;
        return;
    }
    RegProg* prog = search_compile(sc.pattern, PAT_SUBST, sc.use, SRCH_HISTORY);
    p_magic = saved_magic;
    if (!prog) {
        if (sc.report_errors) mp_error("Invalid command");
        return;
    }
    if (sc.ignore_case >= 0) re_state.ignore_case = (int16_t)sc.ignore_case;
    char* replacement = re_tilde(ex_lines_state.last_replacement, magic);
    if (!replacement) {
        mem_free(prog);
        return;
    }

    SubstRun sr{};
    sr.prog = prog;
    sr.replacement = replacement;
    sr.magic = magic;
    sr.do_all = sc.do_all;
    sr.do_ask = sc.do_ask;
    sr.last_line = ea->last_line;
    int32_t count_before = ex_lines_state.subst_count;
    for (LineNr lnum = ea->first_line; lnum <= sr.last_line && !main_flags.interrupt_pending && !sr.quit; ++lnum) {
        if (subst_line(&sr, &lnum) == FAIL) break;
        break_check_counted();
    }

    cur_buffer->change_start = Pos{ea->first_line, 0};
    cur_buffer->change_end = Pos{sr.last_line, 0};
    if (ex_lines_state.subst_count > count_before) {
        buffer_set_changed();
        if (main_flags.global_running) {
            ex_lines_state.global_sub_changed = TRUE;
        } else {
            ln_begin_line(BOL_NONBLANK);
            scr_request_redraw(REDRAW_ALL_LINES);
            if (!subst_message() && sc.do_ask) mp_clear_cmdline();
        }
        if (sc.print_last) ex_print_line(cur_window->cursor.lnum, FALSE);
    } else if (!main_flags.global_running) {
        if (main_flags.interrupt_pending) mp_error("Interrupted");
        else if (sr.matched_any) mp_clear_cmdline();
        else if (sc.report_errors) mp_error_str("Pattern not found: %s", search_state.last_pattern_text ? search_state.last_pattern_text : "");
    }
    if (replacement != ex_lines_state.last_replacement) mem_free(replacement);
    mem_free(sr.copy);
    mem_free(sr.out);
    mem_free(sr.expanded);
    mem_free(prog);
}

void ex_substitute(ExCmdArgs* ea) { subst_run(ea, p_magic); }
void ex_smagic(ExCmdArgs* ea) { subst_run(ea, TRUE); }
void ex_snomagic(ExCmdArgs* ea) { subst_run(ea, FALSE); }
