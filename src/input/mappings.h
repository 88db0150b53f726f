// Mappings and abbreviations.
#pragma once

#include <cstdio>

#include "util/types.h"

// Write a mapping side or (with for_set) an option value with its special
// characters escaped so that reading it back gives the same text; OK or FAIL.
int map_write_escaped(FILE* file, const char* text, int for_set);

// ---------------------------------------------------------------------------
// Looking mappings up for the key reader.

struct Typeahead;

// One mapping or abbreviation.
struct MapEntry {
    MapEntry* next;
    char* lhs;          // key sequence in stream form
    int16_t lhs_len;
    char* rhs;          // replacement ("" for <Nop>)
    int16_t modes;      // MODE_ bits
    int16_t map_type;   // 0 remappable, 2 noremap
};

// The mapping table was set up: while it was not, no lookup is done.
extern int16_t map_buckets_ready;
// A mapping of CTRL-C exists: a typed CTRL-C is then an ordinary key.
extern int16_t ctrl_c_mapped;

// Results of map_find.
#define MAP_FIND_NONE 0     // no entry matches
#define MAP_FIND_FULL 1     // *entry matches with its whole left-hand side
#define MAP_FIND_PARTIAL 2  // an entry needs more keys to decide

// Looks the pending keys of ta up in the mapping table for the effective
// mode; *longest_prefix gets the longest prefix any entry matched.
int map_find(Typeahead* ta, MapEntry** entry, int* longest_prefix);
