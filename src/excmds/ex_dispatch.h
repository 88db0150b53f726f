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
    LineNr first_line;   // the range (see ex_parse_simple_range)
    LineNr last_line;
    int16_t address_count;
};

int ex_execute_lines(const char* text, ExGetLine supplier, void* supplier_data, int flags);
// In Ex mode: reads one command line with the ":" prompt and executes it.
void ex_mode_command();

// The last command line typed at ":" that was executed completely (the
// contents of register ":"), or null.
extern char* colon_register_text;
