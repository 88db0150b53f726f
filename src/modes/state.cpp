/*
 * Mode globals; the editor starts in Normal mode with Visual off.
 */
#include "modes/state.h"

int16_t edit_state = MODE_NORMAL;
int16_t vis_active;
int16_t vis_mode;
