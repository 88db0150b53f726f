// Command files: reading a file of Ex command lines, the secure state of
// startup files in the current directory, and opening a command file for
// writing.
#pragma once

#include <cstdio>

#include "core/globals.h"
#include "core/types.h"

// The file being sourced and its line (source_state.source_name, source_state.source_line) and the
// secure state are shared state (core/globals.h).

// Command files sourced from command files nest at most this deep; a file
// that sources itself stops there with "Command files nested too deep"
// instead of exhausting the stack.
#define SOURCE_DEPTH_MAX 50

// source_state.source_depth (core/globals.h): source_file calls under way.

// One command file being read.
struct SourceReader {
    FILE* file;
    char* next_line;        // a line read ahead for continuation lines (owned)
    int16_t line_format;    // 1: CR LF, 0: LF, -1: not known yet
    int16_t format_warned;  // the line-separator warning was given
};

// FAIL when the file cannot be opened, or when the nesting is too deep (the
// error is then given here and source_state.source_depth is SOURCE_DEPTH_MAX).
int source_file(const char* name, int try_other_name, int is_kezrc);
// Whether the startup file `name` of the current directory is the user's
// file `other` ("$HOME/.kezrc"...), each taken under the name it is read by:
// the dot name, else the "_" name tried second.
int source_same_rc_file(const char* name, const char* other);
// The error for a file named by "-u" or "-U" that could not be read, with
// the system's reason `error` (os_last_error right after source_file).
void source_cannot_read(const char* name, int error);
// One physical line (line ends escaped with CTRL-V joined), owned by the
// caller; null at the end of the file or on an interrupt.
char* source_read_line(SourceReader* reader);
// The line supplier of command files: lines continued with a backslash at
// the start of the next line are joined (unless 'cpoptions' has "C").
char* source_next_line(int prompt, void* data, int indent);

// Opens the file of an Ex command's argument for writing; an existing file
// only with "!" (or when appending). Null after the error.
FILE* rc_open_for_write(const char* name, int bang, const char* mode);


struct ExCmdArgs;
void ex_mkexrc(ExCmdArgs* ea);
