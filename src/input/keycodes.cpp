// Key values, their stream form inside strings, and <...> key notation.
#include "input/keycodes.h"

#include <cstring>

#include "core/option_vars.h"
#include "display/termcodes.h"
#include "modes/mouse.h"
#include "util/chars.h"
#include "util/memory.h"

#define CTRL_V 0x16
#define ESC 0x1B

// Pairs a key value with one of its <...> names. A key may have several rows.
struct KeyName {
    int key;
    const char* name;
};

// Several names may give one key; the first is the one written out.
static const KeyName key_names[] = {
    {' ', "Space"},
    {'\t', "Tab"},
    {KEY_TAB, "Tab"},
    {'\n', "NL"},
    {'\n', "NewLine"},
    {'\n', "LineFeed"},
    {'\n', "LF"},
    {'\r', "CR"},
    {'\r', "Return"},
    {KEY_BS, "BS"},
    {KEY_BS, "BackSpace"},
    {ESC, "Esc"},
    {'|', "Bar"},
    {'\\', "Bslash"},
    {KEY_DEL, "Del"},
    {KEY_DEL, "Delete"},
    {KEY_UP, "Up"},
    {KEY_DOWN, "Down"},
    {KEY_LEFT, "Left"},
    {KEY_RIGHT, "Right"},
    {key_function(1), "F1"},
    {key_function(2), "F2"},
    {key_function(3), "F3"},
    {key_function(4), "F4"},
    {key_function(5), "F5"},
    {key_function(6), "F6"},
    {key_function(7), "F7"},
    {key_function(8), "F8"},
    {key_function(9), "F9"},
    {key_function(10), "F10"},
    {key_function(11), "F11"},
    {key_function(12), "F12"},
    {key_function(13), "F13"},
    {key_function(14), "F14"},
    {key_function(15), "F15"},
    {key_function(16), "F16"},
    {key_function(17), "F17"},
    {key_function(18), "F18"},
    {key_function(19), "F19"},
    {key_function(20), "F20"},
    {key_function(21), "F21"},
    {key_function(22), "F22"},
    {key_function(23), "F23"},
    {key_function(24), "F24"},
    {key_function(25), "F25"},
    {key_function(26), "F26"},
    {key_function(27), "F27"},
    {key_function(28), "F28"},
    {key_function(29), "F29"},
    {key_function(30), "F30"},
    {key_function(31), "F31"},
    {key_function(32), "F32"},
    {key_function(33), "F33"},
    {key_function(34), "F34"},
    {key_function(35), "F35"},
    {key_extra_function(1), "xF1"},
    {key_extra_function(2), "xF2"},
    {key_extra_function(3), "xF3"},
    {key_extra_function(4), "xF4"},
    {KEY_HELP, "Help"},
    {KEY_UNDO, "Undo"},
    {KEY_INS, "Insert"},
    {KEY_INS, "Ins"},
    {KEY_HOME, "Home"},
    {KEY_K_HOME, "kHome"},
    {KEY_X_HOME, "xHome"},
    {KEY_END, "End"},
    {KEY_K_END, "kEnd"},
    {KEY_X_END, "xEnd"},
    {KEY_PAGEUP, "PageUp"},
    {KEY_PAGEDOWN, "PageDown"},
    {KEY_K_PAGEUP, "kPageUp"},
    {KEY_K_PAGEDOWN, "kPageDown"},
    {KEY_K_PLUS, "kPlus"},
    {KEY_K_MINUS, "kMinus"},
    {KEY_K_DIVIDE, "kDivide"},
    {KEY_K_MULTIPLY, "kMultiply"},
    {KEY_K_ENTER, "kEnter"},
    {'<', "lt"},
    {KEY_MOUSE, "Mouse"},
    {KEY_LEFTMOUSE, "LeftMouse"},
    {KEY_LEFTMOUSE_NM, "LeftMouseNM"},
    {KEY_LEFTDRAG, "LeftDrag"},
    {KEY_LEFTRELEASE, "LeftRelease"},
    {KEY_LEFTRELEASE_NM, "LeftReleaseNM"},
    {KEY_MIDDLEMOUSE, "MiddleMouse"},
    {KEY_MIDDLEDRAG, "MiddleDrag"},
    {KEY_MIDDLERELEASE, "MiddleRelease"},
    {KEY_RIGHTMOUSE, "RightMouse"},
    {KEY_RIGHTDRAG, "RightDrag"},
    {KEY_RIGHTRELEASE, "RightRelease"},
    {KEY_MOUSEDOWN, "MouseDown"},
    {KEY_MOUSEUP, "MouseUp"},
    {KEY_PASTE, "Paste"},
    {KEY_NUL, "Nul"},
};
// The count ties the assert to the table: adding or removing a name fails the build until the
// number here is changed too.
static_assert(sizeof key_names / sizeof key_names[0] == 95, "every key name");

#define NAMES_COUNT ((int)(sizeof key_names / sizeof key_names[0]))

// Modifier letters in the order they are written.
static const struct {
    // key_to_name writes the prefixes in this table's order, so Alt, Ctrl and Shift together give
    // <M-C-S-...>.
    int mask;
    char letter;
} modifier_letters[] = {
    {MOD_ALT, 'M'}, {MOD_CTRL, 'C'}, {MOD_SHIFT, 'S'},
    {MOD_CLICK2, '2'}, {MOD_CLICK3, '3'}, {MOD_CLICK4, '4'},
};

// A shifted special key and the plain key it is Shift plus. This lets <S-Home> parse to the single
// key and be written back out as <S-Home>.
struct ShiftPair {
    int shifted;
    int unshifted;
};

// Both directions search this table in order and take the first match.
static const ShiftPair shift_pairs[] = {
    {KEY_S_HOME, KEY_HOME},
    {KEY_S_END, KEY_END},
    {KEY_S_LEFT, KEY_LEFT},
    {KEY_S_RIGHT, KEY_RIGHT},
    {KEY_CODE('#', '3'), KEY_INS},
    {KEY_CODE('*', '4'), KEY_DEL},
    {KEY_CODE('#', '1'), KEY_HELP},
    {KEY_CODE('&', '9'), KEY_CODE('@', '1')},
    {KEY_CODE('&', '0'), KEY_CODE('@', '2')},
    {KEY_CODE('*', '1'), KEY_CODE('@', '4')},
    {KEY_CODE('*', '2'), KEY_CODE('@', '5')},
    {KEY_CODE('*', '3'), KEY_CODE('@', '6')},
    {KEY_CODE('*', '5'), KEY_CODE('k', 'L')},
    {KEY_CODE('*', '9'), KEY_CODE('@', '9')},
    {KEY_CODE('*', '0'), KEY_CODE('@', '0')},
    {KEY_CODE('%', 'a'), KEY_CODE('%', '3')},
    {KEY_CODE('%', 'b'), KEY_CODE('%', '4')},
    {KEY_CODE('%', 'c'), KEY_CODE('%', '5')},
    {KEY_CODE('%', 'd'), KEY_CODE('%', '7')},
    {KEY_CODE('%', 'e'), KEY_CODE('%', '8')},
    {KEY_CODE('%', 'f'), KEY_CODE('%', '9')},
    {KEY_CODE('%', 'g'), KEY_CODE('%', '0')},
    {KEY_CODE('%', 'h'), KEY_CODE('&', '3')},
    {KEY_CODE('%', 'j'), KEY_CODE('&', '5')},
    {KEY_CODE('!', '1'), KEY_CODE('&', '6')},
    {KEY_CODE('!', '2'), KEY_CODE('&', '7')},
    {KEY_CODE('!', '3'), KEY_UNDO},
    {KEY_S_UP, KEY_UP},
    {KEY_S_DOWN, KEY_DOWN},
    {key_shift_function(1), key_function(1)},
    {key_shift_function(2), key_function(2)},
    {key_shift_function(3), key_function(3)},
    {key_shift_function(4), key_function(4)},
    {key_shift_function(5), key_function(5)},
    {key_shift_function(6), key_function(6)},
    {key_shift_function(7), key_function(7)},
    {key_shift_function(8), key_function(8)},
    {key_shift_function(9), key_function(9)},
    {key_shift_function(10), key_function(10)},
    {key_shift_function(11), key_function(11)},
    {key_shift_function(12), key_function(12)},
    {key_shift_function(13), key_function(13)},
    {key_shift_function(14), key_function(14)},
    {key_shift_function(15), key_function(15)},
    {key_shift_function(16), key_function(16)},
    {key_shift_function(17), key_function(17)},
    {key_shift_function(18), key_function(18)},
    {key_shift_function(19), key_function(19)},
    {key_shift_function(20), key_function(20)},
    {key_shift_function(21), key_function(21)},
    {key_shift_function(22), key_function(22)},
    {key_shift_function(23), key_function(23)},
    {key_shift_function(24), key_function(24)},
    {key_shift_function(25), key_function(25)},
    {key_shift_function(26), key_function(26)},
    {key_shift_function(27), key_function(27)},
    {key_shift_function(28), key_function(28)},
    {key_shift_function(29), key_function(29)},
    {key_shift_function(30), key_function(30)},
    {key_shift_function(31), key_function(31)},
    {key_shift_function(32), key_function(32)},
    {key_shift_function(33), key_function(33)},
    {key_shift_function(34), key_function(34)},
    {key_shift_function(35), key_function(35)},
    {key_shift_extra_function(1), key_extra_function(1)},
    {key_shift_extra_function(2), key_extra_function(2)},
    {key_shift_extra_function(3), key_extra_function(3)},
    {key_shift_extra_function(4), key_extra_function(4)},
    {KEY_S_TAB, KEY_TAB},
};

// A mouse key with its button and the kind of event: a press (click), a drag, or neither, which is
// a release.
struct MouseRow {
    int key;
    int8_t button;  // 0 left, 1 middle, 2 right, 3 none
    int8_t click;
    int8_t drag;
};

// Decoding takes the first row with the key, encoding the first row with
// the button and kind; the "NM" rows are only ever found by their key.
static const MouseRow mouse_rows[] = {
    {KEY_LEFTMOUSE, 0, 1, 0},
    {KEY_LEFTMOUSE_NM, 0, 1, 0},
    {KEY_LEFTDRAG, 0, 0, 1},
    {KEY_LEFTRELEASE, 0, 0, 0},
    {KEY_LEFTRELEASE_NM, 0, 0, 0},
    {KEY_MIDDLEMOUSE, 1, 1, 0},
    {KEY_MIDDLEDRAG, 1, 0, 1},
    {KEY_MIDDLERELEASE, 1, 0, 0},
    {KEY_RIGHTMOUSE, 2, 1, 0},
    {KEY_RIGHTDRAG, 2, 0, 1},
    {KEY_RIGHTRELEASE, 2, 0, 0},
    {KEY_IGNORE, 3, 0, 1},
    {KEY_IGNORE, 3, 0, 0},
};

// Only ASCII letters count, so these tests do not depend on the locale or the editor's character
// tables.
static int is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static int is_ascii_alnum(int c) { return is_ascii_alpha(c) || is_digit(c); }
// Adding 32 turns 'A' (65) into 'a' (97); other bytes are returned unchanged.
static int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// A linear search that returns the first row with the key, so '\n' finds NL.
int key_table_index(int key) {
    for (int i = 0; i < NAMES_COUNT; ++i) {
        if (key_names[i].key == key) return i;
    }
    return -1;
}

// name ends at the first byte that is no letter or digit ("Up>" is "Up").
int key_name_lookup(const char* name) {
    // <t_xx> names a terminal code by its two characters. It gives a key only when the terminal
    // has that code; otherwise it gives 0.
    if (name[0] == 't' && name[1] == '_' && name[2] != 0 && name[3] != 0) {
        return tc_find_code(name + 2) >= 0 ? KEY_CODE(name[2], name[3]) : 0;
    }
    int len = 0;
    while (is_ascii_alnum((uint8_t)name[len])) ++len;
    // A name that does not start with a letter or digit is not a key.
    if (len == 0) return 0;
    for (int i = 0; i < NAMES_COUNT; ++i) {
        const char* table_name = key_names[i].name;
        // The lengths must match exactly, so the name run "F10" is never taken for F1.
        if ((int)strlen(table_name) != len) continue;
        int j = 0;
        while (j < len && ascii_lower((uint8_t)name[j]) == ascii_lower((uint8_t)table_name[j])) ++j;
        // Case is ignored, so esc, ESC and Esc all give the Esc key.
        if (j == len) return key_names[i].key;
    }
    return 0;
}

int key_modifier_from_char(int c) {
    switch (ascii_lower(c)) {
    case 'm': return MOD_ALT;
    case 'c': return MOD_CTRL;
    case 's': return MOD_SHIFT;
    case '2': return MOD_CLICK2;
    case '3': return MOD_CLICK3;
    case '4': return MOD_CLICK4;
    }
    // An unknown letter gives 0, which key_parse_name treats as invalid notation.
    return 0;
}

// Shift is folded into the key where a shifted form exists: '\t' becomes KEY_S_TAB and KEY_LEFT
// becomes KEY_S_LEFT, with the Shift bit cleared. Otherwise the key and the modifiers are left as
// they are.
int key_fold_modifiers(int key, int* modifiers) {
    if (!(*modifiers & MOD_SHIFT)) return key;
    // The plain byte '\t' is not in shift_pairs, where only KEY_TAB is, so it is handled here.
    if (key == '\t') {
        *modifiers &= ~MOD_SHIFT;
        return KEY_S_TAB;
    }
    for (const ShiftPair& pair : shift_pairs) {
        if (pair.unshifted == key) {
            *modifiers &= ~MOD_SHIFT;
            return pair.shifted;
        }
    }
    return key;
}

const char* key_to_name(int key, int modifiers) {
    // A static buffer, so each call overwrites the name the previous call returned.
    static char name[40];
    int len = 0;
    name[len++] = '<';

    // A shifted special key is written as S- plus its plain key, so KEY_S_UP gives <S-Up>.
    if (KEY_IS_SPECIAL(key)) {
        for (const ShiftPair& pair : shift_pairs) {
            if (pair.shifted == key) {
                key = pair.unshifted;
                modifiers |= MOD_SHIFT;
                break;
            }
        }
    }
    int index = key_table_index(key);
    if (index < 0) {
        // A byte with bit 7 set that cannot be shown is written as Alt and
        // the lower seven bits; a control character as Ctrl and a letter.
        if (!KEY_IS_SPECIAL(key) && (key & 0x80) && !is_print_char(key)) {
            key &= 0x7F;
            modifiers |= MOD_ALT;
            index = key_table_index(key);
        }
        // A control character is written as Ctrl with a letter: 0x01 + '@' gives 'A', so <C-A>.
        if (index < 0 && key < 32 && !is_print_char(key)) {
            key += '@';
            modifiers |= MOD_CTRL;
        }
    }

    for (const auto& m : modifier_letters) {
        if (modifiers & m.mask) {
            name[len++] = m.letter;
            name[len++] = '-';
        }
    }

    if (index >= 0) {
        strcpy(name + len, key_names[index].name);
        len += (int)strlen(key_names[index].name);
    } else if (KEY_IS_SPECIAL(key)) {
        // A special key with no name is written as <t_xx> from its two code bytes, which
        // key_name_lookup can read back.
        name[len++] = 't';
        name[len++] = '_';
        name[len++] = (char)KEY_B1(key);
        name[len++] = (char)KEY_B2(key);
    } else if (is_print_char(key)) {
        name[len++] = (char)key;
    } else {
        const char* form = char_form(key);
        strcpy(name + len, form);
        len += (int)strlen(form);
    }
    name[len++] = '>';
    name[len] = 0;
    return name;
}

// *text_cursor must point at '<'. On success the cursor moves past '>', the key is returned, and
// the modifiers not folded into the key go to *modifiers. On any failure 0 is returned and the
// cursor does not move.
int key_parse_name(const char** text_cursor, int* modifiers, int as_key_code) {
    const char* src = *text_cursor;
    if (src[0] != '<') return 0;

    // Find the closing '>' and the last '-' before the key name.
    const char* last_dash = src;
    const char* bp;
    // Scans letters, digits and dashes. last_dash marks where the modifiers end, and stays at src
    // when there are none.
    for (bp = src + 1; *bp == '-' || is_ascii_alnum((uint8_t)*bp); ++bp) {
        if (*bp == '-') {
            last_dash = bp;
            // Lets a single non-alphanumeric key follow a dash. For "<C-]>", bp moves onto ']' and
            // the loop's step then lands on '>'.
            if (bp[1] != 0 && bp[2] == '>') ++bp;  // any character can follow a modifier
        }
        // t_ and its two code characters are skipped as one unit, whatever those characters are.
        if (bp[0] == 't' && bp[1] == '_' && bp[2] != 0 && bp[3] != 0) bp += 3;  // t_xx whole
    }
    // If the scan does not stop at '>', the text is not a notation.
    if (*bp != '>') return 0;

    int mods = 0;
    for (const char* p = src + 1; p < last_dash; ++p) {
        if (*p == '-') continue;
        int bit = key_modifier_from_char((uint8_t)*p);
        // Any character before the last dash that is not a modifier makes the whole notation
        // invalid.
        if (bit == 0) return 0;
        mods |= bit;
    }

    int key;
    // With modifiers, a single character before '>' is the key itself: <C-]> is ']' with Ctrl.
    if (mods != 0 && last_dash[2] == '>') key = (uint8_t)last_dash[1];
    else key = key_name_lookup(last_dash == src ? src + 1 : last_dash + 1);
    if (key == 0) return 0;

    key = key_fold_modifiers(key, &mods);
    // For text that is not a key code, <BS> and <Del> become the bytes 8 and 127 instead of the
    // special keys.
    if (!as_key_code) {
        if (key == KEY_BS) key = '\b';
        else if (key == KEY_DEL) key = 0x7F;
    }
    if (!KEY_IS_SPECIAL(key)) {
        // Shift on a letter gives the capital: <S-a> is 0x61 & ~0x20 = 0x41, 'A'.
        if ((mods & MOD_SHIFT) && is_ascii_alpha(key)) {
            key = key & ~0x20;
            mods &= ~MOD_SHIFT;
        }
        // Ctrl on '?'..'_' or on a letter: <C-a> is 0x61 & 0x1F = 1, <C-[> is 0x5B & 0x1F = 27,
        // and <C-?> is 127.
        if ((mods & MOD_CTRL) && ((key >= '?' && key <= '_') || is_ascii_alpha(key))) {
            key = key == '?' ? 0x7F : key & 0x1F;
            if (key == 0) key = KEY_NUL;  // CTRL-@ is the typed NUL
            mods &= ~MOD_CTRL;
        }
        // Alt on a 7-bit key sets bit 7, so <M-a> is 0x61 | 0x80 = 0xE1.
        if ((mods & MOD_ALT) && key < 0x80) {
            key |= 0x80;
            mods &= ~MOD_ALT;
        }
    }

    *modifiers = mods;
    *text_cursor = bp + 1;
    return key;
}

// A special key takes three bytes: KEY_LEAD and the key's two code bytes. A literal lead byte and
// 0 are escaped the same way, so the stream never holds a bare lead byte or a 0 that would end the
// string.
int key_put_stream(char* out, int key) {
    if (KEY_IS_SPECIAL(key) || key == KEY_LITERAL_LEAD || key == 0) {
        if (key == KEY_LITERAL_LEAD) key = KEY_SPECIAL_LEAD;
        else if (key == 0) key = KEY_NUL;
        out[0] = (char)KEY_LEAD;
        out[1] = (char)KEY_B1(key);
        out[2] = (char)KEY_B2(key);
        return 3;
    }
    out[0] = (char)key;
    return 1;
}

int key_put_notation(const char** text_cursor, char* out, int as_key_code) {
    int mods = 0;
    int key = key_parse_name(text_cursor, &mods, as_key_code);
    if (key == 0) return 0;
    int n = 0;
    // Modifiers left over after folding go first, as a three-byte prefix: KEY_LEAD,
    // KEY_SUB_MODIFIER and the mask.
    if (mods != 0) {
        out[n++] = (char)KEY_LEAD;
        out[n++] = (char)KEY_SUB_MODIFIER;
        out[n++] = (char)mods;
    }
    // At most 3 + 3 = 6 bytes per notation, which is the sixfold bound key_translate allocates
    // for.
    return n + key_put_stream(out + n, key);
}

// "<lt>" in any case.
static int is_lt_notation(const char* s) {
    return s[0] == '<' && ascii_lower((uint8_t)s[1]) == 'l' && ascii_lower((uint8_t)s[2]) == 't' &&
           s[3] == '>';
}

// A 'cpoptions' flag counts as set when its letter appears anywhere in the value. With no value,
// no flag is set.
static int cpo_has(int flag) { return p_cpoptions && strchr(p_cpoptions, flag) != nullptr; }

// Returns the translated text, with *allocated pointing at the memory to free, or returns text
// itself with *allocated null.
const char* key_translate(const char* text, char** allocated, int is_lhs, int translate_lt) {
    // The 'cpoptions' flags: B turns off backslash quoting, < turns off <...> notation, and k
    // turns off recognising raw terminal codes.
    int do_backslash = !cpo_has('B');
    int do_notation = !cpo_has('<');
    int do_key_codes = !cpo_has('k');

    *allocated = nullptr;
    // No text grows more than sixfold: every byte or notation gives at most
    // a modifier prefix and a three-byte key.
    char* result = (char*)mem_alloc((int32_t)(6 * strlen(text) + 1), TRUE);
    // With no memory, the untranslated text is used and *allocated stays null.
    if (!result) return text;

    const char* src = text;
    int len = 0;
    if (is_lhs && src[0] == '#' && is_digit((uint8_t)src[1])) {
        // "#1" ... "#9" are <F1> ... <F9>, "#0" is <F10>.
        len += key_put_stream(result, key_function(src[1] == '0' ? 10 : src[1] - '0'));
        src += 2;
    }

    while (*src) {
        // With translate_lt off, <lt> is not turned into '<' here; it falls through and is copied
        // byte by byte.
        if (do_notation && (translate_lt || !is_lt_notation(src))) {
            // Left-hand sides keep key codes such as <BS> as the keys the
            // keyboard sends; right-hand sides get the plain characters.
            int n = key_put_notation(&src, result + len, is_lhs);
            // An n of 0 means there is no valid notation here, so the '<' is copied below as a
            // plain byte.
            if (n > 0) {
                len += n;
                continue;
            }
        }
        if (do_key_codes) {
            int code_len = 0;
            int key = tc_key_at(src, &code_len);
            // A raw terminal key sequence at this point is stored as its special key.
            if (key != 0 && code_len > 0) {
                len += key_put_stream(result + len, key);
                src += code_len;
                continue;
            }
        }
        int c = (uint8_t)*src;
        // CTRL-V, or a backslash unless flag B is set, makes the next byte literal.
        if (c == CTRL_V || (do_backslash && c == '\\')) {
            ++src;
            if (*src == 0) {
                // A quote character at the very end is kept only on a left-hand side; otherwise it
                // is dropped.
                if (is_lhs) result[len++] = (char)c;
                break;
            }
            c = (uint8_t)*src;
        }
        // A literal 0x80 is escaped even after CTRL-V: raw it would start a
        // special key in the stream.
        len += key_put_stream(result + len, c == KEY_LEAD ? KEY_LITERAL_LEAD : c);
        ++src;
    }
    result[len] = 0;

    // Keep only what is used.
    char* exact = text_save(result);
    if (exact) {
        mem_free(result);
        result = exact;
    }
    *allocated = result;
    return result;
}

// Returns the button, 0..3, from the first row with the key. A key with no row gives -1 and sets
// both flags FALSE. KEY_IGNORE decodes as button 3, a drag.
int key_mouse_decode(int key, int* is_click, int* is_drag) {
    for (const MouseRow& row : mouse_rows) {
        if (row.key == key) {
            // Either out pointer may be null.
            if (is_click) *is_click = row.click;
            if (is_drag) *is_drag = row.drag;
            return row.button;
        }
    }
    if (is_click) *is_click = FALSE;
    if (is_drag) *is_drag = FALSE;
    return -1;
}

// The reverse of decoding: the first row with this button and kind, so KEY_LEFTMOUSE is found
// before its NM row. Button 3 finds the KEY_IGNORE rows, and a combination with no row, such as a
// click that is also a drag, gives KEY_IGNORE.
int key_mouse_encode(int button, int is_click, int is_drag) {
    for (const MouseRow& row : mouse_rows) {
        if (row.button == button && row.click == (is_click != 0) && row.drag == (is_drag != 0)) {
            if ((row.key == KEY_LEFTMOUSE || row.key == KEY_LEFTRELEASE) && mouse_state.screen_col < 0) {
                // A press or release left of the text must not move the cursor.
                mouse_state.screen_col = 0;
                return row.key == KEY_LEFTMOUSE ? KEY_LEFTMOUSE_NM : KEY_LEFTRELEASE_NM;
            }
            return row.key;
        }
    }
    return KEY_IGNORE;
}
