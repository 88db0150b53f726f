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

// The GUI's attribute entries: the mode bits, the colours + 1 (0: the
// normal colour) and the font (0: the normal font).
struct HlgGuiEntry {
    int16_t mode;
    int32_t fg;
    int32_t bg;
    uintptr_t font;
};
HlgGuiEntry* hlg_gui_entry(int attr);
// Finds or creates the group `name` (len bytes); its id, 0 when out of memory.
int hlg_check_group(const char* name, int len);
// The GUI mode bits of group `id` (links followed), its GUI colours + 1 in
// *fg_out and *bg_out (0: not set).
int hlg_id_gui_colors(int id, int32_t* fg_out, int32_t* bg_out);
// The GUI stores the names of its normal font and colours in the Normal group.
void hlg_set_normal_font(const char* name);
void hlg_set_normal_fg_name(const char* name);
void hlg_set_normal_bg_name(const char* name);
// The GUI started or its colours changed: the groups' GUI colours and
// fonts are resolved again.
void hlg_gui_started();
// The GUI ends: every group's font goes.
void hlg_free_fonts();
