// Line, indent and cursor operations.
#pragma once

#include "util/types.h"

// A key read directly from the user, bypassing the typeahead and mappings.
int ln_read_raw_key();
