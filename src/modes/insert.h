// Insert and Replace mode: the state that the line operations share with it.
#pragma once

#include "util/types.h"

extern Pos insm_start_pos;           // where the insertion started
extern int16_t insm_moved;           // a cursor key moved the cursor in this insertion
extern int16_t insm_auto_indent;     // automatic indent was inserted on this line
extern ColNr insm_auto_indent_end;   // where that indent ends
extern LineNr insm_vr_line_count;    // line count when Virtual Replace mode began
extern int32_t insm_vr_lines_changed;

// The Replace-mode stack: for every character typed over text the replaced
// byte, a 0 entry for a character that was added.
extern int16_t rstack_offset;        // entries from the top where new ones go
void rstack_push(int c);
int rstack_pop();                    // the top entry, or -1 when empty
void rstack_clear();
int rstack_length();

// A copy of the last inserted text without its ESC (register "."), or null
// when nothing was inserted yet. The caller frees it.
char* insm_last_inserted_copy();

// Insert mode: command is the key that started it ('i', 'a', 'o', ... or 0
// for the change operator); true when it ended by CTRL-O (a command busy).
int insm_edit(int command, int start_of_line, int32_t count);
// The last inserted text becomes CTRL-V, c, ESC (used by "r").
void insm_set_last(int c);
