// The X11 host's keys: KeySyms and the input method as the virtual keys of
// a Windows keyboard with the character each key types.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

#include "platform/host/charset.h"
#include "platform/host/host_keys.h"
#include "platform/host/x11/x11.h"

namespace x11 {

namespace {

// Keycodes of keys pressed and not yet released. A press whose keycode is already here is reported
// as a repeat, and a release removes it.
std::vector<unsigned int> keys_down;  // keycodes, for auto-repeat

struct KeyMap {
    KeySym sym;
    int16_t vk;
};

// Searched front to back by virtual_key with the KeySym the key types, before any layout lookup.
// Keypad navigation keys share the main block's codes, and both AltGr KeySyms report VK_MENU.
constexpr KeyMap SPECIAL_KEYS[] = {
    {XK_BackSpace, VK_BACK},      {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},       {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},         {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},
    {XK_End, VK_END},             {XK_Home, VK_HOME},         {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},               {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},
    {XK_Print, VK_PRINT},         {XK_Insert, VK_INSERT},     {XK_Delete, VK_DELETE},
    {XK_Help, VK_HELP},           {XK_KP_Prior, VK_PRIOR},    {XK_KP_Next, VK_NEXT},
    {XK_KP_End, VK_END},          {XK_KP_Home, VK_HOME},      {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},            {XK_KP_Right, VK_RIGHT},    {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT},    {XK_KP_Delete, VK_DELETE},  {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},       {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_Shift_L, VK_SHIFT},       {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},   {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},         {XK_Meta_R, VK_MENU},       {XK_Pause, VK_PAUSE},
    {XK_Break, VK_CANCEL},        {XK_Caps_Lock, VK_CAPITAL}, {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},  {XK_ISO_Level3_Shift, VK_MENU}, {XK_Mode_switch, VK_MENU},
};

struct PunctMap {
    KeySym sym;
    int16_t vk;
};

// Matched against the key's level-0 KeySym, so Shift does not change the virtual key: on the US
// layout Shift+semicolon types a colon but still reports VK_OEM_1.
constexpr PunctMap PUNCT_KEYS[] = {
    {XK_semicolon, VK_OEM_1}, {XK_equal, VK_OEM_PLUS},   {XK_comma, VK_OEM_COMMA},    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},    {XK_grave, VK_OEM_3},        {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5}, {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
};

// The Windows character set's accent of a dead key; 0 for other keys.
int dead_accent(KeySym sym) {
    // Every KeySym other than the seven dead accents listed returns 0, which key_event stores as
    // "not a dead key".
    switch (sym) {
        case XK_dead_grave: return '`';
        case XK_dead_acute: return 0xB4;
        case XK_dead_circumflex: return '^';
        case XK_dead_tilde: return '~';
        case XK_dead_diaeresis: return 0xA8;
        case XK_dead_cedilla: return 0xB8;
        case XK_dead_abovering: return 0xB0;
    }
    return 0;
}

// The Unicode character of a KeySym; 0 for none.
uint32_t keysym_unicode(KeySym sym) {
    // KeySyms in these two ranges are Latin-1 and equal their code points, so 'A' (0x41) gives
    // U+0041.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return (uint32_t)sym;
    // KeySyms with 0x01000000 set carry a Unicode code point in their low 24 bits.
    if ((sym & 0xFF000000) == 0x01000000) return (uint32_t)(sym & 0x00FFFFFF);
    switch (sym) {
        case XK_EuroSign: return 0x20AC;
        case XK_OE: return 0x152;
        case XK_oe: return 0x153;
        case XK_Scaron: return 0x160;
        case XK_scaron: return 0x161;
        case XK_Zcaron: return 0x17D;
        case XK_zcaron: return 0x17E;
        case XK_Ydiaeresis: return 0x178;
    }
    return 0;
}

// The virtual key of a key on the US layout, from the key's unshifted
// KeySym; keys of other layouts' letters get one key code of their own.
int16_t virtual_key(XKeyEvent* ev, KeySym sym) {
    for (const KeyMap& k : SPECIAL_KEYS)
        if (k.sym == sym) return k.vk;
    // F1 to F24 and the keypad digits are contiguous both as KeySyms and as virtual keys, so the
    // offset carries over: XK_F1 + 4 becomes VK_F1 + 4.
    if (sym >= XK_F1 && sym <= XK_F24) return (int16_t)(VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return (int16_t)(VK_NUMPAD0 + (sym - XK_KP_0));
    // From here the keycode's level-0 KeySym decides: Shift+1 types '!', but base is '1', giving
    // virtual key '1'.
    KeySym base = XkbKeycodeToKeysym(dpy, (KeyCode)ev->keycode, 0, 0);
    // Letter keys report the upper-case ASCII letter, so 'a' and 'A' both give 'A'.
    if (base >= XK_a && base <= XK_z) return (int16_t)('A' + (base - XK_a));
    if (base >= XK_A && base <= XK_Z) return (int16_t)base;
    if (base >= XK_0 && base <= XK_9) return (int16_t)base;
    for (const PunctMap& k : PUNCT_KEYS)
        if (k.sym == base) return k.vk;
    // Dead keys are tested by the typed KeySym, after the punctuation table has been tried with
    // the base one.
    if (dead_accent(sym)) return VK_OEM_7;
    return 0xDF;  // a key of another layout
}

}  // namespace

int16_t modifiers_of(unsigned int state) {
    int16_t mods = 0;
    if (state & ShiftMask) mods |= HOST_MOD_SHIFT;
    if (state & ControlMask) mods |= HOST_MOD_CTRL;
    if (state & Mod1Mask) mods |= HOST_MOD_ALT;
    // AltGr: Windows reports Ctrl with Alt.
    if (state & Mod5Mask) mods |= HOST_MOD_CTRL | HOST_MOD_ALT;
    // Only Shift, Control, Mod1 and Mod5 are read; a key pressed with AltGr (Mod5) alone reports
    // HOST_MOD_CTRL | HOST_MOD_ALT.
    return mods;
}

namespace {

// Queues HOST_EVENT_CHAR events for a UTF-8 string and stops at the first sequence that
// host_utf8_decode rejects.
void typed_chars(const char* utf8, int len) {
    for (int i = 0; i < len;) {
        uint32_t u;
        int got = host_utf8_decode(utf8 + i, len - i, &u);
        if (got <= 0) break;
        // In UTF-8 mode a two-byte character such as U+00E9 becomes two CHAR events, one per byte.
        // ASCII characters take the cp1252 path below.
        if (host_utf8_text() && u >= 0x80) {
            // The program reads UTF-8: the character's bytes are typed.
            for (int k = 0; k < got; ++k) {
                HostEvent ev = new_event(HOST_EVENT_CHAR);
                ev.ch = (int16_t)(uint8_t)utf8[i + k];
                queue_event(ev);
            }
            i += got;
            continue;
        }
        i += got;
        int c = host_unicode_to_cp1252(u);
        // Conversion results below 0x20, and DEL, are dropped rather than typed.
        if (c < 0x20 || c == 0x7F) continue;
        HostEvent ev = new_event(HOST_EVENT_CHAR);
        ev.ch = (int16_t)c;
        queue_event(ev);
    }
}

}  // namespace

void key_event(XKeyEvent* ev, TopWindow* t) {
    last_time = ev->time;
    bool press = ev->type == KeyPress;
    // What the key types without Ctrl and Alt (AltGr and Shift kept).
    XKeyEvent plain = *ev;
    // Ctrl and Alt are masked out for the lookup, so sym is what the key types with only Shift and
    // AltGr applied.
    plain.state &= ~(unsigned)(ControlMask | Mod1Mask);
    char latin[16];
    KeySym sym = NoSymbol;
    XLookupString(&plain, latin, sizeof latin, &sym, nullptr);
    // A key with no symbol at its current level falls back to level 0 of its keycode.
    if (sym == NoSymbol) sym = XkbKeycodeToKeysym(dpy, (KeyCode)ev->keycode, 0, 0);
    int16_t vk = virtual_key(ev, sym);
    auto down = std::find(keys_down.begin(), keys_down.end(), ev->keycode);
    // Releases report only the virtual key and the modifiers, never a character, and they skip the
    // input method.
    if (!press) {
        if (down != keys_down.end()) keys_down.erase(down);
        HostEvent out = new_event(HOST_EVENT_KEY_UP);
        out.vk = vk;
        out.mods = modifiers_of(ev->state);
        queue_event(out);
        return;
    }
    bool repeat = down != keys_down.end();
    if (!repeat) keys_down.push_back(ev->keycode);
    uint32_t u = keysym_unicode(sym);
    // ch is -1 when the KeySym has no Unicode value. Otherwise it is the cp1252 value, which the
    // final event keeps only if it is printable.
    int ch = u ? host_unicode_to_cp1252(u) : -1;
    // Taken for a non-ASCII character typed without Ctrl or Alt while the program reads UTF-8.
    // Clearing ch means the KEY_DOWN itself carries no character.
    if (host_utf8_text() && u >= 0x80 && !(ev->state & (ControlMask | Mod1Mask))) {
        // The key's character goes as UTF-8 bytes after the key itself.
        char text[4];
        int len = host_utf8_encode(u, text);
        ch = -1;
        // Without an input context the bytes are queued here, right after the KEY_DOWN. With one,
        // the input method below decides what is typed.
        if (!(t && t->xic)) {
            HostEvent out = new_event(HOST_EVENT_KEY_DOWN);
            out.vk = vk;
            out.ch = -1;
            out.mods = modifiers_of(ev->state);
            out.repeat = repeat;
            queue_event(out);
            typed_chars(text, len);
            return;
        }
    }
    // The input method may have composed something else (a dead key and a
    // letter), or committed text of its own.
    if (t && t->xic && !(ev->state & (ControlMask | Mod1Mask))) {
        char text[64];
        KeySym im_sym;
        Status status;
        int len = Xutf8LookupString(t->xic, ev, text, sizeof text - 1, &im_sym, &status);
        if ((status == XLookupChars || status == XLookupBoth) && len > 0) {
            uint32_t first;
            int got = host_utf8_decode(text, len, &first);
            // got == len means the text is exactly one character. If it is printable in cp1252 it
            // replaces ch, so a dead key followed by a letter reports the composed letter on the
            // KEY_DOWN.
            if (got == len && !(host_utf8_text() && first >= 0x80)) {
                int c = host_unicode_to_cp1252(first);
                if (c >= 0x20 && c != 0x7F) ch = c;
            } else if (got > 0) {
                // Several characters, or one non-ASCII character in UTF-8 mode, are queued as CHAR
                // events alone, with no KEY_DOWN for this press.
                typed_chars(text, len);
                return;
            }
        }
    }
    HostEvent out = new_event(HOST_EVENT_KEY_DOWN);
    out.vk = vk;
    out.ch = (int16_t)(ch >= 0x20 && ch != 0x7F ? ch : -1);
    out.dead = (int16_t)dead_accent(sym);
    out.mods = modifiers_of(ev->state);
    out.repeat = repeat;
    // Ctrl+Pause and Ctrl+Break report VK_CANCEL in place of the key's own code.
    if (ev->state & ControlMask && (sym == XK_Pause || sym == XK_Break)) out.vk = VK_CANCEL;
    queue_event(out);
}

}  // namespace x11
