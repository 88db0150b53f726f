// Files dropped on the window: the names are edited (each in a window of
// its own with Ctrl held), a directory dropped alone becomes the current
// directory, with Shift held the directory of the first file does; on the
// command line the names are typed.
#include <cstdio>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/layout.h"
#include "core/records.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "gui/gui_core.h"
#include "gui/selection.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "util/memory.h"

// The part of a full name below the directory `dir`, or the name itself.
static const char* below_dir(const char* full, const char* dir) {
    int len = (int)strlen(dir);
    if (len == 0 || !path_names_equal(full, dir, len)) return full;
    if (path_is_separator((uint8_t)dir[len - 1])) return full[len] ? full + len : full;
    if (path_is_separator((uint8_t)full[len]) && full[len + 1]) return full + len + 1;
    return full;
}

void gx_drop_files(char** names, int n, int shift_held, int ctrl_held) {
    if (vis_state.active) {
        clip_visual_ending();
        vis_state.active = FALSE;
        scr_request_redraw_buffer(REDRAW_ALL_LINES);
    }
    if (!names) return;

    int edit = TRUE, names_moved = FALSE;
    if (!(nm_state.edit_state & MODE_CMDLINE) && n > 0) {
        if (n == 1 && os_is_dir(names[0])) {
            // A directory dropped alone becomes the current directory.
            if (os_chdir(names[0]) == OK) {
                edit = FALSE;
                names_moved = TRUE;
            }
        } else if (shift_held) {
            char dir[NAME_BUFFER_SIZE];
            snprintf(dir, sizeof dir, "%s", names[0]);
            char* tail = (char*)path_tail(dir);
            if (tail > dir && path_is_separator((uint8_t)tail[-1]) && tail - 1 > dir) --tail;
            *tail = 0;
            if (os_chdir(dir) == OK) names_moved = TRUE;
        }
    }
    // Names below the current directory are given relative to it (after a
    // change of directory, to the new one).
    char cwd[NAME_BUFFER_SIZE];
    if (os_current_dir(cwd, sizeof cwd) == FAIL) cwd[0] = 0;
    for (int i = 0; i < n; ++i) {
        const char* rel = below_dir(names[i], cwd);
        if (rel != names[i]) memmove(names[i], rel, strlen(rel) + 1);
    }

    if (nm_state.edit_state & MODE_CMDLINE) {
        for (int i = 0; i < n; ++i) {
            if (i > 0) gx_add_to_input(" ", 1);
            gx_add_to_input(names[i], (int)strlen(names[i]));
        }
    } else {
        if (edit && n > 0) {
            arglist_from_drop(n, names);
            // With Ctrl held each dropped file gets a window of its own.
            if (ctrl_held) layout_open_per_argument(0, FALSE);
        }
        if (names_moved) fio_shorten_names(TRUE);
        scr_update(REDRAW_ALL_LINES);
        scr_set_cursor();
        tc_flush();
    }
    for (int i = 0; i < n; ++i) mem_free(names[i]);
    mem_free(names);
}
