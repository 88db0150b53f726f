// Records and helpers shared by the parts of the Windows layer.
#pragma once

#include <vector>

#include "platform/host/host.h"
#include "platform/win16/win16.h"

struct W16Class {
    WNDCLASS wc;
    char name[64];
};

// State of a SCROLLBAR control.
struct ScrollState {
    int32_t min, max, pos;
    int16_t vertical;
    int16_t pressed;     // the part held down (SB_PART_*), or SB_PART_NONE
    int16_t tracking;    // the thumb is being dragged
    int32_t track_pos;   // its position while dragged
    int32_t drag_offset; // pointer offset from the thumb's start
    int16_t timer_armed;
    POINT last_pt;       // pointer, client coordinates
};

enum {
    SB_PART_NONE = 0,
    SB_PART_ARROW1,
    SB_PART_PAGE1,
    SB_PART_THUMB,
    SB_PART_PAGE2,
    SB_PART_ARROW2,
};

struct W16Window {
    int32_t id;          // the host's window id; grows with every window made
    W16Class* cls;
    char title[80];
    DWORD style;
    HWND parent;
    HMENU menu;
    RECT rect;           // top-level: on the screen; child: in the parent's client area
    RECT normal;         // rect when not minimised
    int16_t visible;
    int16_t iconic;
    int16_t accept_files;
    int16_t destroying;
    RECT update;         // client coordinates; empty: nothing to paint
    int16_t update_erase;
    HDC own_dc;
    ScrollState sb;
    int32_t size_hints[6];  // user_set_size_hints: min w, h; base w, h; step w, h
};

struct W16Dc {
    HWND hwnd;           // null: the desktop
    int16_t window_dc;   // origin at the window's top left, not its client area
    int16_t own;         // a CS_OWNDC window's DC: never freed by ReleaseDC
    COLORREF text;
    COLORREF bk;
    int16_t bk_mode;
    HFONT font;
    HPEN pen;
    HBRUSH brush;
    POINT pos;
};

enum { GDI_FONT = 1, GDI_PEN, GDI_BRUSH };

struct GdiObject {
    int16_t kind;
    int16_t stock;       // never deleted
    int32_t selected;    // DCs it is selected into
    COLORREF colour;     // pen and brush
    int16_t pen_style;
    LOGFONT lf;          // font
    int32_t host_font;
    HostFontMetrics metrics;
};

// ---- windows (window.cpp) ----
extern std::vector<HWND>& w16_windows;  // creation order: parents before children
bool w16_is_window(HWND hwnd);

// The message layer's reset (the unit tests start from it): no posted or
// host input waiting, no key or mouse button down, no capture.
void w16_reset_input();
const HostMetrics* w16_metrics();
// The non-client insets of a top-level window of this style.
void w16_frame_insets(DWORD style, int32_t* left_right, int32_t* top, int32_t* bottom);
// Client area in the window's parent coordinates (screen for top-level).
void w16_client_in_parent(HWND hwnd, RECT* r);
// Client area origin on the screen.
POINT w16_client_origin(HWND hwnd);
// Shown with all its ancestors and none of them minimised.
bool w16_showing(HWND hwnd);
HWND w16_top_level(HWND hwnd);
void w16_sync_host(HWND hwnd);
// Invalidates the window and its children (erase the background).
void w16_invalidate_tree(HWND hwnd);
// The window (deepest child) under a screen point, with its hit code.
HWND w16_window_at(POINT screen, int* hit);
COLORREF w16_brush_colour(HBRUSH brush);
void w16_register_system_classes();
// The frame the keyboard belongs to when the host tells of a focus change.
void w16_host_focus(int32_t host_id, bool gained);
void w16_host_resize(int32_t host_id, int32_t w, int32_t h);
void w16_host_expose(int32_t host_id, const RECT* r);
HWND w16_by_host_id(int32_t host_id);

// ---- messages (message.cpp) ----
// Queues a message for a window (or none) behind the input taken so far.
void w16_queue_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The window is gone: its messages, timers, capture and focus go too.
void w16_forget_window(HWND hwnd);
void w16_set_focus_internal(HWND hwnd);
extern HWND w16_focus;
// The top-level window last activated: it gets the keys while no window has
// the focus (minimised).
extern HWND w16_active;
extern int16_t w16_app_active;

// ---- scrollbar control (scrollbar.cpp) ----
LRESULT w16_scrollbar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// ---- GDI (gdi.cpp) ----
HDC w16_new_dc(HWND hwnd, bool window_dc, bool own);
void w16_free_dc(HDC hdc);
// Draws: the target host window, the offset from DC to client coordinates,
// and the clip in client coordinates. false when nothing can be drawn.
bool w16_dc_target(HDC hdc, int32_t* win, int32_t* ox, int32_t* oy, HostRect* clip);
void w16_fill(HDC hdc, const RECT* r, COLORREF colour);
HFONT w16_system_font();

// ---- KERNEL (loader.cpp) ----
// Programs started by WinExec that have not ended yet.
int kernel_running_tasks();

// ---- SHELL (shell.cpp) ----
// A drop of host paths at a screen point: WM_DROPFILES to the window that
// accepts files; takes over the names.
void w16_drop_files(POINT screen, char** files, int32_t count);
