// Setting a global string option in a test the way the editor does: the
// option owns a copy, so a later reset frees what it allocated and nothing
// else.
#pragma once

#include "options/option.h"

inline void set_option_text(const char* name, const char* value) {
    opt_set_string_direct(-1, name, value ? value : "", TRUE);
}
