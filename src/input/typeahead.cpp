// The key reader: a key pushed back, the stuff buffer, the typeahead and,
// when that is empty, the script file or the GUI's input queue.
#include "input/typeahead.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "display/message.h"
#include "gui/gui_core.h"
#include "input/keycodes.h"
#include "options/option_vars.h"
#include "startup/exit.h"
#include "storage/swap.h"
#include "util/memory.h"

int16_t interrupt_pending;
FILE* script_in;
FILE* script_out;

static std::string stuff_buffer;
static std::string typeahead;
static int unget_key = -1;
static int32_t updatecount_counter;

int typeahead_init() {
    typeahead.clear();
    return OK;
}

int typeahead_all_typed() { return TRUE; }

void stuff_string(const char* text) { stuff_buffer += text; }

void stuff_key(int key) {
    if (key < 256 && key != KEY_LEAD && key != 0) {
        stuff_buffer += (char)key;
    } else if (key == KEY_LEAD) {
        stuff_buffer += "\x80\xfe";
        stuff_buffer += (char)KEY_FILLER;
    } else if (key == 0) {
        stuff_buffer += "\x80\xff";
        stuff_buffer += (char)KEY_FILLER;
    } else {
        stuff_buffer += (char)KEY_LEAD;
        stuff_buffer += (char)(key & 0xFF);
        stuff_buffer += (char)((key >> 8) & 0xFF);
    }
}

int stuff_is_empty() { return stuff_buffer.empty(); }

void input_flush(int flush_typeahead) {
    stuff_buffer.clear();
    if (flush_typeahead) typeahead.clear();
}

void script_out_key(int byte) {
    if (byte != 0 && script_out) putc(byte, script_out);
    if (byte == 0 || (p_updatecount > 0 && ++updatecount_counter >= p_updatecount)) {
        sw_sync_all(byte == 0, TRUE);
        updatecount_counter = 0;
    }
}

int script_open(const char* file_name) {
    FILE* f = fopen(file_name, "rb");
    if (!f) {
        mp_error_str("Can't open file %s", file_name);
        return FAIL;
    }
    script_in = f;
    return OK;
}

void script_close() {
    if (script_in) fclose(script_in);
    script_in = nullptr;
}

// Consumes typed bytes: they go to the script output file.
static void keys_consumed(const char* bytes, int count) {
    for (int i = 0; i < count; ++i) script_out_key((uint8_t)bytes[i]);
}

// Fills the typeahead from the script file or the keyboard; FALSE when
// nothing could be read within `wait_ms`.
static int fill_typeahead(long wait_ms) {
    while (script_in) {
        int c = getc(script_in);
        if (c != EOF) {
            typeahead += (char)c;
            return TRUE;
        }
        script_close();
    }
    if (gx_wait_input(wait_ms) == FAIL) {
        if (gui_input_failed) app_input_failed();
        return FALSE;
    }
    char buf[256];
    int n = gx_read_input(buf, sizeof buf);
    if (n > 0) out_of_memory_shown = FALSE;
    typeahead.append(buf, (size_t)n);
    return n > 0;
}

// Decodes one key from the front of a byte string in stream form.
static int take_key(std::string& s) {
    uint8_t c = (uint8_t)s[0];
    if (c == KEY_LEAD && s.size() >= 3) {
        int b1 = (uint8_t)s[1], b2 = (uint8_t)s[2];
        s.erase(0, 3);
        if (b1 == KEY_SUB_LEAD && b2 == KEY_FILLER) return KEY_LITERAL_LEAD;
        return b1 + 256 * b2;
    }
    s.erase(0, 1);
    return c;
}

int key_get() {
    if (unget_key >= 0) {
        int k = unget_key;
        unget_key = -1;
        return k;
    }
    for (;;) {
        if (!stuff_buffer.empty()) return take_key(stuff_buffer);
        if (!typeahead.empty()) {
            char c = typeahead[0];
            keys_consumed(&c, 1);
            return take_key(typeahead);
        }
        fill_typeahead(-1);
    }
}

int key_get_safe() { return key_get(); }

int key_peek() {
    if (unget_key >= 0) return unget_key;
    if (!stuff_buffer.empty()) return (uint8_t)stuff_buffer[0];
    if (typeahead.empty() && !fill_typeahead(0)) return 0;
    return typeahead.empty() ? 0 : (uint8_t)typeahead[0];
}

int key_available() { return key_peek() != 0; }

void key_unget(int key) { unget_key = key; }

void break_check() {}
