// Output pieces for messages and listings: characters, numbers, text in its
// printable form, long strings cut in the middle, key sequences in readable
// form and buffer lines as ":print" and ":list" show them.
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/message_private.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "os/env.h"
#include "util/chars.h"
#include "util/mbchar.h"

void mp_putc(int c) { mp_putc_attr(c, 0); }

void mp_putc_attr(int c, int attr) {
    char buf[4];
    if (c >= 512) {
        // A special key goes out in its escaped three-byte form.
        buf[0] = (char)KEY_LEAD;
        buf[1] = (char)(c & 0xFF);
        buf[2] = (char)((c >> 8) & 0xFF);
        buf[3] = 0;
    } else {
        buf[0] = (char)c;
        buf[1] = 0;
    }
    mp_puts_attr(buf, attr);
}

void mp_puts(const char* text) { mp_puts_attr(text, 0); }

void mp_puts_heading(const char* text) { mp_puts_attr(text, hlg_attr('t')); }

int mp_put_trans(const char* text) { return mp_put_trans_len(text, -1, 0); }

int mp_put_trans_attr(const char* text, int attr) { return mp_put_trans_len(text, -1, attr); }

size_t mp_copy_newlines_shown(char* out, size_t room, const char* text) {
    size_t n = 0;
    if (room == 0) return 0;
    for (const char* s = text; *s && n + 3 <= room; ++s) {
        if (*s == '\n') {
            out[n++] = '^';
            out[n++] = '@';
        } else {
            out[n++] = *s;
        }
    }
    out[n] = 0;
    return n;
}

int mp_put_trans_lines(const char* text, int attr) {
    int cells = 0;
    for (;;) {
        const char* nl = strchr(text, '\n');
        if (!nl) return cells + mp_put_trans_len(text, -1, attr);
        cells += mp_put_trans_len(text, (int)(nl - text), attr);
        mp_puts_attr("\n", attr);
        text = nl + 1;
    }
}

int mp_put_trans_len(const char* text, int len, int attr) {
    // The printable forms are collected and written in pieces.
    char out[256];
    int used = 0;
    int cells = 0;
    int bytes = 1;
    for (int i = 0; (len < 0 || i < len) && text[i] != 0; i += bytes) {
        // A text with a length need not end in NUL (the command line as it
        // is edited): its last bytes are looked at through a copy that
        // ends there, so that a character is never read past its end.
        const char* at = text + i;
        char tail[8];
        if (len >= 0 && len - i < (int)sizeof tail) {
            memcpy(tail, at, (size_t)(len - i));
            tail[len - i] = 0;
            at = tail;
        }
        const char* form = text_char_form(at, &bytes);
        int n = (int)strlen(form);
        if (used + n >= (int)sizeof out) {
            out[used] = 0;
            mp_puts_attr(out, attr);
            used = 0;
        }
        memcpy(out + used, form, (size_t)n);
        used += n;
        // A character shown as itself ("utf-8") has a cell or two.
        cells += enc_utf8 ? text_cells(form) : n;
    }
    if (used > 0) {
        out[used] = 0;
        mp_puts_attr(out, attr);
    }
    return cells;
}

void mp_put_home_shortened(const char* file_name) {
    char name[IO_BUFFER_SIZE];
    env_shorten_home(nullptr, file_name, name, (int)sizeof name, TRUE);
    mp_put_trans(name);
}

void mp_put_long(const char* text, int attr) { mp_put_long_len(text, (int)strlen(text), attr); }

void mp_put_long_len(const char* text, int len, int attr) {
    int room = scr_grid.columns - mp_state.col;
    if (len > room && room >= 20) {
        int half = (room - 3) / 2;
        mp_put_trans_len(text, half, attr);
        mp_puts_attr("...", hlg_attr('@'));
        mp_put_trans_len(text + len - half, half, attr);
    } else {
        mp_put_trans_len(text, len, attr);
    }
}

const char* mp_key_to_text(const char** keys_cursor, int space_as_name) {
    static char one[2];
    const uint8_t* p = (const uint8_t*)*keys_cursor;
    int modifiers = 0;
    int special = FALSE;
    if (p[0] == KEY_LEAD && p[1] == KEY_SUB_MODIFIER && p[2] != 0) {
        modifiers = p[2];
        p += 3;
    }
    int c;
    if (p[0] == KEY_LEAD && p[1] != 0 && p[2] != 0) {
        if (p[1] == KEY_SUB_LEAD && p[2] == KEY_FILLER) {
            c = KEY_LEAD;
        } else if (p[1] == KEY_SUB_ZERO && p[2] == KEY_FILLER) {
            c = 0;
        } else {
            c = KEY_CODE(p[1], p[2]);
            special = TRUE;
        }
        p += 3;
    } else if (p[0] != 0) {
        c = *p++;
    } else {
        // A modifier prefix at the very end: nothing follows it.
        *keys_cursor = (const char*)p;
        return "";
    }
    *keys_cursor = (const char*)p;
    // A NUL cannot be a one-byte string: it is named too.
    if (special || modifiers != 0 || c == 0 || mp_cells(c) > 1 || (c == ' ' && space_as_name))
        return key_to_name(c, modifiers);
    one[0] = (char)c;
    one[1] = 0;
    return one;
}

int mp_put_keys(const char* keys, int space_as_name) {
    int width = 0;
    int special_attr = hlg_attr('8');
    while (*keys != 0) {
        const char* piece = mp_key_to_text(&keys, space_as_name);
        width += mp_put_trans_attr(piece, strlen(piece) > 1 ? special_attr : 0);
    }
    return width;
}

void mp_put_line(const char* text) {
    int list = cur_window != nullptr && cur_window->p_list;
    int tabstop = cur_buffer != nullptr && cur_buffer->p_tabstop > 0 ? (int)cur_buffer->p_tabstop : 8;
    int nontext = hlg_attr('@');

    // With a "trail" character, the trailing blanks are found first.
    const char* trail = nullptr;
    if (list && lcs_trail) {
        trail = text + strlen(text);
        while (trail > text && (trail[-1] == ' ' || trail[-1] == '\t')) --trail;
    }

    if (*text == 0 && !list) mp_putc(' ');
    int col = 0;
    for (const char* p = text; *p != 0; ++p) {
        int c = (uint8_t)*p;
        if (c == '\t' && (!list || lcs_tab1)) {
            int more = tabstop - col % tabstop - 1;
            if (!list) {
                for (int i = 0; i <= more; ++i) mp_putc(' ');
            } else {
                mp_putc_attr(lcs_tab1, nontext);
                for (int i = 0; i < more; ++i) mp_putc_attr(lcs_tab2 ? lcs_tab2 : ' ', nontext);
            }
            col += more + 1;
        } else if (c == '\t') {
            mp_puts("^I");
            col += 2;
        } else if (mb_is_multi((uint8_t)c) || (enc_utf8 && (uint8_t)p[1] >= 0xCC && mb_len(p) > 1)) {
            int bytes;
            const char* form = text_char_form(p, &bytes);
            mp_puts(form);
            col += text_cells(form);
            p += bytes - 1;
        } else if (mp_cells(c) > 1) {
            const char* form = char_form(c);
            mp_puts(form);
            col += (int)strlen(form);
        } else if (trail != nullptr && p >= trail && c == ' ') {
            mp_putc_attr(lcs_trail, nontext);
            ++col;
        } else {
            mp_putc(c);
            ++col;
        }
    }
    if (list && lcs_eol) mp_putc_attr(lcs_eol, nontext);
    mp_clear_to_end();
}
