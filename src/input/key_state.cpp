// Stand-in for the key reader's state counters until the key reader
// defines them beside key_get.
#include "input/typeahead.h"

int16_t last_key_typed;
int16_t mapping_off;
int16_t keys_allowed;
