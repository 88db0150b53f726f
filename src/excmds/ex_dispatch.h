// Ex command lines: the command table, ranges, parsing and dispatching to
// the commands' handlers, and Ex mode.
#pragma once

#include "core/ex_args.h"
#include "core/types.h"

// Flags of the command table.
#define EXF_RANGE 0x00001     // a range (or count, with EXF_NOTADDR) may come first
#define EXF_BANG 0x00002      // "!" may follow the name
#define EXF_EXTRA 0x00004     // an argument is taken
#define EXF_XFILE 0x00008     // "%", "#" and "<cword>"-like keywords are replaced
#define EXF_ONEFILE 0x00010   // the argument is one file name
#define EXF_WHOLE 0x00020     // no range: the whole buffer
#define EXF_NEEDARG 0x00080   // an argument is required
#define EXF_BAR 0x00100       // "|" and a comment end the argument
#define EXF_REG 0x00200       // a register name may begin the argument
#define EXF_COUNT 0x00400     // a count may follow the name
#define EXF_NOCOMMENT 0x00800 // '"' is text, trailing blanks are kept
#define EXF_ZERO 0x01000      // line 0 is allowed
#define EXF_CTRLV 0x02000     // CTRL-V is kept in the argument
#define EXF_NOTADDR 0x04000   // the range is a plain count
#define EXF_PLUSCMD 0x08000   // "+command" may precede the file names
#define EXF_BUFNAME 0x10000   // a buffer name or number becomes the count

#define EX_CMD_COUNT 300

typedef void (*ExHandler)(ExCmdArgs* ea);

struct ExCmdEntry {
    const char* name;
    uint32_t flags;
    ExHandler handler;  // null: the command does not exist in this edition
};

extern const ExCmdEntry ex_cmd_table[EX_CMD_COUNT];
extern const int16_t ex_cmd_first[27];

// Executes a command line (null: ask the supplier first); OK, or FAIL when
// no line could be had. Flags EXEC_ of util/types.h.
int ex_execute_lines(const char* line, ExGetLine supplier, void* supplier_data, int exec_flags);
// Parses and executes one command of *line; the next command in the same
// block, or null. The block may be replaced.
char* ex_execute_command(char** line, int verbose, void* supplier_data, ExGetLine supplier);
// The command's index for a name typed at p (*end set past it), or
// EX_CMD_COUNT.
int ex_find_command(char* p, char** end);

// Addresses (ex_address.cpp).
#define ADDRESS_NONE ((LineNr)0x7FFFFFFF)
LineNr ex_parse_address(int parse_only, char** text);
// The error text of the last failed ex_parse_address, or null when the
// failure gave its own message.
const char* ex_address_error();
const char* ex_check_range(ExCmdArgs* ea);
char* ex_after_bar(char* text);

// File arguments (ex_file_args.cpp).
char* ex_get_plus_cmd(char** arg);
int ex_expand_file_argument(ExCmdArgs* ea, char** line, const char** error_text);
char* ex_eval_keyword(char* text, int* used_len, LineNr* start_line, const char** error_text, char* line_start);

// Line suppliers and Ex mode (ex_mode.cpp).
char* ex_getline_cmdline(int prompt, void* data, int indent);
char* ex_getline_exmode(int prompt, void* data, int indent);
void ex_mode_loop();

// Writes the range of a ":write"-like command (the whole buffer when none
// was given) with its "!", ">>" and file name; OK or FAIL.
int ex_write_range(ExCmdArgs* ea);


// What the dispatcher keeps between command lines.
struct ExState {
    int16_t if_skip_level;        // ":if" levels being skipped (commands are only parsed)
    int16_t cmdline_depth;        // command lines executing inside one another
    int16_t ex_printed_self;      // the command printed its lines (Ex mode shows no cursor line)
    int16_t ex_empty_line;        // the command line was empty (Ex mode steps a line)
    // The last command line typed at ":" that was executed completely (the
    // contents of register ":"), or null; the line being executed. Both owned.
    char* colon_register_text;
    char* colon_register_pending;
};

extern ExState ex_state;
