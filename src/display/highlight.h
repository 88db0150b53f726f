// Highlight groups and the attributes of display occasions.
//
// A group holds settings for three kinds of display (a plain terminal, a
// colour terminal, the GUI); each kind turns them into an attribute number:
// below 32 plain mode bits, 32 and more an entry of that kind's attribute
// table. The occasion table gives, for every occasion letter of
// 'highlight', the attribute its group has for the display in use.
#pragma once

#include "core/types.h"
#include "util/memory.h"

// Mode bits of an attribute.
#define HLG_REVERSE 1
#define HLG_BOLD 2
#define HLG_ITALIC 4
#define HLG_UNDERLINE 8
#define HLG_STANDOUT 16

// The occasion letters of 'highlight', in the order of the occasion table.
#define HLG_OCCASION_LETTERS "8@dehilmMnrsStvVwW"
#define HLG_OCCASION_COUNT 18

// The highlighting's state: the occasion table, the groups and the colour
// terminal's normal colours.
struct HighlightState {
    // Attribute number of each occasion, indexed like HLG_OCCASION_LETTERS.
    int16_t occasion_attr[HLG_OCCASION_COUNT];
    // The settings changed: the occasion table is built again before the
    // next screen update.
    int16_t occasions_due;
    GrowArray groups;   // the groups (HighlightGroup items)
    // The colour terminal's normal colours (colour + 1, 0 when not set).
    int16_t normal_cterm_fg;
    int16_t normal_cterm_bg;
    int16_t normal_fg_bold_added;
};
extern HighlightState hlg_state;

// The attribute to draw an occasion with ('e' error messages, 'm' the more
// prompt, ...); 0 (normal) for a letter that is not an occasion.
int hlg_attr(int occasion_letter);

// One highlight group; its id is its index in the group array + 1.
struct HighlightGroup {
    char* name;            // as first given (owned)
    char* name_upper;      // upper case, for lookups (owned)
    int16_t term_mode;     // mode bits for a plain terminal
    char* term_start;      // codes around highlighted text on a plain terminal (owned or null)
    char* term_stop;
    int16_t term_attr;     // attribute number for a plain terminal
    int16_t cterm_mode;    // mode bits for a colour terminal
    int16_t cterm_bold_added;  // bold came with a bright colour on an 8-colour terminal
    int16_t cterm_fg;      // colour number + 1, 0 = not set
    int16_t cterm_bg;
    int16_t cterm_attr;    // attribute number for a colour terminal
    int16_t gui_mode;      // mode bits for the GUI
    int32_t gui_fg;        // GUI colour + 1, 0 = not set
    int32_t gui_bg;
    char* gui_fg_name;     // the colour names as given (owned or null)
    char* gui_bg_name;
    uintptr_t font;        // GUI font, 0 = none
    char* font_name;       // owned or null
    int16_t gui_attr;      // attribute number for the GUI
    int16_t link;          // id of the group linked to, 0 = none
    int16_t set_by_user;   // HLG_SET_ bits: parts the user (not the defaults) set
};

#define HLG_SET_TERM 1
#define HLG_SET_CTERM 2
#define HLG_SET_GUI 4
#define HLG_SET_LINK 8

// The group of an id (an index of hlg_state.groups).
HighlightGroup* hlg_group(int id);   // null when id is out of range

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
// The GUI's attribute entries: the mode bits, the colours + 1 (0: the
// normal colour) and the font (0: the normal font).
struct HlgGuiEntry {
    int16_t mode;
    int32_t fg;
    int32_t bg;
    uintptr_t font;
};
// The entry of attribute number attr, or null when there is none.
HlgTermEntry* hlg_term_entry(int attr);
HlgCtermEntry* hlg_cterm_entry(int attr);
HlgGuiEntry* hlg_gui_entry(int attr);

#define HLG_TABLE_TERM 0
#define HLG_TABLE_CTERM 1
#define HLG_TABLE_GUI 2
// The attribute number of an entry (an HlgTermEntry, HlgCtermEntry or
// HlgGuiEntry of that table), added when new; 0 when the tables are full.
int hlg_attr_entry(int table, const void* entry);

// The ":highlight" command; force for "!", init while applying defaults.
void hlg_command(const char* line, int force, int init);
// The default groups: with both the common and the background-dependent
// ones (once, at startup); without, only the background-dependent ones
// again, and only after the first call.
void hlg_init_defaults(int both);
int hlg_find(const char* name);
int hlg_find_len(const char* name, int len);
// Finds or creates the group `name` (len bytes); its id, 0 when out of memory.
int hlg_check_group(const char* name, int len);
int hlg_follow_links(int id);
// The attribute of group id for the display in use.
int hlg_id_to_attr(int id);
// The GUI mode bits of group `id` (links followed), its GUI colours + 1 in
// *fg_out and *bg_out (0: not set).
int hlg_id_gui_colors(int id, int32_t* fg_out, int32_t* bg_out);
// Builds the occasion table from 'highlight'; FAIL for a bad value.
int hlg_occasions_changed();
// The GUI stores the names of its normal font and colours in the Normal group.
void hlg_set_normal_font(const char* name);
void hlg_set_normal_fg_name(const char* name);
void hlg_set_normal_bg_name(const char* name);
// The GUI started or its colours changed: the groups' GUI colours and
// fonts are resolved again.
void hlg_gui_started();
// A GUI colour by name ("NONE", "fg", "bg" and the colour names of the GUI);
// -1 when there is none.
int32_t hlg_gui_color(const char* name);
uintptr_t hlg_gui_font(const char* name);
// The GUI ends: every group's font goes.
void hlg_free_fonts();
// Empties the groups, the attribute tables and the occasion table; for
// tests.
void hlg_reset();

// For the ":highlight" command: the attribute numbers of group id computed
// again from its settings; the group created last removed again.
void hlg_group_changed(int id);
void hlg_remove_last_group();
