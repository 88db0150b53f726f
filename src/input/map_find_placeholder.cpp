// Stand-in for the mapping table until mappings can be defined: the table
// was never set up and a lookup finds nothing.
#include "input/mappings.h"

int16_t map_buckets_ready;
int16_t ctrl_c_mapped;

int map_find(Typeahead* ta, MapEntry** entry, int* longest_prefix) {
    *entry = nullptr;
    *longest_prefix = 0;
    return MAP_FIND_NONE;
}
