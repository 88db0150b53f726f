// Insert, Replace and Virtual Replace mode: the state the line operations
// and the Normal-mode commands share with it, and its entry points.
#pragma once

#include "core/types.h"

// --- The insertion in progress -------------------------------------------------

struct InsertState {
    Pos start_pos;                // where this insertion started
    int start_width;              // screen width of the start line when it began
    ColNr first_blank_col = COL_END;  // screen column of the first blank typed on the start line
    int16_t moved;                // a cursor key moved the cursor in this insertion
    int16_t auto_indent;          // automatic indent was inserted on this line
    ColNr auto_indent_end;        // where that indent ends
    int next_indent;              // indent for the next line after "^" CTRL-D (0: none)
    int16_t ctrl_o_at_end;        // CTRL-O was typed after the last character ...
    LineNr ctrl_o_line;           // ... of this line
    int dollar_col;               // screen column of a "$" shown for a change, 0: none
    LineNr vr_line_count;         // line count when Virtual Replace mode began
    int32_t vr_lines_changed;     // lines from the start that Virtual Replace mode saved for undo
    ColNr vr_col = COL_END;       // set to COL_END when Virtual Replace mode starts (read by nothing)
    int32_t new_skip;             // the redo chain's length when this insertion began (its command part)
    int16_t no_format;            // 'textwidth' is not applied (a character copied with CTRL-E or CTRL-Y)
    int16_t rstack_offset;        // Replace stack entries from the top where new ones go
};

extern InsertState insm_state;

// --- The Replace stack ---------------------------------------------------------
// For every character typed over text the replaced byte, a 0 entry for a
// character that was added.

// insm_state.rstack_offset: entries from the top where new ones go.
void rstack_push(int c);
int rstack_pop();                    // the top entry, or -1 when empty
void rstack_join(int off);           // removes the off-th 0 entry from the top
void rstack_restore();               // puts back the characters above the next 0 entry
void rstack_backspace();             // undoes one typed character at the cursor
void rstack_clear();

// --- The last inserted text ----------------------------------------------------

// The last inserted text after its command part, ending in ESC; null when
// nothing was inserted yet.
const char* insm_last_inserted();
// A copy of the last inserted text without its ESC (register "."), or null
// when nothing was inserted yet. The caller frees it.
char* insm_last_inserted_copy();
// The last inserted text becomes CTRL-V, c, ESC (used by "r").
void insm_set_last(int c);
// Stuffs the command key (when not 0), then the last inserted text count
// times, then ESC unless no_esc. "No inserted text yet" and FAIL without one.
int insm_replay_last(int command, int32_t count, int no_esc);

// --- The mode ------------------------------------------------------------------

// Runs the mode: command is the key that started it ('i', 'a', 'A', 'I',
// 'o', 'O', 'R', 'V' for gR, 'v' for gr, 'g' for gI, 'r' for "r" with a
// line break, 0 for the change operator); start_of_line: the insertion
// starts at column 0; count: how many times the text is inserted. True
// when it ended by CTRL-O (a Normal command follows, then it restarts).
int insm_edit(int command, int start_of_line, int32_t count);
// Inserts one typed key: a special key (or, with literal, a key with
// modifiers) as its name, otherwise as a character.
void insm_special(int key, int allow_modifier, int literal);
// Inserts c with 'textwidth' formatting; with c = 0 only formats the
// cursor line (force: format even without 'textwidth'). second_indent >= 0
// is the indent of a line made by breaking the first one.
void insm_char(int c, int force, int second_indent, int literal);
// The formatting width: 'textwidth', else the screen width less
// 'wrapmargin'; with force and 0 the screen width - 1, at most 79.
int insm_text_width(int force);
// CTRL-V: a typed key or a character given by its code; see insert_keys.cpp.
// -1 when a code point given with "u" or "U" was inserted already.
int insm_literal();

#define INDENT_SET 1   // insm_change_indent: set to amount
#define INDENT_INC 2   // one 'shiftwidth' more
#define INDENT_DEC 3   // one 'shiftwidth' less
void insm_change_indent(int type, int amount, int rounding, int replaced);

// An abbreviation ending before the cursor was expanded for the typed c.
int insm_check_abbr(int c);
void insm_hide_dollar();

// The Insert-mode globals as at startup (for a fresh start and for tests).
void insm_reset_globals();
