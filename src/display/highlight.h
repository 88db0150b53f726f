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

// Attribute entries (attribute numbers of 32 and more) of the plain
// terminal table and of the colour-terminal table: the mode bits, and the
// codes sent before and after the text, or the colours (colour + 1, 0 when
// not set).
struct HlgTermEntry {
    int16_t mode;
    char* start;
    char* stop;
};
struct HlgCtermEntry {
    int16_t mode;
    uint8_t fg;
    uint8_t bg;
};
// The entry of attribute number attr, or null when there is none.
HlgTermEntry* hlg_term_entry(int attr);
HlgCtermEntry* hlg_cterm_entry(int attr);
// The colour terminal's normal colours (colour + 1, 0 when not set).
extern int16_t normal_cterm_fg;
extern int16_t normal_cterm_bg;
