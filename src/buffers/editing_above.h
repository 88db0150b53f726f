// What the editing of text asks of the floors above it.
//
// Buffers, files, modes and search are the editing floor; the command line
// (excmds/) stands above it. Buffer and window commands run a "+command",
// Normal mode reads a command line for ":" and "/", a search pattern goes
// into the history and a help tag is ranked as the help ranks it: those
// calls go through this table, which the editor ties together at its start
// (startup/floor_links.cpp), so the editing floor includes nothing above it.
#pragma once

#include "core/ex_args.h"
#include "core/types.h"

struct EditingAboveCalls {
    // Runs command lines (`line`, then what `supplier` gives); EXEC_ flags.
    int (*execute_lines)(const char* line, ExGetLine supplier, void* supplier_data, int exec_flags);
    // ":": reads command lines from the user and runs them.
    void (*execute_typed_commands)();
    // Reads a command line typed after first_char (":", "/", "?"): owned, or
    // null when it was abandoned.
    char* (*read_command_line)(int first_char, int indent);
    // Writes the lines of the command's range to its file (":wnext").
    int (*write_range)(ExCmdArgs* ea);
    // The last command line run (the ":" register), or null.
    const char* (*last_command_line)();
    // "ga": the character under the cursor in decimal, hex and octal.
    void (*char_code_message)();
    // A search pattern goes into the search history.
    void (*add_search_history)(const char* pattern, int from_mapping);
    // How well `tag` matches a help subject (lower is better).
    int (*help_rank)(const char* tag, int offset, int wrong_case);
    // Ends the editor with the exit status; does not return.
    void (*exit)(int status);
};
extern const EditingAboveCalls editing_above;
