// Reading command files: each line is one Ex command line.
#include "excmds/source.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "options/option.h"
#include "platform/dos/dos.h"
#include "startup/env.h"
#include "startup/paths.h"
#include "util/memory.h"

const char* source_name;
int32_t source_line;
int16_t secure_state;
int16_t source_depth;

struct SourceReader {
    FILE* file;
};

// One line of the file without its line end, or null at the end.
static char* source_next_line(int prompt, void* data, int indent) {
    SourceReader* reader = (SourceReader*)data;
    std::string line;
    int c;
    while ((c = getc(reader->file)) != EOF && c != '\n') line += (char)c;
    if (c == EOF && line.empty()) return nullptr;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++source_line;
    return text_save(line.c_str());
}

// Whether the tail of a name is ".kezrc", "_gkezrc", "_exrc" and so on.
static int is_rc_tail(const char* tail) {
    if (tail[0] != '.' && tail[0] != '_') return FALSE;
    return !strcasecmp(tail + 1, "kezrc") || !strcasecmp(tail + 1, "gkezrc") ||
           !strcasecmp(tail + 1, "exrc");
}

int source_file(const char* name, int try_other_name, int is_kezrc) {
    if (source_depth >= SOURCE_DEPTH_MAX) {
        mp_error("Command files nested too deep");
        return FAIL;
    }
    char* expanded = (char*)mem_alloc_report(NAME_BUFFER_SIZE);
    if (!expanded) return FAIL;
    env_expand(name, expanded, NAME_BUFFER_SIZE);
    FILE* f = (FILE*)dos_fopen(expanded, "rb");
    if (!f && try_other_name) {
        char* tail = (char*)path_tail(expanded);
        if (is_rc_tail(tail)) {
            tail[0] = tail[0] == '.' ? '_' : '.';
            f = (FILE*)dos_fopen(expanded, "rb");
        }
    }
    if (!f) {
        if (p_verbose > 0) {
            char text[NAME_BUFFER_SIZE + 20];
            snprintf(text, sizeof text, "could not source \"%s\"", name);
            mp_show(text);
        }
        mem_free(expanded);
        return FAIL;
    }
    if (p_verbose > 0) {
        char text[NAME_BUFFER_SIZE + 20];
        snprintf(text, sizeof text, "sourcing \"%s\"", name);
        mp_show(text);
    }
    if (is_kezrc) opt_startup_file_found();
    SourceReader reader = {f};
    const char* saved_name = source_name;
    int32_t saved_line = source_line;
    source_name = expanded;
    source_line = 0;
    ++source_depth;
    ex_execute_lines(nullptr, source_next_line, &reader, EXEC_VERBOSE | EXEC_NOWAIT | EXEC_REPEAT);
    --source_depth;
    source_name = saved_name;
    source_line = saved_line;
    fclose(f);
    mem_free(expanded);
    return OK;
}

int rc_put_line_end(FILE* file) { return fputs("\r\n", file) < 0 ? FAIL : OK; }
