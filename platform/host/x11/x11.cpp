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
// Keys come through KeySyms and the input method as virtual keys with the
// character the key types; the pointer as button and motion events (the
// server's implicit grab keeps the moves of a held button coming: capture);
// WM_DELETE_WINDOW is the close request. The clipboard is the CLIPBOARD
// selection: text as UTF8_STRING and STRING, the editor's registered
// formats as targets of their own name, large transfers by INCR. Files
// dropped by XDND (text/uri-list) arrive as a drop of host paths.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <setjmp.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/charset.h"
#include "platform/host/host.h"
#include "platform/host/host_keys.h"

namespace {

// Transfers larger than this go in pieces (INCR).
constexpr size_t INCR_CHUNK = 65536;
// How long a request to another program's selection may take.
constexpr int32_t SELECTION_WAIT_MS = 2000;
constexpr int32_t DEFAULT_FONT_PIXELS = 15;

// The decoration a window manager adds, as the Windows layer counts it.
constexpr int32_t FRAME = 4;
constexpr int32_t CAPTION = 20;
constexpr int32_t SCROLLBAR = 16;

struct TopWindow {
    int32_t id;
    Window xwin;
    Pixmap pixmap;
    XftDraw* draw;
    XIC xic;
    int32_t w, h;         // the pixmap's size
    int32_t server_x, server_y, server_w, server_h;  // as last asked or reported
    int32_t requested[4][2];  // sizes recently asked of the server
    char title[80];
    bool mapped;
    bool focus_wanted;
    HostRect dirty;       // pixmap part not yet on the screen
};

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

struct OwnedFormat {
    std::string name;  // empty: text
    std::string data;
};

// A transfer in pieces to another program.
struct IncrTransfer {
    Window requestor;
    Atom property;
    Atom type;
    std::string data;
    size_t sent;
};

struct DropState {
    Window source;
    bool has_uri_list;
    int32_t x, y;        // desktop position of the drop
    int32_t window;      // host id of the window under it
};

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
std::vector<FontEntry> fonts;   // id = index + 1; null fonts are closed
std::deque<HostEvent> queued;
std::vector<unsigned int> keys_down;  // keycodes, for auto-repeat

// What the editor offers on CLIPBOARD and on PRIMARY. PRIMARY gets the
// same as CLIPBOARD (what the editor puts on its clipboard is a Visual area,
// a modeless selection or a yank), and by itself what the user selects.
std::vector<OwnedFormat> owned, owned_primary;
bool own_clipboard;
bool own_primary;
// PRIMARY holds a selection of the editor's that CLIPBOARD does not.
bool primary_own_text;
// The middle button went down while PRIMARY holds text the clipboard does
// not (another program's, or the editor's own selection): the clipboard
// the editor reads until the next key or other button is PRIMARY, so that
// the middle button pastes the selection.
bool paste_primary;
// PRIMARY was offered without its text: `primary_render` makes it (and
// gives it with x11_selection_put). It is called only while the editor
// waits for input (`editor_waiting`) or reads PRIMARY itself; a request for
// the text that comes while the editor is busy (it looks for events between
// its steps) is kept in `deferred_requests` until it waits.
void (*primary_render)();
bool editor_waiting;
std::vector<XSelectionRequestEvent> deferred_requests;
std::vector<IncrTransfer> transfers;
DropState drop;

Atom a_clipboard, a_targets, a_utf8, a_text, a_incr, a_property, a_wm_protocols, a_delete_window,
    a_net_wm_name, a_xdnd_aware, a_xdnd_enter, a_xdnd_position, a_xdnd_status, a_xdnd_leave, a_xdnd_drop,
    a_xdnd_finished, a_xdnd_selection, a_xdnd_action_copy, a_xdnd_type_list, a_uri_list, a_drop_property,
    a_timestamp, a_multiple;

// ---- Errors and the connection ----

int on_x_error(Display*, XErrorEvent*) { return 0; }

// The connection is gone: the session ends if the host is reading events;
// elsewhere nothing more can be done.
int on_io_error(Display*) {
    dead_connection = true;
    if (connection_jump) longjmp(*connection_jump, 1);
    fprintf(stderr, "kez: lost the connection to the X display\n");
    _exit(1);
}

Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

// ---- Windows ----

TopWindow* find_top(int32_t id) {
    for (TopWindow& t : tops)
        if (t.id == id) return &t;
    return nullptr;
}

TopWindow* top_of_xwin(Window w) {
    for (TopWindow& t : tops)
        if (t.xwin == w) return &t;
    return nullptr;
}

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
    // The place is the one the Windows layer gave.
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PPosition | USPosition;
        hints->x = hw->x;
        hints->y = hw->y;
        XSetWMNormalHints(dpy, w, hints);
        XFree(hints);
    }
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
    make_pixmap(made, hw->w, hw->h);
    return made;
}

void remember_request(TopWindow* t, int32_t w, int32_t h) {
    memmove(t->requested[1], t->requested[0], sizeof t->requested - sizeof t->requested[0]);
    t->requested[0][0] = w;
    t->requested[0][1] = h;
}

// A size the server reports that the window was asked to take earlier and
// has left since: the answer to an old request.
bool stale_size(const TopWindow* t, int32_t w, int32_t h) {
    for (int i = 1; i < 4; ++i)
        if (t->requested[i][0] == w && t->requested[i][1] == h) return true;
    return false;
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

// ---- Keys ----

struct KeyMap {
    KeySym sym;
    int16_t vk;
};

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

constexpr PunctMap PUNCT_KEYS[] = {
    {XK_semicolon, VK_OEM_1}, {XK_equal, VK_OEM_PLUS},   {XK_comma, VK_OEM_COMMA},    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},    {XK_grave, VK_OEM_3},        {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5}, {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
};

// The Windows character set's accent of a dead key; 0 for other keys.
int dead_accent(KeySym sym) {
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
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return (uint32_t)sym;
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
    if (sym >= XK_F1 && sym <= XK_F24) return (int16_t)(VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return (int16_t)(VK_NUMPAD0 + (sym - XK_KP_0));
    KeySym base = XkbKeycodeToKeysym(dpy, (KeyCode)ev->keycode, 0, 0);
    if (base >= XK_a && base <= XK_z) return (int16_t)('A' + (base - XK_a));
    if (base >= XK_A && base <= XK_Z) return (int16_t)base;
    if (base >= XK_0 && base <= XK_9) return (int16_t)base;
    for (const PunctMap& k : PUNCT_KEYS)
        if (k.sym == base) return k.vk;
    if (dead_accent(sym)) return VK_OEM_7;
    return 0xDF;  // a key of another layout
}

int16_t modifiers_of(unsigned int state) {
    int16_t mods = 0;
    if (state & ShiftMask) mods |= HOST_MOD_SHIFT;
    if (state & ControlMask) mods |= HOST_MOD_CTRL;
    if (state & Mod1Mask) mods |= HOST_MOD_ALT;
    // AltGr: Windows reports Ctrl with Alt.
    if (state & Mod5Mask) mods |= HOST_MOD_CTRL | HOST_MOD_ALT;
    return mods;
}

void queue_event(const HostEvent& ev) { queued.push_back(ev); }

HostEvent new_event(int16_t kind) {
    HostEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.kind = kind;
    ev.ch = -1;
    return ev;
}

void typed_chars(const char* utf8, int len) {
    for (int i = 0; i < len;) {
        uint32_t u;
        int got = host_utf8_decode(utf8 + i, len - i, &u);
        if (got <= 0) break;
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
        if (c < 0x20 || c == 0x7F) continue;
        HostEvent ev = new_event(HOST_EVENT_CHAR);
        ev.ch = (int16_t)c;
        queue_event(ev);
    }
}

void key_event(XKeyEvent* ev, TopWindow* t) {
    last_time = ev->time;
    bool press = ev->type == KeyPress;
    // What the key types without Ctrl and Alt (AltGr and Shift kept).
    XKeyEvent plain = *ev;
    plain.state &= ~(unsigned)(ControlMask | Mod1Mask);
    char latin[16];
    KeySym sym = NoSymbol;
    XLookupString(&plain, latin, sizeof latin, &sym, nullptr);
    if (sym == NoSymbol) sym = XkbKeycodeToKeysym(dpy, (KeyCode)ev->keycode, 0, 0);
    int16_t vk = virtual_key(ev, sym);
    auto down = std::find(keys_down.begin(), keys_down.end(), ev->keycode);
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
    int ch = u ? host_unicode_to_cp1252(u) : -1;
    if (host_utf8_text() && u >= 0x80 && !(ev->state & (ControlMask | Mod1Mask))) {
        // The key's character goes as UTF-8 bytes after the key itself.
        char text[4];
        int len = host_utf8_encode(u, text);
        ch = -1;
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
            if (got == len && !(host_utf8_text() && first >= 0x80)) {
                int c = host_unicode_to_cp1252(first);
                if (c >= 0x20 && c != 0x7F) ch = c;
            } else if (got > 0) {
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
    if (ev->state & ControlMask && (sym == XK_Pause || sym == XK_Break)) out.vk = VK_CANCEL;
    queue_event(out);
}

// ---- The clipboard ----

// The bytes of a format as another program asks for them; false when the
// clipboard has no such format.
bool owned_data(const std::vector<OwnedFormat>& formats, Atom target, Atom* type, std::string* data) {
    for (const OwnedFormat& f : formats) {
        if (f.name.empty()) {
            if (target == a_utf8 || target == a_text) {
                int32_t n;
                char* u = host_text_to_outside(f.data.data(), (int32_t)f.data.size(), &n);
                if (!u) return false;
                data->assign(u, (size_t)n);
                free(u);
                *type = a_utf8;
                return true;
            }
            if (target == XA_STRING) {
                // Latin-1: the Windows set's extra characters become "?";
                // line ends are "\n".
                data->clear();
                for (size_t i = 0; i < f.data.size(); ++i) {
                    char c = f.data[i];
                    if (c == '\r' && i + 1 < f.data.size() && f.data[i + 1] == '\n') continue;
                    uint32_t code = host_cp1252_to_unicode((uint8_t)c);
                    data->push_back(code <= 0xFF && (code < 0x80 || code >= 0xA0) ? c : '?');
                }
                *type = XA_STRING;
                return true;
            }
        } else if (target == atom(f.name.c_str())) {
            *data = f.data;
            *type = target;
            return true;
        }
    }
    return false;
}

// The formats the editor offers on a selection; null when it does not own
// it.
const std::vector<OwnedFormat>* offered(Atom selection) {
    if (selection == a_clipboard && own_clipboard) return &owned;
    if (selection == XA_PRIMARY && own_primary) return &owned_primary;
    return nullptr;
}

// Asks the editor for PRIMARY's text when it was offered without it.
void primary_make_text() {
    if (own_primary && primary_render) primary_render();
}

// The targets that offered text will be given as.
void add_text_targets(std::vector<Atom>* targets) {
    targets->push_back(a_utf8);
    targets->push_back(XA_STRING);
    targets->push_back(a_text);
}

void answer_request(XSelectionRequestEvent* req) {
    bool text_offered = req->selection == XA_PRIMARY && own_primary && primary_render;
    if (text_offered && req->target != a_targets && req->target != a_timestamp) {
        if (!editor_waiting) {
            deferred_requests.push_back(*req);
            return;
        }
        primary_make_text();
        text_offered = false;
    }
    XSelectionEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.type = SelectionNotify;
    reply.requestor = req->requestor;
    reply.selection = req->selection;
    reply.target = req->target;
    reply.time = req->time;
    Atom property = req->property ? req->property : req->target;
    reply.property = None;
    if (const std::vector<OwnedFormat>* formats = offered(req->selection)) {
        if (req->target == a_targets) {
            std::vector<Atom> targets = {a_targets, a_timestamp};
            if (text_offered) add_text_targets(&targets);
            for (const OwnedFormat& f : *formats) {
                if (f.name.empty()) {
                    add_text_targets(&targets);
                } else {
                    targets.push_back(atom(f.name.c_str()));
                }
            }
            XChangeProperty(dpy, req->requestor, property, XA_ATOM, 32, PropModeReplace,
                            (unsigned char*)targets.data(), (int)targets.size());
            reply.property = property;
        } else if (req->target == a_timestamp) {
            long t = (long)last_time;
            XChangeProperty(dpy, req->requestor, property, XA_INTEGER, 32, PropModeReplace, (unsigned char*)&t, 1);
            reply.property = property;
        } else {
            Atom type;
            std::string data;
            if (owned_data(*formats, req->target, &type, &data)) {
                if (data.size() > INCR_CHUNK) {
                    long size = (long)data.size();
                    XSelectInput(dpy, req->requestor, PropertyChangeMask);
                    XChangeProperty(dpy, req->requestor, property, a_incr, 32, PropModeReplace, (unsigned char*)&size, 1);
                    transfers.push_back(IncrTransfer{req->requestor, property, type, std::move(data), 0});
                } else {
                    XChangeProperty(dpy, req->requestor, property, type, 8, PropModeReplace,
                                    (const unsigned char*)data.data(), (int)data.size());
                }
                reply.property = property;
            }
        }
    }
    XSendEvent(dpy, req->requestor, False, 0, (XEvent*)&reply);
}

// The requestor took a piece of an INCR transfer: the next one, or the end.
void incr_progress(XPropertyEvent* ev) {
    if (ev->state != PropertyDelete) return;
    for (size_t i = 0; i < transfers.size(); ++i) {
        IncrTransfer& t = transfers[i];
        if (t.requestor != ev->window || t.property != ev->atom) continue;
        size_t n = std::min(INCR_CHUNK, t.data.size() - t.sent);
        XChangeProperty(dpy, t.requestor, t.property, t.type, 8, PropModeReplace,
                        (const unsigned char*)t.data.data() + t.sent, (int)n);
        t.sent += n;
        if (n == 0) {
            XSelectInput(dpy, t.requestor, NoEventMask);
            transfers.erase(transfers.begin() + (long)i);
        }
        return;
    }
}

void handle_event(XEvent* ev);

// Waits for an event that `match` accepts, handling the others meanwhile;
// false after SELECTION_WAIT_MS.
template <typename Match>
bool wait_event(XEvent* out, Match match) {
    uint32_t start = host_time_ms();
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (match(ev)) {
                *out = ev;
                return true;
            }
            handle_event(&ev);
        }
        int32_t left = SELECTION_WAIT_MS - (int32_t)(host_time_ms() - start);
        if (left <= 0) return false;
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, left);
    }
}

// Reads a property of the helper window, in pieces when it is INCR.
// The bytes of `count` items of a property's format: Xlib hands 32-bit
// items over as longs.
static size_t property_bytes(int format, unsigned long count) {
    return count * (format == 32 ? sizeof(long) : (size_t)(format / 8));
}

bool read_property(Window w, Atom property, Atom* type, std::string* data) {
    data->clear();
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 0x7FFFFFFF, True, AnyPropertyType, &actual, &format, &count, &after,
                           &bytes) != Success)
        return false;
    *type = actual;
    if (actual != a_incr) {
        if (bytes) data->assign((const char*)bytes, property_bytes(format, count));
        if (bytes) XFree(bytes);
        return actual != None;
    }
    if (bytes) XFree(bytes);
    // INCR: deleting the property asked for the first piece; each piece
    // arrives as a new value, the last one empty.
    for (;;) {
        XEvent ev;
        if (!wait_event(&ev, [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == w && e.xproperty.atom == property &&
                       e.xproperty.state == PropertyNewValue;
            }))
            return false;
        if (XGetWindowProperty(dpy, w, property, 0, 0x7FFFFFFF, True, AnyPropertyType, &actual, &format, &count,
                               &after, &bytes) != Success)
            return false;
        *type = actual;
        size_t n = property_bytes(format, count);
        if (bytes) {
            data->append((const char*)bytes, n);
            XFree(bytes);
        }
        if (n == 0) return true;
    }
}

// The selection the editor reads.
Atom read_selection() { return paste_primary ? XA_PRIMARY : a_clipboard; }

// Asks the clipboard's owner for a target; false when it has none.
bool convert_clipboard(Atom target, Atom* type, std::string* data) {
    Atom selection = read_selection();
    if (XGetSelectionOwner(dpy, selection) == None) return false;
    XDeleteProperty(dpy, helper, a_property);
    XConvertSelection(dpy, selection, target, a_property, helper, last_time);
    XEvent ev;
    if (!wait_event(&ev, [selection](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == helper && e.xselection.selection == selection;
        }))
        return false;
    if (ev.xselection.property == None) return false;
    return read_property(helper, a_property, type, data);
}

// ---- Dropped files ----

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local paths of a text/uri-list.
std::vector<std::string> uri_list_paths(const std::string& list) {
    std::vector<std::string> paths;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.compare(0, 7, "file://") != 0) continue;
        size_t slash = line.find('/', 7);
        if (slash == std::string::npos) continue;
        std::string path;
        for (size_t i = slash; i < line.size(); ++i) {
            int hi, lo;
            if (line[i] == '%' && i + 2 < line.size() && (hi = hex_value(line[i + 1])) >= 0 &&
                (lo = hex_value(line[i + 2])) >= 0) {
                path += (char)(hi * 16 + lo);
                i += 2;
            } else {
                path += line[i];
            }
        }
        paths.push_back(path);
    }
    return paths;
}

void send_xdnd(Window to, Atom type, long l1, long l2, long l3, long l4, Window from) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = to;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)from;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy, to, False, NoEventMask, &ev);
}

void xdnd_message(XClientMessageEvent* ev, TopWindow* t) {
    Window source = (Window)ev->data.l[0];
    if (ev->message_type == a_xdnd_enter) {
        drop = DropState{source, false, 0, 0, t->id};
        if (ev->data.l[1] & 1) {
            Atom type;
            std::string list;
            Atom actual;
            int format;
            unsigned long count, after;
            unsigned char* bytes = nullptr;
            if (XGetWindowProperty(dpy, source, a_xdnd_type_list, 0, 1024, False, XA_ATOM, &actual, &format, &count,
                                   &after, &bytes) == Success &&
                bytes) {
                for (unsigned long i = 0; i < count; ++i)
                    if (((Atom*)bytes)[i] == a_uri_list) drop.has_uri_list = true;
                XFree(bytes);
            }
            (void)type;
        } else {
            for (int i = 2; i < 5; ++i)
                if ((Atom)ev->data.l[i] == a_uri_list) drop.has_uri_list = true;
        }
    } else if (ev->message_type == a_xdnd_position) {
        int root_x = (int)((ev->data.l[2] >> 16) & 0xFFFF), root_y = (int)(ev->data.l[2] & 0xFFFF);
        int wx = 0, wy = 0;
        Window child;
        XTranslateCoordinates(dpy, RootWindow(dpy, screen_number), t->xwin, root_x, root_y, &wx, &wy, &child);
        const HostWindow* hw = host_window(t->id);
        drop.source = source;
        drop.window = t->id;
        drop.x = (hw ? hw->x : 0) + wx;
        drop.y = (hw ? hw->y : 0) + wy;
        send_xdnd(source, a_xdnd_status, drop.has_uri_list ? 1 : 0, 0, 0,
                  drop.has_uri_list ? (long)a_xdnd_action_copy : 0, t->xwin);
    } else if (ev->message_type == a_xdnd_leave) {
        drop = DropState{};
    } else if (ev->message_type == a_xdnd_drop) {
        if (!drop.has_uri_list) {
            send_xdnd(source, a_xdnd_finished, 0, 0, 0, 0, t->xwin);
            return;
        }
        XConvertSelection(dpy, a_xdnd_selection, a_uri_list, a_drop_property, t->xwin, (Time)ev->data.l[2]);
    }
}

// The dropped list arrived.
void xdnd_data(XSelectionEvent* ev, TopWindow* t) {
    Atom type;
    std::string list;
    bool ok = ev->property != None && read_property(t->xwin, ev->property, &type, &list);
    std::vector<std::string> paths = ok ? uri_list_paths(list) : std::vector<std::string>();
    send_xdnd(drop.source, a_xdnd_finished, paths.empty() ? 0 : 1, paths.empty() ? 0 : (long)a_xdnd_action_copy, 0, 0,
              t->xwin);
    if (paths.empty()) return;
    HostEvent out = new_event(HOST_EVENT_DROP_FILES);
    out.x = drop.x;
    out.y = drop.y;
    out.files = (char**)malloc(sizeof(char*) * paths.size());
    if (!out.files) return;
    for (const std::string& p : paths) {
        char* copy = strdup(p.c_str());
        if (copy) out.files[out.file_count++] = copy;
    }
    queue_event(out);
}

// ---- Events ----

void handle_event(XEvent* ev) {
    if (XFilterEvent(ev, None)) return;
    TopWindow* t = top_of_xwin(ev->xany.window);
    switch (ev->type) {
        case KeyPress:
        case KeyRelease:
            if (ev->type == KeyPress) paste_primary = false;
            key_event(&ev->xkey, t);
            break;
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify: {
            if (!t) break;
            const HostWindow* hw = host_window(t->id);
            int x = ev->type == MotionNotify ? ev->xmotion.x : ev->xbutton.x;
            int y = ev->type == MotionNotify ? ev->xmotion.y : ev->xbutton.y;
            unsigned int state = ev->type == MotionNotify ? ev->xmotion.state : ev->xbutton.state;
            last_time = ev->type == MotionNotify ? ev->xmotion.time : ev->xbutton.time;
            HostEvent out = new_event(HOST_EVENT_MOTION);
            if (ev->type != MotionNotify) {
                unsigned int b = ev->xbutton.button;
                if (b < 1 || b > 3) break;  // the wheel and extra buttons: Windows 3.1 has none
                out.kind = ev->type == ButtonPress ? HOST_EVENT_BUTTON_DOWN : HOST_EVENT_BUTTON_UP;
                out.button = (int16_t)(b == 1 ? 0 : b == 2 ? 1 : 2);
                if (ev->type == ButtonPress) {
                    Window owner = b == 2 ? XGetSelectionOwner(dpy, XA_PRIMARY) : None;
                    paste_primary = owner != None && (owner != helper || primary_own_text);
                }
            }
            out.x = (hw ? hw->x : 0) + x;
            out.y = (hw ? hw->y : 0) + y;
            out.mods = modifiers_of(state);
            queue_event(out);
            break;
        }
        case Expose:
            if (t) {
                add_dirty(t, ev->xexpose.x, ev->xexpose.y, ev->xexpose.x + ev->xexpose.width,
                          ev->xexpose.y + ev->xexpose.height);
                if (ev->xexpose.count == 0) show_dirty(t);
            }
            break;
        case ConfigureNotify:
            if (t) {
                t->server_w = ev->xconfigure.width;
                t->server_h = ev->xconfigure.height;
                const HostWindow* hw = host_window(t->id);
                if (hw && (hw->w != t->server_w || hw->h != t->server_h) &&
                    !stale_size(t, t->server_w, t->server_h)) {
                    HostEvent out = new_event(HOST_EVENT_RESIZE);
                    out.window = t->id;
                    out.w = t->server_w;
                    out.h = t->server_h;
                    queue_event(out);
                }
            }
            break;
        case MapNotify:
            if (t) {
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
            break;
        case UnmapNotify:
            if (t) t->mapped = false;
            break;
        case FocusIn:
        case FocusOut:
            if (t && ev->xfocus.mode != NotifyGrab && ev->xfocus.mode != NotifyUngrab &&
                ev->xfocus.detail != NotifyInferior && ev->xfocus.detail != NotifyPointer) {
                if (t->xic) (ev->type == FocusIn ? XSetICFocus : XUnsetICFocus)(t->xic);
                HostEvent out = new_event(HOST_EVENT_FOCUS);
                out.window = t->id;
                out.focus = ev->type == FocusIn;
                queue_event(out);
            }
            break;
        case ClientMessage:
            if (!t) break;
            if (ev->xclient.message_type == a_wm_protocols && (Atom)ev->xclient.data.l[0] == a_delete_window) {
                HostEvent out = new_event(HOST_EVENT_CLOSE);
                out.window = t->id;
                queue_event(out);
            } else {
                xdnd_message(&ev->xclient, t);
            }
            break;
        case SelectionRequest:
            answer_request(&ev->xselectionrequest);
            break;
        case SelectionClear:
            if (ev->xselectionclear.selection == a_clipboard) {
                own_clipboard = false;
                owned.clear();
            } else if (ev->xselectionclear.selection == XA_PRIMARY) {
                own_primary = false;
                primary_own_text = false;
                primary_render = nullptr;
                owned_primary.clear();
            }
            break;
        case SelectionNotify:
            if (t && ev->xselection.selection == a_xdnd_selection) xdnd_data(&ev->xselection, t);
            break;
        case PropertyNotify:
            incr_progress(&ev->xproperty);
            break;
    }
}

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
        {&a_multiple, "MULTIPLE"},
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
        XDestroyWindow(dpy, t.xwin);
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
    if (hw->w != t->server_w || hw->h != t->server_h) {
        XResizeWindow(dpy, t->xwin, (unsigned)std::max(hw->w, 1), (unsigned)std::max(hw->h, 1));
        t->server_w = hw->w;
        t->server_h = hw->h;
        remember_request(t, hw->w, hw->h);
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
    } else if (!hw->visible && t->mapped) {
        XUnmapWindow(dpy, t->xwin);
        t->mapped = false;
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
            XDestroyWindow(dpy, t.xwin);
        }
        tops.erase(tops.begin() + (long)i);
        return;
    }
}

void x11_activate(int32_t id) {
    TopWindow* t = find_top(id);
    if (!t || !dpy || dead_connection) return;
    XRaiseWindow(dpy, t->xwin);
    if (t->mapped) XSetInputFocus(dpy, t->xwin, RevertToParent, CurrentTime);
    else t->focus_wanted = true;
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

int32_t x11_open_font(const char* face, int32_t height, int32_t width, int32_t weight, int16_t italic,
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

// A wait for input (not a look between the editor's steps) is where the
// editor may be asked for PRIMARY's text: the requests kept while it was
// busy are answered first.
int x11_next_event(int timeout_ms, HostEvent* ev) {
    editor_waiting = timeout_ms != 0;
    if (editor_waiting && !deferred_requests.empty()) {
        std::vector<XSelectionRequestEvent> waiting;
        waiting.swap(deferred_requests);
        for (XSelectionRequestEvent& req : waiting) answer_request(&req);
    }
    int got = next_event(timeout_ms, ev);
    editor_waiting = false;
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

void x11_clip_put(const HostClipItem* items, int32_t count) {
    if (!dpy || dead_connection) return;
    owned.clear();
    for (int32_t i = 0; i < count; ++i)
        owned.push_back(OwnedFormat{items[i].name ? items[i].name : "", std::string(items[i].data, (size_t)items[i].len)});
    XSetSelectionOwner(dpy, a_clipboard, helper, last_time);
    own_clipboard = XGetSelectionOwner(dpy, a_clipboard) == helper;
    owned_primary = owned;
    primary_own_text = false;
    primary_render = nullptr;
    XSetSelectionOwner(dpy, XA_PRIMARY, helper, last_time);
    own_primary = XGetSelectionOwner(dpy, XA_PRIMARY) == helper;
}

int x11_has_selection() { return dpy && !dead_connection; }

void x11_selection_put(const char* text, int32_t len) {
    if (!dpy || dead_connection) return;
    owned_primary.assign(1, OwnedFormat{"", std::string(text, (size_t)len)});
    primary_own_text = true;
    // Text made for an offer goes to the selection the editor owns already.
    bool made = primary_render != nullptr && own_primary;
    primary_render = nullptr;
    if (made) return;
    XSetSelectionOwner(dpy, XA_PRIMARY, helper, last_time);
    own_primary = XGetSelectionOwner(dpy, XA_PRIMARY) == helper;
}

void x11_selection_offer(void (*render)()) {
    if (!dpy || dead_connection) return;
    owned_primary.clear();
    primary_own_text = true;
    primary_render = render;
    XSetSelectionOwner(dpy, XA_PRIMARY, helper, last_time);
    own_primary = XGetSelectionOwner(dpy, XA_PRIMARY) == helper;
    if (!own_primary) primary_render = nullptr;
}

int x11_clip_get(const char* name, char** data, int32_t* len) {
    if (!dpy || dead_connection) return 0;
    if (read_selection() == XA_PRIMARY) primary_make_text();
    std::string bytes;
    if (const std::vector<OwnedFormat>* formats = offered(read_selection())) {
        const OwnedFormat* found = nullptr;
        for (const OwnedFormat& f : *formats)
            if (name ? !f.name.empty() && strcasecmp(f.name.c_str(), name) == 0 : f.name.empty()) found = &f;
        if (!found) return 0;
        bytes = found->data;
    } else {
        Atom type;
        std::string got;
        if (name) {
            if (!convert_clipboard(atom(name), &type, &got)) return 0;
            bytes = got;
        } else {
            if (convert_clipboard(a_utf8, &type, &got) && type == a_utf8) {
            } else if (convert_clipboard(XA_STRING, &type, &got)) {
                // Latin-1, read as the UTF-8 of its characters.
                std::string utf8;
                char u[4];
                for (char c : got) utf8.append(u, (size_t)host_utf8_encode((uint8_t)c, u));
                got.swap(utf8);
            } else {
                return 0;
            }
            int32_t n;
            char* c = host_text_from_outside(got.data(), (int32_t)got.size(), &n);
            if (!c) return 0;
            bytes.assign(c, (size_t)n);
            free(c);
        }
    }
    *data = (char*)malloc(bytes.size() + 1);
    if (!*data) return 0;
    memcpy(*data, bytes.data(), bytes.size());
    (*data)[bytes.size()] = 0;
    *len = (int32_t)bytes.size();
    return 1;
}

int x11_clip_has(const char* name) {
    if (!dpy || dead_connection) return 0;
    if (read_selection() == XA_PRIMARY) primary_make_text();
    if (const std::vector<OwnedFormat>* formats = offered(read_selection())) {
        for (const OwnedFormat& f : *formats)
            if (name ? !f.name.empty() && strcasecmp(f.name.c_str(), name) == 0 : f.name.empty()) return 1;
        return 0;
    }
    Atom type;
    std::string got;
    if (!convert_clipboard(a_targets, &type, &got) || type != XA_ATOM) return 0;
    const Atom* targets = (const Atom*)got.data();
    size_t n = got.size() / sizeof(Atom);
    Atom want = name ? atom(name) : a_utf8;
    for (size_t i = 0; i < n; ++i)
        if (targets[i] == want || (!name && targets[i] == XA_STRING)) return 1;
    return 0;
}

void x11_bell() {
    if (dpy && !dead_connection) {
        XBell(dpy, 0);
        XFlush(dpy);
    }
}

// The box's text goes to standard error.
int x11_message_box(const char* text, const char* caption, uint32_t type) {
    size_t len = strlen(text);
    fputs(text, stderr);
    if (len == 0 || text[len - 1] != '\n') fputc('\n', stderr);
    fflush(stderr);
    return 1;  // IDOK
}

void x11_command_begin(int keep_output) {}
void x11_command_end(int keep_output) {}

}  // namespace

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
