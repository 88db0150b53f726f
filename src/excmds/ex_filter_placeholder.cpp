// Stand-in for the external commands of the line-range commands until they
// are built: ":{range}!cmd" filters the lines through a command (what the
// Normal-mode "!", "=" and "gq" operators type), ":!cmd" runs one. "!" in
// the command stands for the previous command. No 'shellquote', no
// ":read !" or ":write !".
#include <cstdio>
#include <cstring>
#include <string>

#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "fileio/fileio.h"
#include "gui/os_services.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "options/option_vars.h"
#include "platform/dos/dos_file.h"
#include "startup/globals.h"
#include "storage/undo.h"
#include "util/memory.h"

// Owned copy of the last expanded command, or null until one has been expanded; expand_bangs frees
// and replaces it each time expansion succeeds.
char* prev_shell_cmd;

// The command with every "!" not after a backslash replaced by the
// previous command; null after an error.
static char* expand_bangs(const char* cmd) {
    std::string out;
    for (const char* p = cmd; *p; ++p) {
        // A backslash before "!" keeps a literal "!" and drops the backslash, so with previous
        // command "ls", "echo \! !" becomes "echo ! ls".
        if (*p == '\\' && p[1] == '!') {
            out += '!';
            ++p;
        } else if (*p == '!') {
            if (!prev_shell_cmd) {
                mp_error("No previous command");
                return nullptr;
            }
            out += prev_shell_cmd;
        } else {
            out += *p;
        }
    }
    char* r = text_save(out.c_str());
    if (!r) return nullptr;
    // The expanded text becomes the new previous command, so a later "!" repeats it in full.
    mem_free(prev_shell_cmd);
    prev_shell_cmd = text_save(r);
    return r;
}

static void filter_lines(LineNr first, LineNr last, const char* cmd) {
    // An empty command leaves the lines untouched.
    if (!*cmd) return;
    Window* w = cur_window;
    Pos saved = w->cursor;
    w->cursor = Pos{first, 0};
    char in_name[NAME_BUFFER_SIZE], out_name[NAME_BUFFER_SIZE];
    if (!dos_temp_name(in_name, sizeof in_name) || !dos_temp_name(out_name, sizeof out_name)) {
        mp_error("Can't get temp file name");
        w->cursor = saved;
        return;
    }
    // Hit-return prompts stay deferred while the files are written and read; each path out of this
    // function undoes this increment exactly once.
    ++hit_return_deferred;
    if (fio_write_file(cur_buffer, in_name, in_name, first, last, FALSE, TRUE, FALSE, TRUE) == FAIL) {
        mp_putc('\n');
        mp_error_str("Can't create file %s", in_name);
        --hit_return_deferred;
        dos_remove(in_name);
        dos_remove(out_name);
        w->cursor = saved;
        return;
    }
    // With 'shellredir' containing "%s", the output name is put there; otherwise it follows the
    // redirection directly, e.g. "sort <in >out".
    std::string shell = std::string(cmd) + " <" + in_name;
    const char* redir = p_shellredir && *p_shellredir ? p_shellredir : ">";
    if (strstr(redir, "%s")) {
        char buf[600];
        snprintf(buf, sizeof buf, redir, out_name);
        shell += std::string(" ") + buf;
    } else {
        shell += std::string(" ") + redir + out_name;
    }
    scr_request_redraw(REDRAW_CLEAR);
    // A nonzero exit status shows a hit-return prompt, so the command's output can be read.
    if (os_run_command(shell.c_str(), OS_SHELL_COOKED | OS_SHELL_SILENT) != 0) mp_hit_return_prompt(FALSE);

    // The line count before reading gives how many lines the command produced.
    LineNr before = cur_buffer->store.line_count;
    // The output is read in below last, so the original lines stay at first..last and can be
    // deleted as one block.
    if (u_save_range(last, last + 1) == FAIL ||
        fio_read_file(out_name, nullptr, last, 0, LINES_ALL, RD_FILTER) == FAIL) {
        mp_putc('\n');
        mp_error_str("Can't read file %s", out_name);
        w->cursor = saved;
    } else {
        LineNr added = cur_buffer->store.line_count - before;
        ln_changed();
        LineNr count = last - first + 1;
        w->cursor = Pos{first, 0};
        ln_del_lines(count, FALSE, TRUE);
        cur_buffer->change_start = Pos{first, 0};
        cur_buffer->change_end = Pos{first + added - 1 > 0 ? first + added - 1 : 1, 0};
        ln_begin_line(BOL_NONBLANK);
        scr_request_redraw(REDRAW_ALL_LINES);
        if (count > p_report) mp_show_fmt("%ld lines filtered", (long)count);
    }
    --hit_return_deferred;
    dos_remove(in_name);
    dos_remove(out_name);
}

void ex_bang(ExCmdArgs* ea) {
    if (restricted_mode) {
        mp_error("Shell commands not allowed in rkez");
        return;
    }
    char* cmd = expand_bangs(ea->arg);
    if (!cmd) return;
    // Without an address the command just runs with its output on screen; with a range, the lines
    // are replaced by its output.
    if (ea->address_count == 0) {
        mp_putc('\n');
        os_run_command(cmd, OS_SHELL_COOKED);
        mp_hit_return_prompt(FALSE);
    } else {
        filter_lines(ea->first_line, ea->last_line, cmd);
    }
    mem_free(cmd);
}
