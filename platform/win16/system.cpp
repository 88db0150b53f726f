// USER: system metrics and colours, the bell, message boxes and the case
// conversion of the Windows character set.
#include <cstring>

#include "platform/win16/w16_internal.h"

namespace {

// The colours of the Windows 3.1 default scheme, 0x00BBGGRR.
constexpr COLORREF SYSTEM_COLOURS[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 232),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

uint8_t upper_table[256];
uint8_t lower_table[256];

// Windows-1252 letter pairs outside a-z and the accented range.
void make_case_tables() {
    if (upper_table['a'] == 'A') return;
    for (int c = 0; c < 256; ++c) upper_table[c] = lower_table[c] = (uint8_t)c;
    auto pair = [](int upper, int lower) {
        upper_table[lower] = (uint8_t)upper;
        lower_table[upper] = (uint8_t)lower;
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    // À..Þ and à..þ, except × (0xD7) and ÷ (0xF7); ß (0xDF) has no capital.
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) pair(c, c + 32);
    pair(0x8A, 0x9A);  // Š š
    pair(0x8C, 0x9C);  // Œ œ
    pair(0x8E, 0x9E);  // Ž ž
    pair(0x9F, 0xFF);  // Ÿ ÿ
}

}  // namespace

int GetSystemMetrics(int index) {
    const HostMetrics* m = w16_metrics();
    switch (index) {
        case SM_CXSCREEN: return m->screen_width;
        case SM_CYSCREEN: return m->screen_height;
        case SM_CXVSCROLL: return m->vscroll_width;
        case SM_CYHSCROLL: return m->hscroll_height;
        case SM_CYVSCROLL: return m->vscroll_width;
        case SM_CXHSCROLL: return m->hscroll_height;
        case SM_CYVTHUMB: return m->vscroll_width;
        case SM_CXHTHUMB: return m->hscroll_height;
        case SM_CYCAPTION: return m->caption_height;
        case SM_CXBORDER: return m->border;
        case SM_CYBORDER: return m->border;
        case SM_CXDLGFRAME: return m->frame_width;
        case SM_CYDLGFRAME: return m->frame_height;
        case SM_CXFRAME: return m->frame_width;
        case SM_CYFRAME: return m->frame_height;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CYMENU: return m->caption_height;
        case SM_CXFULLSCREEN: return m->screen_width;
        case SM_CYFULLSCREEN: return m->screen_height - m->caption_height;
        case SM_MOUSEPRESENT: return 1;
        case SM_SWAPBUTTON: return 0;
        case SM_CXSIZE:
        case SM_CYSIZE: return m->caption_height;
        case SM_CXMIN:
        case SM_CXMINTRACK: return 2 * m->frame_width + 3 * m->caption_height;
        case SM_CYMIN:
        case SM_CYMINTRACK: return 2 * m->frame_height + m->caption_height;
    }
    return 0;
}

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= (int)(sizeof SYSTEM_COLOURS / sizeof SYSTEM_COLOURS[0])) return 0;
    // A host with colours of its own (a terminal's) gives them.
    const HostBackend* host = host_current();
    uint32_t own;
    if (host && host->system_colour && host->system_colour(index, &own)) return own;
    return SYSTEM_COLOURS[index];
}

// The system font's cell: width in the low word, height in the high word.
LONG GetDialogBaseUnits() {
    const HostFontMetrics& m = w16_system_font()->metrics;
    return MAKELONG((WORD)m.ave_width, (WORD)m.height);
}

BOOL MessageBeep(UINT) {
    host_get()->bell();
    return 1;
}

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    return host_get()->message_box(text ? text : "", caption ? caption : "", type);
}

UINT AnsiUpperBuff(LPSTR text, UINT len) {
    make_case_tables();
    for (UINT i = 0; i < len; ++i) text[i] = (char)upper_table[(uint8_t)text[i]];
    return len;
}

UINT AnsiLowerBuff(LPSTR text, UINT len) {
    make_case_tables();
    for (UINT i = 0; i < len; ++i) text[i] = (char)lower_table[(uint8_t)text[i]];
    return len;
}
