// Marks and the jump list.
#pragma once

#include "util/types.h"

// The largest line number: an amount that means "the lines were deleted".
#define MARK_DELETED 0x7FFFFFFF

// Lines line1 .. line2 moved by amount (MARK_DELETED: deleted), lines after
// line2 by amount_after: marks, jump lists and other windows follow.
void mark_shift_lines(LineNr line1, LineNr line2, int32_t amount, int32_t amount_after);
