// The line-range commands' shared state and helpers: the substitute counts
// and report that ":global" shares, and printing lines.
#pragma once
#include "core/types.h"

// What the line-range commands keep between runs.
struct ExLinesState {
    // Substitutions and lines with one made by the current ":substitute", or
    // by all of those one ":global" runs.
    int32_t subst_count;
    int32_t subst_lines;
    int16_t global_sub_changed;   // a ":substitute" run by ":global" made changes
    char* last_replacement;       // the last replacement string as typed (owned), or null
    char* prev_shell_cmd;         // the last external command, which "!" in the next one stands for (owned), or null
    // Set by the Normal-mode "!" operator: the filter command also goes into
    // the redo buffer.
    int16_t filter_redo_pending;
};

extern ExLinesState ex_lines_state;

// The "N substitutions on N lines" report; whether anything was reported.
int subst_message();
// Prints line lnum on the message lines, with its number when with_number
// or 'number' is set.
void ex_print_line(LineNr lnum, int with_number);

// The message of ":ascii" and "ga": the character under the cursor with its
// code (with "utf-8" its code point and those of its marks).
void ex_char_code_message();

// External commands (ex_filter.cpp).
// Filters lines first..last through cmd: feeding them as its input and/or
// reading its output in their place (":{range}!", ":write !", ":read !").
void filter_lines(LineNr first, LineNr last, const char* cmd, int feed_input, int read_output);
void ex_read_filter(struct ExCmdArgs* ea);
void ex_write_filter(struct ExCmdArgs* ea);

// Appends lines read from supplier (null: typed) after line after, up to a
// line ".".
void append_lines(LineNr after, char* (*supplier)(int, void*, int), void* supplier_data);
