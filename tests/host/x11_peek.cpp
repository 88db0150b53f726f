// Another X client for the tests of the X11 host: reads pixels of a window,
// asks a window to close as a window manager does, and drops files on a
// window by XDND.
//   x11_peek pixels WINDOW X,Y ...   prints "#rrggbb" for each point
//   x11_peek dump WINDOW FILE        writes the window as a PPM picture
//   x11_peek close WINDOW            sends WM_DELETE_WINDOW
//   x11_peek drop WINDOW PATH ...    drops the files at (10, 10)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The connection opened once by main and used by every helper below; main closes it after the
// chosen command returns.
Display* dpy;

// Milliseconds on the monotonic clock, so deadlines built from it do not move if the wall clock is
// set; only the difference between two calls means anything.
long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Fetches the whole window as one image, then looks up each "X,Y" argument in it; a point that
// does not parse or lies outside the window prints "-", so there is one output line per argument.
// Returns 1 only when the window or its image cannot be fetched.
int pixels(Window w, int argc, char** argv) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return 1;
    XImage* img = XGetImage(dpy, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img) return 1;
    for (int i = 0; i < argc; ++i) {
        int x, y;
        if (sscanf(argv[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= a.width || y >= a.height) {
            printf("-\n");
            continue;
        }
        unsigned long p = XGetPixel(img, x, y);
        // Each channel is the pixel masked and shifted down by the mask's trailing zero count:
        // with red_mask 0xff0000 the shift is 16, so p = 0x336699 gives r = 0x33, g = 0x66, b =
        // 0x99.
        unsigned r = (unsigned)((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
        unsigned g = (unsigned)((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
        unsigned b = (unsigned)((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
        printf("#%02x%02x%02x\n", r, g, b);
    }
    XDestroyImage(img);
    return 0;
}

// The whole window as a binary PPM file.
int dump(Window w, const char* path) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return 1;
    XImage* img = XGetImage(dpy, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    FILE* f = img ? fopen(path, "wb") : nullptr;
    if (!f) return 1;
    // The PPM header, then width × height RGB triples of one byte per channel, rows top to bottom,
    // using the same mask-and-shift as pixels.
    fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            fputc((int)((p & img->red_mask) >> __builtin_ctzl(img->red_mask)), f);
            fputc((int)((p & img->green_mask) >> __builtin_ctzl(img->green_mask)), f);
            fputc((int)((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask)), f);
        }
    }
    fclose(f);
    XDestroyImage(img);
    return 0;
}

// The WM_DELETE_WINDOW request goes straight to the window with no event mask, so only the clients
// that selected events on that window get it.
int close_window(Window w) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    // XSync returns once the server has handled the send, so the message is out before main closes
    // the display.
    XSync(dpy, False);
    return 0;
}

// Builds an XDND client message whose first data word is the source window, with l1..l4 filling
// the rest; XFlush sends it at once because the caller then waits for an answer.
void send(Window to, Window from, const char* type, long l1, long l2, long l3, long l4) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = to;
    ev.xclient.message_type = XInternAtom(dpy, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)from;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy, to, False, NoEventMask, &ev);
    XFlush(dpy);
}

// Waits up to 3 seconds for an event of the source window.
bool next(XEvent* ev, long until) {
    // When nothing is queued, poll sleeps on the connection until data arrives or the deadline
    // passes; the loop checks again because the data may not be an event. `until` is an absolute
    // now_ms deadline, so the waits together never pass it.
    while (!XPending(dpy)) {
        long left = until - now_ms();
        if (left <= 0) return false;
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, (int)left);
    }
    XNextEvent(dpy, ev);
    return true;
}

int drop(Window target, int argc, char** argv) {
    Window root = DefaultRootWindow(dpy);
    // A 1x1 window that is never mapped: it names the drag source in every message and owns
    // XdndSelection, so the target asks it for the data.
    Window source = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(dpy, "XdndSelection", False);
    Atom uri_list = XInternAtom(dpy, "text/uri-list", False);
    Atom copy = XInternAtom(dpy, "XdndActionCopy", False);
    XSetSelectionOwner(dpy, selection, source, CurrentTime);
    std::string list;
    for (int i = 0; i < argc; ++i) list += std::string("file://") + argv[i] + "\r\n";
    int rx, ry;
    Window child;
    // XdndPosition carries root coordinates, so the drop point (10, 10) inside the target is
    // translated first.
    XTranslateCoordinates(dpy, target, root, 10, 10, &rx, &ry, &child);
    // Protocol version 5 in the top byte of l1, and text/uri-list as the only type offered.
    send(target, source, "XdndEnter", 5L << 24, (long)uri_list, 0, 0);
    // Root x in the high 16 bits and y in the low ones: rx = 110, ry = 60 gives 0x006e003c; the
    // action asked for is copy.
    send(target, source, "XdndPosition", 0, ((long)rx << 16) | ry, CurrentTime, (long)copy);
    long until = now_ms() + 3000;
    XEvent ev;
    bool dropped = false;
    while (next(&ev, until)) {
        if (ev.type == ClientMessage) {
            char* name = XGetAtomName(dpy, ev.xclient.message_type);
            std::string type = name ? name : "";
            if (name) XFree(name);
            // The first XdndStatus with bit 0 of l1 set triggers XdndDrop; `dropped` makes later
            // ones ignored, so the drop is sent once.
            if (type == "XdndStatus" && !dropped) {
                if (!(ev.xclient.data.l[1] & 1)) {
                    fprintf(stderr, "x11_peek: the drop is refused\n");
                    return 1;
                }
                send(target, source, "XdndDrop", 0, CurrentTime, 0, 0);
                dropped = true;
            } else if (type == "XdndFinished") {
                // Bit 0 of l1 says whether the target took the drop, giving exit status 0 or 1.
                return (ev.xclient.data.l[1] & 1) ? 0 : 1;
            }
        } else if (ev.type == SelectionRequest) {
            XSelectionRequestEvent* req = &ev.xselectionrequest;
            XSelectionEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.type = SelectionNotify;
            reply.requestor = req->requestor;
            reply.selection = req->selection;
            reply.target = req->target;
            reply.time = req->time;
            reply.property = None;
            // Only a request for text/uri-list gets the list written to the requestor's property;
            // any other target is answered with property None.
            if (req->target == uri_list) {
                XChangeProperty(dpy, req->requestor, req->property, uri_list, 8, PropModeReplace,
                                (const unsigned char*)list.data(), (int)list.size());
                reply.property = req->property;
            }
            XSendEvent(dpy, req->requestor, False, 0, (XEvent*)&reply);
            XFlush(dpy);
        }
    }
    // Reached when the deadline passes without an XdndFinished.
    fprintf(stderr, "x11_peek: no answer to the drop\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: x11_peek pixels|close|drop WINDOW ...\n");
        return 2;
    }
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "x11_peek: no display\n");
        return 2;
    }
    // Base 0 takes the window id as decimal or as 0x-prefixed hex.
    Window w = (Window)strtoul(argv[2], nullptr, 0);
    std::string what = argv[1];
    // rc stays 2 for an unknown command or a dump without a file name.
    int rc = 2;
    if (what == "pixels") rc = pixels(w, argc - 3, argv + 3);
    else if (what == "dump" && argc > 3) rc = dump(w, argv[3]);
    else if (what == "close") rc = close_window(w);
    else if (what == "drop") rc = drop(w, argc - 3, argv + 3);
    XCloseDisplay(dpy);
    return rc;
}
