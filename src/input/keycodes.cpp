// Placeholder key names.
#include "input/keycodes.h"

const char* key_to_name(int key, int modifiers) { return ""; }
int key_parse_name(const char** text_cursor, int* modifiers, int as_key_code) { return 0; }
int key_put_notation(const char** text_cursor, char* out, int as_key_code) { return 0; }
const char* key_translate(const char* text, char** allocated, int is_lhs, int translate_lt) {
    *allocated = nullptr;
    return text;
}
int key_name_lookup(const char* name) { return 0; }
int key_table_index(int key) { return -1; }
int key_modifier_from_char(int c) { return 0; }
int key_fold_modifiers(int key, int* modifiers) { return key; }
int key_mouse_decode(int key, int* is_click, int* is_drag) { return 3; }
int key_mouse_encode(int button, int is_click, int is_drag) { return 0; }
