// What reading and writing files ask of the editing above them.
//
// Reading a file names the buffer, marks it changed when the text came from
// elsewhere, moves the marks below the lines read in and puts the cursor on
// the first line's first non-blank; writing marks the buffer unchanged and
// may name it. The files stand below the buffers and Normal mode, so they do
// that through this table, which the editor ties together at its start
// (startup/floor_links.cpp).
#pragma once

#include "core/records.h"
#include "core/types.h"

struct FilesAboveCalls {
    void (*set_changed)();                                // the current buffer
    void (*set_unchanged)(Buffer* buf, int also_fileformat);
    // The current buffer's name; report: errors are shown. OK or FAIL.
    int (*set_name)(const char* full_name, const char* short_name, int report);
    // The marks below line `after` move down by `count` lines read in.
    void (*shift_marks_below)(LineNr after, int32_t count);
    void (*cursor_to_first_nonblank)();                   // of the cursor line
};
extern const FilesAboveCalls files_above;
