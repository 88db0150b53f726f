// The startup files: "-u", the environment variables KEZINIT and EXINIT, the
// user's files and, with 'exrc', the files of the current directory.
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "display/message.h"
#include "excmds/source.h"
#include "gui/gui_core.h"
#include "os/os_services.h"
#include "startup/startup.h"

// Sources a file of the current directory under the secure rule unless it is
// one of the user's files already read.
static int source_local(const char* name, const char* home_name, const char* kez_name, int is_kezrc) {
    if (source_same_rc_file(name, home_name) || source_same_rc_file(name, kez_name)) return FAIL;
    return source_file(name, TRUE, is_kezrc);
}

// The startup files are the dot names; each is also found under its "_"
// name, tried second.
void main_read_startup_files(StartupArgs* sa) {
    if (sa->kezrc_file) {
        if (strcmp(sa->kezrc_file, "NONE") == 0) {
            if (!main_modes.gkezrc_file) main_modes.gkezrc_file = (char*)"NONE";
        } else if (source_file(sa->kezrc_file, FALSE, FALSE) == FAIL) {
            source_cannot_read(sa->kezrc_file, os_last_error());
        }
        return;
    }
    if (!main_modes.silent_batch) {
        if (main_source_env("KEZINIT", TRUE) == FAIL && source_file("$HOME/.kezrc", TRUE, TRUE) == FAIL &&
            source_file("$KEZ/.kezrc", TRUE, TRUE) == FAIL && main_source_env("EXINIT", FALSE) == FAIL &&
            source_file("$HOME/.exrc", TRUE, FALSE) == FAIL) {
            source_file("$KEZ/.exrc", TRUE, FALSE);
        }
    }
    if (p_exrc) {
        source_state.secure_state = p_secure;
        if (source_local(".kezrc", "$HOME/.kezrc", "$KEZ/.kezrc", TRUE) == FAIL)
            source_local(".exrc", "$HOME/.exrc", "$KEZ/.exrc", FALSE);
        if (source_state.secure_state == 2) mp_state.need_hit_return = TRUE;
        source_state.secure_state = 0;
    }
}
