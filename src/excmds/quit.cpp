// ":quit", ":qall" and ":cquit".
#include "excmds/quit.h"

#include "buffers/arglist.h"
#include "buffers/layout.h"
#include "buffers/layout_cmds.h"
#include "buffers/records.h"
#include "excmds/ex_dispatch.h"
#include "options/option_vars.h"
#include "startup/exit.h"
#include "startup/globals.h"

void ex_quit(ExCmdArgs* ea) {
    int force = ea->bang;
    if (arglist_more_files(FALSE, force) == OK && layout_one_real_window()) app_is_exiting = TRUE;
    if ((!p_hidden && buffer_check_changed(cur_buffer, FALSE, FALSE, force)) ||
        arglist_more_files(TRUE, force) == FAIL ||
        (layout_one_real_window() && buffers_find_changed(force))) {
        app_is_exiting = FALSE;
        return;
    }
    if (layout_one_real_window()) app_exit(0);
    else layout_quit_window(!p_hidden || force);
}

void ex_qall(ExCmdArgs* ea) {
    app_is_exiting = TRUE;
    if (ea->bang || !buffers_find_changed(FALSE)) app_exit(0);
    app_is_exiting = FALSE;
}

void ex_cquit(ExCmdArgs* ea) { app_exit(1); }
