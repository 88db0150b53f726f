// Executing Ex command lines. The command table holds the commands that
// exist so far; any other name is "Not an editor command".
#include "excmds/ex_dispatch.h"

#include <cstdio>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/layout_cmds.h"
#include "display/message.h"
#include "excmds/cmdline.h"
#include "excmds/quit.h"
#include "excmds/source.h"
#include "fileio/fileio.h"
#include "modes/marks.h"
#include "modes/registers.h"
#include "options/option.h"
#include "startup/version.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/memory.h"

struct ExCommand {
    const char* name;
    int16_t min_len;   // shortest abbreviation
    void (*handler)(ExCmdArgs* ea);
};

static void ex_set(ExCmdArgs* ea) { opt_set_command(ea->arg, FALSE); }
static void ex_version(ExCmdArgs* ea) { version_command(ea->arg); }
static void ex_source(ExCmdArgs* ea) {
    if (source_file(ea->arg, FALSE, FALSE) == FAIL) mp_error_str("Can't open file %s", ea->arg);
}

static void ex_write(ExCmdArgs* ea) { fio_write_command(ea); }
static void ex_wq(ExCmdArgs* ea) {
    if (fio_write_command(ea) == OK) ex_quit(ea);
}

void ex_bang(ExCmdArgs* ea);

static const ExCommand ex_commands[] = {
    {"!", 1, ex_bang},
    {"cquit", 2, ex_cquit},   {"display", 2, ex_registers}, {"jumps", 2, ex_jumps}, {"k", 1, ex_mark},
    {"mark", 2, ex_mark},     {"marks", 5, ex_marks},       {"qall", 2, ex_qall},
    {"quit", 1, ex_quit},     {"redo", 3, ex_redo},         {"registers", 3, ex_registers},
    {"set", 2, ex_set},       {"source", 2, ex_source},     {"undo", 1, ex_undo},
    {"version", 2, ex_version}, {"write", 1, ex_write},
    {"wq", 2, ex_wq},

    // Window commands (buffers/layout_cmds.cpp).
    {"all", 2, ex_all},       {"ball", 2, ex_ball},         {"close", 3, ex_close},
    {"new", 3, ex_split},     {"only", 2, ex_only},         {"pclose", 2, ex_pclose},
    {"resize", 3, ex_resize}, {"sall", 3, ex_all},          {"sball", 3, ex_ball},
    {"split", 2, ex_split},   {"sunhide", 3, ex_unhide},    {"unhide", 3, ex_unhide},
};

static const ExCommand* find_command(const char* name, int len) {
    for (const ExCommand& c : ex_commands)
        if (len >= c.min_len && (int)strlen(c.name) >= len && strncmp(c.name, name, (size_t)len) == 0) return &c;
    return nullptr;
}

static void execute_one(char* line) {
    char* p = line;
    while (*p == ':' || *p == ' ' || *p == '\t') ++p;
    if (*p == 0 || *p == '"') return;
    ExCmdArgs ea;
    memset(&ea, 0, sizeof ea);
    if (ex_parse_range(&p, &ea) == FAIL) return;
    while (*p == ' ' || *p == '\t') ++p;
    char* name = p;
    if (*p == '!' || *p == 'k') ++p;   // ":!cmd" and ":kx" need no blank before the argument
    else
        while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) ++p;
    int len = (int)(p - name);
    const ExCommand* cmd = len ? find_command(name, len) : nullptr;
    if (!cmd) {
        char text[100];
        if (p_verbose) snprintf(text, sizeof text, "Not an editor command");
        else snprintf(text, sizeof text, "Not an editor command: %.40s", line);
        mp_error(text);
        return;
    }
    ea.cmd = name;
    ea.cmdline = line;
    if (*p == '!' && *name != '!') {
        ea.bang = TRUE;
        ++p;
    }
    char* arg = skip_white(p);
    // Trailing blanks are not part of the argument.
    char* end = arg + strlen(arg);
    while (end > arg && (end[-1] == ' ' || end[-1] == '\t')) *--end = 0;
    ea.arg = arg;
    if (quit_retry_count > 0) --quit_retry_count;
    cmd->handler(&ea);
}

int ex_execute_lines(const char* text, ExGetLine supplier, void* supplier_data, int flags) {
    if (text) {
        char* line = text_save(text);
        if (!line) return FAIL;
        error_shown = FALSE;
        execute_one(line);
        mem_free(line);
        return error_shown ? FAIL : OK;
    }
    if (!supplier) return FAIL;
    int result = OK;
    while (char* line = supplier(':', supplier_data, 0)) {
        error_shown = FALSE;
        execute_one(line);
        if (error_shown) result = FAIL;
        mem_free(line);
        if (!(flags & EXEC_REPEAT)) break;
    }
    return result;
}

void ex_mode_command() {
    char* line = cl_getline(':');
    if (!line) return;
    execute_one(line);
    mem_free(line);
}
