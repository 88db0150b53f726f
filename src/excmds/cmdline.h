// The command line: reading a line of text after a prompt character.
#pragma once

#include "util/types.h"

// Reads a command line typed after `prompt`; an owned string, or null when
// it was abandoned with <Esc>.
char* cl_getline(int prompt);
