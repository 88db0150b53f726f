// External commands: ":!cmd", ":{range}!cmd" (filtering lines through a
// command with temporary files), ":read !cmd", ":write !cmd" and ":shell".
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "buffers/arglist.h"
#include "buffers/buffer_changed.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "fileio/fileio.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "os/os_services.h"
#include "platform/dos/dos_file.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"


// Refuses shell commands in restricted and secure mode; TRUE when refused.
static int shell_refused() {
    // Restricted mode is checked before secure mode; the message is given here, so callers only
    // return.
    if (main_modes.restricted_mode) {
        mp_error("Shell commands not allowed in rkez");
        return TRUE;
    }
    if (source_state.secure_state) {
        mp_error("Command not allowed from exrc/kezrc in current dir or tag search");
        return TRUE;
    }
    return FALSE;
}

// The command with every "!" not after a backslash replaced by the
// previous command (for ":!!" the previous command comes first); it becomes
// the previous command. Null after an error.
static char* expand_bangs(const char* cmd, int previous_first) {
    // Each "!" becomes the previous command, and "\!" becomes a plain "!" with its backslash
    // dropped. With the previous command "ls", "! -l \!x" gives "ls -l !x". The result is stored
    // as the new previous command, and the caller gets its own copy. On any failure the previous
    // command is left unchanged.
    GrowText out{};
    if (previous_first) {
        if (!ex_lines_state.prev_shell_cmd) {
            mp_error("No previous command");
            return nullptr;
        }
        grow_text_add_str(&out, ex_lines_state.prev_shell_cmd);
    }
    for (const char* p = cmd; *p; ++p) {
        if (*p == '\\' && p[1] == '!') {
            grow_text_add_char(&out, '!');
            ++p;
        } else if (*p == '!') {
            if (!ex_lines_state.prev_shell_cmd) {
                grow_text_clear(&out);
                mp_error("No previous command");
                return nullptr;
            }
            grow_text_add_str(&out, ex_lines_state.prev_shell_cmd);
        } else {
            grow_text_add_char(&out, *p);
        }
    }
    char* saved = grow_text_take(&out);
    char* result = saved ? text_save(saved) : nullptr;
    if (!saved || !result) {
        mem_free(saved);
        mem_free(result);
        return nullptr;
    }
    mem_free(ex_lines_state.prev_shell_cmd);
    ex_lines_state.prev_shell_cmd = saved;
    return result;
}

// cmd between two copies of 'shellquote', owned; null when out of memory.
static char* quoted(const char* cmd) {
    // An unset 'shellquote' counts as empty, and even then a new copy is returned.
    const char* quote = p_shellquote ? p_shellquote : "";
    GrowText out{};
    grow_text_add_str(&out, quote);
    grow_text_add_str(&out, cmd);
    grow_text_add_str(&out, quote);
    return grow_text_take(&out);
}

// Runs cmd (null: the shell) on the terminal.
static void run_shell(const char* cmd, int flags) {
    if (shell_refused()) {
        mp_end();
        return;
    }
    // A command beginning "start " (in any case) skips the 'warn' message, the change of screen
    // mode and the timestamp check.
    if (cmd && strncasecmp(cmd, "start ", 6) == 0) {
        // A separate program: the screen stays.
        os_run_command(cmd, flags);
        return;
    }
    mp_state.col = 0;
    tc_stop_fullscreen();
    mp_putc('\n');
    // Only one message is shown, however many buffers are modified.
    if (p_warn) {
        for (Buffer* b = first_buffer; b; b = b->next) {
            if (buf_is_modified(b)) {
                tc_start_fullscreen();
                mp_puts("[No write since last change]\n");
                tc_stop_fullscreen();
                break;
            }
        }
    }
    tc_flush();
    os_run_command(cmd, flags | OS_SHELL_COOKED);
    // Once the shell returns, a timestamp check is marked as due, and messages resume on the last
    // screen row.
    main_flags.timestamps_check_due = TRUE;
    mp_state.row = (int16_t)(scr_grid.rows - 1);
    mp_state.col = 0;
    tc_start_fullscreen();
}

// Removes the temporary files named (empty names are skipped).
static void remove_temps(const char* in_name, const char* out_name) {
    if (*in_name) dos_remove(in_name);
    if (*out_name) dos_remove(out_name);
}

// The shell command with its redirections: input before the first "|" when
// 'shellquote' is empty, output through 'shellredir'. Owned; null when out
// of memory.
static char* filter_command(const char* cmd, const char* in_name, const char* out_name) {
    GrowText shell{};
    // The input goes in before the first "|" only when there is an input file and 'shellquote' is
    // empty. With cmd "sort | uniq" and input file T, this gives "sort  <T | uniq".
    const char* bar = *in_name && (!p_shellquote || !*p_shellquote) ? strchr(cmd, '|') : nullptr;
    grow_text_add(&shell, cmd, bar ? (int32_t)(bar - cmd) : (int32_t)strlen(cmd));
    if (*in_name) {
        grow_text_add_str(&shell, " <");
        grow_text_add_str(&shell, in_name);
        if (bar) {
            grow_text_add_char(&shell, ' ');
            grow_text_add_str(&shell, bar);
        }
    }
    if (*out_name) {
        // An unset or empty 'shellredir' counts as ">". The file name replaces the first "%s", so
        // ">%s 2>&1" with O gives " >O 2>&1"; otherwise the name is appended, as in " >O".
        const char* redir = p_shellredir && *p_shellredir ? p_shellredir : ">";
        grow_text_add_char(&shell, ' ');
        if (const char* at = strstr(redir, "%s")) {
            grow_text_add(&shell, redir, (int32_t)(at - redir));
            grow_text_add_str(&shell, out_name);
            grow_text_add_str(&shell, at + 2);
        } else {
            grow_text_add_str(&shell, redir);
            grow_text_add_str(&shell, out_name);
        }
    }
    return grow_text_take(&shell);
}

// The steps run in order: get temp names, write first..last to the input file, run the command,
// read its output after `last`, and delete the original lines when they were fed in.
// hit_return_deferred is raised once and lowered on every exit after that point. The cursor sits
// on `first` during the run and is restored on failures and when no output is read.
void filter_lines(LineNr first, LineNr last, const char* cmd, int feed_input, int read_output) {
    if (!*cmd) return;
    Window* w = cur_window;
    Pos saved = w->cursor;
    w->cursor = Pos{first, 0};
    char in_name[NAME_BUFFER_SIZE] = "", out_name[NAME_BUFFER_SIZE] = "";
    // If either temp name cannot be had, nothing has been written yet, so only the cursor needs
    // restoring.
    if ((feed_input && !dos_temp_name(in_name, sizeof in_name)) ||
        (read_output && !dos_temp_name(out_name, sizeof out_name))) {
        mp_error("Can't get temp file name");
        w->cursor = saved;
        return;
    }
    ++mp_state.hit_return_deferred;
    if (feed_input &&
        fio_write_file(cur_buffer, in_name, in_name, first, last, FALSE, TRUE, FALSE, TRUE) == FAIL) {
        mp_putc('\n');
        mp_error_str("Can't create file %s", in_name);
        --mp_state.hit_return_deferred;
        remove_temps(in_name, out_name);
        w->cursor = saved;
        return;
    }
    if (!read_output) mp_putc('\n');
    char* shell = filter_command(cmd, in_name, out_name);
    if (!shell) {
        --mp_state.hit_return_deferred;
        remove_temps(in_name, out_name);
        w->cursor = saved;
        return;
    }

    mp_state.row = (int16_t)(scr_grid.rows - 1);
    mp_state.col = 0;
    if (read_output && feed_input && p_shellredir && strcmp(p_shellredir, ">") != 0)
        scr_request_redraw(REDRAW_ALL_LINES);
    else
        scr_request_redraw(REDRAW_CLEAR);
    int options = OS_SHELL_COOKED | (read_output ? OS_SHELL_SILENT : 0);
    // Any nonzero status counts as a failure. The output is still read afterwards; only the prompt
    // and a clear are added.
    int failed = os_run_command(shell, options) != 0;
    mem_free(shell);
    if (failed) {
        scr_request_redraw(REDRAW_CLEAR);
        mp_hit_return_prompt(FALSE);
    }

    if (read_output) {
        LineNr before = cur_buffer->store.line_count;
        // The undo save covers the insertion point after `last`, and the line count taken before
        // gives the number of lines read.
        if (u_save_range(last, last + 1) == FAIL ||
            fio_read_file(out_name, nullptr, last, 0, LINES_ALL, RD_FILTER) == FAIL) {
            mp_putc('\n');
            mp_error_str("Can't read file %s", out_name);
            w->cursor = saved;
            --mp_state.hit_return_deferred;
            mp_hit_return_prompt(FALSE);
            remove_temps(in_name, out_name);
            return;
        }
        LineNr added = cur_buffer->store.line_count - before;
        LineNr count;
        // The output was inserted after `last`, so the originals still start at `first` and are
        // deleted from there. Filtering 3..5 into 4 lines puts the output at 6..9; after the 3
        // lines are deleted it sits at 3..6, and change_end is 6. With no output, end is first-1,
        // which is clamped to at least 1.
        if (feed_input) {
            count = last - first + 1;
            w->cursor = Pos{first, 0};
            ln_del_lines(count, FALSE, TRUE);
            cur_buffer->change_start = Pos{first, 0};
            LineNr end = first + added - 1;
            cur_buffer->change_end = Pos{end > 0 ? end : 1, 0};
        } else {
            count = added;
            // The cursor goes to the last line read. ":0read !cmd" with no output gives 0, which
            // is clamped to 1.
            w->cursor = Pos{last + added, 0};
            if (w->cursor.lnum < 1) w->cursor.lnum = 1;
        }
        buffer_set_changed();
        ln_begin_line(BOL_NONBLANK);
        --mp_state.hit_return_deferred;
        scr_request_redraw(REDRAW_ALL_LINES);
        // A message appears only when the count is more than 'report'.
        if (count > p_report) {
            if (feed_input) {
                char text[60];
                snprintf(text, sizeof text, "%ld lines filtered", (long)count);
                mp_show(text);
                mp_keep_message(text, 0);
            } else {
                mp_report_lines(count);
            }
        }
    } else {
        // Without read output (":write !cmd") the buffer is untouched, and the prompt keeps the
        // command's output on screen.
        w->cursor = saved;
        --mp_state.hit_return_deferred;
        mp_hit_return_prompt(FALSE);
    }
    remove_temps(in_name, out_name);
}

void ex_bang(ExCmdArgs* ea) {
    if (shell_refused()) return;
    // Modified buffers are written first only when no range is given; with a range the lines are
    // filtered in place.
    if (ea->address_count == 0) autowrite_all();
    char* arg = ea->argument;
    int previous_first = FALSE;
    if (*arg == '!') {
        // ":!!": the previous command, then the rest.
        previous_first = TRUE;
        ++arg;
    }
    char* cmd = expand_bangs(arg, previous_first);
    if (!cmd) return;
    // When a repeat is pending, the expanded command and a newline go into the redo buffer, so
    // repeating replays this text rather than "!" again.
    if (ex_lines_state.filter_redo_pending) {
        redo_append_string(cmd);
        redo_append_key('\n');
        ex_lines_state.filter_redo_pending = FALSE;
    }
    char* full = quoted(cmd);
    if (!full) {
        mem_free(cmd);
        return;
    }
    if (ea->address_count == 0) {
        mp_begin();
        mp_putc(':');
        mp_putc('!');
        // The echoed line shows the command without 'shellquote'.
        mp_puts(cmd);
        mp_clear_to_end();
        run_shell(full, 0);
        mp_hit_return_prompt(FALSE);
    } else {
        filter_lines(ea->first_line, ea->last_line, full, TRUE, TRUE);
    }
    mem_free(full);
    mem_free(cmd);
}

// ":read !cmd" and ":write !cmd": the command after the "!".
static void filter_half(ExCmdArgs* ea, int feed_input, int read_output) {
    if (shell_refused()) return;
    char* arg = ea->argument;
    // A leading "!" is skipped here, and the remaining text goes through the same "!" expansion as
    // ":!".
    if (*arg == '!') ++arg;
    char* cmd = expand_bangs(arg, FALSE);
    if (!cmd) return;
    char* full = quoted(cmd);
    if (full) filter_lines(ea->first_line, ea->last_line, full, feed_input, read_output);
    mem_free(full);
    mem_free(cmd);
}

void ex_read_filter(ExCmdArgs* ea) { filter_half(ea, FALSE, TRUE); }

void ex_write_filter(ExCmdArgs* ea) {
    // With no range, the whole buffer is fed to the command.
    if (ea->address_count == 0) {
        ea->first_line = 1;
        ea->last_line = cur_buffer->store.line_count;
    }
    filter_half(ea, TRUE, FALSE);
}

void ex_shell(ExCmdArgs*) {
    // Null runs the shell itself; afterwards the whole screen is cleared for a redraw.
    run_shell(nullptr, 0);
    scr_request_redraw(REDRAW_CLEAR);
}
