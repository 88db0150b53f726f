// Text the editor allocated, taken as a string for a check: the allocation
// is freed, and "<null>" stands for no text.
#pragma once

#include <string>

#include "util/memory.h"

inline std::string owned(char* s) {
    std::string r = s ? s : "<null>";
    mem_free(s);
    return r;
}
