// GDI: device contexts, pens, brushes and fonts, and drawing through the
// host. A DC draws in its window's client area, clipped to it and to the
// client areas of the window's parents; nothing is drawn while the window
// is hidden or minimised.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/charset.h"
#include "platform/win16/w16_internal.h"

namespace {

// Registries of pointers live as long as the process (never destroyed at
// exit), so that what they hold stays reachable.
std::vector<GdiObject*>& objects = *new std::vector<GdiObject*>;  // made and not deleted
// Every live DC, searched by valid_dc; w16_new_dc adds to it and w16_free_dc removes from it.
std::vector<HDC>& dcs = *new std::vector<HDC>;
// Stock objects are not in objects: valid_object accepts them by address, and DeleteObject leaves
// them alone because stock is set.
GdiObject black_pen;
GdiObject white_brush;
GdiObject system_font;

bool valid_object(HGDIOBJ obj) {
    if (obj == &black_pen || obj == &white_brush || obj == &system_font) return true;
    return obj && std::find(objects.begin(), objects.end(), obj) != objects.end();
}

bool valid_dc(HDC hdc) { return hdc && std::find(dcs.begin(), dcs.end(), hdc) != dcs.end(); }

void font_metrics_to_tm(const GdiObject* f, TEXTMETRIC* tm) {
    const HostFontMetrics& m = f->metrics;
    memset(tm, 0, sizeof *tm);
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internal_leading;
    tm->tmAveCharWidth = m.ave_width;
    tm->tmMaxCharWidth = m.max_width;
    // A LOGFONT weight of 0 reads back as FW_NORMAL.
    tm->tmWeight = f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
    tm->tmItalic = f->lf.lfItalic;
    tm->tmUnderlined = f->lf.lfUnderline;
    tm->tmStruckOut = f->lf.lfStrikeOut;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    // In TEXTMETRIC a set TMPF_FIXED_PITCH bit means variable pitch, so it is set only when the
    // host font is not fixed-pitch.
    tm->tmPitchAndFamily = m.fixed_pitch ? FF_MODERN : (TMPF_FIXED_PITCH | FF_SWISS);
    tm->tmCharSet = m.charset;
    tm->tmOverhang = m.overhang;
    tm->tmDigitizedAspectX = w16_metrics()->logpixels_x;
    tm->tmDigitizedAspectY = w16_metrics()->logpixels_y;
}

// Clips r to clip in place and reports whether anything is left. A rectangle that only touches an
// edge counts as empty.
bool intersect(HostRect* r, const HostRect& clip) {
    r->left = std::max(r->left, clip.left);
    r->top = std::max(r->top, clip.top);
    r->right = std::min(r->right, clip.right);
    r->bottom = std::min(r->bottom, clip.bottom);
    return r->left < r->right && r->top < r->bottom;
}

// A rectangle in DC coordinates as the host's, clipped; false when empty.
bool host_rect(HDC hdc, const RECT* r, int32_t* win, HostRect* out) {
    int32_t ox, oy;
    HostRect clip;
    // Invalid DCs, hidden windows and empty clips all stop here, so callers draw nothing.
    if (!w16_dc_target(hdc, win, &ox, &oy, &clip)) return false;
    *out = {r->left + ox, r->top + oy, r->right + ox, r->bottom + oy};
    return intersect(out, clip);
}

void pixel_run(HDC hdc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour) {
    RECT r = {x1, y1, x2, y2};
    w16_fill(hdc, &r, colour);
}

// A line one pixel high from x1 to x2 (excluded): hosts with cells for
// pixels underline the cells instead of filling them.
void horizontal_line(HDC hdc, int32_t x1, int32_t x2, int32_t y, COLORREF colour) {
    const HostBackend* host = host_get();
    // Hosts without draw_hline fill the one-pixel-high rectangle like any other.
    if (!host->draw_hline) {
        pixel_run(hdc, x1, y, x2, y + 1, colour);
        return;
    }
    RECT r = {x1, y, x2, y + 1};
    int32_t win;
    HostRect hr;
    if (host_rect(hdc, &r, &win, &hr)) host->draw_hline(win, &hr, colour);
}

}  // namespace

HFONT w16_system_font() {
    // Opened on first use and then kept; a host_font of 0 means it is not open yet.
    if (!system_font.host_font) {
        system_font.kind = GDI_FONT;
        system_font.stock = 1;
        const HostBackend* host = host_get();
        system_font.host_font = host->open_font("System", 0, 0, FW_NORMAL, 0, &system_font.metrics);
        // An empty face name is tried when the host has no font called System.
        if (!system_font.host_font) system_font.host_font = host->open_font("", 0, 0, FW_NORMAL, 0, &system_font.metrics);
        snprintf(system_font.lf.lfFaceName, LF_FACESIZE, "%s", system_font.metrics.face);
        system_font.lf.lfHeight = system_font.metrics.height;
        system_font.lf.lfWeight = FW_NORMAL;
    }
    return &system_font;
}

HDC w16_new_dc(HWND hwnd, bool window_dc, bool own) {
    // The stock pen and brush are set up on every call, so they are ready before the first DC
    // selects them.
    black_pen.kind = GDI_PEN;
    black_pen.stock = 1;
    white_brush.kind = GDI_BRUSH;
    white_brush.stock = 1;
    white_brush.colour = RGB(255, 255, 255);
    HDC dc = new W16Dc;
    memset(dc, 0, sizeof *dc);
    dc->hwnd = hwnd;
    dc->window_dc = window_dc;
    dc->own = own;
    dc->text = RGB(0, 0, 0);
    dc->bk = RGB(255, 255, 255);
    dc->bk_mode = OPAQUE;
    dc->font = w16_system_font();
    dc->pen = &black_pen;
    dc->brush = &white_brush;
    dcs.push_back(dc);
    return dc;
}

void w16_free_dc(HDC hdc) {
    auto it = std::find(dcs.begin(), dcs.end(), hdc);
    if (it == dcs.end()) return;
    // Each object the DC still holds loses one selection, so DeleteObject can free it once no DC
    // holds it.
    for (HGDIOBJ obj : {hdc->font, hdc->pen, hdc->brush})
        if (obj) --obj->selected;
    dcs.erase(it);
    delete hdc;
}

bool w16_dc_target(HDC hdc, int32_t* win, int32_t* ox, int32_t* oy, HostRect* clip) {
    if (!valid_dc(hdc)) return false;
    HWND hwnd = hdc->hwnd;
    // A DC with no window, the desktop, a destroyed window or one not showing has no target, and
    // every drawing call on it does nothing.
    if (!hwnd || hwnd == GetDesktopWindow() || !w16_is_window(hwnd) || !w16_showing(hwnd)) return false;
    *win = hwnd->id;
    *ox = 0;
    *oy = 0;
    // A window DC's coordinates start at the window's top-left corner. With the window's left at
    // 100 and its client area at 104 in the parent, ox is -4, so x 4 lands on client x 0.
    if (hdc->window_dc) {
        RECT c;
        w16_client_in_parent(hwnd, &c);
        *ox = hwnd->rect.left - c.left;
        *oy = hwnd->rect.top - c.top;
    }
    RECT r;
    // The clip starts as the client rectangle, for window DCs too.
    GetClientRect(hwnd, &r);
    *clip = {r.left, r.top, r.right, r.bottom};
    // The parents' client areas, seen from this window's client area.
    POINT o = w16_client_origin(hwnd);
    // Walks up while the window is a child; the first window without WS_CHILD ends the walk.
    for (HWND p = (hwnd->style & WS_CHILD) ? hwnd->parent : nullptr; p;
         p = (p->style & WS_CHILD) ? p->parent : nullptr) {
        POINT po = w16_client_origin(p);
        RECT pr;
        GetClientRect(p, &pr);
        // Each parent's client rectangle is moved into this window's client coordinates by the
        // difference of the two client origins.
        HostRect pc = {pr.left + po.x - o.x, pr.top + po.y - o.y, pr.right + po.x - o.x, pr.bottom + po.y - o.y};
        if (!intersect(clip, pc)) return false;
    }
    return clip->left < clip->right && clip->top < clip->bottom;
}

void w16_fill(HDC hdc, const RECT* r, COLORREF colour) {
    int32_t win;
    HostRect hr;
    if (host_rect(hdc, r, &win, &hr)) host_get()->fill_rect(win, &hr, colour);
}

// ---- DC state ----

int SetBkMode(HDC hdc, int mode) {
    if (!valid_dc(hdc)) return 0;
    int old = hdc->bk_mode;
    hdc->bk_mode = (int16_t)mode;
    return old;
}

int GetBkMode(HDC hdc) { return valid_dc(hdc) ? hdc->bk_mode : 0; }

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    if (!valid_dc(hdc)) return 0;
    COLORREF old = hdc->text;
    hdc->text = colour;
    return old;
}

COLORREF GetTextColor(HDC hdc) { return valid_dc(hdc) ? hdc->text : 0; }

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    if (!valid_dc(hdc)) return 0;
    COLORREF old = hdc->bk;
    hdc->bk = colour;
    return old;
}

COLORREF GetBkColor(HDC hdc) { return valid_dc(hdc) ? hdc->bk : 0; }

// ---- Drawing ----

static_assert(sizeof(int) == sizeof(int32_t), "ExtTextOut's spacing is handed to the host as it is");

static BOOL text_out(HDC hdc, int32_t x, int32_t y, LPCSTR text, int32_t len, const int* dx, const RECT* clip_to) {
    if (!valid_dc(hdc)) return 0;
    // An empty string counts as success with nothing drawn, as do the hidden-window and empty-clip
    // cases below.
    if (len <= 0) return 1;
    int32_t win, ox, oy;
    HostRect clip;
    if (!w16_dc_target(hdc, &win, &ox, &oy, &clip)) return 1;
    if (clip_to) {
        HostRect c = {clip_to->left + ox, clip_to->top + oy, clip_to->right + ox, clip_to->bottom + oy};
        if (!intersect(&clip, c)) return 1;
    }
    // Spacing is given for UTF-8 text only: the host lays it out by it.
    const int32_t* advances = dx && host_utf8_text() ? (const int32_t*)dx : nullptr;
    // bk_mode decides whether the background is painted behind the glyphs.
    host_get()->draw_text(win, x + ox, y + oy, text, len, advances, hdc->font->host_font, hdc->text, hdc->bk,
                          hdc->bk_mode == OPAQUE, &clip);
    return 1;
}

BOOL TextOut(HDC hdc, int32_t x, int32_t y, LPCSTR text, int32_t len) {
    return text_out(hdc, x, y, text, len, nullptr, nullptr);
}

BOOL ExtTextOut(HDC hdc, int32_t x, int32_t y, UINT options, const RECT* rect, LPCSTR text, UINT len,
                const int* dx) {
    if (!valid_dc(hdc)) return 0;
    // The rectangle is filled with the background colour before the text, whatever bk_mode is.
    if ((options & ETO_OPAQUE) && rect) w16_fill(hdc, rect, hdc->bk);
    return text_out(hdc, x, y, text, (int32_t)len, dx, (options & ETO_CLIPPED) ? rect : nullptr);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!valid_dc(hdc)) return 0;
    w16_fill(hdc, rect, w16_brush_colour(brush));
    return 1;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
    if (!valid_dc(hdc)) return 0;
    if (r->left >= r->right || r->top >= r->bottom) return 1;
    COLORREF c = w16_brush_colour(brush);
    // The four edges are each one pixel thick and lie inside r; the corners are filled twice.
    pixel_run(hdc, r->left, r->top, r->right, r->top + 1, c);
    pixel_run(hdc, r->left, r->bottom - 1, r->right, r->bottom, c);
    pixel_run(hdc, r->left, r->top, r->left + 1, r->bottom, c);
    pixel_run(hdc, r->right - 1, r->top, r->right, r->bottom, c);
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect) {
    int32_t win;
    HostRect hr;
    if (host_rect(hdc, rect, &win, &hr)) host_get()->invert_rect(win, &hr);
}

BOOL PatBlt(HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop) {
    if (!valid_dc(hdc)) return 0;
    RECT r = {x, y, x + width, y + height};
    // Only these four raster operations are handled; any other returns 0 and draws nothing.
    switch (rop) {
        case PATCOPY:
            w16_fill(hdc, &r, w16_brush_colour(hdc->brush));
            return 1;
        case DSTINVERT:
            InvertRect(hdc, &r);
            return 1;
        case BLACKNESS:
            w16_fill(hdc, &r, RGB(0, 0, 0));
            return 1;
        case WHITENESS:
            w16_fill(hdc, &r, RGB(255, 255, 255));
            return 1;
    }
    return 0;
}

BOOL MoveToEx(HDC hdc, int32_t x, int32_t y, POINT* old) {
    if (!valid_dc(hdc)) return 0;
    if (old) *old = hdc->pos;
    hdc->pos = {x, y};
    return 1;
}

BOOL LineTo(HDC hdc, int32_t x, int32_t y) {
    if (!valid_dc(hdc)) return 0;
    POINT from = hdc->pos;
    hdc->pos = {x, y};
    // The position moves to the end point first, so a null pen still moves it.
    if (hdc->pen->pen_style == PS_NULL) return 1;
    COLORREF c = hdc->pen->colour;
    // Straight lines keep the start point and leave out the end point in either direction: from x
    // 10 to x 5 fills x 6 to 10.
    if (from.y == y) {
        if (from.x < x) horizontal_line(hdc, from.x, x, y, c);
        else if (from.x > x) horizontal_line(hdc, x + 1, from.x + 1, y, c);
        return 1;
    }
    if (from.x == x) {
        if (from.y < y) pixel_run(hdc, x, from.y, x + 1, y, c);
        else pixel_run(hdc, x, y + 1, x + 1, from.y + 1, c);
        return 1;
    }
    // Any other slope, pixel by pixel (Bresenham), without the end point.
    int32_t dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    // dx is positive and dy negative, and the sign of 2 * err chooses which axis steps next.
    int32_t sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    int32_t err = dx + dy, px = from.x, py = from.y;
    // The loop stops on reaching (x, y) before drawing it, so the end point is left out here too.
    while (px != x || py != y) {
        pixel_run(hdc, px, py, px + 1, py + 1, c);
        int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    return 1;
}

// ---- Objects ----

HPEN CreatePen(int style, int, COLORREF colour) {
    GdiObject* p = new GdiObject;
    memset(p, 0, sizeof *p);
    p->kind = GDI_PEN;
    p->pen_style = (int16_t)style;
    p->colour = colour;
    objects.push_back(p);
    return p;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    GdiObject* b = new GdiObject;
    memset(b, 0, sizeof *b);
    b->kind = GDI_BRUSH;
    b->colour = colour;
    objects.push_back(b);
    return b;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    HostFontMetrics m;
    char face[LF_FACESIZE + 1];
    // Copied into a buffer one byte longer, so a name filling all LF_FACESIZE bytes still ends in
    // NUL.
    memcpy(face, lf->lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = 0;
    int32_t id = host_get()->open_font(face, lf->lfHeight, lf->lfWidth, lf->lfWeight, lf->lfItalic, &m);
    // A host failure gives a null handle and registers nothing.
    if (!id) return nullptr;
    GdiObject* f = new GdiObject;
    memset(f, 0, sizeof *f);
    f->kind = GDI_FONT;
    f->lf = *lf;
    f->host_font = id;
    f->metrics = m;
    objects.push_back(f);
    return f;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    if (!valid_dc(hdc) || !valid_object(obj)) return nullptr;
    // Fonts and pens go to their own slots, and any other kind goes to the brush slot.
    HGDIOBJ* slot = obj->kind == GDI_FONT ? &hdc->font : obj->kind == GDI_PEN ? &hdc->pen : &hdc->brush;
    HGDIOBJ old = *slot;
    if (old) --old->selected;
    *slot = obj;
    ++obj->selected;
    return old;
}

BOOL DeleteObject(HGDIOBJ obj) {
    uintptr_t v = (uintptr_t)obj;
    // Handles 1 to 32 are taken as system colour brushes, such as (HBRUSH)(COLOR_WINDOW + 1), and
    // succeed without a lookup.
    if (v >= 1 && v <= 32) return 1;  // a system colour brush
    if (!valid_object(obj)) return 0;
    if (obj->stock) return 1;
    // An object still selected into some DC is not deleted.
    if (obj->selected > 0) return 0;
    if (obj->kind == GDI_FONT) host_get()->close_font(obj->host_font);
    objects.erase(std::find(objects.begin(), objects.end(), obj));
    delete obj;
    return 1;
}

// ---- Fonts and device capabilities ----

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    if (!valid_dc(hdc)) return 0;
    font_metrics_to_tm(hdc->font, tm);
    return 1;
}

DWORD GetTextExtent(HDC hdc, LPCSTR, int32_t len) {
    if (!valid_dc(hdc)) return 0;
    const HostFontMetrics& m = hdc->font->metrics;
    // Estimated without reading the text: 5 characters with an average width of 8 and an overhang
    // of 1 give 41. The height goes in the high word.
    return (DWORD)MAKELONG((WORD)(std::max(len, 0) * m.ave_width + m.overhang), (WORD)m.height);
}

int GetDeviceCaps(HDC, int index) {
    const HostMetrics* m = w16_metrics();
    switch (index) {
        case HORZRES: return m->screen_width;
        case VERTRES: return m->screen_height;
        case LOGPIXELSX: return m->logpixels_x;
        case LOGPIXELSY: return m->logpixels_y;
    }
    return 0;
}

int EnumFontFamilies(HDC, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
    const HostBackend* host = host_get();
    HostFontInfo fonts[256];
    int32_t n = host->enum_fonts(fonts, 256);
    int result = 1;
    for (int32_t i = 0; i < n; ++i) {
        // A null family lists every host font; otherwise only faces matching it without case.
        if (family && strcasecmp(family, fonts[i].face) != 0) continue;
        GdiObject f;
        memset(&f, 0, sizeof f);
        // Each font is opened only to read its metrics and is closed again at once.
        int32_t id = host->open_font(fonts[i].face, 0, 0, FW_NORMAL, 0, &f.metrics);
        if (!id) continue;
        host->close_font(id);
        LOGFONT& lf = f.lf;
        lf.lfHeight = f.metrics.height;
        lf.lfWidth = f.metrics.ave_width;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = fonts[i].charset;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = fonts[i].fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
        snprintf(lf.lfFaceName, LF_FACESIZE, "%.31s", fonts[i].face);
        TEXTMETRIC tm;
        font_metrics_to_tm(&f, &tm);
        // A callback returning 0 stops the walk. The last callback's result is returned, or 1 when
        // no callback ran.
        result = proc(&lf, &tm, RASTER_FONTTYPE | SCREEN_FONTTYPE, data);
        if (result == 0) break;
    }
    return result;
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t num = (int64_t)a * b, den = c;
    // The sign moves to the numerator, so the rounding below sees a positive divisor.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Rounds half away from zero: 960/72 = 13.33 gives 13, and MulDiv(-3, 1, 2) = -1.5 gives -2.
    int64_t r = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    // A zero divisor, or a result that does not fit in 32 bits, returns -1.
    if (r > INT32_MAX || r < INT32_MIN) return -1;
    return (int32_t)r;
}

// ---- DCs of windows ----

HDC GetDC(HWND hwnd) {
    // A null window gets a new desktop DC. w16_dc_target refuses it for drawing, but
    // GetTextMetrics still works on it.
    if (!hwnd) return w16_new_dc(GetDesktopWindow(), false, false);
    if (!w16_is_window(hwnd)) return nullptr;
    // A window with its own DC gets that same DC back; no new one is made.
    if (hwnd->own_dc) return hwnd->own_dc;
    return w16_new_dc(hwnd, false, false);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd) hwnd = GetDesktopWindow();
    if (!w16_is_window(hwnd)) return nullptr;
    return w16_new_dc(hwnd, hwnd != GetDesktopWindow(), false);
}

int ReleaseDC(HWND, HDC hdc) {
    if (!valid_dc(hdc)) return 0;
    // DCs made with own set stay alive; all others are freed here.
    if (!hdc->own) w16_free_dc(hdc);
    return 1;
}
