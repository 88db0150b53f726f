// Reading a command line from the keys: <CR> or <NL> ends it, <Esc> and
// CTRL-C abandon it, <BS> deletes the character before the cursor.
// Abbreviations expand before a non-keyword character and before the line
// ends. Least command line until the command-line editor with its history
// and completion replaces it.
#include "excmds/cmdline.h"

#include <string>

#include "input/mappings.h"
#include "input/typeahead.h"
#include "modes/state.h"
#include "startup/globals.h"
#include "options/option_vars.h"
#include "util/chars.h"
#include "util/memory.h"

static const int CTRL_C = 3;
static const int ESC = 0x1B;

char* cl_getline(int prompt) {
    int16_t saved_state = edit_state;
    edit_state = MODE_CMDLINE;
    std::string line;
    char* result = nullptr;
    for (;;) {
        int c = key_get();
        // Abbreviations: checked while any exist and 'paste' is off.
        int check_abbr = abbr_list && !abbr_disabled && !p_paste;
        if ((c == '\r' || c == '\n') && check_abbr && abbr_check(c + 0x100, line.c_str(), (int)line.size(), 0))
            continue;
        if (c == '\r' || c == '\n') {
            result = text_save(line.c_str());
            break;
        }
        if (c == CTRL_C) {
            // The interrupt is answered here; left pending, the key reader
            // would give CTRL-C again for every later key.
            if (!global_running) interrupt_pending = FALSE;
            break;
        }
        if (c == ESC) break;
        if (c == 0x08 || c == 0x7F) {
            if (line.empty()) break;
            line.pop_back();
            continue;
        }
        if (c > 0 && c < 256 && !is_keyword_char(c) && check_abbr &&
            abbr_check(c, line.c_str(), (int)line.size(), 0))
            continue;
        if (c > 0 && c < 256) line += (char)c;
    }
    edit_state = saved_state;
    return result;
}
