// Searching and the text motions built on it.
#pragma once

#include "util/types.h"

// The 'showmatch' flash for the bracket just typed in Insert mode.
void match_flash();

// The remembered patterns: 0 the last search pattern, 1 the last substitute
// pattern (register "/" reads the first).
struct SearchPattern {
    char* pattern;   // owned, or null
    int16_t magic;
    int16_t no_scs;
};
extern SearchPattern last_patterns[2];
