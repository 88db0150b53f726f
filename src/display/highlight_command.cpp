// The ":highlight" command: listing groups, "link", "clear", and setting a
// group's keys; also the default groups go through it (with init set, so
// that nothing the user set is overridden).
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "display/terminal_above.h"
#include "input/keycodes.h"
#include "util/chars.h"
#include "util/memory.h"

// Mode names, in the order of parsing and listing.
static const char* const mode_names[] = {"bold", "standout", "underline", "italic", "reverse", "inverse", "NONE"};
// This array runs parallel to mode_names. "reverse" and "inverse" share HLG_REVERSE, and "NONE"
// adds no bit. The 0 at the end also stops mode_text, so NONE is never listed.
static const int mode_bits[] = {HLG_BOLD, HLG_STANDOUT, HLG_UNDERLINE, HLG_ITALIC, HLG_REVERSE, HLG_REVERSE, 0};

// Colour names with their numbers for 16-colour and 8-colour terminals.
struct CtermColor {
    const char* name;
    // The colour number used with 16 or more colours.
    int16_t color16;
    // The number for 8-colour terminals. Bit 8 marks a bright colour, which cterm_color turns into
    // bold plus the low three bits for a foreground.
    int16_t color8;
};
// Several names share a colour (Gray, Grey, LightGray). NONE has -1 in both columns, which is
// stored as 0, meaning not set.
static const CtermColor cterm_colors[] = {
    {"Black", 0, 0},        {"DarkBlue", 1, 4},     {"DarkGreen", 2, 2},      {"DarkCyan", 3, 6},
    {"DarkRed", 4, 1},      {"DarkMagenta", 5, 5},  {"Brown", 6, 3},          {"Gray", 7, 7},
    {"Grey", 7, 7},         {"LightGray", 7, 7},    {"LightGrey", 7, 7},      {"DarkGray", 8, 8},
    {"DarkGrey", 8, 8},     {"Blue", 9, 12},        {"LightBlue", 9, 12},     {"Green", 10, 10},
    {"LightGreen", 10, 10}, {"Cyan", 11, 14},       {"LightCyan", 11, 14},    {"Red", 12, 9},
    {"LightRed", 12, 9},    {"Magenta", 13, 13},    {"LightMagenta", 13, 13}, {"Yellow", 14, 11},
    {"White", 15, 15},      {"NONE", -1, -1},
};
static_assert(sizeof cterm_colors / sizeof cterm_colors[0] == 26, "26 colour names");

// The longest terminal code a start or stop value can hold, not counting the terminating null.
#define TERM_CODE_MAX 100

static int is_white_char(int c) { return c == ' ' || c == '\t'; }

// ---------------------------------------------------------------------------
// Listing

// Before an item of outlen cells: a new line when it would not fit, then
// the move to column 15 (or one past the current column).
static void list_item_start(int outlen) {
    // Example with 80 columns: at column 70, an item of 12 cells needs 70 + 12 + 1 = 83 >= 80, so
    // a new line starts and the item is padded to column 15. At column 20 the item starts at
    // column 21 instead.
    if (mp_state.col + outlen + 1 >= scr_grid.columns) mp_putc('\n');
    int endcol = 15;
    if (mp_state.col >= endcol) endcol = mp_state.col + 1;
    if (endcol > scr_grid.columns - 1) endcol = scr_grid.columns - 1;
    while (mp_state.col < endcol) mp_putc(' ');
}

static void list_item(const char* name, const char* value) {
    // The width is the key, "=" and the value's display cells. The key and "=" are drawn with the
    // 'd' occasion's attribute.
    list_item_start((int)(strlen(name) + 1 + text_cells(value)));
    mp_puts_attr(name, hlg_attr('d'));
    mp_puts_attr("=", hlg_attr('d'));
    mp_put_trans(value);
}

static void mode_text(int mode, char* buf, size_t size) {
    buf[0] = 0;
    // Bits are named in mode_names order, and each bit found is cleared, so "inverse" never
    // repeats HLG_REVERSE after "reverse". strncat keeps the text within size bytes.
    for (int i = 0; mode_bits[i] != 0; ++i) {
        if (!(mode & mode_bits[i])) continue;
        if (buf[0]) strncat(buf, ",", size - strlen(buf) - 1);
        strncat(buf, mode_names[i], size - strlen(buf) - 1);
        mode &= ~mode_bits[i];
    }
}

static void list_group(int id) {
    HighlightGroup* g = hlg_group(id);
    if (!g) return;
    mp_putc('\n');
    mp_put_trans(g->name);
    // 80 bytes hold the longest mode list, "bold,standout,underline,italic,reverse", and any
    // colour number.
    char buf[80];
    if (g->term_mode) {
        mode_text(g->term_mode, buf, sizeof buf);
        list_item("term", buf);
    }
    if (g->term_start) list_item("start", g->term_start);
    if (g->term_stop) list_item("stop", g->term_stop);
    if (g->cterm_mode) {
        mode_text(g->cterm_mode, buf, sizeof buf);
        list_item("cterm", buf);
    }
    if (g->cterm_fg) {
        // Colours are stored + 1, so a stored 10 is listed as ctermfg=9. NONE, stored as 0, is not
        // listed.
        snprintf(buf, sizeof buf, "%d", g->cterm_fg - 1);
        list_item("ctermfg", buf);
    }
    if (g->cterm_bg) {
        snprintf(buf, sizeof buf, "%d", g->cterm_bg - 1);
        list_item("ctermbg", buf);
    }
    if (g->gui_mode) {
        mode_text(g->gui_mode, buf, sizeof buf);
        list_item("gui", buf);
    }
    // GUI colours and the font are listed by the names given, not by their resolved values.
    if (g->gui_fg_name) list_item("guifg", g->gui_fg_name);
    if (g->gui_bg_name) list_item("guibg", g->gui_bg_name);
    if (g->font_name) list_item("font", g->font_name);
    // A link of 0 gives no group, so nothing is listed for it.
    if (HighlightGroup* to = hlg_group(g->link)) {
        list_item_start((int)(strlen("links to ") + text_cells(to->name)));
        mp_puts_attr("links to", hlg_attr('d'));
        mp_putc(' ');
        mp_put_trans(to->name);
    }
}

// ---------------------------------------------------------------------------
// Clearing

static void clear_group(HighlightGroup* g) {
    // Empties every setting and attribute number and frees the owned texts and the font. The name,
    // the link and set_by_user stay.
    g->term_mode = 0;
    mem_free(g->term_start);
    mem_free(g->term_stop);
    g->term_start = g->term_stop = nullptr;
    g->term_attr = 0;
    g->cterm_mode = 0;
    g->cterm_bold_added = 0;
    g->cterm_fg = g->cterm_bg = 0;
    g->cterm_attr = 0;
    g->gui_mode = 0;
    g->gui_fg = g->gui_bg = 0;
    mem_free(g->gui_fg_name);
    mem_free(g->gui_bg_name);
    g->gui_fg_name = g->gui_bg_name = nullptr;
    if (g->font) gui_calls.free_font(g->font);
    g->font = 0;
    mem_free(g->font_name);
    g->font_name = nullptr;
    g->gui_attr = 0;
}

// A link alone does not count as a setting.
static int has_settings(const HighlightGroup* g) {
    return g->term_mode || g->term_start || g->term_stop || g->cterm_mode || g->cterm_fg || g->cterm_bg ||
           g->gui_mode || g->gui_fg || g->gui_bg || g->gui_fg_name || g->gui_bg_name || g->font_name;
}

// ---------------------------------------------------------------------------
// "link"

static void link_command(const char* args, int force, int init) {
    const char* from = args;
    const char* from_end = skip_to_white(from);
    const char* to = skip_white(from_end);
    const char* to_end = skip_to_white(to);
    const char* rest = skip_white(to_end);
    // Exactly two white-separated names are needed: the group and its target.
    if (from == from_end || to == to_end) {
        mp_error_str("Not enough arguments: \":highlight link %s\"", args);
        return;
    }
    if (*rest) {
        mp_error_str("Too many arguments: \":highlight link %s\"", args);
        return;
    }
    // Both groups are found or created before the checks below, so a refused link can still leave
    // new, empty groups behind.
    int from_id = hlg_check_group(from, (int)(from_end - from));
    if (!from_id) return;
    int to_id = 0;
    // A target of NONE (in any case) gives to_id 0. This removes the link and is never refused for
    // existing settings.
    if (!((to_end - to) == 4 && strncasecmp(to, "NONE", 4) == 0)) {
        to_id = hlg_check_group(to, (int)(to_end - to));
        if (!to_id) return;
    }
    HighlightGroup* g = hlg_group(from_id);
    // Defaults never replace a link the user set.
    if (init && (g->set_by_user & HLG_SET_LINK)) return;
    // Linking a group that has its own settings needs "!". The message is given only when
    // source_state has no source name.
    if (to_id > 0 && !force && !init && has_settings(g)) {
        if (source_state.source_name == nullptr) mp_error("group has settings, highlight link ignored");
        return;
    }
    // Only user commands mark the link as the user's, so later defaults leave it alone.
    if (!init) g->set_by_user = (int16_t)(g->set_by_user | HLG_SET_LINK);
    g->link = (int16_t)to_id;
    scr_request_redraw_buffer(REDRAW_ALL_LINES);
    // Occasion attributes may come from this group, so the occasion table is rebuilt before the
    // next update.
    hlg_state.occasions_due = TRUE;
}

// ---------------------------------------------------------------------------
// Keys of a group

// What processing the keys of one command found along the way.
struct KeyState {
    int id;
    int init;
    // The group is Normal, whose colours also become the terminal's normal colours.
    int is_normal;
    // Set by the first failing key; process_keys stops there.
    int error;
    int set_background;      // 'background' follows a new Normal ctermbg: 1 dark, 2 light
};

static int mode_list(const char* arg, int* mode) {
    *mode = 0;
    // Mode names are comma-separated, matched without case and by full length, and OR-ed together,
    // so "bold,reverse" gives HLG_BOLD | HLG_REVERSE. An empty item or an unknown name is reported
    // and gives FAIL.
    const char* p = arg;
    while (*p) {
        const char* e = p;
        while (*e && *e != ',') ++e;
        int found = -1;
        for (int i = 0; i < 7 && found < 0; ++i)
            if ((int)strlen(mode_names[i]) == e - p && strncasecmp(p, mode_names[i], (size_t)(e - p)) == 0) found = i;
        if (found < 0) {
            mp_error_str("Illegal value: %s", arg);
            return FAIL;
        }
        *mode |= mode_bits[found];
        p = *e ? e + 1 : e;
    }
    return OK;
}

static int cterm_color(KeyState* ks, int is_fg, const char* arg) {
    HighlightGroup* g = hlg_group(ks->id);
    // With init, a part the user set is left alone and OK is returned. Without init, the part is
    // marked as the user's.
    if (ks->init && (g->set_by_user & HLG_SET_CTERM)) return OK;
    if (!ks->init) g->set_by_user = (int16_t)(g->set_by_user | HLG_SET_CTERM);
    // A bold that came only with an earlier bright foreground is removed before a new foreground
    // is set.
    if (is_fg && g->cterm_bold_added) {
        g->cterm_mode = (int16_t)(g->cterm_mode & ~HLG_BOLD);
        g->cterm_bold_added = FALSE;
    }
    int color;
    int bold = FALSE;
    // The number of colours from the t_Co code; 0 when the code is empty or not a number.
    int colors = atoi(tc_code(TC_Co));
    // A value starting with a digit is taken as a colour number as it stands, with no 8- or
    // 16-colour mapping.
    if (is_digit((uint8_t)arg[0])) {
        color = atoi(arg);
    } else if (strcasecmp(arg, "fg") == 0 || strcasecmp(arg, "bg") == 0) {
        // fg and bg take the Normal group's colour-terminal colours. These are stored + 1, so 0
        // means Normal has none, which is an error.
        int normal = arg[0] == 'f' || arg[0] == 'F' ? hlg_state.normal_cterm_fg : hlg_state.normal_cterm_bg;
        if (!normal) {
            mp_error(arg[0] == 'f' || arg[0] == 'F' ? "FG color unknown" : "BG color unknown");
            return FAIL;
        }
        color = normal - 1;
    } else {
        const CtermColor* found = nullptr;
        for (const CtermColor& c : cterm_colors)
            if (strcasecmp(arg, c.name) == 0) found = &c;
        if (!found) {
            mp_error_str("Color name or number not recognized: %s", arg);
            return FAIL;
        }
        color = found->color16;
        // On 8 colours, a bright colour becomes bold plus its dark colour. LightRed has color8 9,
        // so as a foreground it gets bold and colour 9 & 7 = 1; as a background it only drops the
        // bright bit.
        if (colors == 8) {
            color = found->color8;
            if (is_fg && color >= 0 && (color & 8)) bold = TRUE;
            if (color >= 0) color &= 7;
        } else if (colors == 16) {
            // With 16 colours, a set-foreground code (t_AF, else t_Sf) ending in 'm' switches to
            // the 8-colour numbering.
            const char* af = *tc_code(TC_AF) ? tc_code(TC_AF) : tc_code(TC_Sf);
            size_t n = strlen(af);
            if (n && af[n - 1] == 'm') color = found->color8;
        }
    }
    if (bold) {
        g->cterm_mode = (int16_t)(g->cterm_mode | HLG_BOLD);
        g->cterm_bold_added = TRUE;
    }
    // Stored + 1, so NONE (-1) becomes 0, meaning not set.
    int16_t value = (int16_t)(color + 1);
    if (is_fg)
        g->cterm_fg = value;
    else
        g->cterm_bg = value;
    // For the Normal group, a real colour also becomes the terminal's normal colour, sent at once
    // while the full screen is active.
    if (ks->is_normal && color >= 0) {
        if (is_fg) {
            hlg_state.normal_cterm_fg = value;
            hlg_state.normal_fg_bold_added = (int16_t)bold;
            if (full_screen_active) tc_fg_color(color);
        } else {
            hlg_state.normal_cterm_bg = value;
            if (full_screen_active) tc_bg_color(color);
            // Guesses the background: below 16 colours, 0 and 4 count as dark; otherwise 0 to 6
            // and 8 do. For example, ctermbg=DarkBlue on 16 colours gives 1, which is dark, so
            // hlg_command later sets 'background' to "dark".
            int dark = colors < 16 ? (color == 0 || color == 4) : (color <= 6 || color == 8);
            ks->set_background = dark ? 1 : 2;
        }
        scr_request_redraw(REDRAW_CLEAR);
    }
    return OK;
}

static void gui_color(KeyState* ks, int is_fg, const char* arg) {
    HighlightGroup* g = hlg_group(ks->id);
    if (ks->init && (g->set_by_user & HLG_SET_GUI)) return;
    if (!ks->init) g->set_by_user = (int16_t)(g->set_by_user | HLG_SET_GUI);
    int is_none = strcasecmp(arg, "NONE") == 0;
    int32_t color = hlg_gui_color(arg);
    // While the GUI runs, a name it cannot resolve changes nothing. Without the GUI, the name is
    // kept so that hlg_gui_started can resolve it later.
    if (color == -1 && gui.in_use && !is_none) return;
    // NONE clears the name, and its colour of -1 is stored as 0.
    char* name = is_none ? nullptr : text_save(arg);
    if (is_fg) {
        g->gui_fg = color + 1;
        mem_free(g->gui_fg_name);
        g->gui_fg_name = name;
    } else {
        g->gui_bg = color + 1;
        mem_free(g->gui_bg_name);
        g->gui_bg_name = name;
    }
}

// The value of "start" and "stop": key notation, or "t_" code names.
static int term_code_value(const char* arg, char** out) {
    *out = nullptr;
    // NONE gives a null code, which removes the start or stop.
    if (strcasecmp(arg, "NONE") == 0) return OK;
    char buf[TERM_CODE_MAX + 1];
    // A value not starting with "t_" is key notation translated to its bytes, cut to TERM_CODE_MAX
    // bytes by snprintf.
    if (strncmp(arg, "t_", 2) != 0) {
        char* alloc = nullptr;
        const char* t = key_translate(arg, &alloc, FALSE, FALSE);
        snprintf(buf, sizeof buf, "%s", t);
        mem_free(alloc);
    } else {
        buf[0] = 0;
        const char* p = arg;
        // A comma-separated list of terminal code names whose values are joined in order. A name
        // without a value adds nothing, and each name is cut to 39 characters.
        while (*p) {
            const char* e = p;
            while (*e && *e != ',') ++e;
            char name[40];
            snprintf(name, sizeof name, "%.*s", (int)(e - p), p);
            const char* value = terminal_above.term_code_option(name);
            if (value && *value) {
                // The joined codes must stay below TERM_CODE_MAX - 1 bytes, or the whole value is
                // refused.
                if (strlen(buf) + strlen(value) >= TERM_CODE_MAX - 1) {
                    mp_error_str("terminal code too long: %s", arg);
                    return FAIL;
                }
                strcat(buf, value);
            }
            p = *e ? e + 1 : e;
        }
    }
    *out = text_save(buf);
    return OK;
}

static int font_key(KeyState* ks, const char* arg) {
    HighlightGroup* g = hlg_group(ks->id);
    // The old font is always freed, and a new one is loaded only while the GUI runs. The name is
    // still kept so that hlg_gui_started can load the font later. NONE gives no font and no name.
    if (g->font) gui_calls.free_font(g->font);
    g->font = gui.in_use ? hlg_gui_font(arg) : 0;
    mem_free(g->font_name);
    g->font_name = strcasecmp(arg, "NONE") == 0 ? nullptr : text_save(arg);
    // For the Normal group, the name also becomes the GUI's text font.
    if (ks->is_normal && gui.in_use && g->font_name) gui_calls.load_font(g->font_name);
    return OK;
}

// One key with its argument; OK or FAIL (reported).
static int set_key(KeyState* ks, const char* key, const char* given_key, const char* arg) {
    HighlightGroup* g = hlg_group(ks->id);
    int bit = 0;
    int16_t* mode_field = nullptr;
    // key is upper case here, so "cterm", "Cterm" and "CTERM" all match.
    if (strcmp(key, "TERM") == 0) {
        bit = HLG_SET_TERM;
        mode_field = &g->term_mode;
    } else if (strcmp(key, "CTERM") == 0) {
        bit = HLG_SET_CTERM;
        mode_field = &g->cterm_mode;
    } else if (strcmp(key, "GUI") == 0) {
        bit = HLG_SET_GUI;
        mode_field = &g->gui_mode;
    }
    if (mode_field) {
        int mode;
        // The value is checked before the init test, so a bad mode list is an error even in a
        // default row.
        if (mode_list(arg, &mode) == FAIL) return FAIL;
        if (ks->init && (g->set_by_user & bit)) return OK;
        if (!ks->init) g->set_by_user = (int16_t)(g->set_by_user | bit);
        *mode_field = (int16_t)mode;
        // An explicit cterm mode replaces any bold that a bright colour added, so a later ctermfg
        // does not remove the user's bold.
        if (bit == HLG_SET_CTERM) g->cterm_bold_added = FALSE;
        return OK;
    }
    if (strcmp(key, "FONT") == 0) return font_key(ks, arg);
    // key[5] is 'F' in CTERMFG and 'B' in CTERMBG; key[3] does the same for GUIFG and GUIBG.
    if (strcmp(key, "CTERMFG") == 0 || strcmp(key, "CTERMBG") == 0) return cterm_color(ks, key[5] == 'F', arg);
    if (strcmp(key, "GUIFG") == 0 || strcmp(key, "GUIBG") == 0) {
        gui_color(ks, key[3] == 'F', arg);
        return OK;
    }
    if (strcmp(key, "START") == 0 || strcmp(key, "STOP") == 0) {
        char* value;
        if (term_code_value(arg, &value) == FAIL) return FAIL;
        g = hlg_group(ks->id);
        if (!ks->init) g->set_by_user = (int16_t)(g->set_by_user | HLG_SET_TERM);
        // key[2] is 'A' in START and 'O' in STOP.
        char** field = key[2] == 'A' ? &g->term_start : &g->term_stop;
        mem_free(*field);
        *field = value;
        return OK;
    }
    mp_error_str("Illegal argument: %s", given_key);
    return FAIL;
}

// Parses "key=arg" pairs from p; stops at the first error.
static void process_keys(KeyState* ks, const char* p) {
    // Keys are cut to 39 characters and arguments to 255.
    char key[40];
    char given_key[40];
    char arg[256];
    p = skip_white(p);
    while (*p && !ks->error) {
        // The key, up to white space or "=".
        const char* k = p;
        while (*p && !is_white_char((uint8_t)*p) && *p != '=') ++p;
        // An empty key means the item begins with "=".
        if (p == k) {
            mp_error_str("unexpected equal sign: %s", k);
            ks->error = TRUE;
            break;
        }
        snprintf(given_key, sizeof given_key, "%.*s", (int)(p - k), k);
        snprintf(key, sizeof key, "%s", given_key);
        text_upper(key);
        // A lone NONE key (with no "=") clears the whole group, unless defaults are being applied
        // and the user set any part of it. A user's NONE marks every part as set, so later
        // defaults keep the group empty.
        if (strcmp(key, "NONE") == 0) {
            HighlightGroup* g = hlg_group(ks->id);
            if (!(ks->init && g->set_by_user)) {
                if (!ks->init) g->set_by_user = (int16_t)(g->set_by_user | HLG_SET_TERM | HLG_SET_CTERM | HLG_SET_GUI);
                clear_group(g);
            }
            p = skip_white(p);
            continue;
        }
        // "=" and the argument.
        p = skip_white(p);
        if (*p != '=') {
            mp_error_str("missing equal sign: %s", k);
            ks->error = TRUE;
            break;
        }
        p = skip_white(p + 1);
        const char* a = p;
        int len;
        // An argument in single quotes may contain spaces: guifg='Light Blue' gives Light Blue. A
        // missing closing quote takes the rest of the line.
        if (*p == '\'') {
            a = ++p;
            while (*p && *p != '\'') ++p;
            len = (int)(p - a);
            if (*p) ++p;
        } else {
            while (*p && !is_white_char((uint8_t)*p)) ++p;
            len = (int)(p - a);
        }
        // An empty argument, as in "guifg=''", is an error.
        if (len == 0) {
            mp_error_str("missing argument: %s", k);
            ks->error = TRUE;
            break;
        }
        snprintf(arg, sizeof arg, "%.*s", len, a);
        if (set_key(ks, key, given_key, arg) == FAIL) {
            ks->error = TRUE;
            break;
        }
        HighlightGroup* g = hlg_group(ks->id);
        // Each key that is set removes the group's link, except while defaults run on a group
        // whose link the user set.
        if (!(ks->init && (g->set_by_user & HLG_SET_LINK))) g->link = 0;
        p = skip_white(p);
    }
}

// ---------------------------------------------------------------------------
// The command

void hlg_command(const char* line, int force, int init) {
    line = skip_white(line);
    if (*line == 0) {
        // With no arguments, every group is listed in id order, stopping early on an interrupt.
        for (int id = 1; id <= hlg_state.groups.len && !main_flags.interrupt_pending; ++id) list_group(id);
        return;
    }
    const char* name_end = skip_to_white(line);
    int name_len = (int)(name_end - line);
    const char* rest = skip_white(name_end);

    // The first word selects "link" or "clear" (in any case); otherwise it is a group name.
    if (name_len == 4 && strncasecmp(line, "link", 4) == 0) {
        link_command(rest, force, init);
        return;
    }
    if (name_len == 5 && strncasecmp(line, "clear", 5) == 0) {
        // "clear" needs a group name. A name that is not found creates an empty group, and any
        // words after the name are ignored.
        if (*rest == 0) {
            mp_error("Cannot clear all highlight groups");
            return;
        }
        const char* gname_end = skip_to_white(rest);
        int id = hlg_check_group(rest, (int)(gname_end - rest));
        if (id) clear_group(hlg_group(id));
        // Recomputes the attribute numbers, which clear_group left at 0.
        hlg_group_changed(id);
        scr_request_redraw_all(REDRAW_ALL_LINES);
        hlg_state.occasions_due = TRUE;
        return;
    }
    // A group name alone lists that group. An unknown name is an error and creates nothing.
    if (*rest == 0) {
        int id = hlg_find_len(line, name_len);
        if (!id) {
            char name[200];
            snprintf(name, sizeof name, "%.*s", name_len, line);
            mp_error_str("highlight group not found: %s", name);
            return;
        }
        list_group(id);
        return;
    }

    // groups_before lets an error remove the group this command created, taking it from the end. A
    // group that already existed keeps the keys set before the error.
    int groups_before = hlg_state.groups.len;
    KeyState ks = {};
    ks.id = hlg_check_group(line, name_len);
    if (!ks.id) return;
    ks.init = init;
    ks.is_normal = strcmp(hlg_group(ks.id)->name_upper, "NORMAL") == 0;
    process_keys(&ks, rest);

    if (ks.error && hlg_state.groups.len > groups_before) {
        hlg_remove_last_group();
        return;
    }
    // The Normal group's attribute numbers stay 0. With the GUI running, every group's GUI colours
    // are resolved again from Normal's colours.
    if (ks.is_normal) {
        HighlightGroup* g = hlg_group(ks.id);
        g->term_attr = g->cterm_attr = g->gui_attr = 0;
        if (gui.in_use) hlg_gui_started();
    } else {
        hlg_group_changed(ks.id);
    }
    // If a Normal ctermbg changes 'background', the background-dependent defaults are applied
    // again. They run with init set, so parts the user set stay.
    if (ks.set_background) {
        const char* bg = ks.set_background == 1 ? "dark" : "light";
        if (!p_background || strcmp(p_background, bg) != 0) {
            terminal_above.set_string_option("background", bg, TRUE);
            hlg_init_defaults(FALSE);
        }
    }
    scr_request_redraw_all(REDRAW_ALL_LINES);
    hlg_state.occasions_due = TRUE;
}
