// The editor's mode.
#pragma once

#include "util/types.h"

extern int16_t edit_state;   // MODE_ value
extern int16_t vis_active;   // Visual mode is on
extern int16_t vis_mode;     // 'v', 'V' or CTRL-V
