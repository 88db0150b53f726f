// The keyboard layout of the Windows layer (US) and the composition of
// dead keys with letters in the Windows character set.
#include "platform/win16/keyboard.h"

#include <cstring>

#include "platform/win16/w16types.h"

namespace {

struct OemKey {
    int vk;
    char plain, shifted;
};

// Punctuation keys of the US layout, searched in order by layout_char; a key not listed here falls
// through to the switch below.
constexpr OemKey OEM_KEYS[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
};

// The character of a key on the US layout; -1 for keys without one.
int layout_char(int vk, bool shift) {
    // Virtual-key codes of letters equal their upper-case ASCII codes, and adding 32 gives lower
    // case: 'A' (65) becomes 'a' (97).
    if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk + 32;
    // Shifted digits index the string by digit: Shift+2 gives '@' (index 2), Shift+0 gives ')'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    // Numpad digits ignore Shift: VK_NUMPAD0 + 7 gives '7'.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + vk - VK_NUMPAD0;
    for (const OemKey& k : OEM_KEYS)
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_TAB: return '\t';
        case VK_BACK: return '\b';
        case VK_ESCAPE: return 0x1B;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
    }
    return -1;
}

bool ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Accent, then the letters it combines with and what they become.
struct Composition {
    uint8_t accent;
    const char* bases;
    const char* results;
};

// In each entry the results string runs parallel to bases: the letter at index i of bases becomes
// the byte at index i of results.
constexpr Composition COMPOSITIONS[] = {
    {'`', "aeiouAEIOU", "\xE0\xE8\xEC\xF2\xF9\xC0\xC8\xCC\xD2\xD9"},
    {0xB4, "aeiouyAEIOUY", "\xE1\xE9\xED\xF3\xFA\xFD\xC1\xC9\xCD\xD3\xDA\xDD"},
    {'\'', "aeiouyAEIOUY", "\xE1\xE9\xED\xF3\xFA\xFD\xC1\xC9\xCD\xD3\xDA\xDD"},
    {'^', "aeiouAEIOU", "\xE2\xEA\xEE\xF4\xFB\xC2\xCA\xCE\xD4\xDB"},
    {'~', "anoANO", "\xE3\xF1\xF5\xC3\xD1\xD5"},
    {0xA8, "aeiouyAEIOUY", "\xE4\xEB\xEF\xF6\xFC\xFF\xC4\xCB\xCF\xD6\xDC\x9F"},
    {'"', "aeiouyAEIOUY", "\xE4\xEB\xEF\xF6\xFC\xFF\xC4\xCB\xCF\xD6\xDC\x9F"},
    {0xB8, "cC", "\xE7\xC7"},
    {0xB0, "aA", "\xE5\xC5"},
};

}  // namespace

int w16_key_char(int vk, int host_ch, bool shift, bool ctrl, bool alt) {
    int plain = layout_char(vk, shift);
    // The host's character wins over the layout's; the layout decides only when host_ch is -1.
    int base = host_ch >= 0 ? host_ch : plain;
    // Ctrl+Alt types only a host character that differs from the plain layout's, as AltGr does;
    // otherwise it types nothing.
    if (ctrl && alt) return host_ch >= 0 && host_ch != plain ? host_ch : -1;
    if (!ctrl) return base;
    switch (vk) {
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_SPACE: return ' ';
        case VK_ESCAPE: return 0x1B;
        case VK_CANCEL: return 0x03;
    }
    // Masking with 0x1F treats both cases alike: 'c' (0x63) and 'C' (0x43) both give 3.
    if (ascii_letter(base)) return base & 0x1F;
    // base > 0 keeps 0 and -1 away from strchr, which would match the string's terminating NUL for
    // 0.
    if (base > 0 && strchr("[\\]^_", base)) return base & 0x1F;
    return -1;
}

int w16_compose(int accent, int c) {
    for (const Composition& comp : COMPOSITIONS) {
        // Only the first entry with this accent is tried, since its return ends the loop whether
        // or not the letter is found.
        if (comp.accent != (uint8_t)accent) continue;
        // Only 1..127 is searched, so 0 cannot match the terminating NUL.
        const char* at = c > 0 && c < 128 ? strchr(comp.bases, c) : nullptr;
        // The cast keeps results above 127 positive instead of sign-extending a negative char.
        return at ? (uint8_t)comp.results[at - comp.bases] : -1;
    }
    return -1;
}
