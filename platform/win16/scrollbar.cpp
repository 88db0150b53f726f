// The SCROLLBAR control: drawn and operated by the layer. An arrow at each
// end (as long as the bar is thick, or half the bar when it is short), a
// square thumb between them at the position within the range, and the page
// areas beside the thumb. Clicks send WM_VSCROLL / WM_HSCROLL to the parent
// with the SB_ code, the position for the thumb codes, and the control's
// handle; arrows and page areas repeat while the button is held.
#include <algorithm>

#include "platform/win16/w16_internal.h"

namespace {

constexpr UINT REPEAT_TIMER = 1;
constexpr UINT REPEAT_FIRST_MS = 400;
constexpr UINT REPEAT_NEXT_MS = 100;

struct Geometry {
    int32_t length;     // along the bar
    int32_t thickness;
    int32_t arrow;      // length of each arrow
    int32_t thumb;      // 0: no thumb
    int32_t thumb_start;
};

bool is_scrollbar(HWND hwnd) {
    return w16_is_window(hwnd) && hwnd->cls && hwnd->cls->wc.lpfnWndProc == w16_scrollbar_proc;
}

int32_t thumb_start_at(const Geometry& g, const ScrollState& sb, int32_t pos) {
    int32_t travel = g.length - 2 * g.arrow - g.thumb;
    if (sb.max <= sb.min || travel <= 0) return g.arrow;
    return g.arrow + (int32_t)((int64_t)travel * (pos - sb.min) / ((int64_t)sb.max - sb.min));
}

Geometry geometry(HWND hwnd) {
    RECT c;
    GetClientRect(hwnd, &c);
    Geometry g;
    g.length = hwnd->sb.vertical ? c.bottom : c.right;
    g.thickness = hwnd->sb.vertical ? c.right : c.bottom;
    g.arrow = std::min(g.thickness, g.length / 2);
    g.thumb = (hwnd->sb.max > hwnd->sb.min && g.length - 2 * g.arrow >= g.thickness) ? g.thickness : 0;
    g.thumb_start = thumb_start_at(g, hwnd->sb, hwnd->sb.tracking ? hwnd->sb.track_pos : hwnd->sb.pos);
    return g;
}

// The position whose thumb starts at `start`, rounded to the nearest.
int32_t pos_for_thumb_start(const Geometry& g, const ScrollState& sb, int32_t start) {
    int32_t travel = g.length - 2 * g.arrow - g.thumb;
    if (sb.max <= sb.min || travel <= 0) return sb.min;
    int64_t offset = std::clamp<int64_t>(start - g.arrow, 0, travel);
    return sb.min + (int32_t)((offset * ((int64_t)sb.max - sb.min) + travel / 2) / travel);
}

int32_t along(HWND hwnd, POINT p) { return hwnd->sb.vertical ? p.y : p.x; }

int part_at(HWND hwnd, POINT p) {
    Geometry g = geometry(hwnd);
    int32_t a = along(hwnd, p);
    if (a < 0 || a >= g.length) return SB_PART_NONE;
    if (a < g.arrow) return SB_PART_ARROW1;
    if (a >= g.length - g.arrow) return SB_PART_ARROW2;
    if (!g.thumb) return a < g.length / 2 ? SB_PART_PAGE1 : SB_PART_PAGE2;
    if (a < g.thumb_start) return SB_PART_PAGE1;
    if (a < g.thumb_start + g.thumb) return SB_PART_THUMB;
    return SB_PART_PAGE2;
}

UINT code_of(int part) {
    switch (part) {
        case SB_PART_ARROW1: return SB_LINEUP;
        case SB_PART_PAGE1: return SB_PAGEUP;
        case SB_PART_PAGE2: return SB_PAGEDOWN;
        default: return SB_LINEDOWN;
    }
}

// Tells the parent; false when the control is gone afterwards.
bool notify(HWND hwnd, UINT code, int32_t pos = 0) {
    HWND parent = hwnd->parent;
    SendMessage(parent, hwnd->sb.vertical ? WM_VSCROLL : WM_HSCROLL, MAKE_SCROLL_WPARAM(code, pos), (LPARAM)hwnd);
    return w16_is_window(hwnd);
}

// The rectangle of a stretch along the bar.
RECT span(HWND hwnd, const Geometry& g, int32_t from, int32_t to) {
    return hwnd->sb.vertical ? RECT{0, from, g.thickness, to} : RECT{from, 0, to, g.thickness};
}

// An arrow head pointing back (toward the start) or forward in a box.
void draw_arrow_head(HDC hdc, HWND hwnd, const RECT& box, bool forward, COLORREF colour) {
    int32_t w = box.right - box.left, h = box.bottom - box.top;
    int32_t size = std::max(1, std::min(w, h) / 4);
    int32_t cx = box.left + w / 2, cy = box.top + h / 2;
    for (int32_t i = 0; i < size; ++i) {
        int32_t half = forward ? size - 1 - i : i;
        int32_t at = (hwnd->sb.vertical ? cy : cx) - size / 2 + i;
        RECT r = hwnd->sb.vertical ? RECT{cx - half, at, cx + half + 1, at + 1} : RECT{at, cy - half, at + 1, cy + half + 1};
        w16_fill(hdc, &r, colour);
    }
}

void draw_button(HDC hdc, const RECT& r, bool pressed) {
    w16_fill(hdc, &r, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    if (r.right - r.left > 2 && r.bottom - r.top > 2) FrameRect(hdc, &r, (HBRUSH)(uintptr_t)(COLOR_WINDOWFRAME + 1));
}

// A bar one pixel thick (a terminal's cell): the arrows are characters
// and the thumb a cell in the buttons' text colour, the track's reverse,
// so that each shows in a single cell in any palette.
void paint_thin(HWND hwnd, HDC hdc, const Geometry& g) {
    RECT all;
    GetClientRect(hwnd, &all);
    w16_fill(hdc, &all, GetSysColor(COLOR_SCROLLBAR));
    if (g.arrow > 0) {
        bool v = hwnd->sb.vertical;
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(hdc, GetSysColor(hwnd->sb.pressed == SB_PART_ARROW1 ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        TextOut(hdc, 0, 0, v ? "^" : "<", 1);
        SetBkColor(hdc, GetSysColor(hwnd->sb.pressed == SB_PART_ARROW2 ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        TextOut(hdc, v ? 0 : g.length - 1, v ? g.length - 1 : 0, v ? "v" : ">", 1);
    }
    if (g.thumb) {
        RECT thumb = span(hwnd, g, g.thumb_start, g.thumb_start + g.thumb);
        w16_fill(hdc, &thumb, GetSysColor(COLOR_BTNTEXT));
    }
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    Geometry g = geometry(hwnd);
    if (g.thickness == 1) {
        paint_thin(hwnd, hdc, g);
        EndPaint(hwnd, &ps);
        return;
    }
    RECT all;
    GetClientRect(hwnd, &all);
    w16_fill(hdc, &all, GetSysColor(COLOR_SCROLLBAR));
    const ScrollState& sb = hwnd->sb;
    if (g.arrow > 0) {
        RECT first = span(hwnd, g, 0, g.arrow), last = span(hwnd, g, g.length - g.arrow, g.length);
        draw_button(hdc, first, sb.pressed == SB_PART_ARROW1);
        draw_button(hdc, last, sb.pressed == SB_PART_ARROW2);
        draw_arrow_head(hdc, hwnd, first, false, GetSysColor(COLOR_BTNTEXT));
        draw_arrow_head(hdc, hwnd, last, true, GetSysColor(COLOR_BTNTEXT));
    }
    if (g.thumb) draw_button(hdc, span(hwnd, g, g.thumb_start, g.thumb_start + g.thumb), false);
    EndPaint(hwnd, &ps);
}

void redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, 0);
    UpdateWindow(hwnd);
}

void button_down(HWND hwnd, POINT p) {
    ScrollState& sb = hwnd->sb;
    int part = part_at(hwnd, p);
    if (part == SB_PART_NONE) return;
    SetCapture(hwnd);
    sb.pressed = (int16_t)part;
    sb.last_pt = p;
    if (part == SB_PART_THUMB) {
        Geometry g = geometry(hwnd);
        sb.tracking = 1;
        sb.track_pos = sb.pos;
        sb.drag_offset = along(hwnd, p) - g.thumb_start;
        return;
    }
    redraw(hwnd);
    if (!notify(hwnd, code_of(part))) return;
    SetTimer(hwnd, REPEAT_TIMER, REPEAT_FIRST_MS, nullptr);
    hwnd->sb.timer_armed = 1;
}

void pointer_moved(HWND hwnd, POINT p) {
    ScrollState& sb = hwnd->sb;
    sb.last_pt = p;
    if (!sb.tracking) return;
    Geometry g = geometry(hwnd);
    int32_t pos = pos_for_thumb_start(g, sb, along(hwnd, p) - sb.drag_offset);
    if (pos == sb.track_pos) return;
    sb.track_pos = pos;
    redraw(hwnd);
    notify(hwnd, SB_THUMBTRACK, pos);
}

void repeat(HWND hwnd) {
    ScrollState& sb = hwnd->sb;
    if (sb.pressed == SB_PART_NONE || sb.pressed == SB_PART_THUMB) return;
    SetTimer(hwnd, REPEAT_TIMER, REPEAT_NEXT_MS, nullptr);
    // Only while the pointer stays on the part: a page area ends where the
    // thumb has come to the pointer.
    if (part_at(hwnd, sb.last_pt) == sb.pressed) notify(hwnd, code_of(sb.pressed));
}

void button_up(HWND hwnd) {
    ScrollState& sb = hwnd->sb;
    if (sb.pressed == SB_PART_NONE) return;
    if (sb.timer_armed) KillTimer(hwnd, REPEAT_TIMER);
    sb.timer_armed = 0;
    ReleaseCapture();
    bool tracked = sb.tracking;
    int32_t pos = sb.track_pos;
    sb.tracking = 0;
    sb.pressed = SB_PART_NONE;
    redraw(hwnd);
    if (tracked && !notify(hwnd, SB_THUMBPOSITION, pos)) return;
    notify(hwnd, SB_ENDSCROLL);
}

// With the keyboard focus the control answers the cursor keys.
bool key_code(WPARAM vk, UINT* code) {
    switch (vk) {
        case VK_HOME: *code = SB_TOP; return true;
        case VK_END: *code = SB_BOTTOM; return true;
        case VK_PRIOR: *code = SB_PAGEUP; return true;
        case VK_NEXT: *code = SB_PAGEDOWN; return true;
        case VK_UP:
        case VK_LEFT: *code = SB_LINEUP; return true;
        case VK_DOWN:
        case VK_RIGHT: *code = SB_LINEDOWN; return true;
    }
    return false;
}

}  // namespace

LRESULT w16_scrollbar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    UINT code;
    switch (message) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            button_down(hwnd, p);
            return 0;
        case WM_MOUSEMOVE:
            pointer_moved(hwnd, p);
            return 0;
        case WM_LBUTTONUP:
            button_up(hwnd);
            return 0;
        case WM_TIMER:
            if (wparam == REPEAT_TIMER) repeat(hwnd);
            return 0;
        case WM_KEYDOWN:
            if (key_code(wparam, &code)) notify(hwnd, code);
            return 0;
        case WM_KEYUP:
            if (key_code(wparam, &code)) notify(hwnd, SB_ENDSCROLL);
            return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar != SB_CTL || !is_scrollbar(hwnd)) return 0;
    ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
    return 1;
}

void SetScrollRange(HWND hwnd, int bar, int32_t min, int32_t max, BOOL redraw_now) {
    if (bar != SB_CTL || !is_scrollbar(hwnd)) return;
    ScrollState& sb = hwnd->sb;
    sb.min = min;
    sb.max = std::max(min, max);
    sb.pos = std::clamp(sb.pos, sb.min, sb.max);
    if (redraw_now) InvalidateRect(hwnd, nullptr, 0);
}

int32_t SetScrollPos(HWND hwnd, int bar, int32_t pos, BOOL redraw_now) {
    if (bar != SB_CTL || !is_scrollbar(hwnd)) return 0;
    ScrollState& sb = hwnd->sb;
    int32_t old = sb.pos;
    sb.pos = std::clamp(pos, sb.min, sb.max);
    if (redraw_now && sb.pos != old) InvalidateRect(hwnd, nullptr, 0);
    return old;
}

int32_t GetScrollPos(HWND hwnd, int bar) {
    if (bar != SB_CTL || !is_scrollbar(hwnd)) return 0;
    return hwnd->sb.pos;
}

void GetScrollRange(HWND hwnd, int bar, int32_t* min, int32_t* max) {
    *min = *max = 0;
    if (bar != SB_CTL || !is_scrollbar(hwnd)) return;
    *min = hwnd->sb.min;
    *max = hwnd->sb.max;
}
