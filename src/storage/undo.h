// Undo and redo: every change saves the lines it is about to change.
//
// A buffer's history is a list of steps (UndoHeader), newest first through
// `next`, oldest first through `prev`.  A step holds the regions (UndoEntry)
// saved between two synchronisation points; undoing a step swaps each
// region's saved lines with the lines now in the buffer, so the same step
// then redoes.  All of it lives in the buffer's undo pool (undo_pool.cpp),
// released as a whole by u_clear_all.
#pragma once

#include "core/types.h"

struct Buffer;

#define UNDO_WAS_MODIFIED 1   // the buffer was modified before the step
#define UNDO_WAS_EMPTY 2      // the buffer was empty (LS_EMPTY_BUFFER) before the step

// The largest region one entry holds; a larger one cannot be saved.
#define UNDO_MAX_LINES 7999

struct UndoEntry;
struct UndoTexts;

// One undo step.
struct UndoHeader {
    UndoHeader* next;       // the next older step
    UndoHeader* prev;       // the next newer step
    UndoEntry* entries;     // the changed regions, most recent first
    Pos cursor;             // the cursor when the step began
    int16_t flags;          // UNDO_WAS_ bits
    Pos named_marks[26];    // marks 'a to 'z when the step began
};

// One region of consecutive lines of a step.
struct UndoEntry {
    UndoEntry* next;        // the next older entry of the same step
    LineNr top;             // the line above the region (0: it starts at line 1)
    LineNr bottom;          // the line below the region after the change; 0: past the last line
    LineNr line_count_then; // line count when made, while `bottom` is still to be computed; else 0
    char** lines;           // the saved lines, null when size is 0
    UndoTexts* texts;       // the pool pieces the saved lines lie in
    int32_t size;           // number of saved lines
};

struct UndoState {
    // The user chose to go on without undo after memory ran out: saving
    // succeeds without saving until the key reader next reads keys.
    int16_t undo_disabled;
    int16_t undo_goes_back;       // the direction of the next undo/redo step: TRUE goes back (undo)
    // Lines put back and lines taken away by the last undo or redo command.
    int32_t lines_added;
    int32_t lines_removed;
};

extern UndoState u_state;

// --- Saving (OK, or FAIL: the caller must not change) ------------------------

// Lines top+1 .. bottom-1 will change.
int u_save_range(LineNr top, LineNr bottom);
// The cursor line will change.
int u_save_cursor_line();
// Line lnum will be replaced.
int u_save_changed_line(LineNr lnum);
// A line will be inserted before line lnum.
int u_save_inserted_line(LineNr lnum);
// count lines from lnum on will be deleted.
int u_save_deleted_lines(LineNr lnum, LineNr count);

// Lines first .. last are already saved in the open step, in a region that
// grows and shrinks with the line count (see undo_save.cpp).
int u_lines_saved(LineNr first, LineNr last);

// Closes the current undo step: the next change starts a new one.
void u_close_step();

// --- Undo, redo and "U" --------------------------------------------------------

// "u": undoes count steps (with 'cpoptions' "u": alternately undoes and
// redoes).
void u_undo_command(int32_t count);
// CTRL-R: redoes count steps.
void u_redo_command(int32_t count);
// "U": puts back the last changed line as it was before its changes began.
void u_restore_line();
// Keeps a copy of line lnum for "U" (nothing when it is already kept).
void u_keep_line(LineNr lnum);
// Forgets the line kept for "U".
void u_forget_line();

// --- The history as a whole ----------------------------------------------------

// After the buffer was written: undoing any step marks it modified again.
void u_mark_all_changed(Buffer* buf);
// Forgets the whole history and the "U" line, releasing the pool.
void u_clear_all(Buffer* buf);
// The undo globals as at startup (for a fresh start and for tests).
void u_reset_globals();
