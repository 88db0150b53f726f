// Key values, their stream form inside strings, and key names.
#pragma once

#include "core/types.h"

// A special key is b1 + 256 * b2 of its two-character key code.
#define KEY_CODE(b1, b2) ((int)(uint8_t)(b1) + 256 * (int)(uint8_t)(b2))

#define KEY_LEAD 0x80
#define KEY_LITERAL_LEAD 0x0080
#define KEY_GUI_LEAD 0x9B
#define KEY_FILLER 'X'
#define KEY_SUB_EXTRA 0xFD
#define KEY_SUB_ZERO 0xFF
#define KEY_SUB_LEAD 0xFE
#define KEY_SUB_MODIFIER 0xFC
#define KEY_SUB_MOUSE 0xFB
#define KEY_SUB_VSCROLL 0xF9
#define KEY_SUB_HSCROLL 0xF8
#define KEY_SUB_SELECT 0xF5

#define KEY_NUL KEY_CODE(KEY_SUB_ZERO, KEY_FILLER)

// The two code bytes of a special key.
#define KEY_B1(key) ((key) & 0xFF)
#define KEY_B2(key) (((key) >> 8) & 0xFF)
#define KEY_IS_SPECIAL(key) ((key) >= 256)

// Keys without a terminal code: KEY_SUB_EXTRA and a second byte.
#define KEY_EXTRA(b2) KEY_CODE(KEY_SUB_EXTRA, b2)

#define KEY_UP KEY_CODE('k', 'u')
#define KEY_DOWN KEY_CODE('k', 'd')
#define KEY_LEFT KEY_CODE('k', 'l')
#define KEY_RIGHT KEY_CODE('k', 'r')
#define KEY_BS KEY_CODE('k', 'b')
#define KEY_DEL KEY_CODE('k', 'D')
#define KEY_INS KEY_CODE('k', 'I')
#define KEY_HOME KEY_CODE('k', 'h')
#define KEY_END KEY_CODE('@', '7')
#define KEY_PAGEUP KEY_CODE('k', 'P')
#define KEY_PAGEDOWN KEY_CODE('k', 'N')
#define KEY_HELP KEY_CODE('%', '1')
#define KEY_UNDO KEY_CODE('&', '8')
#define KEY_K_HOME KEY_CODE('K', '1')
#define KEY_K_PAGEUP KEY_CODE('K', '3')
#define KEY_K_END KEY_CODE('K', '4')
#define KEY_K_PAGEDOWN KEY_CODE('K', '5')
#define KEY_K_PLUS KEY_CODE('K', '6')
#define KEY_K_MINUS KEY_CODE('K', '7')
#define KEY_K_DIVIDE KEY_CODE('K', '8')
#define KEY_K_MULTIPLY KEY_CODE('K', '9')
#define KEY_K_ENTER KEY_CODE('K', 'A')

#define KEY_S_UP KEY_EXTRA(0x04)
#define KEY_S_DOWN KEY_EXTRA(0x05)
#define KEY_S_LEFT KEY_CODE('#', '4')
#define KEY_S_RIGHT KEY_CODE('%', 'i')
#define KEY_S_HOME KEY_CODE('#', '2')
#define KEY_S_END KEY_CODE('*', '7')

#define KEY_LEFTMOUSE KEY_EXTRA('*')
#define KEY_LEFTMOUSE_NM KEY_EXTRA('=')
#define KEY_LEFTDRAG KEY_EXTRA('+')
#define KEY_LEFTRELEASE KEY_EXTRA(',')
#define KEY_LEFTRELEASE_NM KEY_EXTRA('>')
#define KEY_MIDDLEMOUSE KEY_EXTRA('-')
#define KEY_MIDDLEDRAG KEY_EXTRA('.')
#define KEY_MIDDLERELEASE KEY_EXTRA('/')
#define KEY_RIGHTMOUSE KEY_EXTRA('0')
#define KEY_RIGHTDRAG KEY_EXTRA('1')
#define KEY_RIGHTRELEASE KEY_EXTRA('2')
#define KEY_IGNORE KEY_EXTRA('3')        // does nothing
#define KEY_TAB KEY_EXTRA('4')           // the tab key as a key code
#define KEY_S_TAB KEY_EXTRA('5')
#define KEY_X_END KEY_EXTRA(';')
#define KEY_X_HOME KEY_EXTRA('<')
#define KEY_MOUSEDOWN KEY_EXTRA('C')     // wheel
#define KEY_MOUSEUP KEY_EXTRA('D')
#define KEY_PASTE KEY_EXTRA('E')         // the clipboard pasted by the user as text
#define KEY_PASTE_END KEY_EXTRA('F')     // the end of a paste's text in Insert mode

#define KEY_SPECIAL_LEAD KEY_CODE(KEY_SUB_LEAD, KEY_FILLER)  // a literal 0x80 in a string
#define KEY_MOUSE KEY_CODE(KEY_SUB_MOUSE, KEY_FILLER)
#define KEY_VSCROLL KEY_CODE(KEY_SUB_VSCROLL, KEY_FILLER)
#define KEY_HSCROLL KEY_CODE(KEY_SUB_HSCROLL, KEY_FILLER)
#define KEY_SELECT KEY_CODE(KEY_SUB_SELECT, KEY_FILLER)

// <F1> ... <F35>: "k1".."k9", "k;", then "F1".."F9", "FA".."FP".
constexpr int key_function(int n) {
    return n <= 9 ? KEY_CODE('k', '0' + n)
         : n == 10 ? KEY_CODE('k', ';')
         : n <= 19 ? KEY_CODE('F', '0' + n - 10)
                   : KEY_CODE('F', 'A' + n - 20);
}
// <S-F1> ... <S-F35>
constexpr int key_shift_function(int n) { return KEY_EXTRA(0x05 + n); }
// <xF1> ... <xF4> and <S-xF1> ... <S-xF4>
constexpr int key_extra_function(int n) { return KEY_EXTRA('6' + n); }
constexpr int key_shift_extra_function(int n) { return KEY_EXTRA('>' + n); }

#define MOD_SHIFT 0x02
#define MOD_CTRL 0x04
#define MOD_ALT 0x08
#define MOD_CLICK2 0x10
#define MOD_CLICK3 0x20
#define MOD_CLICK4 0x40

// <...> notation of key with the modifiers, in a static buffer.
const char* key_to_name(int key, int modifiers);
// Parses one <...> at *text_cursor: the key (0 when the text is not valid
// notation; then the cursor stays) and the modifiers left over.
int key_parse_name(const char** text_cursor, int* modifiers, int as_key_code);
// Parses one <...> and writes it in stream form to out (at most 6 bytes);
// the number of bytes written, 0 when the text is not valid notation.
int key_put_notation(const char** text_cursor, char* out, int as_key_code);
// Writes key in stream form to out (1 or 3 bytes); the number of bytes.
int key_put_stream(char* out, int key);
// Returns the translated text; *allocated receives the allocation to free
// (null when the text could not be translated and is returned unchanged).
const char* key_translate(const char* text, char** allocated, int is_lhs, int translate_lt);
int key_name_lookup(const char* name);
int key_table_index(int key);
int key_modifier_from_char(int c);
int key_fold_modifiers(int key, int* modifiers);
// The button of a mouse key (0 left, 1 middle, 2 right, 3 the ignore key),
// -1 for a key that is no mouse key.
int key_mouse_decode(int key, int* is_click, int* is_drag);
int key_mouse_encode(int button, int is_click, int is_drag);
