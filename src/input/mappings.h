// Mappings and abbreviations.
#pragma once

#include <cstdio>

#include "util/types.h"

// Write a mapping side or (with for_set) an option value with its special
// characters escaped so that reading it back gives the same text; OK or FAIL.
int map_write_escaped(FILE* file, const char* text, int for_set);

// A mapping of CTRL-C exists: a typed CTRL-C is then an ordinary key.
extern int16_t ctrl_c_mapped;
