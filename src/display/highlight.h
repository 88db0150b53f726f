// Highlight groups and the attributes of display occasions.
#pragma once

#include "util/types.h"

// The occasion letters of 'highlight', in the order of the occasion table.
#define HLG_OCCASION_LETTERS "8@dehilmMnrsStvVwW"
#define HLG_OCCASION_COUNT 18

// Attribute number of each occasion, indexed like HLG_OCCASION_LETTERS.
extern int16_t hlg_occasion_attr[HLG_OCCASION_COUNT];

// The attribute to draw an occasion with ('e' error messages, 'm' the more
// prompt, ...); 0 (normal) for a letter that is not an occasion.
int hlg_attr(int occasion_letter);
