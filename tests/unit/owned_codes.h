// Terminal codes owned by a test instead of the option code.
#pragma once

#include "display/termcodes.h"
#include "util/memory.h"

inline char* owned_codes[TC_COUNT];

inline void store_code(int index, const char* value) {
    char* copy = text_save(value);
    mem_free(owned_codes[index]);
    owned_codes[index] = copy;
    term_codes[index] = copy;
}

inline void release_codes() {
    for (int i = 0; i < TC_COUNT; ++i) {
        mem_free(owned_codes[i]);
        owned_codes[i] = nullptr;
        term_codes[i] = nullptr;
    }
}
