// The GUI startup files, read when the window opens.
#include <cstring>

#include "core/globals.h"
#include "display/message.h"
#include "excmds/source.h"
#include "gui/gui_above.h"
#include "gui/gui_core.h"
#include "options/option.h"
#include "os/os_services.h"

// Sources the GUI rc file named at startup, where "NONE" reads nothing and a failed read is
// reported; otherwise it sources the first of GKEZINIT, $HOME/.gkezrc and $KEZ/.gkezrc that
// succeeds, then the local .gkezrc.
void gx_read_startup_files() {
    // 'mouse' gets "a" only when nothing has set it yet, and the rc files read below can still
    // change it.
    if (!opt_was_set("mouse")) opt_set_by_name("mouse", 0, "a");
    if (main_modes.gkezrc_file) {
        if (strcmp(main_modes.gkezrc_file, "NONE") != 0 && source_file(main_modes.gkezrc_file, FALSE, FALSE) == FAIL)
            source_cannot_read(main_modes.gkezrc_file, os_last_error());
    } else {
        // The dot names, each also found under its "_" name.
        if (gui_above.source_env("GKEZINIT", FALSE) == FAIL && source_file("$HOME/.gkezrc", TRUE, FALSE) == FAIL)
            source_file("$KEZ/.gkezrc", TRUE, FALSE);
        // With 'exrc' set, the local file is read only when it is not the same file as either home
        // file, so no file is sourced twice.
        if (p_exrc && !source_same_rc_file(".gkezrc", "$HOME/.gkezrc") &&
            !source_same_rc_file(".gkezrc", "$KEZ/.gkezrc")) {
            source_state.secure_state = p_secure;
            source_file(".gkezrc", TRUE, FALSE);
            // Sourcing the local file runs with secure_state taken from 'secure'; if that state
            // ends at 2, a hit-return prompt is asked for, and the state goes back to 0 either
            // way.
            if (source_state.secure_state == 2) mp_state.need_hit_return = TRUE;
            source_state.secure_state = 0;
        }
    }
    // Any message the files gave is shown and waits for a key before startup goes on.
    if (mp_state.need_hit_return || mp_state.message_started) mp_hit_return_prompt(FALSE);
}
