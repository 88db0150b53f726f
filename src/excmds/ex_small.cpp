// Small Ex commands: the current directory, suspending, waiting, the screen
// size and window position, mouse behaviour, message redirection, executing
// a register, starting Insert mode and fixing the Delete key.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "fileio/fileio.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "options/option.h"
#include "os/os_services.h"
#include "platform/dos/dos.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/memory.h"

// This is a copy owned here and freed on each ":cd". It is null before the first ":cd", and also
// when the current directory could not be read.
static char* previous_directory;


// --- Directory --------------------------------------------------------------

void ex_pwd(ExCmdArgs*) {
    char dir[NAME_BUFFER_SIZE];
    if (os_current_dir(dir, sizeof dir) == OK) mp_show(dir);
    else mp_error("Unknown");
}

void ex_cd(ExCmdArgs* ea) {
    const char* target = ea->argument;
    if (!*target) {
        ex_pwd(ea);
        return;
    }
    char* saved_target = nullptr;
    if (strcmp(target, "-") == 0) {
        if (!previous_directory) {
            mp_error("No previous directory");
            return;
        }
        // A copy is needed because previous_directory is freed and replaced below, before os_chdir
        // uses the target.
        saved_target = text_save(previous_directory);
        if (!saved_target) return;
        target = saved_target;
    }
    char dir[256];
    mem_free(previous_directory);
    // The directory being left is remembered even if os_chdir then fails.
    previous_directory = os_current_dir(dir, sizeof dir) == OK ? text_save(dir) : nullptr;
    if (os_chdir(target) == FAIL) mp_error("Command failed");
    else fio_shorten_names(TRUE);
    mem_free(saved_target);
}

// --- Suspending -------------------------------------------------------------

void ex_stop(ExCmdArgs* ea) {
    if (main_modes.restricted_mode) {
        mp_error("Shell commands not allowed in rkez");
        return;
    }
    // Without "!", buffers are written by autowrite_all before suspending.
    if (!ea->bang) autowrite_all();
    // The GUI's window keeps its picture: no line is scrolled for the
    // shell's prompt.
    if (!gui.in_use) {
        scr_goto(scr_grid.rows - 1, 0);
        mp_putc('\n');
    }
    tc_flush();
    // Full-screen mode is left before suspending and entered again afterwards; the flushes send
    // pending output out first. The screen is then redrawn from a clear state and its size applied
    // again.
    tc_stop_fullscreen();
    tc_flush();
    // The window minimises in the GUI; the process stops otherwise.
    int suspended = os_suspend();
    tc_start_fullscreen();
    scr_request_redraw(REDRAW_CLEAR);
    tc_apply_size(0, 0, FALSE);
    if (suspended == FAIL) mp_error("Cannot suspend: the shell has no job control");
}

// --- Waiting and the screen -------------------------------------------------

void ex_sleep(ExCmdArgs* ea) {
    // The count comes from the range: ":2sleep" waits 2000 ms and ":50sleep m" waits 50 ms.
    LineNr count = ea->last_line;
    // The cursor is placed on the screen only when its line lies within the buffer.
    if (cur_window->cursor.lnum >= 1 && cur_window->cursor.lnum <= cur_buffer->store.line_count) scr_set_cursor();
    scr_cursor_on();
    tc_flush();
    os_sleep(*ea->argument == 'm' ? (long)count : (long)count * 1000L);
}

// Two numbers separated by blanks; characters other than digits count as 0.
static void two_numbers(const char* p, int32_t* a, int32_t* b) {
    *a = *b = 0;
    while (*p >= '0' && *p <= '9') *a = *a * 10 + (*p++ - '0');
    while (*p && !is_white(*p)) ++p;
    while (is_white(*p)) ++p;
    while (*p >= '0' && *p <= '9') *b = *b * 10 + (*p++ - '0');
}

void ex_winsize(ExCmdArgs* ea) {
    int32_t w, h;
    // "80 25" gives w = 80 and h = 25; text that is not a number gives 0.
    two_numbers(ea->argument, &w, &h);
    tc_apply_size((int)w, (int)h, TRUE);
}

void ex_winpos(ExCmdArgs* ea) {
    // With an argument, the position is set only when the GUI is in use; otherwise nothing happens
    // and no message is shown.
    if (*ea->argument) {
        int32_t x, y;
        two_numbers(ea->argument, &x, &y);
        if (gui.in_use) gui_calls.set_window_pos(x, y);
        return;
    }
    int32_t x, y;
    if (gui.in_use && gui_calls.get_window_pos(&x, &y) == OK) mp_show_fmt("Window position: X %d, Y %d", (int)x, (int)y);
    else mp_error("Obtaining window position not implemented for this platform");
}

void ex_mode(ExCmdArgs* ea) {
    if (*ea->argument) os_screen_mode(ea->argument);
    else tc_apply_size(0, 0, FALSE);
}

// --- Mouse and selection behaviour -------------------------------------------

void ex_behave(ExCmdArgs* ea) {
    char settings[120];
    // Both settings strings fit the 120-byte array; the longer one has 83 characters.
    if (strcmp(ea->argument, "mswin") == 0)
        strcpy(settings, "selection=exclusive selectmode=mouse,key mousemodel=popup keymodel=startsel,stopsel");
    else if (strcmp(ea->argument, "xterm") == 0)
        strcpy(settings, "selection=inclusive selectmode= mousemodel=extend keymodel=");
    else {
        mp_error_str("Invalid argument: %s", ea->argument);
        return;
    }
    opt_set_command(settings, FALSE);
}

// --- Message redirection ----------------------------------------------------

static void close_redirection() {
    if (mp_state.redirect_file) fclose(mp_state.redirect_file);
    mp_state.redirect_file = nullptr;
}

// "END" (in any case) closes the redirection, ">file" writes a new file and ">>file" appends.
// Without "!", ">" refuses a file that exists.
void ex_redir(ExCmdArgs* ea) {
    const char* a = ea->argument;
    if (strcasecmp(a, "END") == 0) {
        close_redirection();
        return;
    }
    if (*a != '>') {
        mp_error("Invalid argument");
        return;
    }
    int append = a[1] == '>';
    a += append ? 2 : 1;
    while (is_white(*a)) ++a;
    // Any earlier redirection is closed before the existence check, so a refused ":redir >" still
    // ends it.
    close_redirection();
    if (!append && !ea->bang && os_get_attributes(a) >= 0) {
        mp_error_str("\"%s\" exists (use ! to override)", a);
        return;
    }
    mp_state.redirect_file = (FILE*)dos_fopen(a, append ? "a" : "w");
    if (!mp_state.redirect_file) {
        // The error is read right after the failed open, before other calls can change it.
        int error = os_last_error();
        char text[NAME_BUFFER_SIZE + 30];
        snprintf(text, sizeof text, "Cannot open \"%s\" for writing", a);
        fio_error_reason(text, error);
    }
}

// --- Executing a register ---------------------------------------------------

void ex_at(ExCmdArgs* ea) {
    cur_window->cursor.lnum = ea->last_line;
    ln_begin_line(BOL_NONBLANK);
    int name = (uint8_t)*ea->argument;
    // No register name, or "*" given to the command spelled with "*", executes register '@'.
    if (name == 0 || (name == '*' && ea->command_name[0] == '*')) name = '@';
    int add_cr = p_cpoptions && strchr(p_cpoptions, 'e') != nullptr;
    // On failure, the beep is followed by flushing typeahead, so that no keys typed after it are
    // run.
    if (register_execute(name, TRUE, add_cr) == FAIL) {
        mp_beep();
        input_flush(TRUE);
        return;
    }
    int16_t saved = input_state.executing_register;
    input_state.executing_register = TRUE;
    // Lines from the register that start with ':' are run here as Ex lines; the loop stops at the
    // first key that is not ':'. The flag is restored afterwards, so nested executions keep the
    // outer value.
    while (key_peek() == ':') {
        key_get();
        ex_execute_lines(nullptr, ex_getline_cmdline, nullptr, EXEC_NOWAIT | EXEC_VERBOSE);
    }
    input_state.executing_register = saved;
}

// --- Insert mode and the Delete key -------------------------------------------

void ex_startinsert(ExCmdArgs* ea) {
    // With "!", the cursor goes past the last character and wanted_col is set large, so that
    // vertical moves keep to the end of the line.
    if (ea->bang) {
        cur_window->cursor.col = (ColNr)strlen(ml_get_line(cur_window->cursor.lnum));
        cur_window->wanted_col = 0x7FFF;
        cur_window->set_wanted_col = FALSE;
    }
    // Insert mode is not entered here; the value is left for Normal mode to act on.
    nm_state.resume_insert = 'i';
}

void ex_fixdel(ExCmdArgs*) {
    int kb = tc_find_code("kb");
    const char* bs = kb >= 0 ? tc_code_string(kb) : "";
    // "kD" is set to the opposite of backspace: when "kb" is exactly 0x7F, Delete becomes "\b",
    // and otherwise 0x7F. A missing "kb" counts as empty.
    tc_add_code("kD", bs[0] == 0x7F && bs[1] == 0 ? "\b" : "\x7f");
}

// --- Commands the dispatcher handles itself ----------------------------------

void ex_equal(ExCmdArgs* ea) {
    // Without an address, the cursor line is shown; ":$=" shows the last line number.
    LineNr l = ea->address_count ? ea->last_line : cur_window->cursor.lnum;
    int batch = mp_batch_print_begin();
    if (batch) {
        char text[32];
        snprintf(text, sizeof text, "line %ld", (long)l);
        mp_puts(text);
    } else {
        mp_show_fmt("line %ld", (long)l);
    }
    mp_batch_print_end(batch);
}

void ex_swapname(ExCmdArgs*) {
    const char* name = cur_buffer->store.block_file ? cur_buffer->store.block_file->file_name : nullptr;
    if (name) mp_show(name);
    else mp_show("No swap file");
}

// Runs the argument as the next command, so ":browse e x" acts as ":e x".
void ex_browse(ExCmdArgs* ea) { ea->next_command = ea->argument; }

void ex_nop(ExCmdArgs*) {}

void ex_digraphs(ExCmdArgs*) { mp_error("No digraphs in this version"); }

void ex_read(ExCmdArgs* ea) {
    if (ea->filter_mode) {
        ex_read_filter(ea);
        return;
    }
    // Undo is prepared for the gap after ea->last_line, where the file's lines are inserted; if
    // this fails, nothing is read.
    if (u_save_range(ea->last_line, ea->last_line + 1) == FAIL) return;
    const char* name = ea->argument;
    if (!*name) {
        // An empty argument reads the buffer's own file, and a buffer without a name is refused.
        name = cur_buffer->full_name;
        if (!name) {
            mp_error("No file name");
            return;
        }
    }
    if (fio_read_file(name, nullptr, ea->last_line, 0, LINES_ALL, 0) == OK) {
        scr_request_redraw(REDRAW_ALL_LINES);
    } else {
        int error = os_last_error();
        char text[NAME_BUFFER_SIZE + 20];
        snprintf(text, sizeof text, "Can't open file %s", ea->argument);
        fio_error_reason(text, error);
    }
}
