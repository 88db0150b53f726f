// What the terminal sends, as the key presses, characters, pointer and
// focus events a Windows keyboard and mouse would give.
//
// Printable ASCII becomes the key of the US layout that types it (with
// Shift where that layout needs it), so that the Windows layer's
// TranslateMessage makes the character; control characters are Ctrl with
// their letter; other characters arrive as typed characters. The escape
// sequences of xterm and its relatives (CSI, with the modifier parameter,
// and SS3 for F1-F4), the Linux console's function keys, xterm's and
// fixterms' forms of modified keys, SGR mouse reports and focus reports are
// understood. The cursor keys and the keypad are never asked to use SS3,
// so "Esc O A" typed fast is Escape, "O", "A"; where the terminal said that
// it sends Escape as its own code ("CSI 27 u"), no SS3 sequence is a key at
// all. The terminal's answers to the host's questions are never keys.
//
// Escape is the most typed key of a modal editor: a lone ESC is always the
// Escape key, however fast the next byte follows ("Esc j" is never Alt+j).
// ESC starts a sequence only when "[" or "O" follows and the bytes form a
// complete sequence known here; an unfinished one waits a short time
// (the caller's `timed_out`), and then, like an unknown one, is given back
// as the keys that were typed: Escape first, the rest after it. Alt with a
// character comes only from the unambiguous forms (xterm's modifyOtherKeys,
// "CSI 27 ; mods ; code ~", and "CSI code ; mods u"), which the host asks
// the terminal for.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/host/charset.h"
#include "platform/host/tty/tty.h"
#include "platform/host/host_keys.h"

namespace {

constexpr char ESC = 0x1B;

// The terminal sends Escape as "CSI 27 u" and F1-F4 as CSI sequences.
bool unambiguous_keys;

struct PunctKey {
    char plain, shifted;
    int16_t vk;
};

// The punctuation keys of the US layout.
constexpr PunctKey PUNCT_KEYS[] = {
    {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
    {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
    {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
    {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7},
};

constexpr char SHIFTED_DIGITS[] = ")!@#$%^&*(";

void key_press(HostEvent* ev, int vk, int16_t mods, int ch) {
    memset(ev, 0, sizeof *ev);
    ev->kind = HOST_EVENT_KEY_PRESS;
    ev->vk = (int16_t)vk;
    ev->mods = mods;
    ev->ch = (int16_t)ch;
}

// The key of an ASCII character, with the modifiers it is typed with.
void ascii_key(int c, int16_t mods, HostEvent* ev) {
    switch (c) {
        case 0x00: key_press(ev, VK_SPACE, mods | HOST_MOD_CTRL, ' '); return;
        case 0x08: key_press(ev, 'H', mods | HOST_MOD_CTRL, 'h'); return;
        case 0x09: key_press(ev, VK_TAB, mods, '\t'); return;
        case 0x0A: key_press(ev, 'J', mods | HOST_MOD_CTRL, 'j'); return;
        case 0x0D: key_press(ev, VK_RETURN, mods, '\r'); return;
        case 0x1B: key_press(ev, VK_ESCAPE, mods, 0x1B); return;
        case 0x1C: key_press(ev, VK_OEM_5, mods | HOST_MOD_CTRL, '\\'); return;
        case 0x1D: key_press(ev, VK_OEM_6, mods | HOST_MOD_CTRL, ']'); return;
        case 0x1E: key_press(ev, '6', mods | HOST_MOD_CTRL, '6'); return;
        case 0x1F: key_press(ev, VK_OEM_MINUS, mods | HOST_MOD_CTRL, '-'); return;
        case 0x20: key_press(ev, VK_SPACE, mods, ' '); return;
        case 0x7F: key_press(ev, VK_BACK, mods, '\b'); return;
    }
    if (c < 0x20) {
        key_press(ev, 'A' + c - 1, mods | HOST_MOD_CTRL, 'a' + c - 1);
        return;
    }
    if (c >= 'a' && c <= 'z') {
        key_press(ev, c - 32, mods, c);
        return;
    }
    if (c >= 'A' && c <= 'Z') {
        key_press(ev, c, mods | HOST_MOD_SHIFT, c);
        return;
    }
    if (c >= '0' && c <= '9') {
        key_press(ev, c, mods, c);
        return;
    }
    for (int i = 0; i < 10; ++i) {
        if (SHIFTED_DIGITS[i] == c) {
            key_press(ev, '0' + i, mods | HOST_MOD_SHIFT, c);
            return;
        }
    }
    for (const PunctKey& k : PUNCT_KEYS) {
        if (k.plain == c) {
            key_press(ev, k.vk, mods, c);
            return;
        }
        if (k.shifted == c) {
            key_press(ev, k.vk, mods | HOST_MOD_SHIFT, c);
            return;
        }
    }
    key_press(ev, 0, mods, c);
}

// A character outside ASCII: typed as itself when the Windows set has it.
bool typed_char(uint32_t u, HostEvent* ev) {
    int c = host_unicode_to_cp1252(u);
    if (c < 0) return false;
    memset(ev, 0, sizeof *ev);
    ev->kind = HOST_EVENT_CHAR;
    ev->ch = (int16_t)c;
    return true;
}

// The modifier parameter of xterm's sequences: 1 + Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt).
int16_t modifiers(int param) {
    if (param < 2) return 0;
    int bits = param - 1;
    int16_t mods = 0;
    if (bits & 1) mods |= HOST_MOD_SHIFT;
    if (bits & (2 | 8)) mods |= HOST_MOD_ALT;
    if (bits & 4) mods |= HOST_MOD_CTRL;
    return mods;
}

// The key of a "CSI n ~" sequence; 0 for none.
int tilde_key(int n) {
    switch (n) {
        case 1: case 7: return VK_HOME;
        case 2: return VK_INSERT;
        case 3: return VK_DELETE;
        case 4: case 8: return VK_END;
        case 5: return VK_PRIOR;
        case 6: return VK_NEXT;
        case 11: case 12: case 13: case 14: case 15: return VK_F1 + n - 11;
        case 17: case 18: case 19: case 20: case 21: return VK_F1 + 5 + n - 17;
        case 23: case 24: case 25: case 26: return VK_F1 + 10 + n - 23;
        case 28: case 29: return VK_F1 + 14 + n - 28;
        case 31: case 32: case 33: case 34: return VK_F1 + 16 + n - 31;
    }
    return 0;
}

// The key of a final letter of CSI or SS3 (cursor keys, Home, End, F1-F4);
// 0 for none.
int letter_key(char c) {
    switch (c) {
        case 'A': return VK_UP;
        case 'B': return VK_DOWN;
        case 'C': return VK_RIGHT;
        case 'D': return VK_LEFT;
        case 'H': return VK_HOME;
        case 'F': return VK_END;
        case 'E': return VK_CLEAR;  // the keypad's middle key without Num Lock
        case 'P': return VK_F1;
        case 'Q': return VK_F1 + 1;
        case 'R': return VK_F1 + 2;
        case 'S': return VK_F1 + 3;
    }
    return 0;
}

// The numeric parameters of a sequence, separated by ";" (":" sub-parameters
// are skipped); a missing parameter is 0.
int parse_params(const char* p, int len, int* params, int max) {
    int n = 0;
    int value = 0;
    bool sub = false;
    for (int i = 0; i < len; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            if (!sub && value < 100000) value = value * 10 + (c - '0');
        } else if (c == ';') {
            if (n < max) params[n++] = value;
            value = 0;
            sub = false;
        } else if (c == ':') {
            sub = true;
        }
    }
    if (n < max) params[n++] = value;
    return n;
}

// An SGR mouse report "CSI < b ; x ; y M" (press, motion) or "m" (release).
bool mouse_report(const int* params, int n, char final, HostEvent* ev) {
    if (n < 3) return false;
    int b = params[0];
    memset(ev, 0, sizeof *ev);
    ev->x = params[1] - 1;
    ev->y = params[2] - 1;
    ev->ch = -1;
    if (b & 4) ev->mods |= HOST_MOD_SHIFT;
    if (b & 8) ev->mods |= HOST_MOD_ALT;
    if (b & 16) ev->mods |= HOST_MOD_CTRL;
    int button = b & 3;
    if (b & 64) {
        // The wheel: 64 a step away from the user, 65 towards; a step is a
        // press alone (no release comes), and the sideways buttons are none
        // of the window's.
        if (final == 'm' || (b & 32) || button > 1) return false;
        ev->kind = HOST_EVENT_WHEEL;
        ev->button = (int16_t)button;
        return true;
    }
    ev->button = (int16_t)(button == 3 ? 0 : button);
    if (final == 'm') {
        if (button == 3) return false;
        ev->kind = HOST_EVENT_BUTTON_UP;
    } else if (b & 32) {
        ev->kind = HOST_EVENT_MOTION;
    } else {
        if (button == 3) return false;
        ev->kind = HOST_EVENT_BUTTON_DOWN;
    }
    return true;
}

// What a complete sequence is to the window.
enum SequenceMeaning {
    SEQ_UNKNOWN = -1,  // not a sequence known here: the bytes are typed keys
    SEQ_NOTHING = 0,   // known, and nothing for the window (the wheel)
    SEQ_EVENT = 1,     // `ev` holds the event
};

// A key given by its character code and modifiers (the unambiguous forms).
SequenceMeaning code_key(int code, int16_t mods, HostEvent* ev) {
    if (code < 0x80) {
        ascii_key(code, mods, ev);
        // The code is the unshifted key; Shift comes in the modifiers.
        if (code >= 'a' && code <= 'z' && (mods & HOST_MOD_SHIFT) && !(mods & HOST_MOD_CTRL))
            ev->ch = (int16_t)(code - 32);
        return SEQ_EVENT;
    }
    return typed_char((uint32_t)code, ev) ? SEQ_EVENT : SEQ_NOTHING;
}

// A complete CSI sequence: `body` holds the parameter and intermediate
// bytes, `final` ends it.
SequenceMeaning csi_event(const char* body, int len, char final, HostEvent* ev) {
    char marker = len > 0 && strchr("<=>?", body[0]) ? body[0] : 0;
    int params[8];
    int n = parse_params(body + (marker ? 1 : 0), len - (marker ? 1 : 0), params, 8);
    if (marker == '<') {
        if (final != 'M' && final != 'm') return SEQ_UNKNOWN;
        return mouse_report(params, n, final, ev) ? SEQ_EVENT : SEQ_NOTHING;
    }
    // The answers to the host's questions (the keyboard protocol's flags,
    // the terminal's attributes): nothing typed.
    if (marker == '?' && (final == 'u' || final == 'c')) return SEQ_NOTHING;
    if (marker) return SEQ_UNKNOWN;
    if (final == 'I' || final == 'O') {
        if (len) return SEQ_UNKNOWN;
        memset(ev, 0, sizeof *ev);
        ev->kind = HOST_EVENT_FOCUS;
        ev->focus = final == 'I';
        return SEQ_EVENT;
    }
    if (final == 'Z' && len == 0) {
        key_press(ev, VK_TAB, HOST_MOD_SHIFT, '\t');
        return SEQ_EVENT;
    }
    if (final == '~') {
        // xterm's modified other keys: "CSI 27 ; modifiers ; code ~".
        if (params[0] == 27 && n >= 3) return code_key(params[2], modifiers(params[1]), ev);
        int vk = tilde_key(params[0]);
        if (!vk) return SEQ_UNKNOWN;
        key_press(ev, vk, n > 1 ? modifiers(params[1]) : 0, -1);
        return SEQ_EVENT;
    }
    if (final == 'u') {  // "CSI code ; modifiers u"
        if (len == 0) return SEQ_UNKNOWN;
        return code_key(params[0], n > 1 ? modifiers(params[1]) : 0, ev);
    }
    int vk = letter_key(final);
    if (!vk) return SEQ_UNKNOWN;
    key_press(ev, vk, n > 1 ? modifiers(params[1]) : 0, -1);
    return SEQ_EVENT;
}

// A complete SS3 sequence: F1-F4 alone.
SequenceMeaning ss3_event(const char* body, int len, char final, HostEvent* ev) {
    if (unambiguous_keys || final < 'P' || final > 'S') return SEQ_UNKNOWN;
    int params[4];
    int n = parse_params(body, len, params, 4);
    key_press(ev, letter_key(final), modifiers(n > 1 ? params[1] : params[0]), -1);
    return SEQ_EVENT;
}

// The length of an operating-system command (ESC "]" ... BEL or ESC "\")
// at the start of `buf`, and the length of the text inside it; 0 when it
// has not ended yet, -1 when it is broken off by another sequence.
int osc_length(const char* buf, int len, int* body_len) {
    for (int i = 2; i < len; ++i) {
        if (buf[i] == '\a') {
            *body_len = i - 2;
            return i + 1;
        }
        if (buf[i] == ESC) {
            if (i + 1 == len) return 0;
            if (buf[i + 1] != '\\') return -1;
            *body_len = i - 2;
            return i + 2;
        }
    }
    return 0;
}

// Decodes one key or character that is not led by ESC.
int decode_plain(const char* buf, int len, int timed_out, HostEvent* ev, int* produced) {
    uint8_t b = (uint8_t)buf[0];
    if (b < 0x80) {
        ascii_key(b, 0, ev);
        *produced = 1;
        return 1;
    }
    if (host_utf8_text()) {
        // The program reads UTF-8 itself: every byte is typed as it came.
        memset(ev, 0, sizeof *ev);
        ev->kind = HOST_EVENT_CHAR;
        ev->ch = (int16_t)b;
        *produced = 1;
        return 1;
    }
    uint32_t u;
    int got = host_utf8_decode(buf, len, &u);
    if (got == 0 && !timed_out) return 0;
    if (got <= 0) {
        // Not UTF-8: the byte is taken as a byte of the Windows set.
        u = host_cp1252_to_unicode(b);
        got = 1;
    }
    *produced = typed_char(u, ev) ? 1 : 0;
    return got;
}

}  // namespace

// The longest sequence waited for; longer runs of parameter bytes are no
// sequence.
constexpr int MAX_SEQUENCE = 32;

int tty_decode_input(const char* buf, int len, int timed_out, HostEvent* ev, int* produced) {
    *produced = 0;
    if (len <= 0) return 0;
    if (buf[0] != ESC) return decode_plain(buf, len, timed_out, ev, produced);
    // A lone ESC at the end of what came may be the start of a sequence
    // still on its way.
    if (len == 1 && !timed_out) return 0;
    char lead = len > 1 ? buf[1] : 0;
    if (lead == ']') {
        // An answer of the terminal (its colours): nothing typed.
        int body;
        int used = osc_length(buf, len, &body);
        if (used > 0) return used;
        if (used == 0 && !timed_out) return 0;
    }
    if (lead == '[' || lead == 'O') {
        SequenceMeaning meaning = SEQ_UNKNOWN;
        int used = 0;
        bool unfinished = false;
        if (lead == '[' && len >= 3 && buf[2] == '[') {
            // The Linux console's F1-F5: ESC [ [ A..E.
            if (len == 3) {
                unfinished = true;
            } else if (buf[3] >= 'A' && buf[3] <= 'E') {
                key_press(ev, VK_F1 + (buf[3] - 'A'), 0, -1);
                meaning = SEQ_EVENT;
                used = 4;
            }
        } else {
            // Parameter bytes, intermediate bytes, then the final byte.
            int i = 2;
            while (i < len && i < MAX_SEQUENCE && (uint8_t)buf[i] >= 0x20 && (uint8_t)buf[i] <= 0x3F) ++i;
            if (i < len && (uint8_t)buf[i] >= 0x40 && (uint8_t)buf[i] <= 0x7E) {
                meaning = lead == '[' ? csi_event(buf + 2, i - 2, buf[i], ev) : ss3_event(buf + 2, i - 2, buf[i], ev);
                used = i + 1;
            } else if (i == len && i < MAX_SEQUENCE) {
                unfinished = true;
            }
        }
        if (unfinished && !timed_out) return 0;
        if (meaning != SEQ_UNKNOWN) {
            *produced = meaning == SEQ_EVENT;
            return used;
        }
    }
    // Not a sequence: ESC is the Escape key, and what follows it is typed
    // after it.
    ascii_key(0x1B, 0, ev);
    *produced = 1;
    return 1;
}

void tty_set_unambiguous_keys(int on) { unambiguous_keys = on != 0; }

// "rgb:R/G/B" with one to four hex digits a part, as 0x00BBGGRR.
static bool parse_rgb(const char* p, int len, uint32_t* colour) {
    if (len < 4 || strncmp(p, "rgb:", 4) != 0) return false;
    uint32_t parts[3];
    int at = 4;
    for (int k = 0; k < 3; ++k) {
        uint32_t v = 0;
        int digits = 0;
        while (at < len && isxdigit((unsigned char)p[at]) && digits < 4) {
            char c = p[at++];
            v = v * 16 + (uint32_t)(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            ++digits;
        }
        if (digits == 0) return false;
        uint32_t max = (1u << (4 * digits)) - 1;
        parts[k] = (v * 255 + max / 2) / max;
        if (k < 2) {
            if (at >= len || p[at] != '/') return false;
            ++at;
        }
    }
    if (at != len) return false;
    *colour = parts[0] | (parts[1] << 8) | (parts[2] << 16);
    return true;
}

int tty_decode_report(const char* buf, int len, TtyReport* report) {
    report->kind = TTY_REPORT_NONE;
    report->colour = 0;
    if (len < 2 || buf[0] != ESC) return -1;
    if (buf[1] == ']') {
        int body;
        int used = osc_length(buf, len, &body);
        if (used <= 0) return used;
        const char* p = buf + 2;
        if (body > 3 && (strncmp(p, "10;", 3) == 0 || strncmp(p, "11;", 3) == 0) &&
            parse_rgb(p + 3, body - 3, &report->colour))
            report->kind = p[1] == '0' ? TTY_REPORT_FOREGROUND : TTY_REPORT_BACKGROUND;
        return used;
    }
    if (buf[1] != '[') return -1;
    if (len < 3) return 0;
    if (buf[2] != '?') return -1;
    int i = 3;
    while (i < len && ((buf[i] >= '0' && buf[i] <= '9') || buf[i] == ';')) ++i;
    if (i == len) return 0;
    // The protocol's flags: 1 is the one that gives Escape its own code.
    if (buf[i] == 'u' && (atoi(buf + 3) & 1)) report->kind = TTY_REPORT_KEYBOARD;
    else if (buf[i] == 'u') report->kind = TTY_REPORT_NONE;
    else if (buf[i] == 'c') report->kind = TTY_REPORT_ATTRIBUTES;
    else return -1;
    return i + 1;
}

// The markers around a bracketed paste.
static const char PASTE_START[] = "\x1b[200~";
static const char PASTE_END[] = "\x1b[201~";

int tty_decode_paste(const char* buf, int len, int timed_out, int* text_len) {
    const int start_len = (int)sizeof PASTE_START - 1, end_len = (int)sizeof PASTE_END - 1;
    if (len < start_len) return strncmp(buf, PASTE_START, (size_t)len) == 0 && !timed_out ? 0 : -1;
    if (strncmp(buf, PASTE_START, (size_t)start_len) != 0) return -1;
    for (int i = start_len; i + end_len <= len; ++i) {
        if (buf[i] == ESC && memcmp(buf + i, PASTE_END, (size_t)end_len) == 0) {
            *text_len = i - start_len;
            return i + end_len;
        }
    }
    if (!timed_out) return 0;
    // The end never came: what did is the paste.
    *text_len = len - start_len;
    return len;
}

int tty_colour_256(uint32_t colour) {
    int r = (int)(colour & 0xFF), g = (int)((colour >> 8) & 0xFF), b = (int)((colour >> 16) & 0xFF);
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    auto nearest_level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(levels[i] - v) < std::abs(levels[best] - v)) best = i;
        return best;
    };
    auto distance = [&](int r2, int g2, int b2) {
        return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
    };
    int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cube_distance = distance(levels[ri], levels[gi], levels[bi]);
    // The grey ramp: 8, 18, ..., 238.
    int grey_index = ((r + g + b) / 3 - 8 + 5) / 10;
    if (grey_index < 0) grey_index = 0;
    if (grey_index > 23) grey_index = 23;
    int grey = 8 + 10 * grey_index;
    return distance(grey, grey, grey) < cube_distance ? 232 + grey_index : cube;
}
