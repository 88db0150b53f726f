// The operators that the Normal-mode command cycle applies to a region once
// it is known (delete, yank, change, shift, case, join, format), the put
// command, CTRL-A / CTRL-X and the block arithmetic they share.
#pragma once

#include "core/types.h"

struct OperatorArgs;

// Flags of reg_put.
#define PUTF_INDENT 1       // "]p", "[p": the put lines take the cursor line's indent
#define PUTF_AFTER_TEXT 2   // "gp", "gP": the cursor ends just after the put text

// One buffer line's share of a block region.
struct BlockLine {
    int16_t pad_before;      // spaces standing for the part of a TAB left of the block
    int16_t pad_after;       // spaces standing for the part of a TAB right of the block
    int16_t inner_len;       // bytes inside the block
    ColNr inner_col;         // byte column where the block text starts
    char* inner_ptr;         // that text, inside the line store's copy of the line
    int16_t edge_char_width; // screen width of the character at the left edge
    int16_t block_left;      // screen column where the block's text starts in this line
    int16_t block_right;     // screen column after the block's text in this line
};

// The block of oap in line lnum. is_delete: a TAB cut by the right edge is
// counted inside the block (its cells outside become pad_after).
BlockLine opr_block_line(LineNr lnum, int is_delete, OperatorArgs* oap);

int opr_delete(OperatorArgs* oap);
// Deletes lines first .. first + count - 1 (all of them existing, not all
// the buffer's lines, at most the lines one undo entry holds) and leaves
// what that many ":delete"s of line `first` one after another leave while
// ":global" runs: the numbered registers, the marks, the cursor, the undo
// entry and the change marks.  Used only with the default register.
int opr_delete_line_run(LineNr first, LineNr count);

int opr_yank(OperatorArgs* oap, int deleting, int report);
// Returns true when a command is busy (Insert mode was interrupted).
int opr_change(OperatorArgs* oap);
void opr_shift(OperatorArgs* oap, int cursor_to_top, int amount);
// Shifts the cursor line by amount 'shiftwidth's.
void opr_shift_line(int left, int rounding, int amount);
void opr_case(OperatorArgs* oap);
// The character at pos converted for op_kind (OPR_CASE_SWAP, OPR_UPPER,
// OPR_LOWER, OPR_ROT13); true when it changed (the line is written).
int opr_case_char(int op_kind, Pos* pos);
void opr_join_lines(int32_t count, int insert_spaces, int redraw);
int opr_join_one(int insert_spaces, int redraw);
void opr_format(OperatorArgs* oap);
// CTRL-A (command 0x01) adds count, CTRL-X (0x18) subtracts it.
int opr_add_subtract(int command, int32_t count);

// Puts register name count times before (BACKWARD) or after (FORWARD) the
// cursor; flags PUTF_.
void reg_put(int name, int direction, int32_t count, int flags);
