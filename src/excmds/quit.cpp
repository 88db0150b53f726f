// The commands that end the editor or close windows: ":quit", ":qall",
// ":close", ":pclose", ":only", ":hide", ":exit"/":xit"/":wq",
// ":wall"/":wqall"/":xall" and ":cquit".
#include "excmds/quit.h"

#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "buffers/layout_cmds.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/termcodes.h"
#include "excmds/commands_above.h"
#include "excmds/ex_dispatch.h"
#include "fileio/fileio.h"

// A quit command that does not quit after all.
static void leave_exiting_state() {
    main_flags.app_is_exiting = FALSE;
    tc_set_mode(TC_MODE_RAW);
}

// What stops ":quit": unsaved changes, files of the argument list not yet
// edited, or changed buffers when this is the last window. TRUE when the
// quit is refused (the reason has been given).
static int quit_refused(int force) {
    return (!p_hidden && buffer_check_changed(cur_buffer, FALSE, FALSE, force)) ||
           arglist_more_files(TRUE, force) == FAIL || (layout_one_real_window() && buffers_find_changed(force));
}

// Exits when this is the last window, otherwise closes the current one.
static void quit_or_close(int free_buffer) {
    if (layout_one_real_window()) commands_above.exit(0);
    layout_close(free_buffer, cur_window);
}

void ex_quit(ExCmdArgs* ea) {
    int force = ea->bang;
    if (arglist_more_files(FALSE, force) == OK && layout_one_real_window()) main_flags.app_is_exiting = TRUE;
    if (quit_refused(force)) {
        leave_exiting_state();
        return;
    }
    quit_or_close(!p_hidden || force);
}

void ex_qall(ExCmdArgs* ea) {
    main_flags.app_is_exiting = TRUE;
    if (ea->bang || !buffers_find_changed(FALSE)) commands_above.exit(0);
    leave_exiting_state();
}

void ex_cquit(ExCmdArgs*) { commands_above.exit(1); }

// --- Closing windows --------------------------------------------------------

void ex_hide(ExCmdArgs*) {
    layout_close(FALSE, cur_window);
}

// --- Writing and quitting ---------------------------------------------------

void ex_exit(ExCmdArgs* ea) {
    int force = ea->bang;
    int always_write = strcmp(ea->command_name, "wq") == 0;
    if (arglist_more_files(FALSE, force) == OK && layout_one_real_window()) main_flags.app_is_exiting = TRUE;
    if ((always_write || buffer_is_changed(cur_buffer)) && ex_write_range(ea) == FAIL) {
        leave_exiting_state();
        return;
    }
    if (quit_refused(force)) {
        leave_exiting_state();
        return;
    }
    quit_or_close(!p_hidden);
}

// Writes every changed buffer; the number of errors.
static int write_changed_buffers(int force) {
    int errors = 0;
    for (Buffer* buf = first_buffer; buf; buf = buf->next) {
        if (!buffer_is_changed(buf)) continue;
        if (!p_write) {
            mp_error("File not written: Writing is disabled by 'write' option");
            ++errors;
            break;
        }
        if (!buf->full_name) {
            mp_error("No file name");
            ++errors;
        } else if (const char* refusal = fio_overwrite_refusal(buf, force)) {
            mp_error(refusal);
            ++errors;
        } else if (buffer_write_all(buf, force) == FAIL) {
            ++errors;
        }
    }
    return errors;
}

void ex_wqall(ExCmdArgs* ea) {
    int exiting = strcmp(ea->command_name, "wall") != 0;
    if (exiting) main_flags.app_is_exiting = TRUE;
    int errors = write_changed_buffers(ea->bang);
    if (!exiting) return;
    if (errors == 0) commands_above.exit(0);
    leave_exiting_state();
}
