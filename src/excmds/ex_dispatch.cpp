// Executing Ex command lines. The command table holds the commands that
// exist so far; any other name is "Not an editor command".
#include "excmds/ex_dispatch.h"

#include <cstdio>
#include <cstring>

#include "buffers/arglist.h"
#include "display/message.h"
#include "excmds/cmdline.h"
#include "excmds/quit.h"
#include "excmds/source.h"
#include "buffers/buffer_list.h"
#include "buffers/records.h"
#include "display/screen.h"
#include "fileio/fileio.h"
#include "modes/marks.h"
#include "modes/registers.h"
#include "startup/env.h"
#include "storage/swap.h"
#include "input/typeahead.h"
#include "display/highlight.h"
#include "input/mappings.h"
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
// ":source file" executes its command lines; ":source! file" reads it as
// typed keys (a script, at most 15 deep).
static void ex_source(ExCmdArgs* ea) {
    if (*ea->arg == 0) {
        mp_error("Argument required");
        return;
    }
    if (ea->bang) {
        script_open(ea->arg);
        return;
    }
    if (source_file(ea->arg, FALSE, FALSE) == FAIL && source_depth < SOURCE_DEPTH_MAX)
        mp_error_str("Can't open file %s", ea->arg);
}

// --- Writing files and swap files ---------------------------------------------
//
// ":write", ":update", ":wq", ":xit"/":exit", ":preserve" and ":recover",
// with the ranges of ":write" ("1,5w file").

// The argument of ":write": ">>" for appending; FAIL for ">" alone and for
// the filter form, which is not there yet.
static int write_args(ExCmdArgs* ea, int* append_mode) {
    *append_mode = FALSE;
    char* p = ea->arg;
    if (*p == '>') {
        if (p[1] != '>') {
            mp_error("Use w or w>>");
            return FAIL;
        }
        *append_mode = TRUE;
        ea->arg = skip_white(p + 2);
    } else if (*p == '!' && !ea->bang) {
        mp_error("Sorry, this command is not implemented");
        return FAIL;
    }
    if (ea->address_count == 0) {
        ea->first_line = 1;
        ea->last_line = cur_buffer->store.line_count;
    }
    return OK;
}

static int ex_write_common(ExCmdArgs* ea) {
    int append_mode;
    if (write_args(ea, &append_mode) == FAIL) return FAIL;
    return fio_write_command(ea->first_line, ea->last_line, ea->bang, append_mode, ea->arg);
}

static void ex_write(ExCmdArgs* ea) { ex_write_common(ea); }

static void ex_update(ExCmdArgs* ea) {
    if (buf_is_modified(cur_buffer)) ex_write_common(ea);
}

// ":wq" always writes, ":xit" and ":exit" only a changed buffer; a failed
// write keeps the editor running.
static void ex_wq(ExCmdArgs* ea) {
    if (ex_write_common(ea) == FAIL) return;
    ex_quit(ea);
}

static void ex_xit(ExCmdArgs* ea) {
    if (buf_is_modified(cur_buffer) && ex_write_common(ea) == FAIL) return;
    ex_quit(ea);
}

static void ex_preserve(ExCmdArgs* ea) { sw_preserve(cur_buffer, TRUE); }

static void ex_recover(ExCmdArgs* ea) {
    if (*ea->arg) {
        if (buf_is_modified(cur_buffer) && !ea->bang) {
            mp_error("No write since last change (use ! to override)");
            return;
        }
        char name[NAME_BUFFER_SIZE];
        env_expand(ea->arg, name, sizeof name);
        bl_set_name(name, name, FALSE);
    }
    sw_recover();
    scr_request_redraw(REDRAW_ALL_LINES);
}

void ex_bang(ExCmdArgs* ea);

// --- The command table ------------------------------------------------------

static const ExCommand ex_commands[] = {
    {"!", 1, ex_bang},
    {"cquit", 2, ex_cquit},   {"display", 2, ex_registers}, {"exit", 3, ex_xit},
    {"jumps", 2, ex_jumps},   {"k", 1, ex_mark},            {"mark", 2, ex_mark},
    {"marks", 5, ex_marks},   {"preserve", 3, ex_preserve}, {"qall", 2, ex_qall},
    {"quit", 1, ex_quit},     {"recover", 3, ex_recover},   {"redo", 3, ex_redo},
    {"registers", 3, ex_registers}, {"set", 2, ex_set},     {"source", 2, ex_source},
    {"undo", 1, ex_undo},     {"update", 2, ex_update},     {"version", 2, ex_version},
    {"write", 1, ex_write},   {"wq", 2, ex_wq},             {"xit", 1, ex_xit},
};


// ---------------------------------------------------------------------------
// Mappings, abbreviations and highlight groups. These commands take "|" as
// the start of the next command and keep CTRL-V in their argument.

#define EXF_BANG 0x001       // "!" may follow the name
#define EXF_CTRLV 0x002      // CTRL-V stays in the argument with the next character
#define EXF_NOCOMMENT 0x004  // a double quote is text, trailing blanks stay
#define EXF_DEFINE 0x008     // a defining map command (shown when secure)

enum ExMapKind { EX_MAP, EX_MAPCLEAR, EX_HIGHLIGHT };

struct ExMapCommand {
    const char* name;
    int16_t min_len;   // shortest abbreviation
    int16_t kind;      // ExMapKind
    int16_t flags;     // EXF_ bits
};

#define MAP_FLAGS (EXF_CTRLV | EXF_NOCOMMENT)
static const ExMapCommand ex_map_commands[] = {
    {"abbreviate", 2, EX_MAP, MAP_FLAGS},          {"abclear", 3, EX_MAPCLEAR, 0},
    {"cabbrev", 2, EX_MAP, MAP_FLAGS},             {"cabclear", 4, EX_MAPCLEAR, 0},
    {"cmap", 2, EX_MAP, MAP_FLAGS | EXF_DEFINE},   {"cmapclear", 5, EX_MAPCLEAR, 0},
    {"cnoremap", 3, EX_MAP, MAP_FLAGS | EXF_DEFINE}, {"cnoreabbrev", 6, EX_MAP, MAP_FLAGS},
    {"cunmap", 2, EX_MAP, MAP_FLAGS},              {"cunabbrev", 4, EX_MAP, MAP_FLAGS},
    {"highlight", 2, EX_HIGHLIGHT, EXF_BANG},      {"iabbrev", 2, EX_MAP, MAP_FLAGS},
    {"iabclear", 4, EX_MAPCLEAR, 0},               {"imap", 2, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"imapclear", 5, EX_MAPCLEAR, 0},              {"inoremap", 3, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"inoreabbrev", 6, EX_MAP, MAP_FLAGS},         {"iunmap", 2, EX_MAP, MAP_FLAGS},
    {"iunabbrev", 4, EX_MAP, MAP_FLAGS},           {"map", 3, EX_MAP, EXF_BANG | MAP_FLAGS | EXF_DEFINE},
    {"mapclear", 4, EX_MAPCLEAR, EXF_BANG},        {"nmap", 2, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"nmapclear", 5, EX_MAPCLEAR, 0},              {"nnoremap", 2, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"noremap", 2, EX_MAP, EXF_BANG | MAP_FLAGS | EXF_DEFINE}, {"noreabbrev", 5, EX_MAP, MAP_FLAGS},
    {"nunmap", 3, EX_MAP, MAP_FLAGS},              {"omap", 2, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"omapclear", 5, EX_MAPCLEAR, 0},              {"onoremap", 3, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"ounmap", 2, EX_MAP, MAP_FLAGS},              {"unabbreviate", 3, EX_MAP, MAP_FLAGS},
    {"unmap", 3, EX_MAP, EXF_BANG | MAP_FLAGS},    {"vmap", 2, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"vmapclear", 5, EX_MAPCLEAR, 0},              {"vnoremap", 2, EX_MAP, MAP_FLAGS | EXF_DEFINE},
    {"vunmap", 2, EX_MAP, MAP_FLAGS},
};

static const ExMapCommand* find_map_command(const char* name, int len) {
    for (const ExMapCommand& c : ex_map_commands)
        if (len >= c.min_len && (int)strlen(c.name) >= len && strncmp(c.name, name, (size_t)len) == 0) return &c;
    return nullptr;
}

// Ends the argument at an unescaped "|", newline or (with comments) double
// quote; the next command, or null.
static char* split_at_bar(char* arg, int flags) {
    int backslash_protects = !((flags & EXF_CTRLV) && p_cpoptions && strchr(p_cpoptions, 'b'));
    char* next = nullptr;
    for (char* p = arg; *p; ++p) {
        if (*p == 026) {
            if (flags & EXF_CTRLV) {
                if (p[1] == 0) break;
                ++p;
            } else {
                memmove(p, p + 1, strlen(p));
                if (*p == 0) break;
            }
            continue;
        }
        if (*p == '|' || *p == '\n' || (*p == '"' && !(flags & EXF_NOCOMMENT))) {
            if (p > arg && p[-1] == '\\' && backslash_protects) {
                memmove(p - 1, p, strlen(p) + 1);
                --p;
                continue;
            }
            if (*p != '"') next = p + 1;
            *p = 0;
            break;
        }
    }
    if (!(flags & EXF_NOCOMMENT)) {
        char* end = arg + strlen(arg);
        while (end > arg + 1 && (end[-1] == ' ' || end[-1] == '\t') && end[-2] != '\\' && end[-2] != 026) *--end = 0;
    }
    return next;
}

// Runs one of these commands; the next command after "|", or null.
static char* execute_map_command(const ExMapCommand* cmd, char* line, char* after_name) {
    char* p = after_name;
    int bang = FALSE;
    if (*p == '!' && (cmd->flags & EXF_BANG)) {
        bang = TRUE;
        ++p;
    }
    char* arg = skip_white(p);
    char* next = split_at_bar(arg, cmd->flags);
    if ((cmd->flags & EXF_DEFINE) && secure_state) {
        // A startup file shows every mapping it makes.
        secure_state = 2;
        mp_put_trans(skip_white(line));
        mp_putc('\n');
    }
    if (quit_retry_count > 0) --quit_retry_count;
    switch (cmd->kind) {
    case EX_MAP: map_command(cmd->name, bang, arg); break;
    case EX_MAPCLEAR: map_clear_command(cmd->name, bang); break;
    case EX_HIGHLIGHT: hlg_command(arg, bang, FALSE); break;
    }
    return next;
}

// ---------------------------------------------------------------------------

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
    if (const ExMapCommand* mc = len ? find_map_command(name, len) : nullptr) {
        if (char* next = execute_map_command(mc, name, p)) execute_one(next);
        return;
    }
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
