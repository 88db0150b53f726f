// Command files and the writing of startup files.
#pragma once

#include <cstdio>

#include "util/types.h"

// 0: commands run freely; 1: commands come from a startup file in the
// current directory or a tag's search command; 2: as 1, and a command was
// refused or echoed since.
extern int16_t secure_state;

// Write the line end of command files (CR LF); OK or FAIL.
int rc_put_line_end(FILE* file);
