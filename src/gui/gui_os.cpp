// What the operating-system services need of the editor: they sit below it
// and reach the message area, the terminal codes, the line stores and the
// GUI only through the calls defined here.
#include <cstdio>

#include "display/message.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "gui/w16_backend.h"
#include "options/option.h"
#include "os/os_services.h"
#include "platform/win16/user.h"
#include "storage/line_store.h"

namespace {

void start() {
    // 'grepprg' has no value in this edition; setting it does nothing.
    opt_set_by_name("grepprg", 0, "grep -n");
    tc_stop_fullscreen();
}

void terminal_cooked(int cooked) { tc_set_mode(cooked ? TC_MODE_COOKED : TC_MODE_RAW); }

// In the GUI a delay is a wait for input that ends early when a key comes;
// outside it there is nothing to wait for.
void wait_input(long ms) {
    if (gui.in_use) gx_wait_input(ms);
}

void wait_time(long ms) {
    if (gui.in_use) gx_wait_time(ms);
}

int suspend() {
    if (gui.in_use) {
        // In a terminal minimising suspends the process, which needs a
        // shell with job control.
        if (!user_can_minimise()) return FAIL;
        w16_iconify();
        return OK;
    }
    mp_puts("new shell started\n");
    os_run_command(nullptr, OS_SHELL_COOKED);
    return OK;
}

void before_exit() {
    mp_end_stderr_line();
    fflush(stderr);
    ml_discard_all(TRUE);
    gx_stop();
    tc_flush();
}

}  // namespace

const OsEditorCalls os_editor = {
    start, terminal_cooked, gx_add_to_input, wait_input, wait_time, suspend,
    before_exit,
};
