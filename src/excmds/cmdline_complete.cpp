// Completion of the word before the cursor on a ":" line: the context comes
// from the command, the matches from the file system, and 'wildmode' says
// whether a key inserts the longest common part, the next match, or lists
// the matches.
#include "excmds/cmdline_complete.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "core/globals.h"
#include "core/option_vars.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/cmdline.h"
#include "excmds/ex_dispatch.h"
#include "excmds/help.h"
#include "os/env.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "util/chars.h"
#include "util/memory.h"

// ASCII control codes of the keys that cl_completion_key handles apart from the completion key
// itself: CTRL-A inserts every match, CTRL-L inserts the longest common part, and CTRL-N/CTRL-P
// step forward or back through the matches.
static const int CTRL_A = 0x01, CTRL_L = 0x0C, CTRL_N = 0x0E, CTRL_P = 0x10;

// ---- The context ----

static const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    // Stops at the first byte that is neither a space nor a tab; a NUL stops it too, so it never
    // runs past the end of a string.
    return p;
}

// Passes over a range: numbers, marks, patterns and the range characters.
static const char* skip_range(const char* p, const char* end) {
    // Consumes bytes only while they can belong to a range, so "'a,/x\/y/+2e" stops at "e". A mark
    // takes its quote and the next byte. A pattern runs to its closing delimiter, and a backslash
    // carries the byte after it. An unclosed pattern runs to end.
    while (p < end) {
        if (*p == '\'' && p + 1 < end) p += 2;
        else if (*p == '/' || *p == '?') {
            // The opening "/" or "?" is also the closing delimiter, so "?a/b?" is one pattern.
            int delim = *p++;
            while (p < end && *p != delim) {
                if (*p == '\\' && p + 1 < end) ++p;
                ++p;
            }
            // Steps over the closing delimiter only when one was found before end.
            if (p < end) ++p;
        } else if ((*p >= '0' && *p <= '9') || strchr(".$%-+,;", *p) || *p == ' ' || *p == '\t') {
            ++p;
        } else {
            // Any other byte is where the command name begins.
            break;
        }
    }
    return p;
}

// The context of the command line `start` (a copy of its first len bytes).
static int find_context(const char* start, int len, int* word_start) {
    // Each pass of the loop reads one command. "confirm" and an EXF_BAR command followed by "|"
    // continue the loop with the text that follows, so the context comes from the last command
    // before the cursor.
    const char* end = start + len;
    const char* p = start;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == ':' || *p == '|')) ++p;
        *word_start = (int)(p - start);
        if (p >= end) return CTX_COMMAND;
        // A line whose command starts with a double quote is a comment, so nothing is completed.
        if (*p == '"') return CTX_NOTHING;
        p = skip_range(p, end);
        // A line that is only a range, such as "1,5", is still waiting for its command name.
        if (p >= end) return CTX_COMMAND;
        char* name_end;
        // ex_find_command takes a non-const pointer, which is one reason cl_find_context works on
        // a copy.
        int index = ex_find_command((char*)p, &name_end);
        // When the name reaches the cursor, it is still being typed. word_start moves to the start
        // of the name, past the range.
        if (name_end >= end) {
            *word_start = (int)(p - start);
            return CTX_COMMAND;
        }
        // An unknown name, or a table entry with a null handler, gives CTX_BAD; start answers it
        // with the bell.
        if (index >= EX_CMD_COUNT || !ex_cmd_table[index].handler) return CTX_BAD;
        const ExCmdEntry* entry = &ex_cmd_table[index];
        p = name_end;
        if (*p == '!') ++p;
        p = skip_blanks(p);
        // "confirm" is followed by another command, so that command is parsed in its place.
        if (!strcmp(entry->name, "confirm")) continue;
        const char* arg = p;
        // After a "|" of a command that ends at one, the next command.
        if (entry->flags & EXF_BAR) {
            const char* bar = nullptr;
            for (const char* q = arg; q < end; ++q) {
                // An escaped bar, such as "\|", does not end the command.
                if (*q == '\\' && q + 1 < end) ++q;
                else if (*q == '|' || *q == '\n') {
                    bar = q;
                    break;
                }
            }
            if (bar) {
                p = bar + 1;
                continue;
            }
        }
        // For help the whole argument, blanks included, is the word, and it is looked up as a tag,
        // not a file.
        if (!strcmp(entry->name, "help")) {
            *word_start = (int)(arg - start);
            return CTX_HELP;
        }
        // Commands without EXF_XFILE give CTX_NOTHING, so the completion key is inserted as a
        // plain character.
        if (!(entry->flags & EXF_XFILE)) return CTX_NOTHING;
        const char* word = arg;
        // With EXF_ONEFILE the whole argument is one name, so ":e a b" completes "a b". Otherwise
        // the word starts after the last unescaped blank outside backquotes, so ":args a b"
        // completes "b".
        if (!(entry->flags & EXF_ONEFILE)) {
            int in_backquote = FALSE;
            for (const char* q = arg; q < end; ++q) {
                if (*q == '\\' && q + 1 < end) ++q;
                else if (*q == '`') in_backquote = !in_backquote;
                else if ((*q == ' ' || *q == '\t') && !in_backquote) word = q + 1;
            }
        }
        *word_start = (int)(word - start);
        // Only "cd" and "chdir" limit the matches to directories.
        return !strcmp(entry->name, "cd") || !strcmp(entry->name, "chdir") ? CTX_DIRS : CTX_FILES;
    }
}

int cl_find_context(const char* line, int len, int* word_start) {
    // The parse works on a private copy of the bytes before the cursor. If the copy cannot be
    // made, the result is CTX_NOTHING, so the key is inserted.
    char* copy = text_save_n(line, len);
    if (!copy) return CTX_NOTHING;
    int context = find_context(copy, len, word_start);
    mem_free(copy);
    return context;
}

// ---- Matches ----

static void free_matches(CompletionState* s) {
    // match_count -1 is the "no list" state that makes the next completion key start over.
    if (s->matches) path_free_list(s->match_count, s->matches);
    s->matches = nullptr;
    s->match_count = -1;
}

// Must run before the first cl_completion_key on a new line, so that typed is null before start
// frees it.
void cl_completion_begin(CompletionState* s) {
    s->match_count = -1;
    s->matches = nullptr;
    s->index = -1;
    s->typed = nullptr;
    s->context = CTX_NOTHING;
    s->word_start = 0;
    s->part = 0;
    s->list_shown = FALSE;
}

// Also frees typed and resets part, so after it the next key looks at the line again from the
// first 'wildmode' part.
void cl_completion_end(CompletionState* s) {
    free_matches(s);
    mem_free(s->typed);
    s->typed = nullptr;
    s->index = -1;
    s->part = 0;
    s->list_shown = FALSE;
    s->context = CTX_NOTHING;
}

// The match escaped for the command line.
static char* escape_match(const char* name) {
    GrowText out{};
    for (const char* p = name; *p; ++p) {
        if (strchr(" \t*?[{$%#`", *p)) grow_text_add_char(&out, '\\');
        grow_text_add_char(&out, *p);
    }
    return grow_text_take(&out);
}

// The pattern of a typed word: escapes removed, "*" appended unless the
// last component starts with "~" or the word has "$" or a backquote.
static char* word_pattern(const char* word) {
    GrowText out{};
    for (const char* p = word; *p; ++p) {
        // A backslash is dropped only before one of those characters; "a\b" keeps its backslash.
        if (*p == '\\' && p[1] && strchr(" \t*?[{$%#`", p[1])) ++p;
        grow_text_add_char(&out, *p);
    }
    const char* tail = path_tail(grow_text_get(&out));
    // For example "src/ma" becomes "src/ma*". "~" and "$HOME/x" get no star, so they expand as
    // written.
    if (*tail != '~' && !strchr(word, '$') && !strchr(word, '`')) grow_text_add_char(&out, '*');
    return grow_text_take(&out);
}

// Expands the word of the context into the list; the number of matches.
static int expand(CompletionState* s) {
    // Any earlier list is freed first. match_count 0 then stands for "expanded, nothing found"
    // until a list replaces it.
    free_matches(s);
    s->match_count = 0;
    if (s->context == CTX_HELP) {
        // Help tags are looked up with the typed word as it is, without the pattern rules below.
        if (help_lookup_tags(s->typed, &s->match_count, &s->matches) == FAIL) s->match_count = 0;
        return s->match_count;
    }
    char* pattern = word_pattern(s->typed);
    if (!pattern) return 0;
    // EXPAND_ADD_SLASH marks directories with a trailing "/", which show_list highlights. For
    // CTX_DIRS no plain files are asked for.
    int flags = EXPAND_DIRS | EXPAND_ADD_SLASH | (s->context == CTX_FILES ? EXPAND_FILES : 0);
    int count = 0;
    char** names = nullptr;
    int expanded = path_expand_list(1, &pattern, flags, &count, &names);
    if (expanded == FAIL && strcmp(path_tail(pattern), "*") == 0) {
        // Dot files are offered when the typed part starts with a dot, and
        // for nothing typed when there is nothing else to offer.
        char* hidden = text_save_n(pattern, (int32_t)strlen(pattern) + 1);
        if (hidden) {
            char* star = (char*)path_tail(hidden);
            strcpy(star, ".*");
            expanded = path_expand_list(1, &hidden, flags, &count, &names);
            mem_free(hidden);
        }
    }
    if (expanded == OK) {
        // If an escape cannot be built, the unescaped name stays in the list.
        for (int i = 0; i < count; ++i) {
            char* escaped = escape_match(names[i]);
            if (escaped) {
                mem_free(names[i]);
                names[i] = escaped;
            }
        }
        // The list takes ownership of names and their strings; free_matches releases them.
        s->matches = names;
        s->match_count = count;
    }
    mem_free(pattern);
    // An interrupt during the lookup throws the list away, and the call reports no matches.
    if (main_flags.interrupt_pending) {
        free_matches(s);
        return 0;
    }
    return s->match_count;
}

// Replaces the word (from word_start to the cursor) by text.
static void put_word(CompletionState* s, const char* text) {
    // Removes the bytes from word_start to the cursor, keeps the text after the cursor, and
    // inserts at word_start. The cursor then ends just after the new word.
    int from = s->word_start;
    int to = cmdline.cursor;
    memmove(cmdline.text + from, cmdline.text + to, cmdline.length - to);
    cmdline.length = (int16_t)(cmdline.length - (to - from));
    cmdline.cursor = (int16_t)from;
    cl_insert_text(text, -1, FALSE);
    cl_redraw();
}

// The common start of all matches, with case (file names are matched with
// case); owned.
static char* longest_common(CompletionState* s) {
    // With no matches, the typed word is given back unchanged, so put_word leaves the line as it
    // was.
    if (s->match_count <= 0) return text_save(s->typed);
    int len = (int)strlen(s->matches[0]);
    // Shrinks len to the bytes that every match shares. For example "abc/" and "abd" give "ab".
    for (int i = 1; i < s->match_count; ++i) {
        int k = 0;
        while (k < len && s->matches[i][k] &&
               s->matches[i][k] == s->matches[0][k])
            ++k;
        len = k;
    }
    // Shorter than the typed text before its first wildcard: not used.
    int fixed = (int)strcspn(s->typed, "*?");
    if (len < fixed) return text_save(s->typed);
    return text_save_n(s->matches[0], len);
}

static void insert_longest(CompletionState* s) {
    char* common = longest_common(s);
    if (!common) return;
    // The bell tells that more than one match remains and the inserted part does not yet complete
    // any of them.
    if (s->match_count > 1 && strlen(common) < strlen(s->matches[0])) mp_beep();
    put_word(s, common);
    mem_free(common);
}

// index -1 stands for the typed word. With three matches, forward runs -1, 0, 1, 2, -1, and
// backward from -1 goes to 2.
static void step_match(CompletionState* s, int forward) {
    if (s->match_count <= 0) return;
    if (forward) s->index = s->index + 1 >= s->match_count ? -1 : s->index + 1;
    else s->index = s->index <= -1 ? s->match_count - 1 : s->index - 1;
    put_word(s, s->index < 0 ? s->typed : s->matches[s->index]);
}

static void insert_all(CompletionState* s) {
    // Joins every match with one space, for example "a.c b.c". If the growing text failed, the
    // line is left alone.
    GrowText all{};
    for (int i = 0; i < s->match_count; ++i) {
        if (i) grow_text_add_char(&all, ' ');
        grow_text_add_str(&all, s->matches[i]);
    }
    if (!all.failed) put_word(s, grow_text_get(&all));
    grow_text_clear(&all);
}

// Finds the context and the word; FALSE with no context. The bell for an
// unknown command or a command name.
static int start(CompletionState* s, int* usable) {
    *usable = FALSE;
    // Completion works only on ":" lines; other lines return FALSE, so the key is inserted.
    if (cmdline.first_char != ':') return FALSE;
    s->context = cl_find_context(cmdline.text, cmdline.cursor, &s->word_start);
    if (s->context == CTX_NOTHING) return FALSE;
    // The bell answers an unknown command or a command name. TRUE means the key was used.
    // match_count stays -1, so the next key tries again.
    if (s->context == CTX_BAD || s->context == CTX_COMMAND) {
        mp_beep();
        return TRUE;
    }
    mem_free(s->typed);
    // typed holds the word from word_start up to the cursor; the text after the cursor is not part
    // of it.
    s->typed = text_save_n(cmdline.text + s->word_start, cmdline.cursor - s->word_start);
    if (!s->typed) return TRUE;
    // "..." while the names are looked up.
    cl_show();
    cl_message_cursor_at_end();
    mp_puts("...");
    int count = expand(s);
    cl_redraw();
    // free_matches puts match_count back to -1, so the next key runs the lookup again.
    if (count == 0) {
        mp_beep();
        free_matches(s);
        return TRUE;
    }
    s->index = -1;
    *usable = TRUE;
    return TRUE;
}

static void show_list(CompletionState* s);

static void advance_part(CompletionState* s) {
    // Caps part at 3, so wildmode_flags is read only at indexes 0 to 3; the last part repeats.
    if (s->part < 3) ++s->part;
}

int cl_completion_key(CompletionState* s, int key) {
    // The first key of a completion builds the list and applies the current 'wildmode' part to it.
    if (s->match_count < 0) {
        int usable;
        if (!start(s, &usable)) return FALSE;
        if (!usable) return TRUE;
        if (key == CTRL_A) {
            insert_all(s);
            return TRUE;
        }
        if (key == CTRL_L) {
            insert_longest(s);
            return TRUE;
        }
        if (key == CTRL_N || key == CTRL_P) {
            step_match(s, key == CTRL_N);
            return TRUE;
        }
        // A part with WIM_LONGEST inserts the common part. Any other part inserts the first match.
        int part = wildmode_flags[s->part];
        int inserted = FALSE;
        if (part & WIM_LONGEST) {
            char* common = longest_common(s);
            if (common) {
                inserted = strcmp(common, s->typed) != 0;
                put_word(s, common);
                mem_free(common);
            }
        } else {
            step_match(s, TRUE);
            inserted = TRUE;
        }
        // A single match is final. Ending here lets the next key complete again from the new text,
        // for example inside a completed directory.
        if (s->match_count == 1) {
            cl_completion_end(s);
            return TRUE;
        }
        // When a part that is only "longest" added nothing, the next part is used at once. With
        // "longest,list", typed "ma" matching "main.c" and "make" lists the matches on this key.
        if (part == WIM_LONGEST && !inserted && s->part < 3) {
            ++s->part;
            part = wildmode_flags[s->part];
        }
        if (part & WIM_LIST) {
            // When the first part did not insert the common part, the word goes back to what was
            // typed before the list is shown. This undoes the first match put in above.
            if (!(wildmode_flags[0] & WIM_LONGEST)) {
                s->index = -1;
                put_word(s, s->typed);
            }
            show_list(s);
            if (part & WIM_LONGEST) insert_longest(s);
            else if (part & WIM_FULL) step_match(s, TRUE);
        } else {
            // Without a list part, the bell tells that the match is ambiguous.
            mp_beep();
        }
        advance_part(s);
        return TRUE;
    }
    // Later keys work on the existing list without looking the names up again.
    if (key == CTRL_A) insert_all(s);
    else if (key == CTRL_L) insert_longest(s);
    else if (key == CTRL_N || key == CTRL_P) step_match(s, key == CTRL_N);
    else {
        int part = wildmode_flags[s->part];
        // The list is shown at most once during a completion.
        if (s->match_count > 1 && !s->list_shown && (part & WIM_LIST)) show_list(s);
        if (part & WIM_LONGEST) insert_longest(s);
        else if (part & WIM_FULL) step_match(s, TRUE);
        advance_part(s);
    }
    return TRUE;
}

// Builds the list like the first key and then steps back from -1, which lands on the last match.
void cl_completion_last(CompletionState* s) {
    int usable;
    if (!start(s, &usable)) return;
    if (!usable) return;
    step_match(s, FALSE);
}

// ---- The listing ----

static void show_list(CompletionState* s) {
    // Marks the list as shown, so later completion keys do not print it again.
    s->list_shown = TRUE;
    cl_show();
    cl_message_cursor_at_end();
    mp_putc('\n');
    int width = 0;
    // Every column gets the width of the longest name plus two blanks.
    for (int i = 0; i < s->match_count; ++i) {
        int w = (int)strlen(s->matches[i]);
        if (w > width) width = w;
    }
    width += 2;
    // The +2 lets the last column go without its trailing blanks. With 80 screen columns and a
    // longest name of 10, width is 12 and columns is 82 / 12 = 6.
    int columns = (scr_grid.columns + 2) / width;
    if (columns < 1) columns = 1;
    // The names run down the columns. With 14 matches in 6 columns there are 3 rows, and row 0
    // shows entries 0, 3, 6, 9 and 12.
    int rows = (s->match_count + columns - 1) / columns;
    int dir_attr = hlg_attr('d');
    // The listing stops early on an interrupt or when the more-prompt asked to quit.
    for (int r = 0; r < rows && !main_flags.interrupt_pending && !mp_state.quit_listing; ++r) {
        if (r) mp_putc('\n');
        int col = 0;
        for (int c = 0; c < columns; ++c) {
            int i = c * rows + r;
            if (i >= s->match_count) break;
            while (mp_state.col < col) mp_putc(' ');
            const char* name = s->matches[i];
            size_t n = strlen(name);
            // Directories are told by the slash that EXPAND_ADD_SLASH added. Help tags are never
            // highlighted this way.
            int is_dir = s->context != CTX_HELP && n > 0 && name[n - 1] == '/';
            mp_puts_attr(name, is_dir ? dir_attr : 0);
            col += width;
        }
    }
    mp_putc('\n');
    // The command line is drawn again on the row below the list.
    cmdline.row = mp_state.row;
    cl_redraw();
}

// CTRL-D builds the list first when there is none. An empty list prints nothing, but the key still
// counts as used.
int cl_completion_list(CompletionState* s) {
    if (s->match_count < 0) {
        int usable;
        if (!start(s, &usable)) return FALSE;
        if (!usable) return TRUE;
    }
    if (s->match_count > 0) show_list(s);
    return TRUE;
}
