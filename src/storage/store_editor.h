// What the stores ask of the editor above them.
//
// The block files, line stores, swap files, recovery and undo sit below
// the editor. They report and ask the user through the reporting calls
// (core/report.h). They look for typed keys, make swap-file names from the
// edited file's name, read lines back from the edited file, and leave the
// cursor, the marks and the screen right after an undo through these
// calls, which the editor defines (buffers/store_links.cpp); the stores
// include nothing of the editor.
#pragma once

#include "core/records.h"
#include "core/report.h"
#include "core/types.h"

struct StoreEditorCalls {
    // --- Typed keys -----------------------------------------------------
    int (*key_available)();                  // a key is waiting
    int32_t (*ask_number)();                 // a number typed and ended with <CR>

    // --- Files and names --------------------------------------------------
    // The swap-file name of `fname` (null: no name) in the 'directory'
    // entry `entry`, ending in `ext` (".swp" or the pattern ".sw?");
    // `short_form`: the 8.3 name (owned).
    char* (*swap_name)(const char* fname, const char* entry, const char* ext, int short_form);
    int (*rename)(const char* source, const char* target);  // 0: done
    // Reads `count` lines of the file `name`, after skipping `skip`, into
    // the current buffer after line `after`.
    int (*read_lines)(const char* name, LineNr after, LineNr skip, LineNr count);

    // --- The current buffer -----------------------------------------------
    void (*load_buffer)();                   // reads the buffer's file when it is not loaded
    int (*set_buffer_name)(const char* name);  // null: no name
    void (*set_changed)();
    void (*set_unchanged)(Buffer* buf);
    void (*set_file_format)(const char* format);  // "unix", "dos" or "mac"
    void (*exit)(int status);                 // ends the editor; does not return

    // --- The cursor, the marks and the screen after an undo ---------------
    // The marks in lines first..last go (they were deleted), those below
    // move by `amount` lines.
    void (*shift_marks)(LineNr first, LineNr last, int32_t amount);
    void (*set_context_mark)();              // the previous-context mark at the cursor
    void (*cursor_to_line_start)();          // as 'startofline' says, on the first non-blank
    void (*clamp_cursor)();                  // onto an existing line and column
    void (*clamp_cursor_col)();              // onto an existing column
    // The windows on buf show the text as the undo or redo left it.
    void (*show_undone)(Buffer* buf);
    // The cursor line changed ("U"): it and what is below are drawn again.
    void (*show_line_restored)();
};
extern const StoreEditorCalls store_editor;
