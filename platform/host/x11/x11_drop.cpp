// Files dropped on the X11 host's windows by XDND: a text/uri-list of
// file:// names arrives as a drop of host paths at the pointer's place.
#include <X11/Xatom.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/x11/x11.h"

namespace x11 {

namespace {

// One drag at a time: an enter message starts it afresh, each position message updates its source,
// window and place, a leave clears it, and xdnd_data reads its source and place when the list
// arrives.
struct DropState {
    Window source;
    bool has_uri_list;
    int32_t x, y;        // desktop position of the drop
    int32_t window;      // host id of the window under it
};

DropState drop;

// Returns -1 for any character that is not a hex digit, so that the caller keeps a malformed
// escape as plain text.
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
            // Both hex digits must follow inside the line; "%4" at the end or "%zz" is copied
            // unchanged.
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

// Every XDND message carries the sending window in its first long; the four other longs are the
// message's own fields.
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

}  // namespace

void xdnd_message(XClientMessageEvent* ev, TopWindow* t) {
    Window source = (Window)ev->data.l[0];
    if (ev->message_type == a_xdnd_enter) {
        drop = DropState{source, false, 0, 0, t->id};
        // Bit 0 of the second long means the source offers more than three types, listed in its
        // type-list property; otherwise up to three types come in longs 2 to 4.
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
        // The root position is packed x in the high 16 bits and y in the low: 0x00640032 gives x
        // 100, y 50.
        int root_x = (int)((ev->data.l[2] >> 16) & 0xFFFF), root_y = (int)(ev->data.l[2] & 0xFFFF);
        int wx = 0, wy = 0;
        Window child;
        XTranslateCoordinates(dpy, RootWindow(dpy, screen_number), t->xwin, root_x, root_y, &wx, &wy, &child);
        const HostWindow* hw = host_window(t->id);
        drop.source = source;
        drop.window = t->id;
        // The drop's desktop place is the host window's position plus the offset within it, or
        // just that offset when the host knows no such window.
        drop.x = (hw ? hw->x : 0) + wx;
        drop.y = (hw ? hw->y : 0) + wy;
        // Bit 0 of the second long accepts the drop, and the copy action is named only when a uri
        // list is offered.
        send_xdnd(source, a_xdnd_status, drop.has_uri_list ? 1 : 0, 0, 0,
                  drop.has_uri_list ? (long)a_xdnd_action_copy : 0, t->xwin);
    } else if (ev->message_type == a_xdnd_leave) {
        drop = DropState{};
    } else if (ev->message_type == a_xdnd_drop) {
        // A drop without a uri list is ended at once and reports no action.
        if (!drop.has_uri_list) {
            send_xdnd(source, a_xdnd_finished, 0, 0, 0, 0, t->xwin);
            return;
        }
        // The list arrives later as a SelectionNotify, which xdnd_data handles; the drop message's
        // time is passed on as the conversion's time.
        XConvertSelection(dpy, a_xdnd_selection, a_uri_list, a_drop_property, t->xwin, (Time)ev->data.l[2]);
    }
}

// The dropped list arrived.
void xdnd_data(XSelectionEvent* ev, TopWindow* t) {
    Atom type;
    std::string list;
    bool ok = ev->property != None && read_property(t->xwin, ev->property, &type, &list);
    std::vector<std::string> paths = ok ? uri_list_paths(list) : std::vector<std::string>();
    // Success and the copy action are reported only when at least one path was read.
    send_xdnd(drop.source, a_xdnd_finished, paths.empty() ? 0 : 1, paths.empty() ? 0 : (long)a_xdnd_action_copy, 0, 0,
              t->xwin);
    if (paths.empty()) return;
    HostEvent out = new_event(HOST_EVENT_DROP_FILES);
    out.x = drop.x;
    out.y = drop.y;
    out.files = (char**)malloc(sizeof(char*) * paths.size());
    if (!out.files) return;
    // A path whose strdup fails is left out, so file_count can be smaller than the number of
    // paths.
    for (const std::string& p : paths) {
        char* copy = strdup(p.c_str());
        if (copy) out.files[out.file_count++] = copy;
    }
    queue_event(out);
}

}  // namespace x11
