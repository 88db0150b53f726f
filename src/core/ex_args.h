// The arguments of an Ex command, as its handler gets them.
//
// Handlers of Ex commands live with the work they do, in the buffers,
// modes, search and other folders; the command table and the dispatcher
// that fill this record in are the command line's (excmds/). The record
// sits here, below both, so that a handler needs nothing of the dispatcher.
#pragma once

#include "core/types.h"

// Supplies the next command line (owned by the caller), or null at the end.
typedef char* (*ExGetLine)(int prompt, void* data, int indent);

struct ExCmdArgs {
    // Start of the argument. `arg` is the same pointer under the name the
    // handlers written first use.
    union {
        char* argument;
        char* arg;
    };
    char* next_command;       // the command after "|" or a newline, or null
    char* name_start;         // the command name as typed
    int16_t command_index;    // index into the command table
    const char* command_name; // the command's full name in the table
    uint32_t flags;           // the command's EXF_ flags
    int16_t parse_only;       // inside a skipped ":if" block
    int16_t bang;             // "!" followed the name
    int16_t address_count;    // addresses given: 0, 1 or 2
    LineNr first_line;        // the range; for EXF_NOTADDR last_line is the count
    LineNr last_line;
    char* plus_command;       // the "+command" argument, or null
    LineNr start_line;        // cursor line for a file named by "#" (0: unknown)
    int16_t append_mode;      // ":write >>"
    int16_t filter_mode;      // ":write !cmd", ":read !cmd"
    int16_t shift_count;      // ":>>>": 3
    int16_t register_name;    // 0: none
    // Not part of the command: the line supplier of the command line, for
    // handlers that read further lines.
    ExGetLine supplier;
    void* supplier_data;
};
