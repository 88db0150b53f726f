// Terminal codes so far: the key-code table, which key names and key notation
// consult, and the full-screen flag and terminal mode. Output codes and input
// recognition come later.
#include "display/termcodes.h"

#include <cstring>

#include "util/memory.h"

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

void tc_remove_code(const char* name) {
    int i = tc_find_code(name);
    if (i < 0) return;
    mem_free(entries()[i].code);
    memmove(entries() + i, entries() + i + 1, (size_t)(key_codes.len - i - 1) * sizeof(KeyCodeEntry));
    --key_codes.len;
    ++key_codes.room;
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
}

void tc_clear_codes() {
    for (int i = 0; i < key_codes.len; ++i) mem_free(entries()[i].code);
    grow_clear(&key_codes);
    grow_init(&key_codes, (int)sizeof(KeyCodeEntry), 20);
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


int16_t full_screen_active;
static int16_t terminal_mode = TC_MODE_COOKED;

void tc_flush() {}
void tc_set_mode(int mode) { terminal_mode = (int16_t)mode; }
void tc_start_fullscreen() { full_screen_active = TRUE; }
void tc_stop_fullscreen() { full_screen_active = FALSE; }

int tc_is_gui_term(const char* name) {
    return name && (!strcmp(name, "builtin_gui") || !strcmp(name, "gui"));
}
