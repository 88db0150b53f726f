// Command files: reading a file of Ex command lines.
#pragma once

#include <cstdio>

#include "util/types.h"

// The file (or other source) whose commands are executing, and its line.
extern const char* source_name;
extern int32_t source_line;
extern int16_t secure_state;

// Command files sourced from command files nest at most this deep; a file
// that sources itself stops there with "Command files nested too deep"
// instead of exhausting the stack.
#define SOURCE_DEPTH_MAX 50

extern int16_t source_depth;   // source_file calls under way

// FAIL when the file cannot be opened, or when the nesting is too deep (the
// error is then given here and source_depth is SOURCE_DEPTH_MAX).
int source_file(const char* name, int try_other_name, int is_kezrc);

// Writes the line end of command files (CR LF); OK or FAIL.
int rc_put_line_end(FILE* file);
