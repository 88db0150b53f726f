// Stand-in for the marks until they are kept: there is nothing to move.
#include "modes/marks.h"

void mark_shift_lines(LineNr line1, LineNr line2, int32_t amount, int32_t amount_after) {}
