// The editor's mode, the Normal-mode command state and the Visual state.
#pragma once

#include "core/types.h"

extern int16_t edit_state;     // MODE_ value

// --- Command state -----------------------------------------------------------

// An operator was pending when the current command started.
extern int16_t op_pending_at_start;
// Count typed before an operator (or CTRL-W); multiplied into the motion's.
extern int32_t operator_count;
// The Insert command to resume after a command (0: none).
extern int16_t resume_insert;
// Mapped typeahead length while a mapping started in Visual mode runs.
extern int16_t visual_mapping_len;
// 2 after CTRL-O in Select mode, 1 after the next command.
extern int16_t select_resume;

// --- Visual state ------------------------------------------------------------

extern int16_t vis_active;     // Visual mode is on
extern int16_t vis_select;     // Visual mode in its Select form
extern int16_t vis_kind;       // 'v', 'V' or CTRL-V
extern Pos vis_anchor;         // the other end of the area (the cursor is the moving end)
extern int16_t vis_reselect;   // the select key may reselect the last area

// Size of the last Visual area operated on, for a count before "v".
extern int16_t last_visual_mode;   // 0 = none yet
extern int32_t last_visual_lines;
extern int16_t last_visual_cols;   // COL_END: to the end of the line

// "." of a Visual operator.
extern int16_t repeat_visual_mode;
extern int32_t repeat_visual_lines;
extern int16_t repeat_visual_cols;
extern int32_t repeat_visual_count;
extern int16_t repeat_visual_busy;

// The mode for mappings and cursor shapes: edit_state, with Normal mode
// refined to MODE_VISUAL or MODE_OP_PENDING.
int nm_effective_mode();
