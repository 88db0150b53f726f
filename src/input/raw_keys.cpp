// Keys read for prompts: a key straight from the GUI's input past the
// typeahead and the mappings, and a number typed at a prompt.
#include <cstring>

#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "util/ctrl_keys.h"

// Bytes read for key_read_raw that were not used yet.
static char raw_buf[45];
static int raw_len;

// Reads one more byte of input into the raw buffer, made safe as the
// typeahead's input is (a NUL and a 0x80 become three bytes).
static int read_raw_byte(long wait_ms) {
    if (raw_len > (int)sizeof raw_buf - 4) return 0;
    if (input_gui_wait(wait_ms) == FAIL) return 0;
    char c;
    if (input_gui_read(&c, 1) != 1) return 0;
    uint8_t b = (uint8_t)c;
    if (b == 0 || b == KEY_LEAD) {
        raw_buf[raw_len++] = (char)KEY_LEAD;
        raw_buf[raw_len++] = (char)(b == 0 ? KEY_SUB_ZERO : KEY_SUB_LEAD);
        raw_buf[raw_len++] = KEY_FILLER;
    } else {
        raw_buf[raw_len++] = (char)b;
    }
    return 1;
}

static void raw_take(int n) {
    raw_len -= n;
    memmove(raw_buf, raw_buf + n, (size_t)raw_len);
}

int key_read_raw() {
    for (;;) {
        scr_cursor_on();
        tc_flush();
        int timed_out = FALSE;
        if (raw_len == 0) {
            if (!read_raw_byte(-1)) return 0;
        }
        int n = tc_match_codes(1, raw_buf, raw_len, (int)sizeof raw_buf - 1);
        if (n < 0) {
            // Wait a little for the rest of a key code.
            if (read_raw_byte(100)) continue;
            timed_out = TRUE;
        } else if (n > 0) {
            raw_len = n;
        }
        (void)timed_out;
        int c = (uint8_t)raw_buf[0];
        if (c != KEY_LEAD || raw_len < 3) {
            raw_take(1);
            return c;
        }
        int b1 = (uint8_t)raw_buf[1], b2 = (uint8_t)raw_buf[2];
        raw_take(3);
        if (b1 == KEY_SUB_MODIFIER) {
            input_state.key_modifiers = (int16_t)b2;
            continue;
        }
        if (b1 == KEY_SUB_LEAD) return KEY_LITERAL_LEAD;
        if (b1 == KEY_SUB_ZERO) return KEY_NUL;
        int key = KEY_CODE(b1, b2);
        int is_click, is_drag;
        if (key_mouse_decode(key, &is_click, &is_drag) >= 0 || key == KEY_MOUSEDOWN || key == KEY_MOUSEUP ||
            key == KEY_VSCROLL || key == KEY_HSCROLL || key == KEY_IGNORE)
            continue;
        return key;
    }
}

int32_t key_get_number(int colon_allowed) {
    int32_t n = 0;
    int typed = 0;
    ++input_state.mapping_off;
    ++input_state.keys_allowed;
    for (;;) {
        scr_goto(mp_state.row, mp_state.col);
        int c = key_get_safe();
        if (c >= '0' && c <= '9') {
            n = n * 10 + c - '0';
            mp_putc(c);
            ++typed;
        } else if (c == KEY_DEL || c == KEY_BS || c == CTRL_H) {
            if (typed > 0) {
                mp_puts("\b \b");
                --typed;
            }
            n /= 10;
        } else if (colon_allowed && typed == 0 && c == ':') {
            // The user types a command line instead.
            stuff_key(':');
            mp_state.command_row = mp_state.row;
            n = 0;
            break;
        } else if (c == '\r' || c == '\n' || c == CTRL_C || c == ESC || c == 0) {
            break;
        }
    }
    --input_state.keys_allowed;
    --input_state.mapping_off;
    return n;
}
