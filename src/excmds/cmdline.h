// The command line: reading a line of text after a prompt character, with
// cursor movement, editing keys, literal and register insertion, history
// recall and abbreviation expansion.
#pragma once

#include "core/types.h"

// The line being edited (only one line is edited at a time).
struct CmdLine {
    char* text;           // the characters typed so far (not NUL-terminated while editing)
    int16_t capacity;     // size of the block
    int16_t length;       // characters in text
    int16_t cursor;       // byte position of the cursor, 0 .. length
    int16_t cursor_col;   // screen cell of the cursor from the start of the area (prompt included)
    int16_t first_char;   // the prompt character shown in front, 0 for none
    int16_t indent;       // blanks shown after the prompt character
    const char* prompt;   // shown instead of first_char, or null
    int16_t prompt_attr;
    int16_t replace_mode; // typed characters overstrike (toggled by <Insert>)
    int16_t row;          // the screen row on which the line starts
};

extern CmdLine cmdline;

// Reads a command line typed after first_char ("@": no prompt character)
// with indent blanks after it; an owned string, or null when it was
// abandoned.
char* cl_getline(int first_char, int indent = 0);
// Inserts (or overstrikes) len bytes of text at the cursor; len -1: the
// whole string. With redraw the line from the cursor on is shown again.
void cl_insert_text(const char* text, int len, int redraw);
// Draws prompt, indent and text again, clears the rest of the screen and
// puts the cursor in place.
void cl_redraw();
// Puts the message cursor just after the end of the line being edited.
void cl_message_cursor_at_end();
// Puts the line on the screen when it is not shown yet (its drawing waits
// until a key has to be waited for).
void cl_show();
