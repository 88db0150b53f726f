// Terminal codes set by a test: stored through the option code, which owns
// them, as the editor stores them, so that the options' reset frees them;
// and what the screen sent through them.
#pragma once

#include <string>

#include "display/termcodes.h"

// The text area's input, as the screen sent it (kept by the GUI's output
// stand-in).
extern std::string gx_written;

inline void store_code(int index, const char* value) { tc_code_store(index, value); }

// Every terminal code empty.
inline void release_codes() {
    for (int i = 1; i < TC_COUNT; ++i)
        if (term_codes[i] && *term_codes[i]) tc_code_store(i, "");
}

// What was sent since the last call.
inline std::string sent() {
    tc_flush();
    std::string s = gx_written;
    gx_written.clear();
    return s;
}
