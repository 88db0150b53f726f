// Key values, their stream form inside strings, and key names.
#pragma once

#include "util/types.h"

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

#define MOD_SHIFT 0x02
#define MOD_CTRL 0x04
#define MOD_ALT 0x08
#define MOD_CLICK2 0x10
#define MOD_CLICK3 0x20
#define MOD_CLICK4 0x40

const char* key_to_name(int key, int modifiers);
int key_parse_name(const char** text_cursor, int* modifiers, int as_key_code);
int key_put_notation(const char** text_cursor, char* out, int as_key_code);
// Returns the translated text; *allocated receives the allocation to free
// (null when the text could not be translated and is returned unchanged).
const char* key_translate(const char* text, char** allocated, int is_lhs, int translate_lt);
int key_name_lookup(const char* name);
int key_table_index(int key);
int key_modifier_from_char(int c);
int key_fold_modifiers(int key, int* modifiers);
int key_mouse_decode(int key, int* is_click, int* is_drag);
int key_mouse_encode(int button, int is_click, int is_drag);
