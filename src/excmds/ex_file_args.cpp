// File-name arguments of Ex commands: "+command", the keywords "%", "#",
// "<cword>", "<cWORD>", "<cfile>", "<sfile>", and wildcards that must name
// exactly one file.
#include <cstdio>
#include <cstring>

#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/records.h"
#include "excmds/ex_dispatch.h"
#include "modes/normal.h"
#include "os/env.h"
#include "os/os_services.h"
#include "util/chars.h"
#include "util/memory.h"


// Takes the "+command" at *arg, which points at the "+". A bare "+" (followed by nothing or a
// blank) gives the literal "$", which must not be freed or written. Otherwise the word up to the
// next blank that no backslash escapes is the command. It is cut off in place by a NUL, and its
// backslashes stay in the text. *arg is then moved past any blanks to the file names. For example,
// "+10  foo" gives "10" and leaves *arg at "foo".
char* ex_get_plus_cmd(char** arg) {
    char* p = *arg + 1;
    char* cmd;
    if (*p == 0 || is_white(*p)) {
        cmd = (char*)"$";
    } else {
        cmd = p;
        while (*p && !is_white(*p)) {
            if (*p == '\\' && p[1]) ++p;
            ++p;
        }
        if (*p) *p++ = 0;
    }
    while (is_white(*p)) ++p;
    *arg = p;
    return cmd;
}

// The short name is preferred; the result is null only when both names are null.
static const char* ex_buffer_file_name(Buffer* buf) { return buf->short_name ? buf->short_name : buf->full_name; }

// Cuts the extension off a name for "%<": at the last "." of its last path
// component.
static int name_length_without_extension(const char* name, int len) {
    // component ends as the index just after the last '/'. For "d.x/f.c" (len 7) it is 4, and the
    // dot at 5 gives "d.x/f"; for "d.x/f" no dot lies at or after 4, so the length stays. A name
    // such as ".rc" gives 0.
    int component = 0;
    for (int i = 0; i < len; ++i)
        if (name[i] == '/') component = i + 1;
    for (int i = len - 1; i >= component; --i)
        if (name[i] == '.') return i;
    return len;
}

// Three results are possible. Without a keyword at text, it returns null with *used_len 1, so the
// caller steps one character. An escaped keyword returns null with *used_len 0. Otherwise it
// returns a copy that the caller frees, and *used_len covers the keyword with its digits and "<".
// Any failure sets *error_text to a non-null text, which the caller must test before the result.
char* ex_eval_keyword(char* text, int* used_len, LineNr* start_line, const char** error_text, char* line_start) {
    static const char* const keywords[] = {"%", "#", "<cword>", "<cWORD>", "<cfile>", "<sfile>"};
    *error_text = nullptr;
    int which = -1;
    int len = 0;
    // The match is case-sensitive, so "<cword>" and "<cWORD>" stay apart; len keeps the length of
    // the keyword that matched.
    for (int i = 0; i < 6; ++i) {
        len = (int)strlen(keywords[i]);
        if (strncmp(text, keywords[i], (size_t)len) == 0) {
            which = i;
            break;
        }
    }
    if (which < 0) {
        *used_len = 1;
        return nullptr;
    }
    // The backslash is removed by shifting the rest of the line left, so text now points one
    // character into the keyword, and a rescan at the same place does not match it again. The test
    // against line_start keeps text[-1] inside the block.
    if (text > line_start && text[-1] == '\\') {
        memmove(text - 1, text, strlen(text) + 1);
        *used_len = 0;
        return nullptr;
    }
    const char* value = nullptr;
    int value_len = 0;
    switch (which) {
        case 0:
        case 1: {
            Buffer* buf = cur_buffer;
            if (which == 1) {
                int number = 0;
                char* d = text + 1;
                // "#5" takes buffer 5 and covers 2 characters, and a bare "#" takes the window's
                // alternate number. "#0" and an alternate number of 0 both end in the error below.
                if (*d >= '0' && *d <= '9') {
                    while (*d >= '0' && *d <= '9') number = number * 10 + (*d++ - '0');
                    len = (int)(d - text);
                } else {
                    number = cur_window->alt_number;
                }
                buf = number ? bl_find_exact_number(number) : nullptr;
                if (!buf) {
                    *error_text = "No alternate file name to substitute for '#'";
                    return nullptr;
                }
                // Only "#" touches *start_line: it becomes the line of the buffer's first recorded
                // position, when the buffer has one.
                if (buf->positions) *start_line = buf->positions->lnum;
            }
            value = ex_buffer_file_name(buf);
            if (!value) {
                *error_text = "Empty file name for '%' or '#', only works with \":p:h\"";
                return nullptr;
            }
            value_len = (int)strlen(value);
            break;
        }
        case 2:
        case 3:
            // "<cword>" looks for an identifier or a string; "<cWORD>" looks only for a string.
            value_len = ident_under_cursor(&value, which == 2 ? FIND_IDENT | FIND_STRING : FIND_STRING);
            if (value_len == 0) {
                *error_text = "";
                return nullptr;
            }
            break;
        case 4:
            // This edition gives the file name under the cursor no meaning
            // of its own: the blank-separated word there is taken.
            value_len = ident_under_cursor(&value, FIND_STRING);
            if (value_len == 0) {
                *error_text = "";
                return nullptr;
            }
            break;
        case 5:
            if (!source_state.source_name) {
                *error_text = "no :source file name to substitute for \"<sfile>\"";
                return nullptr;
            }
            value = source_state.source_name;
            value_len = (int)strlen(value);
            break;
    }
    // A trailing "<" after "%", "#" or "<sfile>" drops the extension. With the name "src/a.c",
    // "%<" covers 2 characters and keeps "src/a".
    if ((which == 0 || which == 1 || which == 5) && text[len] == '<') {
        ++len;
        value_len = name_length_without_extension(value, value_len);
    }
    *used_len = len;
    // *used_len is already set here, and a name made empty by "<" also lands here.
    if (value_len == 0) {
        *error_text = "Evaluates to an empty string";
        return nullptr;
    }
    return text_save_n(value, value_len);
}

// Replaces `len` characters at `at` in the block *line by `text`; the
// record's pointers move into the new block.
static int ex_replace_in_cmdline(ExCmdArgs* ea, char** line, char* at, int len, const char* text) {
    char* old = *line;
    size_t total = 0;
    // The block holds the command, NULs that ended the argument, and the
    // following commands: its size runs to the end of next_command's text.
    char* end = at + strlen(at);
    // The block can run past the NUL that ends the argument up to the following commands, so the
    // copy must reach the end of next_command's text. For "e %", NUL, "w": the argument starts at
    // 2 and next_command at 4, so total is 6. Replacing "%" with "a.c" gives 8 bytes, and
    // next_command moves to 6.
    if (ea->next_command && ea->next_command > end) end = ea->next_command + strlen(ea->next_command);
    total = (size_t)(end - old) + 1;
    size_t tlen = strlen(text);
    char* block = (char*)mem_alloc(total - (size_t)len + tlen, FALSE);
    if (!block) return FAIL;
    size_t before = (size_t)(at - old);
    memcpy(block, old, before);
    memcpy(block + before, text, tlen);
    // The tail copy includes the final NUL at index total-1.
    memcpy(block + before + tlen, at + len, total - before - (size_t)len);
    long shift = (long)tlen - len;
    auto move = [&](char* p) -> char* {
        // Pointers outside the old block are left as they are. A pointer at `at` itself lands on
        // the start of the new text, and pointers after it shift by the change in length.
        if (!p || p < old || p >= old + total) return p;
        if (p <= at) return block + (p - old);
        return block + (p - old) + shift;
    };
    ea->argument = move(ea->argument);
    ea->name_start = move(ea->name_start);
    ea->next_command = move(ea->next_command);
    ea->plus_command = move(ea->plus_command);
    // The old block is freed, so *line must be a heap block that the record's pointers point into.
    mem_free(old);
    *line = block;
    return OK;
}

// Removes the backslashes that escape the next character, as the shell
// does; those before a character of `kept` stay, for the wildcard expansion.
static void remove_name_backslashes(char* p, const char* kept) {
    for (; *p; ++p)
        if (*p == '\\' && p[1] && !strchr(kept, p[1])) memmove(p, p + 1, strlen(p));
        else if (*p == '\\' && p[1]) ++p;
}

// Whether a character of `set` occurs that no backslash escapes.
static int has_wildcard_chars(const char* p, const char* set) {
    for (; *p; ++p) {
        if (*p == '\\' && p[1]) ++p;
        else if (strchr(set, *p)) return TRUE;
    }
    return FALSE;
}

// The keywords are replaced first. Then, only for one-file commands outside filter mode, $ and ~
// are expanded, backslashes are removed, and any wildcard must match exactly one name. Every
// replacement can reallocate *line and move ea->argument.
int ex_expand_file_argument(ExCmdArgs* ea, char** line, const char** error_text) {
    *error_text = nullptr;
    for (char* p = ea->argument; *p;) {
        if (*p != '%' && *p != '#' && *p != '<') {
            ++p;
            continue;
        }
        int used = 0;
        char* value = ex_eval_keyword(p, &used, &ea->start_line, error_text, *line);
        if (*error_text) return FAIL;
        if (!value) {
            p += used;
            continue;
        }
        // An offset is kept because the replacement moves ea->argument into a new block.
        long offset = p - ea->argument;
        int r = ex_replace_in_cmdline(ea, line, p, used, value);
        long vlen = (long)strlen(value);
        mem_free(value);
        if (r == FAIL) return FAIL;
        // p resumes after the inserted value, so a "%" or "#" inside a file name is not expanded
        // again.
        p = ea->argument + offset + vlen;
    }
    if (!(ea->flags & EXF_ONEFILE) || ea->filter_mode) return OK;
    if (has_wildcard_chars(ea->argument, "$~")) {
        // The expanded text lands in the shared name_buffer and then replaces the whole argument.
        env_expand(ea->argument, name_buffer, NAME_BUFFER_SIZE);
        if (ex_replace_in_cmdline(ea, line, ea->argument, (int)strlen(ea->argument), name_buffer) == FAIL)
            return FAIL;
    }
    if (!has_wildcard_chars(ea->argument, "?*")) {
        remove_name_backslashes(ea->argument, "");
        return OK;
    }
    // Escaped "*" and "?" keep their backslashes, so the wildcard expansion sees them as plain
    // characters.
    remove_name_backslashes(ea->argument, "*?");
    char** names = nullptr;
    int count = 0, room = 0;
    os_expand_wildcards(ea->argument, 0, &names, &count, &room);
    int result = FAIL;
    if (count == 0) {
        // A static buffer keeps the message valid after return. It holds up to 299 characters, so
        // a long name is cut short.
        static char text[300];
        snprintf(text, sizeof text, "No match: %s", ea->argument);
        *error_text = text;
    } else if (count > 1) {
        *error_text = "Too many file names";
    } else {
        result = ex_replace_in_cmdline(ea, line, ea->argument, (int)strlen(ea->argument), names[0]);
    }
    // The names are freed on every outcome; ex_replace_in_cmdline has already copied names[0] into
    // the block.
    for (int i = 0; i < count; ++i) mem_free(names[i]);
    mem_free(names);
    return result;
}
