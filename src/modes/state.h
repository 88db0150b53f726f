// The editor's mode.
#pragma once

#include "util/types.h"

extern int16_t edit_state;   // MODE_ value
extern int16_t vis_active;   // Visual mode is on
extern int16_t vis_mode;     // 'v', 'V' or CTRL-V
extern Pos vis_anchor;        // the other end of the Visual area (the cursor is the moving end)
extern int16_t vis_select;    // Visual mode in its Select form
extern int16_t resume_insert; // the Insert command to resume after a command (0: none)

// The mode for mappings and cursor shapes: edit_state, with Normal mode
// refined to MODE_VISUAL or MODE_OP_PENDING.
int nm_effective_mode();
