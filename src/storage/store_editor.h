// What the stores ask of the editor above them.
//
// The block files, line stores, swap files, recovery and undo sit below
// the editor: they report through its message area, ask the user, look
// for typed keys, make swap-file names from the edited file's name, read
// lines back from the edited file, and leave the cursor, the marks and the
// screen right after an undo. They do all of that through these calls,
// which the editor defines (buffers/store_editor.cpp); the stores include
// nothing of the editor.
#pragma once

#include "core/records.h"
#include "core/types.h"

struct StoreEditorCalls {
    // --- The message area ---------------------------------------------------
    int (*error)(const char* text);                      // an error message
    int (*error_num)(const char* fmt, int32_t n);        // one with a number ("%ld")
    int (*error_str)(const char* fmt, const char* str);  // one with a text ("%s")
    int (*show)(const char* text);                       // a message
    int (*show_as_error)(const char* text);  // a message in the error colour, kept in the history
    void (*puts)(const char* text);          // text of a listing, "\n" starts a row
    void (*report_lines)(int32_t n);         // "N more lines" / "N fewer lines"
    void (*beep)();
    void (*flush_output)();                  // what was drawn goes out now
    // A message (a text that lives as long as the program) shown when the
    // screen has been drawn again.
    void (*keep_message)(const char* text);
    // A listing the user must read (the existing-swap warning): while it is
    // written no hit-return prompt comes; after it the prompt waits below
    // it.
    void (*listing_begin)();
    void (*listing_end)();
    // The listing written stays above the command line (the hit-return
    // prompt goes below it).
    void (*listing_stays)();
    // The next message ends with the hit-return prompt.
    void (*prompt_after_message)();
    // "y" or "n" (another key: the default `direct` says); the key typed.
    int (*yes_no)(const char* question, int direct);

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
