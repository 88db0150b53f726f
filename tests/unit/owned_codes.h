// Terminal codes set by a test: stored through the option code, which owns
// them, as the editor stores them, so that the options' reset frees them.
#pragma once

#include "display/termcodes.h"

inline void store_code(int index, const char* value) { tc_code_store(index, value); }

// Every terminal code empty.
inline void release_codes() {
    for (int i = 1; i < TC_COUNT; ++i)
        if (term_codes[i] && *term_codes[i]) tc_code_store(i, "");
}
