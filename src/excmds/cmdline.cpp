// Reading a command line from the keys: <CR> or <NL> ends it, <Esc> abandons
// it, <BS> deletes the character before the cursor.
#include "excmds/cmdline.h"

#include <string>

#include "input/typeahead.h"
#include "modes/state.h"
#include "util/memory.h"

char* cl_getline(int prompt) {
    int16_t saved_state = edit_state;
    edit_state = MODE_CMDLINE;
    std::string line;
    char* result = nullptr;
    for (;;) {
        int c = key_get();
        if (c == '\r' || c == '\n') {
            result = text_save(line.c_str());
            break;
        }
        if (c == 0x1B) break;
        if (c == 0x08 || c == 0x7F) {
            if (line.empty()) break;
            line.pop_back();
            continue;
        }
        if (c > 0 && c < 256) line += (char)c;
    }
    edit_state = saved_state;
    return result;
}
