// Highlight groups, the three attribute tables, the occasion table and the
// GUI side of the groups.
//
// Invariants: a group's id is its index + 1 and stays while the editor
// runs (groups are removed only right after a failed ":highlight" created
// them, from the end of the array). Growing the group array moves the
// groups: code that may create a group fetches HighlightGroup pointers again
// by id afterwards. Attribute numbers of 32 and more index the attribute
// tables; the tables are emptied and refilled only by hlg_attr_entry when
// they are full, after which every group's numbers are computed again.
#include "display/highlight.h"
#include "display/terminal_above.h"

#include <cstring>
#include <initializer_list>

#include "core/option_vars.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "util/memory.h"

// Each attribute table holds at most 224 entries, so attribute numbers run from 32 to 32 + 223 =
// 255 and fit in one byte.
#define MAX_ATTR_ENTRIES 224

// The state as the editor starts: no groups yet.
static HighlightState starting_state() {
    HighlightState s = {};
    s.groups = {0, 0, (int16_t)sizeof(HighlightGroup), 10, nullptr};
    return s;
}

HighlightState hlg_state = starting_state();
static GrowArray term_entries = {0, 0, (int16_t)sizeof(HlgTermEntry), 7, nullptr};
static GrowArray cterm_entries = {0, 0, (int16_t)sizeof(HlgCtermEntry), 7, nullptr};
static GrowArray gui_entries = {0, 0, (int16_t)sizeof(HlgGuiEntry), 7, nullptr};
// This is TRUE only while hlg_attr_entry recomputes every group after emptying the tables. If a
// table fills again during that pass, the error is reported instead of the table being emptied a
// second time.
static int16_t rebuilding_tables;

int hlg_attr(int occasion_letter) {
    // Letters outside 1..255 are refused before strchr is called. With 0, strchr would find the
    // string's terminator and give index 18, one past the end of the occasion table.
    if (occasion_letter <= 0 || occasion_letter > 255) return 0;
    const char* p = strchr(HLG_OCCASION_LETTERS, occasion_letter);
    if (p == nullptr) return 0;
    return hlg_state.occasion_attr[p - HLG_OCCASION_LETTERS];
}

// ---------------------------------------------------------------------------
// Groups

HighlightGroup* hlg_group(int id) {
    // Ids start at 1, so id 0 (as in an unset link) and any id past the last group give null.
    if (id < 1 || id > hlg_state.groups.len) return nullptr;
    return (HighlightGroup*)hlg_state.groups.data + (id - 1);
}

// Names match without regard to case: the name is copied in upper case and compared with each
// group's name_upper. The result is 0 when no group matches or the copy fails.
int hlg_find_len(const char* name, int len) {
    char* upper = text_save_n_upper(name, len);
    if (!upper) return 0;
    int found = 0;
    for (int id = 1; id <= hlg_state.groups.len && !found; ++id)
        if (strcmp(hlg_group(id)->name_upper, upper) == 0) found = id;
    mem_free(upper);
    return found;
}

int hlg_find(const char* name) { return hlg_find_len(name, (int)strlen(name)); }

int hlg_check_group(const char* name, int len) {
    int id = hlg_find_len(name, len);
    if (id) return id;
    char* copy = text_save_n(name, len);
    char* upper = text_save_n_upper(name, len);
    // If either copy or the array's growth fails, both copies are freed and 0 is returned without
    // creating a group.
    if (!copy || !upper || grow_ensure(&hlg_state.groups, 1) == FAIL) {
        mem_free(copy);
        mem_free(upper);
        return 0;
    }
    // The new group goes at index len, so its id is the new len. Zeroing leaves it with no link,
    // no modes, colours or font, and attribute numbers of 0. grow_ensure may have moved the array,
    // so HighlightGroup pointers taken before this call are stale.
    HighlightGroup* g = (HighlightGroup*)hlg_state.groups.data + hlg_state.groups.len;
    memset(g, 0, sizeof *g);
    g->name = copy;
    g->name_upper = upper;
    ++hlg_state.groups.len;
    --hlg_state.groups.room;
    return hlg_state.groups.len;
}

int hlg_follow_links(int id) {
    // At most 100 hops are followed, so a loop of links (A to B to A) still ends, and the id
    // reached then is returned if it exists. A link to a missing id gives 0.
    for (int count = 0; count < 100; ++count) {
        HighlightGroup* g = hlg_group(id);
        if (!g) return 0;
        if (!g->link) return id;
        id = g->link;
    }
    return hlg_group(id) ? id : 0;
}

int hlg_id_to_attr(int id) {
    HighlightGroup* g = hlg_group(hlg_follow_links(id));
    if (!g) return 0;
    // The display in use picks the number: the GUI first, else a colour terminal when the t_Co
    // code is not empty, else a plain terminal.
    if (gui.in_use) return g->gui_attr;
    if (*tc_code(TC_Co)) return g->cterm_attr;
    return g->term_attr;
}

int hlg_id_gui_colors(int id, int32_t* fg_out, int32_t* bg_out) {
    *fg_out = 0;
    *bg_out = 0;
    // Both outputs stay 0, and the result is 0, when the id names no group after links are
    // followed.
    HighlightGroup* g = hlg_group(hlg_follow_links(id));
    if (!g) return 0;
    *fg_out = g->gui_fg;
    *bg_out = g->gui_bg;
    return g->gui_mode;
}

// ---------------------------------------------------------------------------
// Attribute tables

static GrowArray* table_of(int table) {
    // Any table number other than the term and cterm tables selects the GUI table.
    return table == HLG_TABLE_TERM ? &term_entries : table == HLG_TABLE_CTERM ? &cterm_entries : &gui_entries;
}

HlgTermEntry* hlg_term_entry(int attr) {
    // Attribute 32 is index 0. Numbers below 32 are plain mode bits and give null, as do numbers
    // past the table's end.
    attr -= 32;
    return attr >= 0 && attr < term_entries.len ? (HlgTermEntry*)term_entries.data + attr : nullptr;
}
HlgCtermEntry* hlg_cterm_entry(int attr) {
    attr -= 32;
    return attr >= 0 && attr < cterm_entries.len ? (HlgCtermEntry*)cterm_entries.data + attr : nullptr;
}
HlgGuiEntry* hlg_gui_entry(int attr) {
    attr -= 32;
    return attr >= 0 && attr < gui_entries.len ? (HlgGuiEntry*)gui_entries.data + attr : nullptr;
}

static int same_text(const char* a, const char* b) {
    // Two null texts are equal; a null text and a non-null text are not.
    if (!a || !b) return a == b;
    return strcmp(a, b) == 0;
}

// Compares entry index of the chosen table with e field by field. Term entries compare their codes
// as text, because each table entry holds its own copies and pointers never match.
static int same_entry(int table, int index, const void* e) {
    if (table == HLG_TABLE_TERM) {
        const HlgTermEntry* a = (HlgTermEntry*)term_entries.data + index;
        const HlgTermEntry* b = (const HlgTermEntry*)e;
        return a->mode == b->mode && same_text(a->start, b->start) && same_text(a->stop, b->stop);
    }
    if (table == HLG_TABLE_CTERM) {
        const HlgCtermEntry* a = (HlgCtermEntry*)cterm_entries.data + index;
        const HlgCtermEntry* b = (const HlgCtermEntry*)e;
        return a->mode == b->mode && a->fg == b->fg && a->bg == b->bg;
    }
    const HlgGuiEntry* a = (HlgGuiEntry*)gui_entries.data + index;
    const HlgGuiEntry* b = (const HlgGuiEntry*)e;
    return a->mode == b->mode && a->fg == b->fg && a->bg == b->bg && a->font == b->font;
}

static void clear_tables() {
    // Only plain-terminal entries own memory (their start and stop copies), so only they are freed
    // one by one.
    for (int i = 0; i < term_entries.len; ++i) {
        HlgTermEntry* t = (HlgTermEntry*)term_entries.data + i;
        mem_free(t->start);
        mem_free(t->stop);
    }
    grow_clear(&term_entries);
    grow_clear(&cterm_entries);
    grow_clear(&gui_entries);
}

static void set_group_attrs(int id);

int hlg_attr_entry(int table, const void* entry) {
    GrowArray* ga = table_of(table);
    // An equal entry already in the table is reused; entry index i has attribute number 32 + i.
    for (int i = 0; i < ga->len; ++i)
        if (same_entry(table, i, entry)) return 32 + i;
    // A full table is emptied and refilled from the groups' current settings, which drops entries
    // no group uses any more. The screen is cleared for redraw because old attribute numbers may
    // now refer to other entries.
    if (ga->len >= MAX_ATTR_ENTRIES) {
        // A full table during the rebuild itself means the groups alone need more than 224
        // entries. This is reported and 0 is returned.
        if (rebuilding_tables) {
            mp_error("Too many different highlighting attributes in use");
            return 0;
        }
        // Start again with only what the groups use now.
        clear_tables();
        scr_request_redraw(REDRAW_CLEAR);
        rebuilding_tables = TRUE;
        // Each set_group_attrs call re-enters this function with rebuilding_tables set. When the
        // entry came from a group's current settings, it is added during this pass and the search
        // below finds it.
        for (int id = 1; id <= hlg_state.groups.len; ++id) set_group_attrs(id);
        rebuilding_tables = FALSE;
        for (int i = 0; i < ga->len; ++i)
            if (same_entry(table, i, entry)) return 32 + i;
        // Still full: the rebuild has said so.
        if (ga->len >= MAX_ATTR_ENTRIES) return 0;
    }
    if (grow_ensure(ga, 1) == FAIL) return 0;
    // The entry is appended at index len. With 3 entries present, it goes to index 3 and gets
    // attribute 32 + 4 - 1 = 35.
    char* base = (char*)ga->data + (size_t)ga->len * ga->item_size;
    memcpy(base, entry, (size_t)ga->item_size);
    // The table keeps its own copies of the codes, so the caller's strings stay the caller's and
    // clear_tables can free these copies.
    if (table == HLG_TABLE_TERM) {
        HlgTermEntry* t = (HlgTermEntry*)base;
        t->start = t->start ? text_save(t->start) : nullptr;
        t->stop = t->stop ? text_save(t->stop) : nullptr;
    }
    ++ga->len;
    --ga->room;
    return 32 + ga->len - 1;
}

// The three attribute numbers of a group from its settings.
static void set_group_attrs(int id) {
    HighlightGroup* g = hlg_group(id);
    // The Normal group is skipped, so its attribute numbers are left unchanged.
    if (!g || strcmp(g->name_upper, "NORMAL") == 0) return;
    // A group with GUI colours or a font needs a table entry. A group with only mode bits uses the
    // bits themselves, below 32, as its attribute.
    if (g->gui_fg || g->gui_bg || g->font) {
        HlgGuiEntry e = {g->gui_mode, g->gui_fg, g->gui_bg, g->font};
        int attr = hlg_attr_entry(HLG_TABLE_GUI, &e);
        // The group is fetched again by id after each hlg_attr_entry call, because that call may
        // run set_group_attrs for every group while rebuilding the tables.
        hlg_group(id)->gui_attr = (int16_t)attr;
    } else {
        g->gui_attr = g->gui_mode;
    }
    g = hlg_group(id);
    if (g->term_start || g->term_stop) {
        HlgTermEntry e = {g->term_mode, g->term_start, g->term_stop};
        int attr = hlg_attr_entry(HLG_TABLE_TERM, &e);
        hlg_group(id)->term_attr = (int16_t)attr;
    } else {
        g->term_attr = g->term_mode;
    }
    g = hlg_group(id);
    if (g->cterm_fg || g->cterm_bg) {
        // Colours are kept as colour + 1 in one byte each, so 0 still means not set.
        HlgCtermEntry e = {g->cterm_mode, (uint8_t)g->cterm_fg, (uint8_t)g->cterm_bg};
        int attr = hlg_attr_entry(HLG_TABLE_CTERM, &e);
        hlg_group(id)->cterm_attr = (int16_t)attr;
    } else {
        g->cterm_attr = g->cterm_mode;
    }
}

// Recomputes the three attribute numbers of group id; an id that names no group does nothing.
void hlg_group_changed(int id) { set_group_attrs(id); }

// ---------------------------------------------------------------------------
// The occasion table

// One 'highlight' value into the table; FAIL at a bad item.
static int parse_occasions(const char* value) {
    // Each comma-separated item is an occasion letter followed by mode letters, or by ':' and a
    // group name. For example, "es" gives error messages HLG_STANDOUT, and "e:ErrorMsg" gives them
    // that group's attribute. Spaces inside an item are skipped.
    const char* p = value;
    while (*p) {
        const char* letter = strchr(HLG_OCCASION_LETTERS, *p);
        // An item must start with an occasion letter; a comma there (an empty item) fails.
        if (*p == ',' || !letter) return FAIL;
        int index = (int)(letter - HLG_OCCASION_LETTERS);
        ++p;
        int attr = 0;
        int first = TRUE;
        // An occasion letter with nothing after it fails.
        if (*p == 0 || *p == ',') return FAIL;
        for (; *p && *p != ','; ++p) {
            if (*p == ' ') continue;
            if (attr >= 32) return FAIL;
            switch (*p) {
            case '-':
            case 'n': break;
            case 'b': attr |= HLG_BOLD; break;
            case 'i': attr |= HLG_ITALIC; break;
            case 'r': attr |= HLG_REVERSE; break;
            case 's': attr |= HLG_STANDOUT; break;
            case 'u': attr |= HLG_UNDERLINE; break;
            case ':': {
                // ':' is accepted only as the first character after the letter. The group name
                // runs to the next comma and may be created here. The occasion then takes that
                // group's attribute for the display in use.
                if (!first) return FAIL;
                const char* name = p + 1;
                const char* end = name;
                while (*end && *end != ',') ++end;
                int id = hlg_check_group(name, (int)(end - name));
                if (!id) return FAIL;
                attr = hlg_id_to_attr(id);
                // p is left on the name's last character, so the loop's ++p lands on the comma or
                // the end.
                p = end - 1;
                break;
            }
            default: return FAIL;
            }
            first = FALSE;
        }
        // A later item for the same letter overwrites an earlier one.
        hlg_state.occasion_attr[index] = (int16_t)attr;
        if (*p == ',') ++p;
    }
    return OK;
}

int hlg_occasions_changed() {
    hlg_state.occasions_due = FALSE;
    // Every occasion starts at attribute 0. The option's default value is applied first and the
    // current value on top of it, so letters missing from 'highlight' keep their default.
    for (int16_t& a : hlg_state.occasion_attr) a = 0;
    const char* def = terminal_above.option_default("highlight");
    if (def && parse_occasions(def) == FAIL) return FAIL;
    // A null 'highlight' is parsed as an empty value, which gives OK.
    return parse_occasions(p_highlight ? p_highlight : "");
}

// ---------------------------------------------------------------------------
// The GUI side

int32_t hlg_gui_color(const char* name) {
    // "NONE" gives -1, and "fg" and "bg" give the GUI's current normal colours. Any other name is
    // resolved by the GUI backend.
    if (strcasecmp(name, "NONE") == 0) return -1;
    if (strcasecmp(name, "fg") == 0 || strcasecmp(name, "foreground") == 0) return gui.fg_color;
    if (strcasecmp(name, "bg") == 0 || strcasecmp(name, "background") == 0) return gui.bg_color;
    return gui_calls.get_color(name);
}

uintptr_t hlg_gui_font(const char* name) {
    // "NONE" gives font 0, the normal font.
    if (strcasecmp(name, "NONE") == 0) return 0;
    return gui_calls.get_font(name, TRUE);
}

// Frees the old text and stores a copy of value, or null.
static void set_owned(char** field, const char* value) {
    mem_free(*field);
    *field = value ? text_save(value) : nullptr;
}

static HighlightGroup* normal_group() {
    // Finds or creates the Normal group; the result is null only when creating it fails.
    int id = hlg_check_group("Normal", 6);
    return hlg_group(id);
}

void hlg_set_normal_font(const char* name) {
    if (HighlightGroup* g = normal_group()) set_owned(&g->font_name, name);
}
void hlg_set_normal_fg_name(const char* name) {
    if (HighlightGroup* g = normal_group()) set_owned(&g->gui_fg_name, name);
}
void hlg_set_normal_bg_name(const char* name) {
    if (HighlightGroup* g = normal_group()) set_owned(&g->gui_bg_name, name);
}

void hlg_gui_started() {
    // The Normal group's colours are the GUI's normal colours.
    if (HighlightGroup* n = normal_group()) {
        // The Normal group's colour names become the GUI's normal colours when the backend knows
        // them. Unknown names leave those colours as they were.
        if (n->gui_fg_name) {
            int32_t c = gui_calls.get_color(n->gui_fg_name);
            if (c != GX_NO_COLOR) gui.fg_color = c;
        }
        if (n->gui_bg_name) {
            int32_t c = gui_calls.get_color(n->gui_bg_name);
            if (c != GX_NO_COLOR) gui.bg_color = c;
        }
        gui_calls.resolve_colors();
    }
    // Every other group's names are resolved again.
    for (int id = 1; id <= hlg_state.groups.len; ++id) {
        HighlightGroup* g = hlg_group(id);
        // The Normal group is skipped because its names were applied above.
        if (strcmp(g->name_upper, "NORMAL") == 0) continue;
        if (g->gui_fg_name) {
            int32_t c = hlg_gui_color(g->gui_fg_name);
            // A colour of -1 (NONE, or a name the GUI does not know) is stored as 0, meaning not
            // set; any other colour is stored as colour + 1.
            g->gui_fg = c == -1 ? 0 : c + 1;
        }
        if (g->gui_bg_name) {
            int32_t c = hlg_gui_color(g->gui_bg_name);
            g->gui_bg = c == -1 ? 0 : c + 1;
        }
        // A font is loaded only when the group has a font name but no font yet.
        if (g->font_name && !g->font) g->font = hlg_gui_font(g->font_name);
        set_group_attrs(id);
    }
    // The occasion table is rebuilt because the groups' GUI attribute numbers may have changed.
    hlg_occasions_changed();
    scr_request_redraw(REDRAW_CLEAR);
}

void hlg_free_fonts() {
    for (int id = 1; id <= hlg_state.groups.len; ++id) {
        HighlightGroup* g = hlg_group(id);
        if (g->font) gui_calls.free_font(g->font);
        // The font is zeroed so that later frees in clear_group and hlg_remove_last_group skip it.
        g->font = 0;
    }
    // The text font itself is the backend's: it deletes it when the window
    // goes; the other three are never loaded.
    for (GuiFont* f : {&gui.bold_text_font, &gui.italic_text_font, &gui.bold_italic_text_font}) {
        if (*f) gui_calls.free_font(*f);
        *f = 0;
    }
}

// ---------------------------------------------------------------------------
// Defaults

static const char* const common_defaults[] = {
    "Cursor guibg=fg guifg=bg",
    "ErrorMsg term=standout ctermbg=DarkRed ctermfg=White guibg=Red guifg=White",
    "IncSearch term=reverse cterm=reverse gui=reverse",
    "ModeMsg term=bold cterm=bold gui=bold",
    "NonText term=bold ctermfg=Blue gui=bold guifg=Blue",
    "StatusLine term=reverse,bold cterm=reverse,bold gui=reverse,bold",
    "StatusLineNC term=reverse cterm=reverse gui=reverse",
    "Visual term=reverse cterm=reverse gui=reverse guifg=Grey guibg=fg",
    "VisualNOS term=underline,bold cterm=underline,bold gui=underline,bold",
};

// These groups depend on 'background' and are used when it starts with 'l'; dark_defaults is used
// otherwise.
static const char* const light_defaults[] = {
    "Directory term=bold ctermfg=DarkBlue guifg=Blue",
    "LineNr term=underline ctermfg=Brown guifg=Brown",
    "MoreMsg term=bold ctermfg=DarkGreen gui=bold guifg=SeaGreen",
    "Normal gui=NONE",
    "Question term=standout ctermfg=DarkGreen gui=bold guifg=SeaGreen",
    "Search term=reverse ctermbg=Yellow ctermfg=NONE guibg=Yellow guifg=NONE",
    "SpecialKey term=bold ctermfg=DarkBlue guifg=Blue",
    "Title term=bold ctermfg=DarkMagenta gui=bold guifg=Magenta",
    "WarningMsg term=standout ctermfg=DarkRed guifg=Red",
    "WildMenu term=standout ctermbg=Yellow ctermfg=Black guibg=Yellow guifg=Black",
};

static const char* const dark_defaults[] = {
    "Directory term=bold ctermfg=LightCyan guifg=Cyan",
    "LineNr term=underline ctermfg=Yellow guifg=Yellow",
    "MoreMsg term=bold ctermfg=LightGreen gui=bold guifg=SeaGreen",
    "Normal gui=NONE",
    "Question term=standout ctermfg=LightGreen gui=bold guifg=Green",
    "Search term=reverse ctermbg=Yellow ctermfg=Black guibg=Yellow guifg=Black",
    "SpecialKey term=bold ctermfg=LightBlue guifg=Cyan",
    "Title term=bold ctermfg=LightMagenta gui=bold guifg=Magenta",
    "WarningMsg term=standout ctermfg=LightRed guifg=Red",
    "WildMenu term=standout ctermbg=Yellow ctermfg=Black guibg=Yellow guifg=Black",
};

// Set by the first hlg_init_defaults(TRUE); until then, a call without both does nothing.
static int16_t defaults_applied;

void hlg_init_defaults(int both) {
    if (!both && !defaults_applied) return;
    defaults_applied = TRUE;
    // Each row goes through hlg_command with init set, so parts the user already set (set_by_user)
    // are kept.
    if (both)
        for (const char* row : common_defaults) hlg_command(row, FALSE, TRUE);
    const char* bg = p_background ? p_background : "";
    // An unset or empty 'background' counts as dark.
    int light = bg[0] == 'l' || bg[0] == 'L';
    if (light)
        for (const char* row : light_defaults) hlg_command(row, FALSE, TRUE);
    else
        for (const char* row : dark_defaults) hlg_command(row, FALSE, TRUE);
}

// ---------------------------------------------------------------------------
// Reset

static void free_group_strings(HighlightGroup* g) {
    // Frees every owned text of a group; the font is freed separately by the callers.
    mem_free(g->name);
    mem_free(g->name_upper);
    mem_free(g->term_start);
    mem_free(g->term_stop);
    mem_free(g->gui_fg_name);
    mem_free(g->gui_bg_name);
    mem_free(g->font_name);
}

void hlg_remove_last_group() {
    // Only the last group is removed, so the ids of all other groups stay valid. An empty array is
    // left as it is.
    if (hlg_state.groups.len == 0) return;
    HighlightGroup* g = hlg_group(hlg_state.groups.len);
    if (g->font) gui_calls.free_font(g->font);
    free_group_strings(g);
    --hlg_state.groups.len;
    // room grows by one as len shrinks, which undoes the bookkeeping of hlg_check_group.
    ++hlg_state.groups.room;
}

void hlg_reset() {
    while (hlg_state.groups.len) hlg_remove_last_group();
    grow_clear(&hlg_state.groups);
    clear_tables();
    hlg_state = starting_state();
    // Cleared so that hlg_init_defaults(FALSE) again does nothing until the defaults are applied
    // with both set.
    defaults_applied = FALSE;
}
