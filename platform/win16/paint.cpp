// USER: painting. Each window keeps the rectangle of its client area that
// needs painting (the smallest rectangle holding every invalidated part);
// WM_PAINT is retrieved while it is not empty, and BeginPaint hands it over
// and validates it.
#include <algorithm>

#include "platform/win16/w16_internal.h"

// ---- Rectangles ----

BOOL SetRect(RECT* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    *rect = {left, top, right, bottom};
    return 1;
}

// A null rectangle counts as empty, as does one with zero or negative width or height.
BOOL IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    RECT r = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
    // An empty intersection is stored as all zeros.
    if (IsRectEmpty(&r)) {
        *out = {0, 0, 0, 0};
        return 0;
    }
    *out = r;
    return 1;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    // An empty side is ignored, so adding to a zeroed update rectangle gives the other side
    // unchanged.
    if (IsRectEmpty(a)) *out = *b;
    else if (IsRectEmpty(b)) *out = *a;
    else
        *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(out);
}

BOOL OffsetRect(RECT* rect, int32_t dx, int32_t dy) {
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return 1;
}

BOOL PtInRect(const RECT* r, POINT pt) {
    // Right and bottom are exclusive.
    return pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

// ---- Update rectangles ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // The loop walks a copy, so changes to w16_windows during invalidation do not disturb it.
        for (HWND w : std::vector<HWND>(w16_windows))
            if (!(w->style & WS_CHILD)) w16_invalidate_tree(w);
        return 1;
    }
    if (!w16_is_window(hwnd) || hwnd == GetDesktopWindow()) return 0;
    RECT client, part;
    GetClientRect(hwnd, &client);
    if (!rect) part = client;
    else if (!IntersectRect(&part, rect, &client)) return 1;
    if (IsRectEmpty(&part)) return 1;
    // E.g. an update of {0,0,10,10} plus {20,20,30,30} gives {0,0,30,30}.
    UnionRect(&hwnd->update, &hwnd->update, &part);
    // The erase request stays until the rectangle is validated.
    if (erase) hwnd->update_erase = 1;
    return 1;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    if (!w16_is_window(hwnd) || hwnd == GetDesktopWindow()) return 0;
    // A rectangle that covers the update rectangle on three sides cuts it;
    // otherwise the update rectangle stays whole.
    RECT& u = hwnd->update;
    // E.g. with u = {0,0,100,100}, a rect of {0,0,100,40} spans the full width and moves u.top to
    // 40.
    if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom)) {
        u = {0, 0, 0, 0};
        hwnd->update_erase = 0;
    } else if (rect->left <= u.left && rect->right >= u.right) {
        if (rect->top <= u.top && rect->bottom > u.top) u.top = rect->bottom;
        else if (rect->bottom >= u.bottom && rect->top < u.bottom) u.bottom = rect->top;
    } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
        if (rect->left <= u.left && rect->right > u.left) u.left = rect->right;
        else if (rect->right >= u.right && rect->left < u.right) u.right = rect->left;
    }
    // An empty result is stored as all zeros.
    if (IsRectEmpty(&u)) u = {0, 0, 0, 0};
    return 1;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    if (!w16_is_window(hwnd) || hwnd == GetDesktopWindow()) return 0;
    if (rect) *rect = hwnd->update;
    return !IsRectEmpty(&hwnd->update);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!w16_is_window(hwnd) || hwnd == GetDesktopWindow()) return nullptr;
    // A window's own DC is reused. Otherwise a new DC is made, which EndPaint frees.
    HDC hdc = hwnd->own_dc ? hwnd->own_dc : w16_new_dc(hwnd, false, false);
    ps->hdc = hdc;
    ps->rcPaint = hwnd->update;
    ps->fRestore = 0;
    ps->fIncUpdate = 0;
    bool erase = hwnd->update_erase;
    // The update is cleared before WM_ERASEBKGND, so anything invalidated while erasing or
    // painting waits for the next WM_PAINT.
    hwnd->update = {0, 0, 0, 0};
    hwnd->update_erase = 0;
    // fErase is set when WM_ERASEBKGND returns 0.
    ps->fErase = erase ? !SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)hdc, 0) : 0;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps->hdc && (!w16_is_window(hwnd) || ps->hdc != hwnd->own_dc)) w16_free_dc(ps->hdc);
    return 1;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!w16_is_window(hwnd) || hwnd == GetDesktopWindow()) return 0;
    // WM_PAINT is sent directly, not retrieved, and only when there is something to paint.
    if (!IsRectEmpty(&hwnd->update) && w16_showing(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
    return 1;
}

int ScrollWindowEx(HWND hwnd, int32_t dx, int32_t dy, const RECT* scroll, const RECT* clip,
                   HRGN, RECT* update, UINT flags) {
    if (update) *update = {0, 0, 0, 0};
    if (!w16_is_window(hwnd) || hwnd == GetDesktopWindow()) return ERROR;
    RECT client, area;
    GetClientRect(hwnd, &client);
    area = client;
    if (scroll && !IntersectRect(&area, &area, scroll)) return NULLREGION;
    if (clip && !IntersectRect(&area, &area, clip)) return NULLREGION;

    if (w16_showing(hwnd)) {
        HostRect r = {area.left, area.top, area.right, area.bottom};
        // The host moves the pixels only for a showing window.
        host_get()->scroll_rect(hwnd->id, &r, dx, dy);
    }

    // The part of the area that nothing moved into.
    RECT vacated = {0, 0, 0, 0};
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT kept;
    // E.g. area {0,0,100,100} with dy = 30: moved is {0,30,100,130}, kept is {0,30,100,100},
    // vacated is {0,0,100,30}. With both dx and dy, the two strips merge into their bounding
    // rectangle.
    if (!IntersectRect(&kept, &moved, &area)) {
        vacated = area;
    } else {
        if (dy > 0) {
            RECT v = {area.left, area.top, area.right, kept.top};
            UnionRect(&vacated, &vacated, &v);
        }
        if (dy < 0) {
            RECT v = {area.left, kept.bottom, area.right, area.bottom};
            UnionRect(&vacated, &vacated, &v);
        }
        if (dx > 0) {
            RECT v = {area.left, area.top, kept.left, area.bottom};
            UnionRect(&vacated, &vacated, &v);
        }
        if (dx < 0) {
            RECT v = {kept.right, area.top, area.right, area.bottom};
            UnionRect(&vacated, &vacated, &v);
        }
    }

    // What was waiting to be painted in the area moves with the pixels.
    RECT waiting;
    // The shifted part is added to the update rectangle. The unshifted part stays in it too.
    if (IntersectRect(&waiting, &hwnd->update, &area)) {
        OffsetRect(&waiting, dx, dy);
        if (IntersectRect(&waiting, &waiting, &area)) UnionRect(&hwnd->update, &hwnd->update, &waiting);
    }
    // The vacated part is invalidated only with SW_INVALIDATE.
    if (flags & SW_INVALIDATE) InvalidateRect(hwnd, &vacated, (flags & SW_ERASE) != 0);
    if (update) *update = vacated;
    return IsRectEmpty(&vacated) ? NULLREGION : SIMPLEREGION;
}
