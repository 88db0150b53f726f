// ":help": translating a subject into a pattern over the help tags, ranking
// the matches, and showing the best one in a help window.
#include "excmds/help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "buffers/edit_file.h"
#include "buffers/layout.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "options/option.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "search/tags.h"
#include "util/chars.h"
#include "util/memory.h"


// Subjects whose pattern cannot be had by the general translation; searched
// from the last entry to the first.
static const char* const special_subjects[20][2] = {
    {"*", "star"},           {"g*", "gstar"},       {"[*", "[star"},
    {"]*", "]star"},         {":*", ":star"},       {"/*", "/star"},
    {"/\\*", "/\\\\star"},   {"\"*", "quotestar"},  {"/\\(\\)", "/\\\\(\\\\)"},
    {"?", "?"},              {":?", ":?"},          {"?<CR>", "?<CR>"},
    {"g?", "g?"},            {"g?g?", "g?g?"},      {"g??", "g??"},
    {"[count]", "\\[count]"}, {"[quotex]", "\\[quotex]"}, {"[range]", "\\[range]"},
    {"[pattern]", "\\[pattern]"}, {"|", "\\\\bar"},
};

static int is_alnum(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Each ASCII letter or digit in the tag adds 100, each character adds 1, and the adjusted offset
// is added last; for example, "abc" matched at offset 1 is inside a word, so offset becomes 10001,
// and the rank is 300 + 3 + 10001 = 10304.
int help_rank(const char* tag, int offset, int wrong_case) {
    int letters = 0;
    for (const char* p = tag; *p; ++p)
        if (is_alnum((uint8_t)*p)) ++letters;
    // A match that starts inside a word costs the most; a match that starts later than the third
    // character is scaled by 200.
    if (is_alnum((uint8_t)tag[offset]) && offset > 0 && is_alnum((uint8_t)tag[offset - 1]))
        offset += 10000;
    else if (offset > 2)
        offset *= 200;
    if (wrong_case) offset += 5000;
    // Tags starting with "+" come after otherwise equal ones.
    if (tag[0] == '+') offset += 100;
    return 100 * letters + (int)strlen(tag) + offset;
}

// The general translation of a subject, character by character.
static void translate_subject(const char* subject, char* out) {
    int d = 0;
    auto put = [&](const char* s) {
        while (*s && d < IO_BUFFER_SIZE - 1) out[d++] = *s++;
    };
    for (const char* s = subject; *s && d < 1016; ++s) {
        int c = (uint8_t)*s;
        // The characters '"' and '|' are spelled out as words.
        if (c == '"') {
            put("quote");
        } else if (c == '|') {
            put("bar");
        } else if (c == '$' || c == '.' || c == '~') {
            out[d++] = '\\';
            out[d++] = (char)c;
        } else if (c == '*') {
            put(".*");
        } else if (c == '?') {
            out[d++] = '.';
        } else if (c < ' ' || c == 0x7F || (c == '^' && s[1] && s[1] != '_')) {
            if (d > 0 && out[d - 1] != '_') out[d++] = '_';
            put("CTRL-");
            if (c == '^') {
                out[d++] = *++s;
            } else {
                out[d++] = (char)((c + 64) & 0x7F);
            }
            if (s[1] && s[1] != '_') out[d++] = '_';
        } else {
            // A "^" that is not turned into CTRL- is escaped, and so is the backslash of "/\x"
            // unless another backslash follows it.
            if (c == '^' || (c == '\\' && s == subject + 1 && subject[0] == '/' && s[1] != '\\'))
                out[d++] = '\\';
            out[d++] = (char)c;
            // A subject starting with a quote ends at its second quote, so "'ts'abc" yields
            // "'ts'".
            if (subject[0] == '\'' && c == '\'' && s > subject) break;
        }
    }
    out[d] = '\0';
}

void help_subject_pattern(const char* subject, char* out) {
    // A subject must match a table entry exactly; the table is scanned from its last entry down.
    for (int i = 19; i >= 0; --i)
        if (strcmp(subject, special_subjects[i][0]) == 0) {
            strcpy(out, special_subjects[i][1]);
            return;
        }
    // A backslash followed by exactly one character, such as "\a", becomes "/\\a".
    if (subject[0] == '\\' && subject[1] && !subject[2]) {
        snprintf(out, IO_BUFFER_SIZE, "/\\\\%c", subject[1]);
        return;
    }
    translate_subject(subject, out);
}

int help_lookup_tags(const char* subject, int* count, char*** matches) {
    // Static, so this buffer is shared between all calls.
    static char pattern[IO_BUFFER_SIZE];
    help_subject_pattern(subject, pattern);
    if (tag_find(TF_HELP | TF_NAMES | TF_REGEXP | TF_VERBOSE, 32767, pattern, count, matches) ==
        OK) {
        // Each entry is the name, a NUL and six digits of rank.
        std::stable_sort(*matches, *matches + *count, [](const char* a, const char* b) {
            // The rank follows the name's NUL; because it has six digits, string order is numeric
            // order, and the stable sort keeps the tag-file order among equal ranks.
            return strcmp(a + strlen(a) + 1, b + strlen(b) + 1) < 0;
        });
    } else {
        *count = 0;
        *matches = nullptr;
    }
    // OK is returned even when nothing matched; callers test *count instead.
    return OK;
}

// The first window from the top showing a help buffer, or null.
static Window* find_help_window() {
    for (Window* win = first_window; win; win = win->next)
        if (win->buffer && win->buffer->is_help) return win;
    return nullptr;
}

// Opens a new help window above the current one. FAIL when the help file
// cannot be read or the window cannot be made.
static int open_help_window() {
    char name[IO_BUFFER_SIZE];
    // A null 'helpfile' gives an empty name, which the open below fails on.
    snprintf(name, sizeof name, "%s", p_helpfile ? p_helpfile : "");
    // The file is opened only to check that it can be read, then closed again.
    FILE* f = (FILE*)dos_fopen(name, "rb");
    if (!f) {
        mp_show_fmt("Sorry, help file \"%s\" not found", name);
        return FAIL;
    }
    fclose(f);
    if (layout_split(0, FALSE, FALSE) == FAIL) return FAIL;
    // The new window is only ever made taller, up to 'helpheight', never shorter.
    if (cur_window->height < p_helpheight) layout_set_height(p_helpheight);
    cur_window->p_number = FALSE;
    // The current buffer's values are saved before edit_file switches buffers; any earlier saved
    // copy is freed, so only one copy is kept.
    mem_free(help_state.saved_iskeyword);
    help_state.saved_iskeyword = text_save(cur_buffer->p_iskeyword);
    help_state.saved_tabstop = cur_buffer->p_tabstop;
    if (edit_file(0, EF_HIDE | EF_SET_HELP, 0, nullptr, name, name) == FAIL) return FAIL;
    char* keyword = text_save("!-~,^*,^|,^\"");
    // If the copy fails, the help buffer keeps its old 'iskeyword'.
    if (keyword) {
        mem_free(cur_buffer->p_iskeyword);
        cur_buffer->p_iskeyword = keyword;
    }
    cur_buffer->p_tabstop = 8;
    cur_window->p_list = FALSE;
    // This runs after the help 'iskeyword' is in place.
    classes_build();
    return OK;
}

void help_command(ExCmdArgs* ea) {
    // A null ea means the help key was used, which gives an empty subject and therefore
    // "help.txt".
    char* arg = ea ? ea->argument : (char*)"";
    if (ea) {
        // The subject ends at a newline, or at a "|" that is not last.
        char* p = arg;
        while (*p && *p != '\n' && *p != '\r' && !(*p == '|' && p[1])) ++p;
        if (*p) {
            *p = '\0';
            ea->next_command = p + 1;
        }
        if (ea->parse_only) return;
    }
    char* subject = arg;
    char* best = nullptr;
    if (*subject) {
        int count;
        char** matches;
        help_lookup_tags(subject, &count, &matches);
        if (count == 0) {
            mp_error_str("Sorry, no help for %s", subject);
            return;
        }
        // The best name is copied here because the match list is freed on the next line.
        best = text_save(matches[0]);
        path_free_list(count, matches);
        if (!best) return;
        subject = best;
    }
    // From inside a help buffer, the jump happens in place; otherwise an existing help window is
    // reused before a new one is opened.
    if (!cur_buffer->is_help) {
        Window* win = find_help_window();
        if (win) {
            layout_enter(win, TRUE);
        } else if (open_help_window() == FAIL) {
            mem_free(best);
            return;
        }
    }
    if (!p_insertmode) nm_state.resume_insert = 0;
    tag_do(TK_HELP, 1, FALSE, TRUE, *subject ? subject : "help.txt");
    mem_free(best);
}
