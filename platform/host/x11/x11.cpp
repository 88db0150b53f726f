// The X11 host: the editor's windows on an X display.
//
// Each top-level window of the Windows layer is an X window whose area is
// the client area (the window manager adds its own frame); child windows
// are drawn into their top-level window. Drawing goes to a pixmap of the
// window's size, copied to the screen before the host waits for the next
// event and whenever the server asks for a part again, so that the layer
// never has to repaint for the server. Text is drawn with Xft through
// fontconfig, one character per cell; the face "Fixedsys" (and no face) is
// the system's monospace font. A character the cell font has no glyph for
// is drawn with a font fontconfig finds for it, kept to its cells.
//
// Keys (x11_keys.cpp) come through KeySyms and the input method as virtual
// keys with the character the key types; the pointer as button and motion
// events (the server's implicit grab keeps the moves of a held button
// coming: capture); WM_DELETE_WINDOW is the close request. The clipboard
// (x11_clipboard.cpp) is the CLIPBOARD selection, large transfers by INCR.
// Files dropped by XDND (x11_drop.cpp) arrive as a drop of host paths.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/charset.h"
#include "platform/host/x11/x11.h"

namespace x11 {

Display* dpy;
int screen_number;
Visual* visual;
Colormap colormap;
int depth;
GC gc;
GC xor_gc;
Window helper;           // owns the selection, receives conversions
Cursor blank_cursor;
XIM xim;
bool dead_connection;
jmp_buf* connection_jump;
int32_t logpixels = 96;
Time last_time = CurrentTime;

std::vector<TopWindow> tops;
std::deque<HostEvent> queued;

Atom a_clipboard, a_targets, a_utf8, a_text, a_incr, a_property, a_wm_protocols, a_delete_window,
    a_net_wm_name, a_xdnd_aware, a_xdnd_enter, a_xdnd_position, a_xdnd_status, a_xdnd_leave, a_xdnd_drop,
    a_xdnd_finished, a_xdnd_selection, a_xdnd_action_copy, a_xdnd_type_list, a_uri_list, a_drop_property,
    a_timestamp, a_multiple, a_net_wm_pid;

namespace {

constexpr int32_t DEFAULT_FONT_PIXELS = 15;

// The decoration a window manager adds, as the Windows layer counts it.
constexpr int32_t FRAME = 4;
constexpr int32_t CAPTION = 20;
constexpr int32_t SCROLLBAR = 16;

// A cell font, and the fonts that draw the characters it has no glyph for:
// `spares` are the fonts opened for it, `chosen` what each such character
// was found to need (null: no font has it, the cell font draws its
// missing-glyph sign). Both are given back with the cell font.
struct FontEntry {
    XftFont* font;
    int32_t cell_w, cell_h;
    std::vector<XftFont*> spares;
    std::unordered_map<FcChar32, XftFont*> chosen;
};

std::vector<FontEntry> fonts;   // id = index + 1; null fonts are closed

// ---- Errors and the connection ----

int on_x_error(Display*, XErrorEvent*) { return 0; }

// The connection is gone. Losing the display is losing the terminal: the
// next wait for an event reports the end of the session, which preserves
// the swap files and exits. Reading events jumps back out of Xlib; any
// other call returns, and Xlib leaves the dead connection alone from then
// on (the exit handler keeps it from ending the process).
int on_io_error(Display*) {
    dead_connection = true;
    if (connection_jump) longjmp(*connection_jump, 1);
    return 0;
}

void on_io_exit(Display*, void*) {}

}  // namespace

Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

// ---- Windows ----

namespace {

TopWindow* find_top(int32_t id) {
    for (TopWindow& t : tops)
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace

TopWindow* top_of_xwin(Window w) {
    for (TopWindow& t : tops)
        if (t.xwin == w) return &t;
    return nullptr;
}

void queue_event(const HostEvent& ev) { queued.push_back(ev); }

HostEvent new_event(int16_t kind) {
    HostEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.kind = kind;
    ev.ch = -1;
    return ev;
}

namespace {

TopWindow* main_top() {
    TopWindow* best = nullptr;
    for (TopWindow& t : tops)
        if (!best || t.id < best->id) best = &t;
    return best;
}

void add_dirty(TopWindow* t, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, t->w);
    y2 = std::min(y2, t->h);
    if (x1 >= x2 || y1 >= y2) return;
    HostRect& d = t->dirty;
    if (d.left >= d.right) {
        d = {x1, y1, x2, y2};
        return;
    }
    d.left = std::min(d.left, x1);
    d.top = std::min(d.top, y1);
    d.right = std::max(d.right, x2);
    d.bottom = std::max(d.bottom, y2);
}

void show_dirty(TopWindow* t) {
    HostRect& d = t->dirty;
    if (d.left < d.right && t->mapped && t->pixmap)
        XCopyArea(dpy, t->pixmap, t->xwin, gc, d.left, d.top, (unsigned)(d.right - d.left), (unsigned)(d.bottom - d.top),
                  d.left, d.top);
    d = {0, 0, 0, 0};
}

void make_pixmap(TopWindow* t, int32_t w, int32_t h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (t->pixmap && w == t->w && h == t->h) return;
    Pixmap p = XCreatePixmap(dpy, t->xwin, (unsigned)w, (unsigned)h, (unsigned)depth);
    XSetForeground(dpy, gc, WhitePixel(dpy, screen_number));
    XFillRectangle(dpy, p, gc, 0, 0, (unsigned)w, (unsigned)h);
    if (t->pixmap) {
        XCopyArea(dpy, t->pixmap, p, gc, 0, 0, (unsigned)std::min(w, t->w), (unsigned)std::min(h, t->h), 0, 0);
        XftDrawDestroy(t->draw);
        XFreePixmap(dpy, t->pixmap);
    }
    t->pixmap = p;
    t->draw = XftDrawCreate(dpy, p, visual, colormap);
    t->w = w;
    t->h = h;
}

// The title in the program's text for the window manager: _NET_WM_NAME is
// UTF-8.
void set_title(TopWindow* t, const char* title) {
    XStoreName(dpy, t->xwin, title);
    int32_t len;
    char* utf8 = host_text_to_utf8(title, (int32_t)strlen(title), &len);
    if (!utf8) return;
    XChangeProperty(dpy, t->xwin, a_net_wm_name, a_utf8, 8, PropModeReplace, (const unsigned char*)utf8, (int)len);
    free(utf8);
}

// The window says which process on which machine owns it, so that a window
// manager can end a program that no longer answers.
void set_owner(Window w) {
    long pid = (long)getpid();
    XChangeProperty(dpy, w, a_net_wm_pid, XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&pid, 1);
    char host[256];
    if (gethostname(host, sizeof host) != 0) return;
    host[sizeof host - 1] = 0;
    char* list[1] = {host};
    XTextProperty machine;
    if (!XStringListToTextProperty(list, 1, &machine)) return;
    XSetWMClientMachine(dpy, w, &machine);
    XFree(machine.value);
}

// The place the Windows layer gave, and the sizes the user may give the
// window: at least the smallest, the base plus whole steps (cells).
void set_size_hints(TopWindow* t, const HostWindow* hw) {
    const int32_t hints[6] = {hw->min_w, hw->min_h, hw->base_w, hw->base_h, hw->step_w, hw->step_h};
    XSizeHints* size = XAllocSizeHints();
    if (!size) return;
    memcpy(t->hints, hints, sizeof hints);
    size->flags = PPosition | USPosition;
    size->x = hw->x;
    size->y = hw->y;
    if (hw->min_w > 0 && hw->min_h > 0) {
        size->flags |= PMinSize;
        size->min_width = hw->min_w;
        size->min_height = hw->min_h;
    }
    if (hw->step_w > 0 && hw->step_h > 0) {
        size->flags |= PBaseSize | PResizeInc;
        size->base_width = hw->base_w;
        size->base_height = hw->base_h;
        size->width_inc = hw->step_w;
        size->height_inc = hw->step_h;
    }
    XSetWMNormalHints(dpy, t->xwin, size);
    XFree(size);
}

TopWindow* create_top(const HostWindow* hw) {
    XSetWindowAttributes attrs;
    memset(&attrs, 0, sizeof attrs);
    attrs.background_pixel = WhitePixel(dpy, screen_number);
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       ExposureMask | StructureNotifyMask | FocusChangeMask;
    attrs.colormap = colormap;
    Window w = XCreateWindow(dpy, RootWindow(dpy, screen_number), hw->x, hw->y, (unsigned)std::max(hw->w, 1),
                             (unsigned)std::max(hw->h, 1), 0, depth, InputOutput, visual,
                             CWBackPixel | CWBitGravity | CWEventMask | CWColormap, &attrs);
    XSetWMProtocols(dpy, w, &a_delete_window, 1);
    XClassHint* cls = XAllocClassHint();
    if (cls) {
        cls->res_name = (char*)"kez";
        cls->res_class = (char*)"Kez";
        XSetClassHint(dpy, w, cls);
        XFree(cls);
    }
    set_owner(w);
    Atom version = 5;
    XChangeProperty(dpy, w, a_xdnd_aware, XA_ATOM, 32, PropModeReplace, (unsigned char*)&version, 1);
    if (TopWindow* m = main_top()) XSetTransientForHint(dpy, w, m->xwin);
    TopWindow t;
    memset(&t, 0, sizeof t);
    t.id = hw->id;
    t.xwin = w;
    t.server_x = hw->x;
    t.server_y = hw->y;
    t.server_w = hw->w;
    t.server_h = hw->h;
    if (xim) {
        t.xic = XCreateIC(xim, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w, XNFocusWindow, w,
                          nullptr);
        if (t.xic) {
            long im_events = 0;
            XGetICValues(t.xic, XNFilterEvents, &im_events, nullptr);
            XSelectInput(dpy, w, attrs.event_mask | im_events);
        }
    }
    tops.push_back(t);
    TopWindow* made = &tops.back();
    set_size_hints(made, hw);
    make_pixmap(made, hw->w, hw->h);
    return made;
}

// Window coordinates of a window into its top-level window's; null when the
// window has no top-level window here.
TopWindow* target(int32_t win, int32_t* ox, int32_t* oy) {
    if (!dpy || dead_connection) return nullptr;
    int32_t top = host_window_top(win, ox, oy);
    return top ? find_top(top) : nullptr;
}

// ---- Colours ----

struct ColourEntry {
    uint32_t colour;
    XftColor xft;
};
std::vector<ColourEntry> colours;

const XftColor* colour_of(uint32_t c) {
    c &= 0xFFFFFF;
    for (const ColourEntry& e : colours)
        if (e.colour == c) return &e.xft;
    XRenderColor rc;
    rc.red = (unsigned short)((c & 0xFF) * 257);
    rc.green = (unsigned short)(((c >> 8) & 0xFF) * 257);
    rc.blue = (unsigned short)(((c >> 16) & 0xFF) * 257);
    rc.alpha = 0xFFFF;
    ColourEntry e;
    e.colour = c;
    if (!XftColorAllocValue(dpy, visual, colormap, &rc, &e.xft)) memset(&e.xft, 0, sizeof e.xft);
    if (colours.size() > 256) {
        XftColorFree(dpy, visual, colormap, &colours.front().xft);
        colours.erase(colours.begin());
    }
    colours.push_back(e);
    return &colours.back().xft;
}

// ---- Events ----

// A press, release or motion of the mouse in a window: a button (the
// wheel's buttons as steps of the wheel) or a motion, with the modifiers,
// at the position on the screen.
void pointer_event(XEvent* ev, TopWindow* t) {
    if (!t) return;
    const HostWindow* hw = host_window(t->id);
    int x = ev->type == MotionNotify ? ev->xmotion.x : ev->xbutton.x;
    int y = ev->type == MotionNotify ? ev->xmotion.y : ev->xbutton.y;
    unsigned int state = ev->type == MotionNotify ? ev->xmotion.state : ev->xbutton.state;
    last_time = ev->type == MotionNotify ? ev->xmotion.time : ev->xbutton.time;
    HostEvent out = new_event(HOST_EVENT_MOTION);
    if (ev->type != MotionNotify) {
        unsigned int b = ev->xbutton.button;
        if (b == 4 || b == 5) {
            // The wheel: a step for each press, 4 away from the user.
            if (ev->type == ButtonRelease) return;
            out.kind = HOST_EVENT_WHEEL;
            out.button = (int16_t)(b - 4);
        } else {
            if (b < 1 || b > 3) return;  // extra buttons: Windows has none
            out.kind = ev->type == ButtonPress ? HOST_EVENT_BUTTON_DOWN : HOST_EVENT_BUTTON_UP;
            out.button = (int16_t)(b == 1 ? 0 : b == 2 ? 1 : 2);
            if (ev->type == ButtonPress) clipboard_button_down(b);
        }
    }
    out.x = (hw ? hw->x : 0) + x;
    out.y = (hw ? hw->y : 0) + y;
    out.mods = modifiers_of(state);
    queue_event(out);
}

// A part of the window to draw again; the last of a series of exposures
// shows all the parts.
void expose_event(const XExposeEvent* ee, TopWindow* t) {
    if (t) {
        add_dirty(t, ee->x, ee->y, ee->x + ee->width, ee->y + ee->height);
        if (ee->count == 0) show_dirty(t);
    }
}

// The window's size as the server has it. A size the server had before it
// took the last size the window asked for is old news; any later one (the
// asked size, what a window manager made of it, the user's) is the
// window's size.
void configure_event(const XConfigureEvent* ce, TopWindow* t) {
    if (t && ce->serial - t->resize_serial < (~0UL >> 1)) {
        t->server_w = ce->width;
        t->server_h = ce->height;
        const HostWindow* hw = host_window(t->id);
        if (hw && (hw->w != t->server_w || hw->h != t->server_h)) {
            HostEvent out = new_event(HOST_EVENT_RESIZE);
            out.window = t->id;
            out.w = t->server_w;
            out.h = t->server_h;
            queue_event(out);
        }
    }
}

// The window is shown: all of it is drawn, a window brought back from an
// icon is restored, and the focus it waited for is given.
void map_event(TopWindow* t) {
    if (!t) return;
    t->mapped = true;
    add_dirty(t, 0, 0, t->w, t->h);
    // Brought back from an icon by the window manager.
    if (const HostWindow* hw = host_window(t->id); hw && hw->iconic) {
        HostEvent out = new_event(HOST_EVENT_RESTORE);
        out.window = t->id;
        queue_event(out);
    }
    if (t->focus_wanted) {
        t->focus_wanted = false;
        XSetInputFocus(dpy, t->xwin, RevertToParent, CurrentTime);
    }
}

// Another program destroyed the window (the editor forgets its own windows
// before it destroys them). Losing the window is losing the terminal: the
// session ends.
void destroy_event(const XDestroyWindowEvent* de, TopWindow* t) {
    if (t && de->window == t->xwin && !t->gone) {
        t->gone = true;
        t->mapped = false;
        queue_event(new_event(HOST_EVENT_END_SESSION));
    }
}

// The keyboard's focus came or went; the grabs of the pointer and moves
// inside the window are no change of focus.
void focus_event(XEvent* ev, TopWindow* t) {
    if (t && ev->xfocus.mode != NotifyGrab && ev->xfocus.mode != NotifyUngrab &&
        ev->xfocus.detail != NotifyInferior && ev->xfocus.detail != NotifyPointer) {
        if (t->xic) (ev->type == FocusIn ? XSetICFocus : XUnsetICFocus)(t->xic);
        HostEvent out = new_event(HOST_EVENT_FOCUS);
        out.window = t->id;
        out.focus = ev->type == FocusIn;
        queue_event(out);
    }
}

// A message from the window manager (the window is to close) or from a
// program dragging files over the window.
void client_message(XClientMessageEvent* cm, TopWindow* t) {
    if (!t) return;
    if (cm->message_type == a_wm_protocols && (Atom)cm->data.l[0] == a_delete_window) {
        HostEvent out = new_event(HOST_EVENT_CLOSE);
        out.window = t->id;
        queue_event(out);
    } else {
        xdnd_message(cm, t);
    }
}

}  // namespace

void handle_event(XEvent* ev) {
    if (XFilterEvent(ev, None)) return;
    TopWindow* t = top_of_xwin(ev->xany.window);
    switch (ev->type) {
        case KeyPress:
        case KeyRelease:
            if (ev->type == KeyPress) clipboard_key_down();
            key_event(&ev->xkey, t);
            break;
        case MappingNotify:
            // The keyboard's map changed (another layout, or a program that
            // gives a spare key a character to type it): keys are looked up
            // in the new one from now on.
            if (ev->xmapping.request != MappingPointer) XRefreshKeyboardMapping(&ev->xmapping);
            break;
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            pointer_event(ev, t);
            break;
        case Expose:
            expose_event(&ev->xexpose, t);
            break;
        case ConfigureNotify:
            configure_event(&ev->xconfigure, t);
            break;
        case MapNotify:
            map_event(t);
            break;
        case UnmapNotify:
            if (t) t->mapped = t->map_asked = false;
            break;
        case DestroyNotify:
            destroy_event(&ev->xdestroywindow, t);
            break;
        case FocusIn:
        case FocusOut:
            focus_event(ev, t);
            break;
        case ClientMessage:
            client_message(&ev->xclient, t);
            break;
        case SelectionRequest:
            answer_request(&ev->xselectionrequest);
            break;
        case SelectionClear:
            selection_cleared(ev->xselectionclear.selection);
            break;
        case SelectionNotify:
            if (t && ev->xselection.selection == a_xdnd_selection) xdnd_data(&ev->xselection, t);
            break;
        case PropertyNotify:
            incr_progress(&ev->xproperty);
            break;
    }
}

namespace {

void flush_all() {
    for (TopWindow& t : tops) show_dirty(&t);
    XFlush(dpy);
}

// ---- The backend ----

void read_dpi() {
    const char* resources = XResourceManagerString(dpy);
    const char* at = resources ? strstr(resources, "Xft.dpi:") : nullptr;
    if (at) {
        int dpi = atoi(at + 8);
        if (dpi >= 48 && dpi <= 480) logpixels = dpi;
    }
}

int x11_start(char* why, int why_len) {
    if (dpy) return 1;
    const char* name = getenv("DISPLAY");
    if (!name || !*name) {
        snprintf(why, (size_t)why_len, "DISPLAY is not set");
        return 0;
    }
    dpy = XOpenDisplay(name);
    if (!dpy) {
        snprintf(why, (size_t)why_len, "cannot open display \"%s\"", name);
        return 0;
    }
    if (!FcInit()) {
        snprintf(why, (size_t)why_len, "fontconfig cannot start");
        XCloseDisplay(dpy);
        dpy = nullptr;
        return 0;
    }
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(dpy, on_io_exit, nullptr);
    screen_number = DefaultScreen(dpy);
    visual = DefaultVisual(dpy, screen_number);
    colormap = DefaultColormap(dpy, screen_number);
    depth = DefaultDepth(dpy, screen_number);
    Window root = RootWindow(dpy, screen_number);
    gc = XCreateGC(dpy, root, 0, nullptr);
    XGCValues xv;
    xv.function = GXxor;
    xv.foreground = visual->red_mask | visual->green_mask | visual->blue_mask;
    if (!xv.foreground) xv.foreground = WhitePixel(dpy, screen_number) ^ BlackPixel(dpy, screen_number);
    xor_gc = XCreateGC(dpy, root, GCFunction | GCForeground, &xv);
    helper = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, helper, PropertyChangeMask);
    static const struct {
        Atom* a;
        const char* name;
    } names[] = {
        {&a_clipboard, "CLIPBOARD"},        {&a_targets, "TARGETS"},
        {&a_utf8, "UTF8_STRING"},           {&a_text, "TEXT"},
        {&a_incr, "INCR"},                  {&a_property, "KEZ_SELECTION"},
        {&a_wm_protocols, "WM_PROTOCOLS"},  {&a_delete_window, "WM_DELETE_WINDOW"},
        {&a_net_wm_name, "_NET_WM_NAME"},   {&a_xdnd_aware, "XdndAware"},
        {&a_xdnd_enter, "XdndEnter"},       {&a_xdnd_position, "XdndPosition"},
        {&a_xdnd_status, "XdndStatus"},     {&a_xdnd_leave, "XdndLeave"},
        {&a_xdnd_drop, "XdndDrop"},         {&a_xdnd_finished, "XdndFinished"},
        {&a_xdnd_selection, "XdndSelection"}, {&a_xdnd_action_copy, "XdndActionCopy"},
        {&a_xdnd_type_list, "XdndTypeList"}, {&a_uri_list, "text/uri-list"},
        {&a_drop_property, "KEZ_DROP"},     {&a_timestamp, "TIMESTAMP"},
        {&a_multiple, "MULTIPLE"},           {&a_net_wm_pid, "_NET_WM_PID"},
    };
    for (const auto& n : names) *n.a = atom(n.name);
    // An invisible pointer for hiding it.
    char empty = 0;
    Pixmap bits = XCreateBitmapFromData(dpy, root, &empty, 1, 1);
    XColor black;
    memset(&black, 0, sizeof black);
    blank_cursor = XCreatePixmapCursor(dpy, bits, bits, &black, &black, 0, 0);
    XFreePixmap(dpy, bits);
    Bool detectable;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);
    XSetLocaleModifiers("");
    xim = XOpenIM(dpy, nullptr, nullptr, nullptr);
    read_dpi();
    return 1;
}

// Gives a cell font and the fonts found for it back to Xft.
void close_font_entry(FontEntry* f) {
    if (!dead_connection) {
        for (XftFont* s : f->spares) XftFontClose(dpy, s);
        XftFontClose(dpy, f->font);
    }
    f->spares.clear();
    f->chosen.clear();
    f->font = nullptr;
}

// The end: everything given back to the server and to fontconfig.
void x11_stop() {
    if (!dpy || dead_connection) return;
    flush_all();
    for (TopWindow& t : tops) {
        if (t.xic) XDestroyIC(t.xic);
        if (t.draw) XftDrawDestroy(t.draw);
        if (t.pixmap) XFreePixmap(dpy, t.pixmap);
        if (!t.gone) XDestroyWindow(dpy, t.xwin);
    }
    tops.clear();
    for (FontEntry& f : fonts)
        if (f.font) close_font_entry(&f);
    fonts.clear();
    for (ColourEntry& c : colours) XftColorFree(dpy, visual, colormap, &c.xft);
    colours.clear();
    if (xim) XCloseIM(xim);
    xim = nullptr;
    XFreeCursor(dpy, blank_cursor);
    XFreeGC(dpy, gc);
    XFreeGC(dpy, xor_gc);
    XDestroyWindow(dpy, helper);
    XCloseDisplay(dpy);
    dpy = nullptr;
    FcFini();
}

void x11_crash_stop() {}

void x11_get_metrics(HostMetrics* m) {
    int32_t w = dpy ? DisplayWidth(dpy, screen_number) : 1024;
    int32_t h = dpy ? DisplayHeight(dpy, screen_number) : 768;
    *m = HostMetrics{w, h, FRAME, FRAME, CAPTION, SCROLLBAR, SCROLLBAR, 1, logpixels, logpixels};
}

void x11_window_changed(int32_t id) {
    if (!dpy || dead_connection) return;
    const HostWindow* hw = host_window(id);
    if (!hw || hw->parent) return;
    TopWindow* t = find_top(id);
    if (!t) t = create_top(hw);
    if (t->gone) return;
    const int32_t hints[6] = {hw->min_w, hw->min_h, hw->base_w, hw->base_h, hw->step_w, hw->step_h};
    if (memcmp(t->hints, hints, sizeof hints) != 0) set_size_hints(t, hw);
    if (hw->w != t->server_w || hw->h != t->server_h) {
        t->resize_serial = NextRequest(dpy);
        XResizeWindow(dpy, t->xwin, (unsigned)std::max(hw->w, 1), (unsigned)std::max(hw->h, 1));
        t->server_w = hw->w;
        t->server_h = hw->h;
    }
    if (hw->x != t->server_x || hw->y != t->server_y) {
        XMoveWindow(dpy, t->xwin, hw->x, hw->y);
        t->server_x = hw->x;
        t->server_y = hw->y;
    }
    make_pixmap(t, hw->w, hw->h);
    if (strcmp(t->title, hw->title) != 0) {
        snprintf(t->title, sizeof t->title, "%s", hw->title);
        set_title(t, t->title);
    }
    if (hw->iconic) {
        XIconifyWindow(dpy, t->xwin, screen_number);
    } else if (hw->visible && !t->mapped) {
        XMapWindow(dpy, t->xwin);
        t->map_asked = true;
        if (t->focus_wanted) XSetInputFocus(dpy, t->xwin, RevertToParent, CurrentTime);
    } else if (!hw->visible && t->mapped) {
        XUnmapWindow(dpy, t->xwin);
        t->mapped = t->map_asked = false;
    }
}

void x11_window_destroyed(int32_t id) {
    for (size_t i = 0; i < tops.size(); ++i) {
        if (tops[i].id != id) continue;
        TopWindow& t = tops[i];
        if (!dead_connection) {
            if (t.xic) XDestroyIC(t.xic);
            if (t.draw) XftDrawDestroy(t.draw);
            if (t.pixmap) XFreePixmap(dpy, t.pixmap);
            if (!t.gone) XDestroyWindow(dpy, t.xwin);
        }
        tops.erase(tops.begin() + (long)i);
        return;
    }
}

void x11_activate(int32_t id) {
    TopWindow* t = find_top(id);
    if (!t || t->gone || !dpy || dead_connection) return;
    XRaiseWindow(dpy, t->xwin);
    // A window asked to be shown takes the focus as soon as it is: the
    // server does what is asked in order, so no key typed once the window
    // can be seen goes elsewhere. Under a window manager the window may be
    // shown later; its MapNotify gives the focus then.
    if (t->mapped || t->map_asked) XSetInputFocus(dpy, t->xwin, RevertToParent, CurrentTime);
    if (!t->mapped) t->focus_wanted = true;
}

FontEntry* font_of(int32_t id) {
    if (id < 1 || id > (int32_t)fonts.size() || !fonts[(size_t)id - 1].font) return nullptr;
    return &fonts[(size_t)id - 1];
}

// Asks fontconfig for a font like the cell font (its family, pixel size,
// weight and slant) that has the character; null when none has it.
XftFont* find_spare(const FontEntry* f, FcChar32 u) {
    FcPattern* pattern = FcPatternCreate();
    FcChar8* family;
    double pixels;
    int number;
    if (FcPatternGetString(f->font->pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        FcPatternAddString(pattern, FC_FAMILY, family);
    if (FcPatternGetDouble(f->font->pattern, FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch)
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    if (FcPatternGetInteger(f->font->pattern, FC_WEIGHT, 0, &number) == FcResultMatch)
        FcPatternAddInteger(pattern, FC_WEIGHT, number);
    if (FcPatternGetInteger(f->font->pattern, FC_SLANT, 0, &number) == FcResultMatch)
        FcPatternAddInteger(pattern, FC_SLANT, number);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, u);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    XftDefaultSubstitute(dpy, screen_number, pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    // The best match may still lack the character: then no font has it.
    FcCharSet* has;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, u)) {
        FcPatternDestroy(match);
        return nullptr;
    }
    XftFont* spare = XftFontOpenPattern(dpy, match);  // takes the pattern
    if (!spare) FcPatternDestroy(match);
    return spare;
}

// The font that draws the character: the cell font when it has a glyph for
// it, else a font found for it (looked for once per character and cell
// font; a font already found for another character is tried first).
XftFont* glyph_font(FontEntry* f, FcChar32 u) {
    if (XftCharExists(dpy, f->font, u)) return f->font;
    auto known = f->chosen.find(u);
    if (known != f->chosen.end()) return known->second ? known->second : f->font;
    XftFont* spare = nullptr;
    for (XftFont* s : f->spares) {
        if (XftCharExists(dpy, s, u)) {
            spare = s;
            break;
        }
    }
    if (!spare) {
        spare = find_spare(f, u);
        if (spare) f->spares.push_back(spare);
    }
    f->chosen[u] = spare;
    return spare ? spare : f->font;
}

// A glyph of a font found for its character, and the cells it may use.
struct SpareGlyph {
    XftCharFontSpec glyph;   // the font, the character and where it goes
    int32_t left, right;
};

// Draws the glyphs of found fonts, each clipped to its cells (and to the
// text's clip `c`): their fonts' glyphs need not fit a cell.
void draw_spare_glyphs(TopWindow* t, const std::vector<SpareGlyph>& spares, const HostRect& c, int32_t top,
                       int32_t bottom, const XftColor* colour) {
    for (const SpareGlyph& g : spares) {
        int32_t x1 = std::max(g.left, c.left), x2 = std::min(g.right, c.right);
        int32_t y1 = std::max(top, c.top), y2 = std::min(bottom, c.bottom);
        if (x1 >= x2 || y1 >= y2) continue;
        XRectangle r = {(short)x1, (short)y1, (unsigned short)(x2 - x1), (unsigned short)(y2 - y1)};
        XftDrawSetClipRectangles(t->draw, 0, 0, &r, 1);
        XftDrawCharFontSpec(t->draw, colour, &g.glyph, 1);
    }
}

void x11_draw_text(int32_t win, int32_t x, int32_t y, const char* text, int32_t len, const int32_t* dx, int32_t font,
                   uint32_t fg, uint32_t bg, int16_t opaque, const HostRect* clip) {
    int32_t ox, oy;
    TopWindow* t = target(win, &ox, &oy);
    FontEntry* f = font_of(font);
    if (!t || !f || len <= 0) return;
    XRectangle r;
    HostRect c = {clip->left + ox, clip->top + oy, clip->right + ox, clip->bottom + oy};
    if (c.left >= c.right || c.top >= c.bottom) return;
    r.x = (short)c.left;
    r.y = (short)c.top;
    r.width = (unsigned short)(c.right - c.left);
    r.height = (unsigned short)(c.bottom - c.top);
    XftDrawSetClipRectangles(t->draw, 0, 0, &r, 1);
    int32_t px = x + ox, py = y + oy;
    int32_t width = len * f->cell_w;
    if (dx) {
        width = 0;
        for (int32_t i = 0; i < len; ++i) width += dx[i];
    }
    if (opaque) XftDrawRect(t->draw, colour_of(bg), px, py, (unsigned)width, (unsigned)f->cell_h);
    std::vector<XftCharSpec> glyphs;
    std::vector<SpareGlyph> spares;
    glyphs.reserve((size_t)len);
    short baseline = (short)(py + f->font->ascent);
    if (!dx) {
        for (int32_t i = 0; i < len; ++i) {
            uint32_t u = host_cp1252_to_unicode((uint8_t)text[i]);
            if (u == ' ') continue;
            if (u < 0x20 || (u >= 0x7F && u < 0xA0)) u = '?';
            glyphs.push_back(XftCharSpec{u, (short)(px + i * f->cell_w), baseline});
        }
    } else {
        // Laid-out UTF-8: each character at the start of its cells, its
        // combining marks over it. A character the cell font has no glyph
        // for is drawn with a font found for it, on the same baseline and
        // kept to its own cells.
        int32_t cx = px;
        for (int32_t i = 0, n, advance; i < len; i += n, cx += advance) {
            n = host_next_cluster(dx, len, i, &advance);
            int32_t gx = cx;
            FcChar32 prev = 0;
            XftFont* prev_font = f->font;
            for (int32_t k = 0; k < n;) {
                uint32_t u;
                int got = host_utf8_decode(text + i + k, n - k, &u);
                if (got <= 0) {
                    u = '?';
                    got = 1;
                }
                XftFont* gf = u == ' ' ? f->font : glyph_font(f, u);
                if (k > 0) {
                    // A mark of no advance is made to follow its base: it
                    // goes where the base ends. One with an advance of its
                    // own is drawn over the base, from the cell's start.
                    XGlyphInfo mark, base;
                    FcChar32 m = u;
                    XftTextExtents32(dpy, gf, &m, 1, &mark);
                    XftTextExtents32(dpy, prev_font, &prev, 1, &base);
                    gx = mark.xOff == 0 ? cx + base.xOff : cx;
                } else {
                    prev = u;
                    prev_font = gf;
                }
                if (u != ' ' && gf == f->font) glyphs.push_back(XftCharSpec{u, (short)gx, baseline});
                else if (u != ' ') spares.push_back(SpareGlyph{{gf, u, (short)gx, baseline}, cx, cx + advance});
                k += got;
            }
        }
    }
    if (!glyphs.empty()) XftDrawCharSpec(t->draw, colour_of(fg), f->font, glyphs.data(), (int)glyphs.size());
    draw_spare_glyphs(t, spares, c, py, py + f->cell_h, colour_of(fg));
    XftDrawSetClip(t->draw, nullptr);
    add_dirty(t, c.left, c.top, c.right, c.bottom);
}

void x11_fill_rect(int32_t win, const HostRect* r, uint32_t colour) {
    int32_t ox, oy;
    TopWindow* t = target(win, &ox, &oy);
    if (!t || r->left >= r->right || r->top >= r->bottom) return;
    XSetForeground(dpy, gc, colour_of(colour)->pixel);
    XFillRectangle(dpy, t->pixmap, gc, r->left + ox, r->top + oy, (unsigned)(r->right - r->left),
                   (unsigned)(r->bottom - r->top));
    add_dirty(t, r->left + ox, r->top + oy, r->right + ox, r->bottom + oy);
}

void x11_invert_rect(int32_t win, const HostRect* r) {
    int32_t ox, oy;
    TopWindow* t = target(win, &ox, &oy);
    if (!t || r->left >= r->right || r->top >= r->bottom) return;
    XFillRectangle(dpy, t->pixmap, xor_gc, r->left + ox, r->top + oy, (unsigned)(r->right - r->left),
                   (unsigned)(r->bottom - r->top));
    add_dirty(t, r->left + ox, r->top + oy, r->right + ox, r->bottom + oy);
}

void x11_scroll_rect(int32_t win, const HostRect* r, int32_t dx, int32_t dy) {
    int32_t ox, oy;
    TopWindow* t = target(win, &ox, &oy);
    if (!t) return;
    // The part whose pixels stay inside the rectangle after the move.
    int32_t x1 = std::max(r->left, r->left - dx), x2 = std::min(r->right, r->right - dx);
    int32_t y1 = std::max(r->top, r->top - dy), y2 = std::min(r->bottom, r->bottom - dy);
    if (x1 >= x2 || y1 >= y2) return;
    XCopyArea(dpy, t->pixmap, t->pixmap, gc, x1 + ox, y1 + oy, (unsigned)(x2 - x1), (unsigned)(y2 - y1), x1 + dx + ox,
              y1 + dy + oy);
    add_dirty(t, r->left + ox, r->top + oy, r->right + ox, r->bottom + oy);
}

void x11_flush() {
    if (dpy && !dead_connection) flush_all();
}

// The fixed-pitch families fontconfig knows, after "Fixedsys" (the system's
// monospace font).
int32_t x11_enum_fonts(HostFontInfo* out, int32_t max) {
    int32_t n = 0;
    if (max > 0) {
        snprintf(out[0].face, sizeof out[0].face, "Fixedsys");
        out[0].fixed_pitch = 1;
        out[0].charset = 0;
        n = 1;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::vector<std::string> families;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        std::string name = (const char*)family;
        if (name.size() < sizeof out[0].face && std::find(families.begin(), families.end(), name) == families.end())
            families.push_back(name);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    for (const std::string& f : families) {
        if (n == max) break;
        snprintf(out[n].face, sizeof out[n].face, "%s", f.c_str());
        out[n].fixed_pitch = 1;
        out[n].charset = 0;
        ++n;
    }
    return n;
}

int32_t x11_open_font(const char* face, int32_t height, int32_t, int32_t weight, int16_t italic,
                      HostFontMetrics* m) {
    if (!dpy || dead_connection) return 0;
    bool system = !face || !*face || strcasecmp(face, "Fixedsys") == 0 || strcasecmp(face, "System") == 0;
    const char* family = system ? "monospace" : face;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family);
    // A negative height is the character height, a positive one the cell's.
    int32_t pixels = height < 0 ? -height : height > 0 ? height * 4 / 5 : DEFAULT_FONT_PIXELS;
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, std::max(pixels, 4));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    XftDefaultSubstitute(dpy, screen_number, pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return 0;
    // fontconfig always finds something: a named face must be the one found.
    FcChar8* found = nullptr;
    if (!system && (FcPatternGetString(match, FC_FAMILY, 0, &found) != FcResultMatch ||
                    strcasecmp((const char*)found, face) != 0)) {
        FcPatternDestroy(match);
        return 0;
    }
    int spacing = FC_MONO;
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    XftFont* font = XftFontOpenPattern(dpy, match);  // takes the pattern
    if (!font) {
        FcPatternDestroy(match);
        return 0;
    }
    XGlyphInfo extents;
    XftTextExtents8(dpy, font, (const FcChar8*)"M", 1, &extents);
    FontEntry e;
    e.font = font;
    e.cell_w = std::max<int32_t>(extents.xOff, 1);
    e.cell_h = std::max<int32_t>(font->ascent + font->descent, 1);
    memset(m, 0, sizeof *m);
    m->height = e.cell_h;
    m->ascent = font->ascent;
    m->descent = font->descent;
    m->ave_width = e.cell_w;
    m->max_width = std::max<int32_t>(font->max_advance_width, e.cell_w);
    m->fixed_pitch = system || spacing >= FC_MONO;
    m->charset = 0;
    if (found) snprintf(m->face, sizeof m->face, "%s", face);
    else snprintf(m->face, sizeof m->face, "%s", face && *face ? face : "Fixedsys");
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (!fonts[i].font) {
            fonts[i] = e;
            return (int32_t)i + 1;
        }
    }
    fonts.push_back(e);
    return (int32_t)fonts.size();
}

void x11_close_font(int32_t id) {
    FontEntry* f = font_of(id);
    if (!f) return;
    close_font_entry(f);
}


// Reads the server's events; false when the connection was lost.
bool pump_x() {
    jmp_buf here;
    if (setjmp(here)) {
        connection_jump = nullptr;
        return false;
    }
    connection_jump = &here;
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        handle_event(&ev);
    }
    connection_jump = nullptr;
    return true;
}

int next_event(int timeout_ms, HostEvent* ev) {
    if (!dpy) return host_signal_event(ev);
    uint32_t start = host_time_ms();
    bool polled = false;
    for (;;) {
        if (host_signal_event(ev)) return 1;
        if (!queued.empty()) {
            *ev = queued.front();
            queued.pop_front();
            return 1;
        }
        if (dead_connection) {
            // The display is gone: the end of the session, once; then nothing.
            static bool told;
            if (!told) {
                told = true;
                *ev = new_event(HOST_EVENT_END_SESSION);
                return 1;
            }
            if (timeout_ms < 0) pause();
            return 0;
        }
        if (!pump_x()) continue;
        if (!queued.empty()) continue;
        int32_t wait = -1;
        if (timeout_ms >= 0) wait = std::max<int32_t>(0, timeout_ms - (int32_t)(host_time_ms() - start));
        if (wait == 0 && polled) return 0;
        flush_all();
        // Writing may have read events into Xlib's queue: they are not on
        // the connection any more.
        if (XEventsQueued(dpy, QueuedAlready) > 0) continue;
        struct pollfd p[2];
        int n = 0;
        p[n++] = {ConnectionNumber(dpy), POLLIN, 0};
        if (host_signal_pipe[0] >= 0) p[n++] = {host_signal_pipe[0], POLLIN, 0};
        poll(p, (nfds_t)n, wait);
        polled = true;
    }
}

int x11_next_event(int timeout_ms, HostEvent* ev) {
    clipboard_editor_waiting(timeout_ms != 0);
    int got = next_event(timeout_ms, ev);
    clipboard_editor_waiting(false);
    return got;
}

void x11_keyboard_closed() {}

void x11_set_pointer(int32_t x, int32_t y) {
    if (!dpy || dead_connection) return;
    for (TopWindow& t : tops) {
        const HostWindow* hw = host_window(t.id);
        if (!hw || !t.mapped) continue;
        if (x >= hw->x && y >= hw->y && x < hw->x + hw->w && y < hw->y + hw->h) {
            XWarpPointer(dpy, None, t.xwin, 0, 0, 0, 0, x - hw->x, y - hw->y);
            return;
        }
    }
}

void x11_show_pointer(int16_t show) {
    if (!dpy || dead_connection) return;
    for (TopWindow& t : tops) {
        if (show) XUndefineCursor(dpy, t.xwin);
        else XDefineCursor(dpy, t.xwin, blank_cursor);
    }
}

void x11_bell() {
    if (dpy && !dead_connection) {
        XBell(dpy, 0);
        XFlush(dpy);
    }
}

// The box's text goes to standard error.
int x11_message_box(const char* text, const char*, uint32_t) {
    size_t len = strlen(text);
    fputs(text, stderr);
    if (len == 0 || text[len - 1] != '\n') fputc('\n', stderr);
    fflush(stderr);
    return 1;  // IDOK
}

void x11_command_begin(int) {}
void x11_command_end(int) {}

}  // namespace

}  // namespace x11

using namespace x11;

const HostBackend host_x11 = {
    "x11",
    0,
    x11_start,
    x11_stop,
    x11_crash_stop,
    x11_get_metrics,
    x11_window_changed,
    x11_window_destroyed,
    x11_activate,
    x11_draw_text,
    x11_fill_rect,
    x11_invert_rect,
    x11_scroll_rect,
    x11_flush,
    x11_enum_fonts,
    x11_open_font,
    x11_close_font,
    x11_next_event,
    x11_keyboard_closed,
    x11_set_pointer,
    x11_show_pointer,
    x11_clip_put,
    x11_clip_get,
    x11_clip_has,
    x11_bell,
    x11_message_box,
    x11_command_begin,
    x11_command_end,
    nullptr,
    nullptr,
    nullptr,
    x11_has_selection,
    x11_selection_put,
    x11_selection_offer,
    nullptr,
    0,
};
