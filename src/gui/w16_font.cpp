// Fonts and colours of the Windows backend: font names of the form
// "Face_Name:h10:w6:s:u" (or "*" for the font dialog) made into fonts, and
// colour names ("#rrggbb", the colour table, the system colours, rgb.txt)
// made into colours.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "display/highlight.h"
#include "display/message.h"
#include "gui/w16_private.h"
#include "options/option.h"
#include "os/env.h"
#include "platform/dos/dos.h"

// ---- Fonts ----

static void default_logfont(LOGFONT* lf) {
    memset(lf, 0, sizeof *lf);
    // A negative height asks GDI for a character height of 12 pixels, not counting internal
    // leading; positive heights would count the cell height instead.
    lf->lfHeight = -12;
    lf->lfWeight = FW_NORMAL;
    lf->lfCharSet = DEFAULT_CHARSET;
    lf->lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf->lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf->lfQuality = PROOF_QUALITY;
    lf->lfPitchAndFamily = FIXED_PITCH;
    strcpy(lf->lfFaceName, "Fixedsys");
}

// Asks the desktop window's DC for LOGPIXELSX or LOGPIXELSY and releases the DC before returning.
static int pixels_per_inch(int index) {
    HWND desktop = GetDesktopWindow();
    HDC hdc = GetWindowDC(desktop);
    int ppi = GetDeviceCaps(hdc, index);
    ReleaseDC(desktop, hdc);
    return ppi;
}

// A size in points ("10", "10.5") in pixels of the screen; *p moves past it.
static int32_t points_to_pixels(const char** p, int vertical) {
    // A divisor of 0 means no '.' has been seen yet, so digits before the point leave it at 0.
    // Example: "10.5" ends with points 105 and divisor 10; at 96 pixels per inch, MulDiv(105, 96,
    // 720) gives 14 pixels.
    int32_t points = 0, divisor = 0;
    for (;; ++*p) {
        // Only the first '.' counts; a second one ends the number like any other non-digit.
        if (**p == '.' && divisor == 0) {
            divisor = 1;
            continue;
        }
        if (!isdigit((uint8_t)**p)) break;
        // Past 100000 the remaining digits are still consumed but no longer change points or
        // divisor, so the value stays bounded.
        if (points < 100000) {
            points = points * 10 + (**p - '0');
            divisor *= 10;
        }
    }
    // With no '.', "10" keeps divisor 1: MulDiv(10, 96, 72) gives 13 pixels at 96 pixels per inch.
    if (divisor == 0) divisor = 1;
    return MulDiv(points, pixels_per_inch(vertical ? LOGPIXELSY : LOGPIXELSX), 72 * divisor);
}

// The enumeration keeps the last fixed-pitch font of the face and stops at
// the first one whose character set the editor can show.
static int font_found(const LOGFONT* lf, const TEXTMETRIC* tm, int, LPARAM data) {
    // In Windows' naming, a set TMPF_FIXED_PITCH bit marks a variable-pitch font.
    LOGFONT* out = (LOGFONT*)data;
    if (tm->tmPitchAndFamily & TMPF_FIXED_PITCH) return 1;  // proportional
    *out = *lf;
    // Forces the copied face name to end within the buffer.
    out->lfFaceName[LF_FACESIZE - 1] = 0;
    if (lf->lfCharSet == ANSI_CHARSET || lf->lfCharSet == DEFAULT_CHARSET || lf->lfCharSet == OEM_CHARSET) return 0;
    return 2;
}

static int find_face(LOGFONT* lf, const char* face) {
    LOGFONT found;
    memset(&found, 0, sizeof found);
    HWND desktop = GetDesktopWindow();
    HDC hdc = GetWindowDC(desktop);
    EnumFontFamilies(hdc, face, font_found, (LPARAM)&found);
    ReleaseDC(desktop, hdc);
    // An empty face name means the callback never accepted a font, so the face is unknown or has
    // no fixed-pitch member.
    if (!found.lfFaceName[0]) return FAIL;
    *lf = found;
    return OK;
}

int w16_get_logfont(LOGFONT* lf, const char* name) {
    default_logfont(lf);
    if (!name) return OK;
    // If the dialog is cancelled, "*" continues below and is looked up as a face name.
    if (strcmp(name, "*") == 0) {
        LOGFONT chosen = w16.last_font;
        if (!chosen.lfFaceName[0]) default_logfont(&chosen);
        CHOOSEFONT cf;
        memset(&cf, 0, sizeof cf);
        cf.lStructSize = sizeof cf;
        cf.hwndOwner = w16.frame;
        cf.lpLogFont = &chosen;
        cf.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_INITTOLOGFONTSTRUCT;
        if (ChooseFont(&cf)) {
            *lf = chosen;
            w16.last_font = chosen;
            return OK;
        }
    }

    const char* colon = strchr(name, ':');
    size_t face_len = colon ? (size_t)(colon - name) : strlen(name);
    // The face buffer holds LF_FACESIZE characters plus the terminator, so longer faces are
    // refused before copying.
    if (face_len > LF_FACESIZE) return FAIL;
    char face[LF_FACESIZE + 1];
    memcpy(face, name, face_len);
    face[face_len] = 0;
    if (find_face(lf, face) == FAIL) {
        // A face written with "_" for its spaces.
        if (!strchr(face, '_')) return FAIL;
        for (char* p = face; *p; ++p)
            if (*p == '_') *p = ' ';
        if (find_face(lf, face) == FAIL) return FAIL;
    }
    // Without an ":h" option, the height of the current text font carries over, so changing only
    // the face keeps the size.
    lf->lfHeight = w16.font_height ? w16.font_height : -12;
    lf->lfWidth = 0;
    lf->lfWeight = FW_NORMAL;
    lf->lfItalic = lf->lfUnderline = lf->lfStrikeOut = 0;

    const char* p = colon;
    // Options may be joined ("su") or separated by any number of colons; 'h' and 'w' advance p
    // past their number themselves.
    while (p && *p) {
        while (*p == ':') ++p;
        if (!*p) break;
        switch (*p++) {
            case 'h':
                lf->lfHeight = -points_to_pixels(&p, TRUE);
                break;
            case 'w':
                lf->lfWidth = points_to_pixels(&p, FALSE);
                break;
            // 'b' and 'i' are accepted and change nothing.
            case 'b':
            case 'i':
                break;
            case 's':
                lf->lfStrikeOut = 1;
                break;
            case 'u':
                lf->lfUnderline = 1;
                break;
            // An unknown letter is reported, but parsing goes on and the name still yields OK.
            default: {
                char message[400];
                snprintf(message, sizeof message, "Illegal char '%c' in font name \"%s\"", p[-1], name);
                mp_error(message);
                break;
            }
        }
    }
    return OK;
}

GuiFont w16_get_font(const char* name, int report) {
    LOGFONT lf;
    HFONT font = nullptr;
    if (w16_get_logfont(&lf, name) == OK) font = CreateFontIndirect(&lf);
    // With report set, a null name is reported as an empty string.
    if (!font && report) mp_error_str("Unknown font: %s", name ? name : "");
    return (GuiFont)font;
}

void w16_free_font(GuiFont font) {
    if (font) DeleteObject((HGDIOBJ)font);
}

int w16_init_font(const char* name) {
    LOGFONT lf;
    if (w16_get_logfont(&lf, name) == FAIL) return FAIL;
    HFONT font = CreateFontIndirect(&lf);
    if (!font) return FAIL;
    // The new font is selected into the DC before the old one is deleted, so the DC never holds a
    // deleted font.
    if (w16.dc) SelectObject(w16.dc, font);
    if (w16.text_font) DeleteObject(w16.text_font);
    w16.text_font = font;
    gui.text_font = (GuiFont)font;
    // Remembered so that the next font name without ":h" keeps this height.
    w16.font_height = lf.lfHeight;

    HWND desktop = GetDesktopWindow();
    HDC hdc = GetWindowDC(desktop);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(desktop, hdc);
    // Cells are sized from the average character width plus overhang, which matches every glyph
    // for a fixed-pitch font.
    gui.cell_width = (int16_t)(tm.tmAveCharWidth + tm.tmOverhang);
    gui.cell_height = (int16_t)tm.tmHeight;
    hlg_set_normal_font(lf.lfFaceName);

    // Only a font picked in the dialog is written back to 'guifont'; spaces become "_", which the
    // lookup undoes on the next load.
    if (name && strcmp(name, "*") == 0) {
        // The chosen font becomes the option's value.
        char value[LF_FACESIZE + 16];
        char face[LF_FACESIZE + 1];
        snprintf(face, sizeof face, "%s", lf.lfFaceName);
        for (char* p = face; *p; ++p)
            if (*p == ' ') *p = '_';
        int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
        int ppi = pixels_per_inch(LOGPIXELSY);
        // The height goes back from pixels to points. Example: lfHeight -13 at 96 pixels per inch
        // gives 13 * 72 / 96 = 9, so "Courier New" is stored as "Courier_New:h9".
        snprintf(value, sizeof value, "%s:h%d", face, ppi > 0 ? height * 72 / ppi : height);
        opt_set_string_direct(-1, "guifont", value, TRUE);
    }
    return OK;
}

// ---- Colours ----

struct NamedColor {
    const char* name;
    uint8_t r, g, b;
};

// Both spellings of grey are listed so that either name matches; lookups ignore case.
static const NamedColor color_names[] = {
    {"Black", 0x00, 0x00, 0x00},        {"DarkGray", 0x80, 0x80, 0x80},     {"DarkGrey", 0x80, 0x80, 0x80},
    {"Gray", 0xC0, 0xC0, 0xC0},         {"Grey", 0xC0, 0xC0, 0xC0},         {"LightGray", 0xE0, 0xE0, 0xE0},
    {"LightGrey", 0xE0, 0xE0, 0xE0},    {"White", 0xFF, 0xFF, 0xFF},        {"DarkRed", 0x80, 0x00, 0x00},
    {"Red", 0xFF, 0x00, 0x00},          {"LightRed", 0xFF, 0xA0, 0xA0},     {"DarkBlue", 0x00, 0x00, 0x80},
    {"Blue", 0x00, 0x00, 0xFF},         {"LightBlue", 0xA0, 0xA0, 0xFF},    {"DarkGreen", 0x00, 0x80, 0x00},
    {"Green", 0x00, 0xFF, 0x00},        {"LightGreen", 0xA0, 0xFF, 0xA0},   {"DarkCyan", 0x00, 0x80, 0x80},
    {"Cyan", 0x00, 0xFF, 0xFF},         {"LightCyan", 0xA0, 0xFF, 0xFF},    {"DarkMagenta", 0x80, 0x00, 0x80},
    {"Magenta", 0xFF, 0x00, 0xFF},      {"LightMagenta", 0xFF, 0xA0, 0xFF}, {"Brown", 0x80, 0x40, 0x40},
    {"Yellow", 0xFF, 0xFF, 0x00},       {"LightYellow", 0xFF, 0xFF, 0xA0},  {"SeaGreen", 0x2E, 0x8B, 0x57},
    {"Orange", 0xFF, 0xA5, 0x00},       {"Purple", 0xA0, 0x20, 0xF0},       {"SlateBlue", 0x6A, 0x5A, 0xCD},
    {"Violet", 0xEE, 0x82, 0xEE},
};

struct SystemColor {
    const char* name;
    int index;
};

// These names give the current system colours, read at the moment of lookup.
static const SystemColor system_colors[] = {
    {"SYS_BTNFACE", COLOR_BTNFACE},
    {"SYS_BTNSHADOW", COLOR_BTNSHADOW},
    {"SYS_ACTIVEBORDER", COLOR_ACTIVEBORDER},
    {"SYS_ACTIVECAPTION", COLOR_ACTIVECAPTION},
    {"SYS_APPWORKSPACE", COLOR_APPWORKSPACE},
    {"SYS_BACKGROUND", COLOR_BACKGROUND},
    {"SYS_BTNTEXT", COLOR_BTNTEXT},
    {"SYS_CAPTIONTEXT", COLOR_CAPTIONTEXT},
    {"SYS_GRAYTEXT", COLOR_GRAYTEXT},
    {"SYS_HIGHLIGHT", COLOR_HIGHLIGHT},
    {"SYS_HIGHLIGHTTEXT", COLOR_HIGHLIGHTTEXT},
    {"SYS_INACTIVEBORDER", COLOR_INACTIVEBORDER},
    {"SYS_INACTIVECAPTION", COLOR_INACTIVECAPTION},
    {"SYS_INACTIVECAPTIONTEXT", COLOR_INACTIVECAPTIONTEXT},
    {"SYS_MENU", COLOR_MENU},
    {"SYS_MENUTEXT", COLOR_MENUTEXT},
    {"SYS_SCROLLBAR", COLOR_SCROLLBAR},
    {"SYS_WINDOW", COLOR_WINDOW},
    {"SYS_WINDOWFRAME", COLOR_WINDOWFRAME},
    {"SYS_WINDOWTEXT", COLOR_WINDOWTEXT},
};

// Returns -1 for any character that is not a hex digit, so the caller can reject the name.
static int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = tolower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

GuiColor w16_get_color(const char* name) {
    if (!name) return GX_NO_COLOR;
    // Only exactly six hex digits are accepted. Example: "#ff8000" gives digits 15,15,8,0,0,0 and
    // so RGB(255, 128, 0).
    if (name[0] == '#' && strlen(name) == 7) {
        int v[6];
        for (int i = 0; i < 6; ++i)
            if ((v[i] = hex_value((uint8_t)name[i + 1])) < 0) return GX_NO_COLOR;
        return (GuiColor)RGB((BYTE)(v[0] * 16 + v[1]), (BYTE)(v[2] * 16 + v[3]), (BYTE)(v[4] * 16 + v[5]));
    }
    // Lookup order is hex, then the built-in table, then system colours, then rgb.txt; the first
    // match wins.
    for (const NamedColor& c : color_names)
        if (strcasecmp(c.name, name) == 0) return (GuiColor)RGB(c.r, c.g, c.b);
    for (const SystemColor& c : system_colors)
        if (strcasecmp(c.name, name) == 0) return (GuiColor)GetSysColor(c.index);

    // The colour names of the runtime files, one "red green blue name" a line.
    char file_name[NAME_BUFFER_SIZE];
    env_expand("$KEZRUNTIME/rgb.txt", file_name, sizeof file_name);
    // A missing rgb.txt means the name is unknown.
    FILE* f = (FILE*)dos_fopen(file_name, "r");
    if (!f) return GX_NO_COLOR;
    char line[100];
    GuiColor result = GX_NO_COLOR;
    while (fgets(line, sizeof line, f)) {
        size_t len = strlen(line);
        // Lines longer than the buffer, and a last line without a newline, fail this test and are
        // skipped.
        if (len <= 1 || line[len - 1] != '\n') continue;
        line[len - 1] = 0;
        int r, g, b, pos = 0;
        // The space before %n swallows the whitespace after blue, so line + pos is the colour
        // name, which may contain spaces.
        if (sscanf(line, "%d %d %d %n", &r, &g, &b, &pos) != 3) continue;
        if (strcasecmp(line + pos, name) == 0) {
            result = (GuiColor)RGB((BYTE)r, (BYTE)g, (BYTE)b);
            break;
        }
    }
    fclose(f);
    return result;
}

// This is a weighted mean of red 3, green 6 and blue 1 on the 0 to 255 scale. Example: white gives
// (255 + 765 + 1530) / 10 = 255.
int w16_lightness(GuiColor colour) {
    return (GetBValue((COLORREF)colour) + 3 * GetRValue((COLORREF)colour) + 6 * GetGValue((COLORREF)colour)) / 10;
}

// The text lives in one static buffer, so each call overwrites the previous result.
const char* w16_color_text(GuiColor colour) {
    static char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue((COLORREF)colour), GetGValue((COLORREF)colour),
             GetBValue((COLORREF)colour));
    return text;
}
