// The X11 host's parts that its files share: the connection, the
// top-level windows, the atoms, the queue of events for the Windows layer,
// and the calls each part (keys, the clipboard, dropped files, the windows
// and their events) makes of another.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xft/Xft.h>
#include <setjmp.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace x11 {

struct TopWindow {
    int32_t id;
    Window xwin;
    Pixmap pixmap;
    XftDraw* draw;
    XIC xic;
    int32_t w, h;         // the pixmap's size
    int32_t server_x, server_y, server_w, server_h;  // as last asked or reported
    unsigned long resize_serial;  // the request that last asked for a size
    char title[80];
    int32_t hints[6];     // the size hints last given: min, base, step (w, h)
    bool mapped;
    bool map_asked;       // XMapWindow was sent and no UnmapNotify came since
    bool gone;            // the server destroyed the window (not the editor)
    bool focus_wanted;
    HostRect dirty;       // pixmap part not yet on the screen
};

extern Display* dpy;
extern int screen_number;
extern Visual* visual;
extern Colormap colormap;
extern int depth;
extern GC gc;
extern GC xor_gc;
extern Window helper;           // owns the selection, receives conversions
extern Cursor blank_cursor;
extern XIM xim;
extern bool dead_connection;
extern jmp_buf* connection_jump;
extern int32_t logpixels;
extern Time last_time;          // the time of the last input event

extern std::vector<TopWindow> tops;
extern std::deque<HostEvent> queued;  // events for the Windows layer, oldest first

extern Atom a_clipboard, a_targets, a_utf8, a_text, a_incr, a_property, a_wm_protocols, a_delete_window,
    a_net_wm_name, a_xdnd_aware, a_xdnd_enter, a_xdnd_position, a_xdnd_status, a_xdnd_leave, a_xdnd_drop,
    a_xdnd_finished, a_xdnd_selection, a_xdnd_action_copy, a_xdnd_type_list, a_uri_list, a_drop_property,
    a_timestamp, a_multiple, a_net_wm_pid;

// ---- Windows and events (x11.cpp) ----

Atom atom(const char* name);
TopWindow* top_of_xwin(Window w);
HostEvent new_event(int16_t kind);
void queue_event(const HostEvent& ev);
// Handles one event of the server: the events for the Windows layer are
// queued.
void handle_event(XEvent* ev);

// ---- Keys and the input method (x11_keys.cpp) ----

int16_t modifiers_of(unsigned int state);
// A key went down or up in `t` (null: a window not known here).
void key_event(XKeyEvent* ev, TopWindow* t);

// ---- The clipboard and PRIMARY (x11_clipboard.cpp) ----

// Reads a property of a window, in pieces when it is INCR.
bool read_property(Window w, Atom property, Atom* type, std::string* data);
// Another program asks for a selection the editor owns.
void answer_request(XSelectionRequestEvent* req);
// The requestor took a piece of an INCR transfer.
void incr_progress(XPropertyEvent* ev);
// Another program took `selection`.
void selection_cleared(Atom selection);
// A key went down: the clipboard the editor reads is CLIPBOARD again.
void clipboard_key_down();
// Pointer button `b` (1-3) went down: the middle one pastes PRIMARY when
// PRIMARY holds text the clipboard does not.
void clipboard_button_down(unsigned int b);
// The editor starts (true) or ends (false) waiting for input; the requests
// for PRIMARY's text kept while it was busy are answered when it starts.
void clipboard_editor_waiting(bool waiting);

void x11_clip_put(const HostClipItem* items, int32_t count);
int x11_has_selection();
void x11_selection_put(const char* text, int32_t len);
void x11_selection_offer(void (*render)());
int x11_clip_get(const char* name, char** data, int32_t* len);
int x11_clip_has(const char* name);

// ---- Dropped files (x11_drop.cpp) ----

// An XDND message to the window `t`.
void xdnd_message(XClientMessageEvent* ev, TopWindow* t);
// The dropped list arrived.
void xdnd_data(XSelectionEvent* ev, TopWindow* t);

}  // namespace x11
