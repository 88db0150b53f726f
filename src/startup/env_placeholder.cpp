// Placeholder environment expansion: copies the text unchanged.
#include "startup/env.h"

#include <cstring>

void env_expand(const char* src, char* dst, int dstlen) {
    if (dstlen <= 0) return;
    strncpy(dst, src, (size_t)dstlen - 1);
    dst[dstlen - 1] = 0;
}
