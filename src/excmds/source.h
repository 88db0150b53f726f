// Command files: reading a file of Ex command lines.
#pragma once

#include <cstdio>

#include "util/types.h"

// The file (or other source) whose commands are executing, and its line.
extern const char* source_name;
extern int32_t source_line;
extern int16_t secure_state;

int source_file(const char* name, int try_other_name, int is_kezrc);

// Writes the line end of command files (CR LF); OK or FAIL.
int rc_put_line_end(FILE* file);
