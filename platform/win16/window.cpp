// USER: window classes, windows, their places and sizes, activation and
// the default window procedure.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win16/w16_internal.h"

// Holds every live window in creation order, and later entries count as on top when hit testing,
// which walks it backwards. w16_is_window checks membership here, so erasing a window from it
// makes every other call reject that handle. The list is allocated once and never freed, so it
// still exists while static objects are destroyed.
std::vector<HWND>& w16_windows = *new std::vector<HWND>;  // kept for the whole run

namespace {

// Registered classes, never freed. The atom RegisterClass returns is 0xC000 plus the class's index
// here.
std::vector<W16Class*>& classes = *new std::vector<W16Class*>;
// Host ids start at 1 because w16_sync_host sends parent id 0 to mean "no parent".
int32_t next_window_id = 1;
// The desktop is not in w16_windows. w16_is_window accepts it by address, and GetDesktopWindow
// fills its rect.
W16Window desktop;
// Refreshed by every w16_metrics call; callers keep the returned pointer only for immediate use.
HostMetrics metrics;

// Every window made before the host window is told its default size.
constexpr int32_t DEFAULT_WIDTH = 640;
// Children given CW_USEDEFAULT get 0 x 0 instead.
constexpr int32_t DEFAULT_HEIGHT = 480;

// Matches case-insensitively, as Windows class names do, by linear search. A null name finds
// nothing.
W16Class* find_class(LPCSTR name) {
    if (!name) return nullptr;
    for (W16Class* c : classes)
        if (strcasecmp(c->name, name) == 0) return c;
    return nullptr;
}

// Childhood comes from the WS_CHILD style bit, not from the parent pointer.
bool is_child(HWND hwnd) { return hwnd->style & WS_CHILD; }

int32_t width_of(const RECT& r) { return r.right - r.left; }
int32_t height_of(const RECT& r) { return r.bottom - r.top; }

// Sizes are never negative: a window smaller than its frame reports 0.
void client_size(HWND hwnd, int32_t* w, int32_t* h) {
    RECT c;
    w16_client_in_parent(hwnd, &c);
    *w = std::max(0, width_of(c));
    *h = std::max(0, height_of(c));
}

// A minimized window reports 0 x 0. MAKELPARAM keeps only the low 16 bits of each size.
void send_size(HWND hwnd, WPARAM type) {
    int32_t w = 0, h = 0;
    if (type != SIZE_MINIMIZED) client_size(hwnd, &w, &h);
    SendMessage(hwnd, WM_SIZE, type, MAKELPARAM((WORD)w, (WORD)h));
}

// The application becomes the active one and the window gets the keyboard.
void activate(HWND top) {
    // WM_ACTIVATEAPP goes out only when the application was inactive. Its handler may destroy the
    // window, hence the check.
    if (!w16_app_active) {
        w16_app_active = 1;
        SendMessage(top, WM_ACTIVATEAPP, 1, 0);
        if (!w16_is_window(top)) return;
    }
    w16_active = top;
    // Focus moves to the top-level window only if it is not already inside it, so a focused child
    // keeps the keyboard.
    if (!w16_focus || w16_top_level(w16_focus) != top) w16_set_focus_internal(top);
    if (w16_is_window(top)) host_get()->activate(top->id);
}

// The part of the parent the window covered must be painted again.
void uncover(HWND hwnd) {
    // A child's rect is already in its parent's client coordinates, so it can be invalidated as
    // is. Top-level windows have no parent and repaint nothing here.
    if (!hwnd->parent || !w16_is_window(hwnd->parent)) return;
    InvalidateRect(hwnd->parent, &hwnd->rect, 1);
}

}  // namespace

// Linear search of the window list.
bool w16_is_window(HWND hwnd) {
    if (!hwnd) return false;
    if (hwnd == &desktop) return true;
    return std::find(w16_windows.begin(), w16_windows.end(), hwnd) != w16_windows.end();
}

// Asked each time: a terminal's screen changes its size.
const HostMetrics* w16_metrics() {
    host_get()->get_metrics(&metrics);
    return &metrics;
}

// Example: WS_OVERLAPPEDWINDOW with frame 4 x 4 and caption 20 gives left/right 4, top 24, bottom
// 4. A caption needs both bits of WS_CAPTION (WS_BORDER and WS_DLGFRAME), so WS_BORDER alone adds
// none.
void w16_frame_insets(DWORD style, int32_t* left_right, int32_t* top, int32_t* bottom) {
    const HostMetrics* m = w16_metrics();
    int32_t side = 0, vert = 0, caption = 0;
    if (style & WS_CHILD) {
        // Children of the editor have no border.
    } else if (style & WS_THICKFRAME) {
        side = m->frame_width;
        vert = m->frame_height;
    } else if (style & (WS_BORDER | WS_DLGFRAME)) {
        side = m->border;
        vert = m->border;
    }
    if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION) caption = m->caption_height;
    *left_right = side;
    *top = vert + caption;
    *bottom = vert;
}

// Gives the window's rect shrunk by its frame, in its parent's client coordinates (screen
// coordinates for a top-level window). Right and bottom are clamped so the rect never inverts.
void w16_client_in_parent(HWND hwnd, RECT* r) {
    if (hwnd == &desktop) {
        *r = desktop.rect;
        return;
    }
    int32_t side, top, bottom;
    w16_frame_insets(hwnd->style, &side, &top, &bottom);
    r->left = hwnd->rect.left + side;
    r->top = hwnd->rect.top + top;
    r->right = std::max(r->left, hwnd->rect.right - side);
    r->bottom = std::max(r->top, hwnd->rect.bottom - bottom);
}

// Sums client offsets up the parent chain and stops at the first top-level window. Example: a
// top-level at (100,50) with insets 4/24 has client origin (104,74); a borderless child at (10,10)
// inside it gets (114,84).
POINT w16_client_origin(HWND hwnd) {
    POINT p = {0, 0};
    for (HWND w = hwnd; w; w = is_child(w) ? w->parent : nullptr) {
        RECT c;
        w16_client_in_parent(w, &c);
        p.x += c.left;
        p.y += c.top;
        if (!is_child(w)) break;
    }
    return p;
}

// Every window up to the top level must be visible and not iconic. Null and the desktop always
// give false.
bool w16_showing(HWND hwnd) {
    for (HWND w = hwnd; w; w = is_child(w) ? w->parent : nullptr) {
        if (!w->visible || w->iconic) return false;
        if (!is_child(w)) break;
    }
    return hwnd != nullptr && hwnd != &desktop;
}

// Stops at the first window that is not a child, or at a child whose parent is null.
HWND w16_top_level(HWND hwnd) {
    while (hwnd && is_child(hwnd) && hwnd->parent) hwnd = hwnd->parent;
    return hwnd;
}

HWND w16_by_host_id(int32_t host_id) {
    for (HWND w : w16_windows)
        if (w->id == host_id) return w;
    return nullptr;
}

// Sends the client rect, not the frame rect, in parent coordinates. The record is zeroed first so
// fields not set here reach the host as 0. The title is cut to the host record's buffer.
void w16_sync_host(HWND hwnd) {
    HostWindow hw;
    memset(&hw, 0, sizeof hw);
    hw.id = hwnd->id;
    hw.parent = is_child(hwnd) && hwnd->parent ? hwnd->parent->id : 0;
    RECT c;
    w16_client_in_parent(hwnd, &c);
    hw.x = c.left;
    hw.y = c.top;
    hw.w = width_of(c);
    hw.h = height_of(c);
    hw.visible = hwnd->visible && !hwnd->iconic;
    hw.iconic = hwnd->iconic;
    snprintf(hw.title, sizeof hw.title, "%s", hwnd->title);
    const int32_t* h = hwnd->size_hints;
    hw.min_w = h[0];
    hw.min_h = h[1];
    hw.base_w = h[2];
    hw.base_h = h[3];
    hw.step_w = h[4];
    hw.step_h = h[5];
    host_window_update(&hw);
}

// The host is updated only when a hint actually changes.
void user_set_size_hints(HWND hwnd, int32_t min_w, int32_t min_h, int32_t base_w, int32_t base_h, int32_t step_w,
                         int32_t step_h) {
    if (!w16_is_window(hwnd)) return;
    const int32_t hints[6] = {min_w, min_h, base_w, base_h, step_w, step_h};
    if (memcmp(hwnd->size_hints, hints, sizeof hints) == 0) return;
    memcpy(hwnd->size_hints, hints, sizeof hints);
    w16_sync_host(hwnd);
}

// Walks a copy of the list and rechecks each entry, so windows destroyed or created during
// invalidation do not break the loop. Each level rescans the whole list.
void w16_invalidate_tree(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, 1);
    for (HWND w : std::vector<HWND>(w16_windows))
        if (w16_is_window(w) && is_child(w) && w->parent == hwnd) w16_invalidate_tree(w);
}

// Newest siblings are tried first. Each child's rect is shifted from the parent's client
// coordinates to the screen, and the search recurses into the deepest visible child containing the
// point. If none contains it, the parent itself is the result.
static HWND child_at(HWND parent, POINT screen) {
    for (auto it = w16_windows.rbegin(); it != w16_windows.rend(); ++it) {
        HWND w = *it;
        if (!is_child(w) || w->parent != parent || !w->visible) continue;
        POINT o = w16_client_origin(parent);
        RECT r = w->rect;
        OffsetRect(&r, o.x, o.y);
        if (PtInRect(&r, screen)) return child_at(w, screen);
    }
    return parent;
}

// Only visible, non-iconic top-level windows are candidates. Example: with client top 74 and
// caption height 20, y from 54 to 73 outside the client area is HTCAPTION, and any other frame
// point is HTBORDER.
HWND w16_window_at(POINT screen, int* hit) {
    for (auto it = w16_windows.rbegin(); it != w16_windows.rend(); ++it) {
        HWND w = *it;
        if (is_child(w) || !w->visible || w->iconic || !PtInRect(&w->rect, screen)) continue;
        RECT c;
        w16_client_in_parent(w, &c);
        if (PtInRect(&c, screen)) {
            *hit = HTCLIENT;
            return child_at(w, screen);
        }
        bool on_caption = (w->style & WS_CAPTION) == WS_CAPTION && screen.y < c.top &&
                          screen.y >= c.top - w16_metrics()->caption_height;
        *hit = on_caption ? HTCAPTION : HTBORDER;
        return w;
    }
    *hit = HTNOWHERE;
    return nullptr;
}

// Values 1 to 32 are COLOR_xxx + 1 as WNDCLASS allows. For example, (HBRUSH)1 gives
// GetSysColor(COLOR_SCROLLBAR). A null brush gives 0.
COLORREF w16_brush_colour(HBRUSH brush) {
    uintptr_t v = (uintptr_t)brush;
    if (v >= 1 && v <= 32) return GetSysColor((int)v - 1);
    return brush ? brush->colour : 0;
}

// Can be called repeatedly; CreateWindow and GetClassInfo call it before looking up classes.
void w16_register_system_classes() {
    if (find_class("SCROLLBAR")) return;
    WNDCLASS wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = w16_scrollbar_proc;
    wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_SCROLLBAR + 1);
    wc.lpszClassName = "SCROLLBAR";
    RegisterClass(&wc);
}

// ---- Classes ----

ATOM RegisterClass(const WNDCLASS* wc) {
    // Returns 0 for a missing name or procedure, or a name already registered in any letter case.
    // The name is copied into the class, so the caller's string need not last. The menu name is
    // dropped.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || find_class(wc->lpszClassName)) return 0;
    W16Class* c = new W16Class;
    c->wc = *wc;
    snprintf(c->name, sizeof c->name, "%s", wc->lpszClassName);
    c->wc.lpszClassName = c->name;
    c->wc.lpszMenuName = nullptr;
    classes.push_back(c);
    return (ATOM)(0xC000 + classes.size() - 1);
}

BOOL GetClassInfo(HINSTANCE, LPCSTR class_name, WNDCLASS* wc) {
    w16_register_system_classes();
    W16Class* c = find_class(class_name);
    if (!c) return 0;
    *wc = c->wc;
    return 1;
}

// ---- Windows ----

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int32_t x, int32_t y,
                  int32_t width, int32_t height, HWND parent, HMENU menu, HINSTANCE instance,
                  LPVOID param) {
    // Refreshes the screen metrics. A child needs a real parent other than the desktop, or
    // creation fails.
    w16_metrics();
    w16_register_system_classes();
    W16Class* cls = find_class(class_name);
    if (!cls) return nullptr;
    if ((style & WS_CHILD) && (!parent || parent == &desktop || !w16_is_window(parent))) return nullptr;

    HWND w = new W16Window;
    memset(w, 0, sizeof *w);
    w->id = next_window_id++;
    w->cls = cls;
    snprintf(w->title, sizeof w->title, "%s", title ? title : "");
    w->style = style;
    w->parent = (style & WS_CHILD) ? parent : nullptr;
    w->menu = menu;
    // A default x also sets y, so both start at 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = (style & WS_CHILD) ? 0 : DEFAULT_WIDTH;
        height = (style & WS_CHILD) ? 0 : DEFAULT_HEIGHT;
    }
    // Negative sizes become 0. normal keeps this place for restoring after a minimize.
    w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->normal = w->rect;
    w->visible = (style & WS_VISIBLE) ? 1 : 0;
    if (cls->wc.style & CS_OWNDC) w->own_dc = w16_new_dc(w, false, true);
    if (cls->wc.lpfnWndProc == w16_scrollbar_proc) {
        w->sb.min = 0;
        w->sb.max = 100;
        w->sb.vertical = (style & SBS_VERT) ? 1 : 0;
    }
    // The window is listed and shown to the host before WM_CREATE, so the procedure can already
    // use it. Every message after that may destroy it, hence the repeated checks.
    w16_windows.push_back(w);
    w16_sync_host(w);

    // Carries the adjusted position and size, after default substitution, not the caller's values.
    CREATESTRUCT cs = {param, instance, menu, parent, height, width, y, x, (LONG)style, title, class_name};
    if (SendMessage(w, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    if (!w16_is_window(w)) return nullptr;
    send_size(w, SIZE_RESTORED);
    if (!w16_is_window(w)) return nullptr;
    if (w->visible) {
        w16_invalidate_tree(w);
        if (!is_child(w)) activate(w);
    }
    return w16_is_window(w) ? w : nullptr;
}

// The destroying flag makes a nested DestroyWindow from a WM_DESTROY handler return at once.
// Children are destroyed after the parent's WM_DESTROY, newest first, from a reversed copy of the
// list.
BOOL DestroyWindow(HWND hwnd) {
    if (!w16_is_window(hwnd) || hwnd == &desktop) return 0;
    if (hwnd->destroying) return 1;
    hwnd->destroying = 1;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND w : std::vector<HWND>(w16_windows.rbegin(), w16_windows.rend()))
        if (w16_is_window(w) && is_child(w) && w->parent == hwnd) DestroyWindow(w);
    if (hwnd->visible) uncover(hwnd);
    w16_forget_window(hwnd);
    if (hwnd->own_dc) w16_free_dc(hwnd->own_dc);
    host_window_remove(hwnd->id);
    w16_windows.erase(std::find(w16_windows.begin(), w16_windows.end(), hwnd));
    delete hwnd;
    // With its last window gone the application is no longer the active one.
    if (std::none_of(w16_windows.begin(), w16_windows.end(), [](HWND w) { return !is_child(w); }))
        w16_app_active = 0;
    return 1;
}

BOOL IsWindow(HWND hwnd) { return w16_is_window(hwnd); }

// Returns the previous visible flag. Minimizing saves the place in normal, drops focus held inside
// the window, and sends a 0 x 0 WM_SIZE.
BOOL ShowWindow(HWND hwnd, int cmd) {
    if (!w16_is_window(hwnd) || hwnd == &desktop) return 0;
    BOOL was_visible = hwnd->visible;
    bool was_showing = w16_showing(hwnd);
    switch (cmd) {
        case SW_HIDE:
            hwnd->visible = 0;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            hwnd->visible = 1;
            if (!hwnd->iconic) {
                hwnd->normal = hwnd->rect;
                hwnd->iconic = 1;
                w16_sync_host(hwnd);
                if (w16_focus && w16_top_level(w16_focus) == hwnd) w16_set_focus_internal(nullptr);
                if (w16_is_window(hwnd)) send_size(hwnd, SIZE_MINIMIZED);
            }
            break;
        // Every other command, SW_SHOWMAXIMIZED among them, shows the window and restores the
        // saved normal place.
        default:
            hwnd->visible = 1;
            if (hwnd->iconic) {
                hwnd->iconic = 0;
                hwnd->rect = hwnd->normal;
                w16_sync_host(hwnd);
                send_size(hwnd, SIZE_RESTORED);
            }
            break;
    }
    if (!w16_is_window(hwnd)) return was_visible;
    w16_sync_host(hwnd);
    bool showing = w16_showing(hwnd);
    if (showing && !was_showing) w16_invalidate_tree(hwnd);
    if (!showing && was_showing) uncover(hwnd);
    // Only these commands activate; SW_SHOWNA, SW_SHOWNOACTIVATE and the others just show.
    if (showing && !is_child(hwnd) &&
        (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED))
        activate(hwnd);
    return was_visible;
}

BOOL IsIconic(HWND hwnd) { return w16_is_window(hwnd) && hwnd->iconic; }

BOOL IsWindowVisible(HWND hwnd) { return w16_is_window(hwnd) && w16_showing(hwnd); }

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  UINT flags) {
    if (!w16_is_window(hwnd) || hwnd == &desktop) return 0;
    // While iconic, position and size changes go to the saved normal place used on restore.
    // insert_after only reaches WM_WINDOWPOSCHANGING; no stacking order changes here.
    RECT& place = hwnd->iconic ? hwnd->normal : hwnd->rect;
    WINDOWPOS wp = {hwnd, insert_after, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = place.left;
        wp.y = place.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = width_of(place);
        wp.cy = height_of(place);
    }
    // The procedure may edit the WINDOWPOS, flags included, so everything below reads wp.
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!w16_is_window(hwnd)) return 0;

    int32_t old_w, old_h;
    client_size(hwnd, &old_w, &old_h);
    RECT old_rect = hwnd->rect;
    bool was_showing = w16_showing(hwnd);
    RECT& target = hwnd->iconic ? hwnd->normal : hwnd->rect;
    if (!(wp.flags & SWP_NOMOVE)) OffsetRect(&target, wp.x - target.left, wp.y - target.top);
    if (!(wp.flags & SWP_NOSIZE)) {
        target.right = target.left + std::max(wp.cx, 0);
        target.bottom = target.top + std::max(wp.cy, 0);
    }
    if (wp.flags & SWP_SHOWWINDOW) hwnd->visible = 1;
    if (wp.flags & SWP_HIDEWINDOW) hwnd->visible = 0;
    w16_sync_host(hwnd);

    bool moved = memcmp(&old_rect, &hwnd->rect, sizeof old_rect) != 0;
    if (was_showing && (moved || !w16_showing(hwnd)) && hwnd->parent) {
        InvalidateRect(hwnd->parent, &old_rect, 1);
        // What the window uncovered of its siblings is painted again too.
        POINT po = w16_client_origin(hwnd->parent);
        for (HWND w : std::vector<HWND>(w16_windows)) {
            if (w == hwnd || !w16_is_window(w) || !is_child(w) || w->parent != hwnd->parent || !w16_showing(w))
                continue;
            RECT part;
            if (!IntersectRect(&part, &old_rect, &w->rect)) continue;
            POINT wo = w16_client_origin(w);
            // old_rect is in the parent's client coordinates. Adding the parent's origin and
            // subtracting the sibling's gives the sibling's coordinates: for a borderless sibling
            // at (10,10), the part shifts by (-10,-10).
            OffsetRect(&part, po.x - wo.x, po.y - wo.y);
            InvalidateRect(w, &part, 1);
        }
    }
    if (w16_showing(hwnd) && (moved || !was_showing) && !(wp.flags & SWP_NOREDRAW))
        w16_invalidate_tree(hwnd);

    int32_t new_w, new_h;
    client_size(hwnd, &new_w, &new_h);
    // WM_SIZE goes out only when the client size really changed, and not while iconic.
    if (!hwnd->iconic && (new_w != old_w || new_h != old_h)) send_size(hwnd, SIZE_RESTORED);
    return 1;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!w16_is_window(hwnd)) return 0;
    *rect = hwnd->rect;
    // A child's rect is stored relative to its parent's client area, so it is moved to the screen
    // here.
    if (hwnd != &desktop && is_child(hwnd)) {
        POINT o = w16_client_origin(hwnd->parent);
        OffsetRect(rect, o.x, o.y);
    }
    return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!w16_is_window(hwnd)) return 0;
    int32_t w, h;
    if (hwnd == &desktop) {
        w = width_of(desktop.rect);
        h = height_of(desktop.rect);
    } else {
        client_size(hwnd, &w, &h);
    }
    SetRect(rect, 0, 0, w, h);
    return 1;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    if (!w16_is_window(hwnd) || hwnd == &desktop) return 0;
    placement->length = sizeof *placement;
    placement->flags = 0;
    // A hidden iconic window still reports SW_SHOWMINIMIZED. The minimized and maximized positions
    // are reported as -1, -1.
    placement->showCmd = hwnd->iconic ? SW_SHOWMINIMIZED : hwnd->visible ? SW_SHOWNORMAL : SW_HIDE;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    placement->rcNormalPosition = hwnd->iconic ? hwnd->normal : hwnd->rect;
    return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    if (!w16_is_window(hwnd)) return 0;
    POINT o = w16_client_origin(hwnd);
    pt->x += o.x;
    pt->y += o.y;
    return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    if (!w16_is_window(hwnd)) return 0;
    POINT o = w16_client_origin(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
    return 1;
}

HWND SetActiveWindow(HWND hwnd) {
    // The previous window comes from the focus, not from w16_active.
    HWND previous = w16_focus ? w16_top_level(w16_focus) : nullptr;
    HWND top = w16_top_level(hwnd);
    if (w16_is_window(top) && top != &desktop && w16_showing(top)) activate(top);
    return previous;
}

HWND GetFocus() { return w16_focus; }

HWND SetFocus(HWND hwnd) {
    HWND previous = w16_focus;
    // A null handle removes the focus. An invalid handle or the desktop returns null and changes
    // nothing.
    if (hwnd && (!w16_is_window(hwnd) || hwnd == &desktop)) return nullptr;
    w16_set_focus_internal(hwnd);
    return previous;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!w16_is_window(hwnd) || hwnd == &desktop) return 0;
    snprintf(hwnd->title, sizeof hwnd->title, "%s", text ? text : "");
    w16_sync_host(hwnd);
    return 1;
}

HWND GetDesktopWindow() {
    // Recomputed on each call because a terminal's screen can change size.
    const HostMetrics* m = w16_metrics();
    desktop.rect = {0, 0, m->screen_width, m->screen_height};
    desktop.visible = 1;
    return &desktop;
}

// Icons and pointer shapes: the host shows its own; the handles only need
// to be there.
struct W16Resource {
    // The two static records differ only in kind. The loaders ignore their arguments and always
    // return one of them.
    int kind;
};
static W16Resource program_icon = {1};
static W16Resource arrow_cursor = {2};

HICON LoadIcon(HINSTANCE, LPCSTR) { return &program_icon; }

HCURSOR LoadCursor(HINSTANCE, LPCSTR) { return &arrow_cursor; }

// ---- Host events about windows ----

void w16_host_focus(int32_t host_id, bool gained) {
    // Gaining focus activates only a showing window. Losing focus clears the keyboard focus if it
    // was inside that window, or whenever the host id is unknown.
    HWND top = w16_by_host_id(host_id);
    if (gained) {
        if (top && w16_showing(top)) activate(top);
        return;
    }
    if (w16_focus && (!top || w16_top_level(w16_focus) == top)) w16_set_focus_internal(nullptr);
    w16_active = nullptr;
    if (w16_app_active) {
        w16_app_active = 0;
        if (top) SendMessage(top, WM_ACTIVATEAPP, 0, 0);
    }
}

// The user resized the window: the client size becomes w x h, as far as
// the window procedure agrees.
void w16_host_resize(int32_t host_id, int32_t w, int32_t h) {
    // Turns the client size into an outer size by adding the frame. Example: 800 x 600 with insets
    // 4/24/4 becomes 808 x 628. Iconic windows ignore host resizes.
    HWND top = w16_by_host_id(host_id);
    if (!top || top->iconic) return;
    int32_t side, above, below;
    w16_frame_insets(top->style, &side, &above, &below);
    SetWindowPos(top, nullptr, 0, 0, w + 2 * side, h + above + below,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// r is in the top-level window's client coordinates. Each window in that tree gets it shifted into
// its own client coordinates.
void w16_host_expose(int32_t host_id, const RECT* r) {
    HWND top = w16_by_host_id(host_id);
    if (!top) return;
    POINT top_origin = w16_client_origin(top);
    for (HWND w : std::vector<HWND>(w16_windows)) {
        if (!w16_is_window(w) || w16_top_level(w) != top) continue;
        POINT o = w16_client_origin(w);
        RECT part = *r;
        OffsetRect(&part, top_origin.x - o.x, top_origin.y - o.y);
        InvalidateRect(w, &part, 1);
    }
}

// ---- The default window procedure ----

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Returns 0 for dead handles and the desktop.
    if (!w16_is_window(hwnd) || hwnd == &desktop) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_MOUSEWHEEL:
            // A child that does not take the wheel passes it to its parent.
            if (is_child(hwnd) && hwnd->parent) return SendMessage(hwnd->parent, message, wparam, lparam);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = hwnd->cls->wc.hbrBackground;
            // With no class brush, 0 reports the background as not erased.
            if (!brush) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            w16_fill((HDC)wparam, &r, w16_brush_colour(brush));
            return 1;
        }
        case WM_QUERYENDSESSION:
            return 1;
        case WM_NCHITTEST: {
            int hit;
            POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            HWND at = w16_window_at(p, &hit);
            // Reports a hit only when this window is the one under the point.
            return at == hwnd ? hit : HTNOWHERE;
        }
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off, so variants of SC_CLOSE and
            // SC_MINIMIZE match as well.
            switch (wparam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
            }
            return 0;
        default:
            return 0;
    }
}
