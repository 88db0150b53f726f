// What the screen and the key reader ask of the floors above them.
//
// The display (screen, messages, terminal codes, highlighting) and the input
// (typeahead, mappings, recording, scripts) are the terminal floor: they
// stand below the options, the editing of text, the command line and the
// start of the editor. The few things they need of those floors they ask
// through these calls, which the editor ties together at its start
// (startup/floor_links.cpp); the terminal floor includes nothing above it.
#pragma once

#include "core/records.h"
#include "core/types.h"

struct TerminalAboveCalls {
    // --- Options --------------------------------------------------------
    // Sets a string option without its checks (terminal codes, 'term',
    // 'background'); free_old: the old value was allocated.
    void (*set_string_option)(const char* name, const char* value, int free_old);
    // Sets an option as ":set" would, by name (a number or a string).
    void (*set_option)(const char* name, int32_t number, const char* string);
    // The terminal options take the current terminal's codes as defaults.
    void (*term_defaults_from_current)();
    // The value of the terminal-code option "t_XX" (null: no such option).
    const char* (*term_code_option)(const char* name);
    // The default of the option, as 'compatible' chooses it (null: none).
    const char* (*option_default)(const char* name);

    // --- Buffers, windows and the cursor ----------------------------------
    void (*rows_changed)();               // the screen has another number of rows
    int (*scroll_margin)();               // 'scrolloff' as the window allows it
    void (*scroll_cursor_to_top)(int32_t min_scroll, int always);
    void (*scroll_cursor_to_middle)(int at_end);
    void (*scroll_cursor_to_bottom)(int32_t min_scroll, int set_top_bottom);
    void (*mouse_set_position)();         // the cursor goes where the mouse clicked

    // --- Insert mode, registers and commands --------------------------------
    int (*insert_cursor_moved)();         // a cursor key moved the cursor in this insertion
    int (*insert_auto_indented)();        // automatic indent was inserted on this line
    char* (*last_inserted_copy)();        // the "." register's text (owned), or null
    const char* (*last_command_line)();   // the ":" register's text, or null
    int (*register_valid)(int name, int writing);
    int (*register_store_text)(int name, char* text);  // takes the text
    // The lines of a register to be executed (not owned), their number and
    // whether the register is linewise; FAIL: it holds nothing.
    int (*register_lines)(int name, char*** lines, int32_t* count, int* linewise);
    // Runs Normal-mode commands while the script file of `level` is read
    // (":source!" inside ":global").
    void (*run_script_commands)(int level);

    // --- The editor as a whole ----------------------------------------------
    int (*highest_patch)();               // the version's highest patch number
    void (*input_failed)();               // the input ended: preserves files and exits
};
extern const TerminalAboveCalls terminal_above;
