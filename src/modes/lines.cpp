// Stand-in for the raw key read until the line and cursor operations exist:
// takes the next key from the key reader.
#include "modes/lines.h"

#include "input/typeahead.h"

int ln_read_raw_key() { return key_get_safe(); }
