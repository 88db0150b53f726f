// The Normal-mode command cycle: the pending operator, one command with its
// count, register and second key, and Visual mode.
#pragma once

#include "core/types.h"

// Operator kinds (OperatorArgs.op_kind).
#define OPR_NONE 0
#define OPR_DELETE 1
#define OPR_YANK 2
#define OPR_CHANGE 3
#define OPR_SHIFT_LEFT 4
#define OPR_SHIFT_RIGHT 5
#define OPR_FILTER 6
#define OPR_CASE_SWAP 7
#define OPR_REINDENT 8
#define OPR_FORMAT 9
#define OPR_EX_RANGE 10
#define OPR_UPPER 11
#define OPR_LOWER 12
#define OPR_JOIN 13
#define OPR_JOIN_NOSPACE 14
#define OPR_ROT13 15
#define OPR_REPLACE 16
#define OPR_BLOCK_INSERT 17
#define OPR_BLOCK_APPEND 18

// Motion kinds (OperatorArgs.motion_kind, YankRegister.type).
#ifndef MOTION_CHAR
#define MOTION_CHAR 0
#define MOTION_LINE 1
#define MOTION_BLOCK 2
#endif

// The pending operator and the text it works on; owned by the main loop and
// passed to every command.
struct OperatorArgs {
    int16_t op_kind;         // OPR_ value, OPR_NONE when none is pending
    int16_t reg_name;        // register of the register prefix, 0 = none
    int16_t motion_kind;     // MOTION_ value
    int16_t inclusive;       // characterwise: the end character is included
    int16_t end_moved_back;  // the end was moved back by the column-0 rule
    Pos start;               // start of the operated text (start <= end)
    Pos end;
    int32_t op_lines;        // lines from start to end
    int16_t empty;           // the characterwise region is empty
    int16_t on_visual;       // the operator works on a Visual area
    int16_t on_block;        // the Visual area is a block
    int16_t block_left;      // screen columns of a block's edges
    int16_t block_right;
};

// One Normal-mode command, built anew by every nm_command.
struct CommandArgs {
    OperatorArgs* oap;
    int16_t cmd_key;         // the command key
    int16_t arg_key;         // the second key, or 0
    int16_t arg_key2;        // third key of "g r"; the CTRL-V flag of "r"
    char arg_text[5];        // the character the argument key starts (all its
                             // bytes with "utf-8"), NUL-terminated
    int32_t count_given;     // count as typed, 0 when none
    int32_t count_or_one;    // count_given, or 1
    int16_t arg;             // the argument of the command's table entry
    int16_t keep_op_end;     // the column-0 rule does not apply to the motion's end
    char* search_text;       // the pattern of a "/" or "?" motion, for the redo
                             // chain of its operator; freed as the command ends
};

// The operator of a key pair (second key 0 for single-key operators), or
// OPR_NONE.
int nm_op_from_keys(int c1, int c2);
// The keys of an operator (second 0 when it has one key).
int nm_op_key1(int op);
int nm_op_key2(int op);
// The operator always works on whole lines.
int nm_op_is_linewise(int op);

void nm_clear_op(OperatorArgs* oap);
// Reads and executes one Normal-mode command.
void nm_command(OperatorArgs* oap);
// Inside ":global" the commands of a script file run at once, one by one,
// in Normal mode, until the script file of `level` is done.
void nm_run_script_commands(int level);
// wanted_col follows the cursor when set_wanted_col asks for it.
void nm_update_wanted_col();
// Applies a pending operator to the text between the position before the
// motion and the cursor, or to the Visual area.
void nm_do_operator(CommandArgs* cap, const char* search_text, int* command_busy_out, ColNr old_col,
                    int gui_yank, int dont_adjust_end);
void nm_cancel_op(OperatorArgs* oap);
void nm_cancel_op_beep(OperatorArgs* oap);
// When an operator is pending (or Visual mode is on), clear it with a beep
// and return TRUE: the command takes no operator.
int nm_refuse_op(OperatorArgs* oap);
int nm_refuse_op_or_visual(OperatorArgs* oap);
void nm_end_visual();
void nm_start_visual(int mode);
// Resets the redo chain to: register, count, the keys that are not 0.
void nm_set_redo(int reg_name, long count, int cmd1, int cmd2, int cmd3, int cmd4);
// Stuffs the Ex command of the ":", "=", "!" and "gq" operators.
void nm_op_to_ex(OperatorArgs* oap);

#define FIND_IDENT 1
#define FIND_STRING 2

// The identifier (or with FIND_STRING the non-blank string) under or after
// the cursor: its start and length; 0 after an error message.
int ident_under_cursor(const char** start, int find_type);
