// Terminal codes: the built-in terminals, selecting one, checking its codes,
// the key-code table and the recognition of key codes in typed input.
#include "display/termcodes.h"
#include "display/terminal_above.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/screen_private.h"
#include "input/keycodes.h"
#include "os/os_services.h"
#include "util/chars.h"
#include "util/memory.h"

#define ESC "\x1b"
#define CTRL_H 8
#define DEL 127

const char* const tc_code_names[TC_COUNT] = {
    "",   "ce", "al", "AL", "dl", "DL", "cs", "cl", "cd", "da", "db", "v" "i", "ve",
    "vs", "me", "mr", "md", "se", "so", "ZH", "ZR", "ue", "us", "ms", "cm", "sr",
    "RI", "vb", "ks", "ke", "ti", "te", "bc", "CS", "Co", "Sf", "Sb", "xs", "mb",
    "AF", "AB", "le", "nd", "IS", "IE", "ts", "fs", "WP", "WS", "RV", "op",
};

const char* tc_code(int index) {
    if (index <= 0 || index >= TC_COUNT || term_codes[index] == nullptr) return "";
    return term_codes[index];
}

// The option code owns the values of the terminal-code options.
void tc_store_through_options(int index, const char* value) {
    char name[5] = {'t', '_', tc_code_names[index][0], tc_code_names[index][1], 0};
    terminal_above.set_string_option(name, value, TRUE);
}

void (*tc_code_store)(int index, const char* value) = tc_store_through_options;

static void set_code(int index, const char* value) {
    if (strcmp(tc_code(index), value) != 0 || term_codes[index] == nullptr) tc_code_store(index, value);
}

// --- The built-in terminals ------------------------------------------------

// One entry of the table of built-in terminals: code 0 starts a terminal and
// `text` is its name; a code below 256 is a terminal-code index, a larger
// one a key code given by its two name bytes.
struct BuiltinEntry {
    int code;
    const char* text;
};

static const BuiltinEntry builtin_terms[] = {
    {0, "gui"},
    {TC_ce, ESC "|$"},
    {TC_al, ESC "|i"},
    {TC_AL, ESC "|%dI"},
    {TC_dl, ESC "|d"},
    {TC_DL, ESC "|%dD"},
    {TC_cs, ESC "|%d;%dR"},
    {TC_cl, ESC "|C"},
    {TC_me, ESC "|31H"},
    {TC_mr, ESC "|1h"},
    {TC_md, ESC "|2h"},
    {TC_se, ESC "|16H"},
    {TC_so, ESC "|16h"},
    {TC_ue, ESC "|8H"},
    {TC_us, ESC "|8h"},
    {TC_ZR, ESC "|4H"},
    {TC_ZH, ESC "|4h"},
    {TC_vb, ESC "|f"},
    {TC_ms, "y"},
    {TC_le, "\b"},
    {TC_nd, "\f"},
    {TC_cm, ESC "|%d;%dM"},

    {0, "ansi"},
    {TC_ce, ESC "[K"},
    {TC_al, ESC "[L"},
    {TC_AL, ESC "[%dL"},
    {TC_dl, ESC "[M"},
    {TC_DL, ESC "[%dM"},
    {TC_cl, ESC "[H" ESC "[2J"},
    {TC_me, ESC "[0m"},
    {TC_mr, ESC "[7m"},
    {TC_ms, "y"},
    {TC_le, "\b"},
    {TC_cm, ESC "[%i%d;%dH"},
    {TC_RI, ESC "[%dC"},

    {0, "xterm"},
    {TC_ce, ESC "[K"},
    {TC_al, ESC "[L"},
    {TC_AL, ESC "[%dL"},
    {TC_dl, ESC "[M"},
    {TC_DL, ESC "[%dM"},
    {TC_cl, ESC "[H" ESC "[2J"},
    {TC_mr, ESC "[7m"},
    {TC_ms, "y"},
    {TC_le, "\b"},
    {TC_cm, ESC "[%i%d;%dH"},
    {TC_RI, ESC "[%dC"},
    {TC_cs, ESC "[%i%d;%dr"},
    {TC_cd, ESC "[J"},
    {TC_me, ESC "[m"},
    {TC_md, ESC "[1m"},
    {TC_ue, ESC "[m"},
    {TC_us, ESC "[4m"},
    {TC_sr, ESC "M"},
    {TC_ks, ESC "[?1h" ESC "="},
    {TC_ke, ESC "[?1l" ESC ">"},
    {TC_IS, ESC "]1;"},
    {TC_IE, "\a"},
    {TC_ts, ESC "]2;"},
    {TC_fs, "\a"},
    {TC_WS, ESC "[8;%d;%dt"},
    {TC_WP, ESC "[3;%d;%dt"},
    {TC_RV, ESC "[>c"},
    {KEY_UP, ESC "OA"},
    {KEY_DOWN, ESC "OB"},
    {KEY_RIGHT, ESC "OC"},
    {KEY_LEFT, ESC "OD"},
    {KEY_S_UP, ESC "O2A"},
    {KEY_S_DOWN, ESC "O2B"},
    {KEY_S_RIGHT, ESC "O2C"},
    {KEY_S_LEFT, ESC "O2D"},
    {key_extra_function(1), ESC "OP"},
    {key_extra_function(2), ESC "OQ"},
    {key_extra_function(3), ESC "OR"},
    {key_extra_function(4), ESC "OS"},
    {key_function(1), ESC "[11~"},
    {key_function(2), ESC "[12~"},
    {key_function(3), ESC "[13~"},
    {key_function(4), ESC "[14~"},
    {key_function(5), ESC "[15~"},
    {key_function(6), ESC "[17~"},
    {key_function(7), ESC "[18~"},
    {key_function(8), ESC "[19~"},
    {key_function(9), ESC "[20~"},
    {key_function(10), ESC "[21~"},
    {key_function(11), ESC "[23~"},
    {key_function(12), ESC "[24~"},
    {key_shift_extra_function(1), ESC "O2P"},
    {key_shift_extra_function(2), ESC "O2Q"},
    {key_shift_extra_function(3), ESC "O2R"},
    {key_shift_extra_function(4), ESC "O2S"},
    {key_shift_function(1), ESC "[11;2~"},
    {key_shift_function(2), ESC "[12;2~"},
    {key_shift_function(3), ESC "[13;2~"},
    {key_shift_function(4), ESC "[14;2~"},
    {key_shift_function(5), ESC "[15;2~"},
    {key_shift_function(6), ESC "[17;2~"},
    {key_shift_function(7), ESC "[18;2~"},
    {key_shift_function(8), ESC "[19;2~"},
    {key_shift_function(9), ESC "[20;2~"},
    {key_shift_function(10), ESC "[21;2~"},
    {key_shift_function(11), ESC "[23;2~"},
    {key_shift_function(12), ESC "[24;2~"},
    {KEY_HELP, ESC "[28~"},
    {KEY_UNDO, ESC "[26~"},
    {KEY_INS, ESC "[2~"},
    {KEY_HOME, ESC "[7~"},
    {KEY_K_HOME, ESC "[1~"},
    {KEY_X_HOME, ESC "OH"},
    {KEY_S_HOME, ESC "O2H"},
    {KEY_END, ESC "[8~"},
    {KEY_K_END, ESC "[4~"},
    {KEY_X_END, ESC "OF"},
    {KEY_S_END, ESC "O2F"},
    {KEY_PAGEUP, ESC "[5~"},
    {KEY_PAGEDOWN, ESC "[6~"},
    {KEY_K_PLUS, ESC "Ok"},
    {KEY_K_MINUS, ESC "Om"},
    {KEY_K_DIVIDE, ESC "Oo"},
    {KEY_K_MULTIPLY, ESC "Oj"},
    {KEY_K_ENTER, ESC "OM"},
    {key_function(10), ESC "[10~"},
    {key_function(13), ESC "[25~"},
    {key_function(16), ESC "[29~"},
    {key_function(17), ESC "[31~"},
    {key_function(18), ESC "[32~"},
    {key_function(19), ESC "[33~"},
    {key_function(20), ESC "[34~"},

    {0, "dumb"},
    {TC_cl, "\f"},
    {TC_cm, ESC "[%i%d;%dH"},

    {-1, nullptr},
};

const char* const tc_builtin_names[] = {"gui", "ansi", "xterm", "dumb", nullptr};

static const char* without_prefix(const char* name) {
    if (name && strncmp(name, "builtin_", 8) == 0) return name + 8;
    return name ? name : "";
}

int tc_is_gui_term(const char* name) {
    return name && (strcmp(name, "builtin_gui") == 0 || strcmp(name, "gui") == 0);
}

int tc_builtin_lookup(const char* name) {
    name = without_prefix(name);
    for (int i = 0; builtin_terms[i].code >= 0; ++i)
        if (builtin_terms[i].code == 0 && strcmp(builtin_terms[i].text, name) == 0) return i;
    return -1;
}

static void key_name_of(int key, char* name) {
    name[0] = (char)KEY_B1(key);
    name[1] = (char)KEY_B2(key);
    name[2] = 0;
}

int tc_load_builtin(const char* name) {
    int i = tc_builtin_lookup(name);
    if (i < 0) return FAIL;
    for (++i; builtin_terms[i].code > 0; ++i) {
        const BuiltinEntry& e = builtin_terms[i];
        if (e.code < 256) {
            // An earlier entry of the same terminal wins.
            if (*tc_code(e.code) == 0) tc_code_store(e.code, e.text);
        } else {
            char key_name[3];
            key_name_of(e.code, key_name);
            if (tc_find_code(key_name) < 0) tc_add_code(key_name, e.text);
        }
    }
    return OK;
}

// While the editor starts, an unknown terminal falls back to this one.
#define DEFAULT_TERM "win32"

static void list_builtin_terminals(const char* name) {
    fprintf(stderr, "\n'%s' not known. Available builtin terminals are:\n", name);
    for (int i = 0; tc_builtin_names[i]; ++i) fprintf(stderr, "    %s\n", tc_builtin_names[i]);
}

int tc_select_terminal(const char* name) {
    if (tc_builtin_lookup(name) < 0) {
        list_builtin_terminals(without_prefix(name));
        if (!scr_in_startup()) {
            // The list went past the screen: position unknown, let the user
            // read it.
            scr_forget_cursor();
            mp_hit_return_prompt(TRUE);
            return FAIL;
        }
        fprintf(stderr, "defaulting to '" DEFAULT_TERM "'\n");
        fflush(stderr);
        os_delay(2000L);
        terminal_above.set_string_option("term", DEFAULT_TERM, TRUE);
        name = DEFAULT_TERM;
        // The default is not a built-in terminal of this edition either:
        // there is nothing left to fall back to.
        if (tc_builtin_lookup(name) < 0) return FAIL;
    }
    tc_flush();
    for (int i = 1; i < TC_COUNT; ++i) set_code(i, "");
    tc_load_builtin(name);

    if (tc_is_gui_term(name)) {
        // The GUI starts when its terminal is selected; in this edition it
        // is started by the GUI's own start, which selects this terminal.
        if (!gui.in_use) return FAIL;
    }
    set_code(TC_CS, strcmp(without_prefix(name), "pcterm") == 0 ? "yes" : "");

    if (!gui.in_use) {
        if (tc_find_code("kb") < 0) tc_add_code("kb", "\b");
        int kb = tc_find_code("kb");
        const char* bs = kb >= 0 ? tc_code_string(kb) : "";
        if (tc_find_code("kD") < 0 && !(bs[0] == DEL && bs[1] == 0)) tc_add_code("kD", "\x7f");
    }

    tc_test(TRUE);
    full_screen_active = TRUE;
    terminal_above.term_defaults_from_current();
    if (!scr_in_startup()) {
        tc_start_fullscreen();
        // (The mouse is set up for the new terminal here once mouse
        // support for terminals exists; the GUI handles its own mouse.)
    }

    // The size comes from the GUI; 80 x 24 when it gives none.
    int width = scr_grid.columns, height = scr_grid.rows;
    if (tc_query_size() == OK) {
        width = scr_grid.columns;
        height = scr_grid.rows;
    } else {
        width = 80;
        height = 24;
    }
    tc_apply_size(width, height, FALSE);
    return OK;
}

void tc_init_term(const char* name) {
    if (name == nullptr || *name == 0) name = DEFAULT_TERM;
    // (The defaults of 'term' and 'ttytype' follow the option code's
    // handling of defaults.)
    terminal_above.set_string_option("term", name, TRUE);
    tc_select_terminal(name);
}

// --- Checking the codes ----------------------------------------------------

// Set when the possible first bytes of key codes must be collected again.
static int16_t first_bytes_stale = TRUE;
static uint8_t first_bytes[256];

// The terminal can clear to the end of the display.
int16_t tc_can_clear_display;
int16_t mouse_screen_row;
int16_t mouse_screen_col;

static void empty_both(int a, int b) {
    if (*tc_code(a) == 0 || *tc_code(b) == 0) {
        set_code(a, "");
        set_code(b, "");
    }
}

void tc_test(int pairs) {
    if (*tc_code(TC_cm) == 0)
        mp_error_str("terminal capability %s required", "cm");
    else if (*tc_code(TC_cl) == 0)
        mp_error_str("terminal capability %s required", "cl");
    tc_can_clear_display = *tc_code(TC_cd) != 0;

    if (pairs) {
        if (*tc_code(TC_me) == 0) {
            set_code(TC_mr, "");
            set_code(TC_md, "");
            set_code(TC_mb, "");
        }
        empty_both(TC_so, TC_se);
        empty_both(TC_us, TC_ue);
        empty_both(TC_ZH, TC_ZR);
        if (*tc_code(TC_ve) == 0) set_code(TC_hide_cursor, "");

        // Modes that are missing are made from others.
        if (*tc_code(TC_me) == 0) {
            set_code(TC_me, tc_code(TC_se));
            set_code(TC_mr, tc_code(TC_so));
            set_code(TC_md, tc_code(TC_so));
        }
        if (*tc_code(TC_so) == 0) {
            set_code(TC_se, tc_code(TC_me));
            set_code(TC_so, *tc_code(TC_mr) ? tc_code(TC_mr) : tc_code(TC_md));
        }
        if (*tc_code(TC_ZH) == 0) {
            set_code(TC_ZR, tc_code(TC_me));
            set_code(TC_ZH, *tc_code(TC_mr) ? tc_code(TC_mr) : tc_code(TC_md));
        }
        empty_both(TC_Sf, TC_Sb);
        empty_both(TC_AF, TC_AB);
        if (*tc_code(TC_Sf) == 0 && *tc_code(TC_AF) == 0) set_code(TC_Co, "");
    }
    // 'weirdinvert' follows whether overwriting erases standout.
    p_weirdinvert = *tc_code(TC_xs) != 0;
    first_bytes_stale = TRUE;
}

// --- The key-code table ------------------------------------------------------

struct KeyCodeEntry {
    char name[2];
    char* code;      // owned
    int16_t length;
};

static GrowArray key_codes = {0, 0, (int16_t)sizeof(KeyCodeEntry), 20, nullptr};

static KeyCodeEntry* entries() { return (KeyCodeEntry*)key_codes.data; }

static int name_order(const char* a, const char* b) {
    if (a[0] != b[0]) return (uint8_t)a[0] - (uint8_t)b[0];
    return (uint8_t)a[1] - (uint8_t)b[1];
}

int tc_find_code(const char* name) {
    for (int i = 0; i < key_codes.len; ++i) {
        if (name_order(entries()[i].name, name) == 0) return i;
    }
    return -1;
}

const char* tc_code_string(int index) {
    if (index < 0 || index >= key_codes.len) return nullptr;
    return entries()[index].code;
}

void tc_remove_code(const char* name) {
    int i = tc_find_code(name);
    if (i < 0) return;
    mem_free(entries()[i].code);
    memmove(entries() + i, entries() + i + 1, (size_t)(key_codes.len - i - 1) * sizeof(KeyCodeEntry));
    --key_codes.len;
    ++key_codes.room;
    first_bytes_stale = TRUE;
}

void tc_add_code(const char* name, const char* string) {
    if (*string == 0) {
        tc_remove_code(name);
        return;
    }
    char* code = text_save(string);
    if (!code) return;
    int i = tc_find_code(name);
    if (i >= 0) {
        mem_free(entries()[i].code);
    } else {
        if (grow_ensure(&key_codes, 1) == FAIL) {
            mem_free(code);
            return;
        }
        for (i = 0; i < key_codes.len && name_order(entries()[i].name, name) < 0; ++i) {
        }
        memmove(entries() + i + 1, entries() + i, (size_t)(key_codes.len - i) * sizeof(KeyCodeEntry));
        ++key_codes.len;
        --key_codes.room;
        entries()[i].name[0] = name[0];
        entries()[i].name[1] = name[1];
    }
    entries()[i].code = code;
    entries()[i].length = (int16_t)strlen(code);
    first_bytes_stale = TRUE;
}

void tc_clear_codes() {
    for (int i = 0; i < key_codes.len; ++i) mem_free(entries()[i].code);
    grow_clear(&key_codes);
    grow_init(&key_codes, (int)sizeof(KeyCodeEntry), 20);
    first_bytes_stale = TRUE;
}

int tc_key_at(const char* text, int* length) {
    for (int i = 0; i < key_codes.len; ++i) {
        KeyCodeEntry* e = entries() + i;
        if (strncmp(text, e->code, (size_t)e->length) == 0) {
            if (length) *length = e->length;
            return (uint8_t)e->name[0] + 256 * (uint8_t)e->name[1];
        }
    }
    return 0;
}

// The code of key `name` in the built-in entry of the current terminal.
static const char* builtin_key_code(const char* name) {
    int i = tc_builtin_lookup(p_term);
    if (i < 0) return nullptr;
    int key = KEY_CODE(name[0], name[1]);
    for (++i; builtin_terms[i].code > 0; ++i)
        if (builtin_terms[i].code == key) return builtin_terms[i].text;
    return nullptr;
}

int tc_code_at(const char* name, int force) {
    if (gui.in_use) {
        // The GUI produces the keys it knows itself: those with a name.
        return key_table_index(KEY_CODE(name[0], name[1])) >= 0 ? OK : FAIL;
    }
    if (!force && tc_find_code(name) >= 0) return OK;
    const char* code = builtin_key_code(name);
    if (code) {
        tc_add_code(name, code);
        return OK;
    }
    if (source_state.source_name == nullptr) {
        char two[3] = {name[0], name[1], 0};
        mp_error_str("No \"%s\" entry in termcap", two);
    }
    return FAIL;
}

// --- Listing the key codes ---------------------------------------------------

// Cells of an entry as listed: the name part padded to 17, then the code.
static int entry_width(const KeyCodeEntry* e) {
    int cells = 0;
    for (int i = 0; i < e->length; ++i) cells += char_cells((uint8_t)e->code[i]);
    return 17 + cells;
}

static void pad_to(int col) {
    while (mp_state.col < col && mp_state.col < scr_grid.columns - 1) mp_putc(' ');
}

static void show_entry(const KeyCodeEntry* e) {
    int start = mp_state.col;
    if (is_print_char((uint8_t)e->name[0]) && is_print_char((uint8_t)e->name[1])) {
        char t[5] = {'t', '_', e->name[0], e->name[1], 0};
        mp_puts(t);
    } else {
        mp_puts("    ");
    }
    mp_putc(' ');
    const char* key_name = key_to_name(KEY_CODE(e->name[0], e->name[1]), 0);
    if (key_name[1] != 't') mp_puts(key_name);
    pad_to(start + 17);
    if (e->code)
        mp_put_trans(e->code);
    else
        mp_puts("NULL");
}

void tc_show_code(int index) {
    if (index >= 0 && index < key_codes.len) show_entry(entries() + index);
}

void tc_list_codes() {
    mp_puts_heading("\n--- Terminal keys ---");
    // The short entries first, in columns running down, then the rest.
    int columns = (scr_grid.columns + 2) / 27;
    if (columns < 1) columns = 1;
    int short_count = 0;
    for (int i = 0; i < key_codes.len; ++i)
        if (entry_width(entries() + i) <= 25) ++short_count;
    int* order = (int*)mem_alloc((key_codes.len + 1) * (int32_t)sizeof(int), TRUE);
    if (!order) return;
    int n = 0;
    for (int i = 0; i < key_codes.len; ++i)
        if (entry_width(entries() + i) <= 25) order[n++] = i;
    int rows = (short_count + columns - 1) / columns;
    for (int row = 0; row < rows && !main_flags.interrupt_pending; ++row) {
        mp_putc('\n');
        for (int col = 0; col < columns; ++col) {
            int k = row + col * rows;
            if (k >= short_count) break;
            pad_to(col * 27);
            show_entry(entries() + order[k]);
        }
    }
    for (int i = 0; i < key_codes.len && !main_flags.interrupt_pending; ++i) {
        if (entry_width(entries() + i) <= 25) continue;
        mp_putc('\n');
        show_entry(entries() + i);
    }
    mem_free(order);
}

// --- Recognising key codes -------------------------------------------------

static void collect_first_bytes() {
    memset(first_bytes, 0, sizeof first_bytes);
    for (int i = 0; i < key_codes.len; ++i) first_bytes[(uint8_t)entries()[i].code[0]] = 1;
    if (gui.in_use) first_bytes[KEY_GUI_LEAD] = 1;
    first_bytes_stale = FALSE;
}

// The button of the last mouse press, for drags and releases.
static int16_t last_mouse_button;

// Reads one byte of a mouse code at p (at most avail bytes): an escaped lead
// byte (lead, 0xFE, "X") stands for 0x80. Returns the bytes used, 0 when
// more input is needed.
static int mouse_byte(const uint8_t* p, int avail, int* value) {
    if (avail < 1) return 0;
    if ((p[0] == KEY_LEAD || p[0] == KEY_GUI_LEAD) && avail >= 2 && p[1] == KEY_SUB_LEAD) {
        if (avail < 3) return 0;
        *value = KEY_LEAD;
        return 3;
    }
    if ((p[0] == KEY_LEAD || p[0] == KEY_GUI_LEAD) && avail < 2) return 0;
    *value = p[0];
    return 1;
}

// A terminal's answer to the version request: ESC "[", optionally ">",
// digits and ";", ending in "c". Returns its length, 0 when it is no such
// answer, -1 when it may still become one.
static int version_answer_length(const uint8_t* p, int len) {
    if (len < 2) return -1;
    if (p[0] != 0x1b || p[1] != '[') return 0;
    int j = 2;
    if (j < len && p[j] == '>') ++j;
    for (; j < len; ++j) {
        if (p[j] == 'c') return j + 1;
        if (!is_digit(p[j]) && p[j] != ';') return 0;
    }
    return -1;
}

static void note_version_answer(const uint8_t* p, int len) {
    if (len < 3 || p[2] != '>') return;
    int semicolons = 0;
    for (int j = 0; j < len; ++j)
        if (p[j] == ';') ++semicolons;
    if (semicolons != 2) return;
    const char* s = (const char*)memchr(p, ';', (size_t)len);
    if (s && atoi(s + 1) > 94) terminal_above.set_string_option("ttymouse", "xterm2", TRUE);
}

static int cpo_has(int flag) { return p_cpoptions && strchr(p_cpoptions, flag) != nullptr; }

// What looking for a code at a place of the input found.
enum CodeFound { CODE_NONE, CODE_MATCH, CODE_INCOMPLETE };

// The key code entry whose code starts the len bytes at tp, at offset in
// the input: its index in *found; CODE_INCOMPLETE when the bytes are the
// start of a code (unless 'cpoptions' has "K" and the code does not start
// the input).
static CodeFound find_entry(const uint8_t* tp, int len, int offset, int* found) {
    int c = tp[0];
    for (int i = 0; i < key_codes.len; ++i) {
        KeyCodeEntry* e = entries() + i;
        if ((uint8_t)e->code[0] != c) continue;
        if (len < e->length) {
            if (memcmp(tp, e->code, (size_t)len) == 0) {
                if (cpo_has('K') && offset > 0) continue;
                return CODE_INCOMPLETE;
            }
            continue;
        }
        if (memcmp(tp, e->code, (size_t)e->length) != 0) continue;
        *found = i;
        // A keypad key gives way to a later entry with the same code.
        if (e->name[0] == 'K' && is_digit((uint8_t)e->name[1])) {
            for (int j = i + 1; j < key_codes.len; ++j) {
                KeyCodeEntry* f = entries() + j;
                if (f->length == e->length && memcmp(f->code, e->code, (size_t)e->length) == 0) {
                    *found = j;
                    break;
                }
            }
        }
        return CODE_MATCH;
    }
    return CODE_NONE;
}

// The key name of the code the len bytes at tp start with, and the code's
// length in *slen: a GUI key, a terminal's key code, or its answer to the
// version request (a key that is ignored).
static CodeFound code_at(const uint8_t* tp, int len, int offset, char* name, int* slen) {
    int c = tp[0];
    if (gui.in_use) {
        if (c != KEY_GUI_LEAD) return CODE_NONE;
        if (len < 3) return CODE_INCOMPLETE;
        name[0] = (char)tp[1];
        name[1] = (char)tp[2];
        *slen = 3;
        return CODE_MATCH;
    }
    int found = -1;
    CodeFound result = find_entry(tp, len, offset, &found);
    if (result == CODE_INCOMPLETE) return result;
    if (result == CODE_MATCH) {
        name[0] = entries()[found].name[0];
        name[1] = entries()[found].name[1];
        *slen = entries()[found].length;
        return CODE_MATCH;
    }
    int answer = c == 0x1b ? version_answer_length(tp, len) : 0;
    if (answer < 0 && !(cpo_has('K') && offset > 0)) return CODE_INCOMPLETE;
    if (answer <= 0) return CODE_NONE;
    note_version_answer(tp, answer);
    name[0] = (char)KEY_B1(KEY_IGNORE);
    name[1] = (char)KEY_B2(KEY_IGNORE);
    *slen = answer;
    return CODE_MATCH;
}

// The mouse code of *slen bytes at tp is followed by the button, column
// and row: reads them (FAIL when they have not all come), sets the mouse
// position, puts the modifiers into out and gives the mouse key in *key.
static int mouse_key(const uint8_t* tp, int len, int* slen, uint8_t* out, int* out_len, int* key) {
    int button, col, row, n;
    int used = *slen;
    if ((n = mouse_byte(tp + used, len - used, &button)) == 0) return FAIL;
    used += n;
    if ((n = mouse_byte(tp + used, len - used, &col)) == 0) return FAIL;
    used += n;
    if ((n = mouse_byte(tp + used, len - used, &row)) == 0) return FAIL;
    used += n;
    *slen = used;
    mouse_screen_col = (int16_t)(col - 33);
    mouse_screen_row = (int16_t)(row - 33);

    int modifiers = 0;
    int is_click = FALSE, is_drag = FALSE;
    int which;
    if ((button & 3) == 3) {
        is_drag = (button & 0x40) != 0;
        which = last_mouse_button;
    } else {
        is_click = TRUE;
        which = button & 3;
        last_mouse_button = (int16_t)which;
        int clicks = ((button >> 6) & 3) + 1;
        if (clicks == 2) modifiers |= MOD_CLICK2;
        if (clicks == 3) modifiers |= MOD_CLICK3;
        if (clicks == 4) modifiers |= MOD_CLICK4;
    }
    if (button & 0x04) modifiers |= MOD_SHIFT;
    if (button & 0x10) modifiers |= MOD_CTRL;
    if (button & 0x08) modifiers |= MOD_ALT;
    if (modifiers) {
        out[(*out_len)++] = KEY_LEAD;
        out[(*out_len)++] = KEY_SUB_MODIFIER;
        out[(*out_len)++] = (uint8_t)modifiers;
    }
    *key = key_mouse_encode(which, is_click, is_drag);
    return OK;
}

int tc_match_codes(int max, char* buf, int buflen, int bufsize) {
    if (first_bytes_stale) collect_first_bytes();
    if (max <= 0 || max > buflen) max = buflen;
    uint8_t* b = (uint8_t*)buf;

    for (int offset = 0; offset < max; ++offset) {
        uint8_t* tp = b + offset;
        int len = buflen - offset;
        int c = tp[0];
        if (c == KEY_LEAD) {
            offset += 2;
            continue;
        }
        if (!first_bytes[c]) continue;
        if (c == 0x1b && (nm_state.edit_state & MODE_INSERT) && !p_esckeys) continue;

        char name[2] = {0, 0};
        int slen = 0;
        CodeFound found = code_at(tp, len, offset, name, &slen);
        if (found == CODE_INCOMPLETE) return -1;
        if (found == CODE_NONE) continue;

        int key = KEY_CODE(name[0], name[1]);
        uint8_t out[6];
        int out_len = 0;
        if (key == KEY_MOUSE) {
            if (mouse_key(tp, len, &slen, out, &out_len, &key) == FAIL) return -1;
        } else if (key == KEY_VSCROLL || key == KEY_HSCROLL) {
            // Several scrollbar events in a row: only the last counts.
            while (len - slen >= 3 && tp[slen] == tp[0] && tp[slen + 1] == tp[1] && tp[slen + 2] == tp[2])
                slen += 3;
        }
        out[out_len++] = KEY_LEAD;
        out[out_len++] = (uint8_t)KEY_B1(key);
        out[out_len++] = (uint8_t)KEY_B2(key);

        int new_len = buflen - slen + out_len;
        if (new_len > bufsize) return 0;   // no room: leave the bytes as they are
        memmove(tp + out_len, tp + slen, (size_t)(len - slen));
        memcpy(tp, out, (size_t)out_len);
        if (new_len < bufsize) b[new_len] = 0;
        return new_len;
    }
    return 0;
}

// --- The input buffer --------------------------------------------------------

// 256 bytes, grown when one message brings more than fits (a mouse press
// and release pair, dropped file names): a byte given is never dropped. The
// buffer counts as full with more than 249 bytes, so that the message loop
// leaves further messages waiting in its queue until the key reader has
// taken some.
constexpr int32_t INPUT_BASE_SIZE = 256;
static char input_base[INPUT_BASE_SIZE];
static char* input_buf = input_base;
static int32_t input_size = INPUT_BASE_SIZE;
static int32_t input_len;

void tc_input_add(const char* bytes, int len) {
    if (len <= 0) return;
    if (input_len + len > input_size) {
        int32_t size = input_size;
        while (size < input_len + len) size *= 2;
        char* bigger = (char*)mem_alloc_report(size);
        if (!bigger) return;
        memcpy(bigger, input_buf, (size_t)input_len);
        if (input_buf != input_base) mem_free(input_buf);
        input_buf = bigger;
        input_size = size;
    }
    memcpy(input_buf + input_len, bytes, (size_t)len);
    input_len += len;
}

int tc_input_full() { return input_len > 249; }

int tc_input_available() { return input_len > 0; }

int tc_input_take(char* buf, int max) {
    int n = input_len < max ? input_len : max;
    if (n <= 0) return 0;
    memcpy(buf, input_buf, (size_t)n);
    memmove(input_buf, input_buf + n, (size_t)(input_len - n));
    input_len -= n;
    if (input_len == 0) tc_input_discard();
    return n;
}

void tc_input_discard() {
    input_len = 0;
    if (input_buf != input_base) mem_free(input_buf);
    input_buf = input_base;
    input_size = INPUT_BASE_SIZE;
}
