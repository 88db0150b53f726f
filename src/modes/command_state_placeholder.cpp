// Stand-ins for state of the Normal-mode command cycle that the key reader
// reads, until the command cycle keeps it.
#include "modes/state.h"

int16_t op_pending_at_start;
int16_t repeat_visual_busy;
