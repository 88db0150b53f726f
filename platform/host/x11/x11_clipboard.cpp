// The X11 host's clipboard: the CLIPBOARD selection, and PRIMARY for the
// editor's Visual area and modeless selection. Text goes as UTF8_STRING and
// STRING, the editor's registered formats as targets of their own name;
// transfers larger than a piece go by INCR, both ways.
#include <X11/Xatom.h>
#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/charset.h"
#include "platform/host/x11/x11.h"

namespace x11 {

namespace {

// Transfers larger than this go in pieces (INCR).
constexpr size_t INCR_CHUNK = 65536;
// How long a request to another program's selection may take.
constexpr int32_t SELECTION_WAIT_MS = 2000;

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

}  // namespace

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

namespace {

// Waits for an event that `match` accepts, handling the others meanwhile;
// false after SELECTION_WAIT_MS.
template <typename Match>
bool wait_event(XEvent* out, Match match) {
    uint32_t start = host_time_ms();
    for (;;) {
        if (dead_connection) return false;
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

}  // namespace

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

namespace {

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

}  // namespace

void selection_cleared(Atom selection) {
    if (selection == a_clipboard) {
        own_clipboard = false;
        owned.clear();
    } else if (selection == XA_PRIMARY) {
        own_primary = false;
        primary_own_text = false;
        primary_render = nullptr;
        owned_primary.clear();
    }
}

void clipboard_key_down() { paste_primary = false; }

void clipboard_button_down(unsigned int b) {
    Window owner = b == 2 ? XGetSelectionOwner(dpy, XA_PRIMARY) : None;
    paste_primary = owner != None && (owner != helper || primary_own_text);
}

// A wait for input (not a look between the editor's steps) is where the
// editor may be asked for PRIMARY's text: the requests kept while it was
// busy are answered first.
void clipboard_editor_waiting(bool waiting) {
    editor_waiting = waiting;
    if (editor_waiting && !deferred_requests.empty()) {
        std::vector<XSelectionRequestEvent> kept;
        kept.swap(deferred_requests);
        for (XSelectionRequestEvent& req : kept) answer_request(&req);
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

}  // namespace x11
