// What the undo files share: the pool of each buffer, the steps and the
// out-of-memory handling.
#pragma once

#include "storage/undo.h"

struct Buffer;

// --- The undo pool (undo_pool.cpp) ------------------------------------------

// A piece of n bytes from buf's pool, its first byte NUL; null when no
// memory is left (nothing is reported).
void* u_pool_alloc(Buffer* buf, int32_t n);
// Gives a piece back to buf's pool (null is ignored).
void u_pool_free(Buffer* buf, void* p);
// The bytes a piece from u_pool_alloc holds (at least the size asked for).
int32_t u_pool_room(void* data);
// Releases all of buf's pool at once.
void u_pool_release(Buffer* buf);
// Bytes of the chunks buf's pool holds.
int64_t u_pool_bytes(Buffer* buf);
// A pool copy of line lnum of the current buffer, or null.
char* u_copy_line(LineNr lnum);

// The texts of lines saved together: one pool piece holds the texts of
// consecutive lines one after the other, after the link to the next such
// piece of the same entry.  So a saved line costs its bytes and a pointer.
struct UndoTexts {
    UndoTexts* next;
};
// Copies lines top+1 .. top+count of the current buffer (count > 0) into
// one piece put in front of *texts; the array of their texts, or null when
// there is no memory (nothing is reported, nothing is kept).
char** u_copy_lines(LineNr top, int32_t count, UndoTexts** texts);
// Gives back the saved lines of an entry (their array and their texts).
void u_free_lines(Buffer* buf, UndoEntry* entry);

// --- Steps (undo_save.cpp) ----------------------------------------------------

// Saves lines top+1 .. bottom-1 into the current step; new_bottom, when not
// 0, is the line below the region after the change.
int u_record(LineNr top, LineNr bottom, LineNr new_bottom);
// Frees an entry with its saved lines.
void u_free_entry(Buffer* buf, UndoEntry* entry);
// "Out of memory!", given once until a typed key clears the flag.
void u_out_of_memory();
// The rules of buf's history hold (undo_save.cpp): the steps are linked
// both ways from undo_newest to undo_oldest, undo_count of them, and
// undo_current is null or one of them. For the invariant checks.
bool u_history_sound(const Buffer* buf);
