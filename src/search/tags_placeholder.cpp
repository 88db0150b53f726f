// Least tag search and jump, enough for help tags only: the "tags" file
// beside 'helpfile' is read whole; each line is name TAB file TAB command
// where the command is a "/pattern/" holding the tag's marked text. The full
// tag machinery (the 'tags' files, the tag stack, the selection list)
// replaces this file.
#include "search/tags.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "buffers/edit_file.h"
#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/help.h"
#include "options/option_vars.h"
#include "platform/dos/dos.h"
#include "search/regexp.h"
#include "startup/paths.h"
#include "storage/line_store.h"
#include "util/memory.h"

// Phase 1: the lines of the help tags file, or FAIL when it cannot be read.
static int read_help_tags(std::vector<std::string>* lines, int verbose) {
    if (!p_helpfile) return FAIL;
    std::string name(p_helpfile, path_tail(p_helpfile) - p_helpfile);
    name += "tags";
    FILE* f = (FILE*)dos_fopen(name.c_str(), "rb");
    if (!f) {
        if (verbose) mp_error("No tags file");
        return FAIL;
    }
    std::string line;
    for (int c;;) {
        c = getc(f);
        if (c != EOF && c != '\n') {
            if (c != '\r') line += (char)c;
            continue;
        }
        if (!line.empty()) lines->push_back(line);
        line.clear();
        if (c == EOF) break;
    }
    fclose(f);
    return OK;
}

// Phase 2: the rank of one tag name against the compiled pattern; -1 when
// it does not match.
static int rank_name(RegProg* prog, const char* pattern, const char* name) {
    if (strcmp(name, pattern) == 0) return help_rank(name, 0, FALSE);
    re_ignore_case = FALSE;
    if (re_exec(prog, name, TRUE)) return help_rank(name, (int)(prog->group_start[0] - name), FALSE);
    re_ignore_case = TRUE;
    int found = re_exec(prog, name, TRUE);
    re_ignore_case = FALSE;
    if (found) return help_rank(name, (int)(prog->group_start[0] - name), TRUE);
    return -1;
}

int tag_find(int flags, int min_count, const char* pattern, int* count, char*** matches) {
    *count = 0;
    *matches = nullptr;
    std::vector<std::string> lines;
    if (!(flags & TF_HELP) || read_help_tags(&lines, flags & TF_VERBOSE) == FAIL) return FAIL;
    RegProg* prog = re_compile(pattern, TRUE);
    if (!prog) return FAIL;
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        std::string name = line.substr(0, line.find('\t'));
        int rank = rank_name(prog, pattern, name.c_str());
        if (rank < 0) continue;
        char digits[16];
        snprintf(digits, sizeof digits, "%06d", rank > 999999 ? 999999 : rank);
        found.push_back(name + std::string(1, '\0') + digits);
        if ((int)found.size() >= min_count) break;
    }
    mem_free(prog);
    if (found.empty()) return FAIL;
    char** list = (char**)mem_alloc_report((int32_t)(found.size() * sizeof(char*)));
    if (!list) return FAIL;
    int n = 0;
    for (const std::string& entry : found) {
        char* copy = (char*)mem_alloc_report((int32_t)entry.size() + 1);
        if (!copy) break;
        memcpy(copy, entry.data(), entry.size());
        copy[entry.size()] = '\0';
        list[n++] = copy;
    }
    *count = n;
    *matches = list;
    return n ? OK : FAIL;
}

// Phase 3: the text a "/pattern/" command looks for, with its escapes
// removed (help tags are marked literally).
static std::string command_text(const std::string& command) {
    std::string text;
    size_t i = command.empty() ? 0 : 1;
    for (; i < command.size(); ++i) {
        if (command[i] == '\\' && i + 1 < command.size()) {
            text += command[++i];
            continue;
        }
        if (command[i] == command[0]) break;
        text += command[i];
    }
    return text;
}

int tag_do(int kind, int count, int force, int verbose, const char* name) {
    std::vector<std::string> lines;
    if (kind != TK_HELP || read_help_tags(&lines, verbose) == FAIL) return FAIL;
    for (const std::string& line : lines) {
        size_t tab1 = line.find('\t');
        if (tab1 == std::string::npos || line.compare(0, tab1, name) != 0 || tab1 != strlen(name)) continue;
        size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) break;
        std::string file(p_helpfile, path_tail(p_helpfile) - p_helpfile);
        file += line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string text = command_text(line.substr(tab2 + 1));
        if (edit_file(0, EF_HIDE | EF_SET_HELP, 0, nullptr, (char*)file.c_str(), (char*)file.c_str()) == FAIL)
            return FAIL;
        // The line with the tag goes to the top of the help window.
        for (LineNr lnum = 1; lnum <= cur_buffer->store.line_count; ++lnum)
            if (const char* at = strstr(ml_get_line(lnum), text.c_str())) {
                cur_window->cursor.lnum = lnum;
                cur_window->cursor.col = (ColNr)(at - ml_get_line(lnum));
                scr_set_top_line(cur_window, lnum);
                scr_request_redraw(REDRAW_ALL_LINES);
                return OK;
            }
        mp_error("Can't find tag pattern");
        return FAIL;
    }
    if (verbose) mp_error("tag not found");
    return FAIL;
}
