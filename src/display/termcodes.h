// Terminal codes and the key codes recognised in typed input.
#pragma once

#include "util/types.h"

// The key-code table: for each two-character key name the bytes the key
// sends. Kept sorted by the name's first and then second character.
void tc_add_code(const char* name, const char* string);  // "" deletes
int tc_find_code(const char* name);                      // index, or -1
void tc_remove_code(const char* name);
void tc_clear_codes();
// The key whose code starts text (the first in table order), with the
// code's length in *length; 0 when no code starts there.
int tc_key_at(const char* text, int* length);
