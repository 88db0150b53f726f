// The introductory screen, shown when the editor starts without a file and
// by ":intro".
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/terminal_above.h"

#define INTRO_LINES 16

// The lines of the introductory screen; a null slot ends the list unless
// 'compatible' is set. The version line gets the version number added.
static const char* const intro_lines[INTRO_LINES] = {
    "Kez - a modal editor for plain text",
    "",
    "version ",
    "by the Kez authors",
    "",
    "",
    "type  :help charity<Enter>    for a good cause",
    "",
    "type  :q<Enter>               to exit         ",
    "type  :help<Enter>  or  <F1>  for on-line help",
    "type  :help version5<Enter>   for version info",
    nullptr,
    "Running in Ulo compatible mode",
    "type  :set nocp<Enter>        for Kez defaults",
    "type  :help cp-default<Enter> for info on this",
    nullptr,
};

static void put_centred(const char* text, int row) {
    int len = (int)strlen(text);
    int col = (scr_grid.columns - len) / 2;
    if (col < 0) col = 0;
    scr_puts(text, row, col, 0);
}

void scr_intro() {
    int row = (scr_grid.rows - INTRO_LINES) / 2;
    if (!p_compatible) row += 2;
    if (row <= 2 || scr_grid.columns < 50) return;
    for (int i = 0; i < INTRO_LINES; ++i, ++row) {
        const char* line = intro_lines[i];
        if (line == nullptr) {
            if (!p_compatible) break;
            continue;
        }
        if (*line == 0) continue;
        if (i == 2) {
            // "version " and, eight columns on, the version and patch level.
            char text[64];
            int patch = terminal_above.highest_patch();
            if (patch > 0)
                snprintf(text, sizeof text, "%s%s.%d", line, version_short, patch);
            else
                snprintf(text, sizeof text, "%s%s", line, version_short);
            put_centred(text, row);
        } else {
            put_centred(line, row);
        }
    }
}

void scr_intro_command() {
    scr_clear();
    scr_intro();
    mp_hit_return_prompt(TRUE);
}
