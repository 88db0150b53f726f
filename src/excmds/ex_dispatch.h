// Ex command lines: parsing and dispatching to the commands' handlers.
#pragma once

#include "util/types.h"

// Supplies the next command line (owned by the caller), or null at the end.
typedef char* (*ExGetLine)(int prompt, void* data, int indent);

struct ExCmdArgs {
    char* arg;           // the argument, blanks skipped
    char* cmd;           // the command name as typed
    int16_t bang;        // "!" followed the name
    const char* cmdline; // the whole command line
    int16_t address_count; // addresses given: 0, 1 or 2
    LineNr first_line;     // the range (the cursor line when none was given)
    LineNr last_line;
    int16_t append_mode;   // ":write >>"
};

// Reads the range at *p into ea (first_line, last_line, address_count) and
// moves *p past it; FAIL after an error message.
int ex_parse_range(char** p, ExCmdArgs* ea);

int ex_execute_lines(const char* text, ExGetLine supplier, void* supplier_data, int flags);
// In Ex mode: reads one command line with the ":" prompt and executes it.
void ex_mode_command();

// The last command line typed at ":" that was executed completely (the
// contents of register ":"), or null.
extern char* colon_register_text;
