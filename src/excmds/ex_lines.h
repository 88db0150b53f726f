// The line-range commands' shared state and helpers: the substitute counts
// and report that ":global" shares, and printing lines.
#pragma once
#include "util/types.h"

// Substitutions and lines with one made by the current ":substitute", or by
// all of those one ":global" runs.
extern int32_t subst_count;
extern int32_t subst_lines;
// A ":substitute" run by ":global" made changes.
extern int16_t global_sub_changed;
// The last replacement string as typed (owned), or null.
extern char* last_replacement;

// The "N substitutions on N lines" report; whether anything was reported.
int subst_message();
// Prints line lnum on the message lines, with its number when with_number
// or 'number' is set.
void ex_print_line(LineNr lnum, int with_number);
