// Marks and the jump list.
#pragma once

#include "core/types.h"

struct Buffer;
struct Window;

// The largest line number: an amount that means "the lines were deleted".
#define MARK_DELETED 0x7FFFFFFF

// What mark_get and mark_jump_move return when the cursor was already put
// in another buffer.
extern Pos mark_other_file_pos;
#define MARK_OTHER_FILE (&mark_other_file_pos)

// File marks "A"-"Z" (0-25) and "0"-"9" (26-35).
struct FileMark {
    Pos pos;
    int16_t buffer_number;   // 0: not set
};
#define FILE_MARK_COUNT 36
extern FileMark file_marks[FILE_MARK_COUNT];

// "m" followed by name.
int mark_set(int name);
// The cursor becomes the previous-context mark and a new jump-list entry.
void mark_set_context();
// After a jump that did not move, the old previous-context mark stays.
void mark_check_context();
// The position of mark name (a copy that stays valid until the next call),
// null for an unknown name, MARK_OTHER_FILE when the cursor went to another
// buffer; line 0: not set.
Pos* mark_get(int name, int may_change_file);
// OK, or FAIL with "Unknown mark", "Mark not set" or "Mark has invalid line number".
int mark_check(Pos* pos);
// CTRL-O (count < 0) and CTRL-I (count > 0).
Pos* mark_jump_move(int32_t count);
// Drops jump-list entries of the current window that a later entry repeats.
void mark_clean_jumps();
void mark_clear_buffer(Buffer* buf);
void mark_set_last_left(Window* win);
// Lines line1 .. line2 moved by amount (MARK_DELETED: deleted), lines after
// line2 by amount_after: marks, jump lists and other windows follow.
void mark_shift_lines(LineNr line1, LineNr line2, int32_t amount, int32_t amount_after);
// ":marks" and ":jumps".
void mark_list(const char* names);
void mark_list_jumps();
// Empties the file marks (startup, tests).
void mark_reset();

struct ExCmdArgs;
// ":marks", ":jumps", ":mark" and ":k".
void ex_marks(ExCmdArgs* ea);
void ex_jumps(ExCmdArgs* ea);
void ex_mark(ExCmdArgs* ea);
