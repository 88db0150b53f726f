// The editor's mode, the Normal-mode command state and the Visual state.
#pragma once

#include "core/types.h"

// The editor's mode and what a Normal-mode command leaves for the next one.
struct NormalState {
    int16_t edit_state = MODE_NORMAL;  // MODE_ value
    int16_t op_pending_at_start;  // an operator was pending when the current command started
    int32_t operator_count;       // count typed before an operator (or CTRL-W); multiplied into the motion's
    int16_t resume_insert;        // the Insert command to resume after a command (0: none)
    int16_t visual_mapping_len;   // mapped typeahead length while a mapping started in Visual mode runs
    int16_t select_resume;        // 2 after CTRL-O in Select mode, 1 after the next command
    // The command left Insert mode by CTRL-O: a Normal command follows
    // before Insert mode restarts.
    int16_t insert_busy;
};

extern NormalState nm_state;

// Visual mode, the last Visual area operated on and the "." of a Visual
// operator.
struct VisualState {
    int16_t active;               // Visual mode is on
    int16_t select;               // Visual mode in its Select form
    int16_t kind;                 // 'v', 'V' or CTRL-V
    Pos anchor;                   // the other end of the area (the cursor is the moving end)
    int16_t reselect;             // the select key may reselect the last area

    // Size of the last Visual area operated on, for a count before "v".
    int16_t last_mode;            // 0 = none yet
    int32_t last_lines;
    int16_t last_cols;            // COL_END: to the end of the line

    // "." of a Visual operator.
    int16_t repeat_mode;
    int32_t repeat_lines;
    int16_t repeat_cols;
    int32_t repeat_count;
    int16_t repeat_busy;
};

extern VisualState vis_state;

// The mode for mappings and cursor shapes: edit_state, with Normal mode
// refined to MODE_VISUAL or MODE_OP_PENDING.
int nm_effective_mode();
