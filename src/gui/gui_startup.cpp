// The GUI startup files, read when the window opens.
#include <cstring>

#include "display/message.h"
#include "excmds/source.h"
#include "gui/gui_core.h"
#include "options/option.h"
#include "os/paths.h"
#include "startup/startup.h"

void gx_read_startup_files() {
    if (!opt_was_set("mouse")) opt_set_by_name("mouse", 0, "a");
    if (gkezrc_file) {
        if (strcmp(gkezrc_file, "NONE") != 0 && source_file(gkezrc_file, FALSE, FALSE) == FAIL)
            mp_error_str("Cannot read from \"%s\"", gkezrc_file);
    } else {
        if (main_source_env("GKEZINIT", FALSE) == FAIL && source_file("$HOME/_gkezrc", TRUE, FALSE) == FAIL)
            source_file("$KEZ/_gkezrc", TRUE, FALSE);
        if (p_exrc && path_compare("_gkezrc", "$HOME/_gkezrc", FALSE) != PATH_SAME &&
            path_compare("_gkezrc", "$KEZ/_gkezrc", FALSE) != PATH_SAME) {
            secure_state = p_secure;
            source_file("_gkezrc", TRUE, FALSE);
            if (secure_state == 2) need_hit_return = TRUE;
            secure_state = 0;
        }
    }
    if (need_hit_return || message_started) mp_hit_return_prompt(FALSE);
}
