// What the files of Insert mode share and nobody else uses.
#pragma once

#include "modes/insert.h"
#include "util/ctrl_keys.h"

#define REPLACE_FLAG 0x200   // set in nm_state.edit_state in Replace and Virtual Replace mode

// Backspace kinds.
#define BS_CHAR 1
#define BS_WORD 2
#define BS_LINE 4


int insm_is_replace();
// Before a change: the insertion restarts after a cursor key, and the
// cursor line is saved for undo. FAIL: the change must not be made.
int insm_restart_after_move();
// Lines first .. last are saved for undo in the open step (once).
int insm_save_lines(LineNr first, LineNr last);
// Stops the insertion: last inserted text, change marks, automatic indent.
void insm_finish(Pos end_pos);
// Leaves the mode (ESC): true when it ends; with a count the text is
// inserted again first.
int insm_escape(int32_t* count, int command);
// Screen column where the cursor's character starts.
int insm_cursor_vcol();

// --- Keys (insert_keys.cpp) ----------------------------------------------------

void insm_backspace(int key, int mode, int inserted_space);
void insm_del_key();
int insm_tab();
int insm_newline();
void insm_indent_key(int key, int last_key);
void insm_register();
// A paste of the clipboard (KEY_PASTE) inserted as text, and its end
// (KEY_PASTE_END, or the end of Insert mode).
void insm_paste();
void insm_paste_end();
void insm_copy_char(int below);
// A cursor, page or wheel key: true when it was one.
int insm_cursor_key(int key);
// After a cursor key or a click moved the cursor from old: the insertion so
// far is complete and a new one starts at the next typed character.
void insm_cursor_moved(Pos old);
