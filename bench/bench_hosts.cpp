// Keys per second from input to drawn screen, for the terminal and the X11
// hosts.
//
//   kez_bench_hosts [KEYS]     run both (default 2000 keys each)
//
// A small window of the Windows layer draws the last character typed in
// its top left cell. The terminal host runs on a pseudo-terminal: a key is
// written to it, and the time ends when the character comes back in the
// host's output. The X11 host runs on $DISPLAY, or on an Xvfb of its own
// when no display is set: a key press is sent to the window, and the time
// ends when the window's pixels show the new character. Keys are typed one
// at a time, each after the previous one was drawn.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_files.h"
#include "platform/host/host.h"
#include "platform/win16/win16.h"

#ifdef KEZ_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// Letters that never occur in the terminal host's escape sequences.
const char KEYS[] = "abcdefgijknopqrstuvwxyz";

// ---- The window that draws what is typed ----

char last_char = ' ';
// Selected into the device context on each paint; it is created in run_echo_window before the
// window is, so the first WM_PAINT already has it.
HFONT font;

// The echo window's procedure: a typed character is kept in last_char and the window invalidated,
// so the next WM_PAINT draws it in the top left cell; both benchmarks end a key's time when that
// drawing shows up.
LRESULT echo_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CHAR:
            last_char = (char)w;
            // No background erase is asked for, so the paint overwrites the one cell instead of
            // clearing the window first.
            InvalidateRect(hwnd, nullptr, 0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            SelectObject(dc, font);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            TextOut(dc, 0, 0, &last_char, 1);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // Returning 1 reports the background as erased, so nothing is cleared before the character
        // is drawn.
        case WM_ERASEBKGND:
            return 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        // The host is stopped and the process leaves at once with _exit, without going back
        // through the message loop.
        case WM_ENDSESSION:
            host_get()->stop();
            _exit(0);
    }
    return DefWindowProc(hwnd, message, w, l);
}

// Runs in a child process whose caller has set KEZ_HOST just before; it pumps messages until
// WM_QUIT or WM_INPUTFAILED, then stops the host and exits, so it never returns to the caller's
// code.
[[noreturn]] void run_echo_window() {
    host_select();
    LOGFONT lf;
    memset(&lf, 0, sizeof lf);
    // A negative LOGFONT height asks for a character height of 16, not a cell height.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH;
    strcpy(lf.lfFaceName, "Fixedsys");
    font = CreateFontIndirect(&lf);
    WNDCLASS wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = echo_proc;
    wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
    wc.lpszClassName = "KezBench";
    RegisterClass(&wc);
    // The title "Kez bench" is what find_window looks for in the X11 run.
    HWND frame = CreateWindow("KezBench", "Kez bench", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 120,
                              nullptr, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // An input failure ends the loop the same way as WM_QUIT.
        if (msg.message == WM_INPUTFAILED) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    host_get()->stop();
    _exit(0);
}

// Works on a sorted copy: the median is element size/2 and the 99th percentile is element
// size*99/100, capped at size-1; 2000 samples give elements 1000 and 1980, 50 give 25 and 49.
void report(const char* host, int keys, const std::vector<double>& latencies, double total) {
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    double p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    printf("%-5s %6d keys  %8.0f keys/s  median %.3f ms  99%% %.3f ms\n", host, keys, keys / total, median * 1000,
           p99 * 1000);
}

// ---- The terminal host on a pseudo-terminal ----

// Reads the host's output until `c` appears; false after a second.
bool read_until(int fd, char c, std::string* seen) {
    // One deadline for the whole call; the time left is recomputed on each pass, so poll never
    // waits past it.
    double until = now() + 1.0;
    char buf[4096];
    for (;;) {
        // Checked before reading, so a character already in `seen` returns true at once.
        if (seen->find(c) != std::string::npos) return true;
        int left = (int)((until - now()) * 1000);
        if (left <= 0) return false;
        struct pollfd p = {fd, POLLIN, 0};
        // A poll time-out or interruption goes back to the deadline check, which ends the wait
        // once the second is used up.
        if (poll(&p, 1, left) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        // End of file or a read error means the host side is gone.
        if (n <= 0) return false;
        seen->append(buf, (size_t)n);
    }
}

void bench_tty(int keys) {
    int master;
    struct winsize ws = {24, 80, 0, 0};
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        printf("tty   skipped: no pseudo-terminal\n");
        return;
    }
    // In the child the pseudo-terminal is already the controlling terminal and standard streams;
    // run_echo_window never returns, so the child never reaches the code below.
    if (pid == 0) {
        setenv("KEZ_HOST", "tty", 1);
        unsetenv("COLORTERM");
        run_echo_window();
    }
    std::string seen;
    // The first picture: the window cleared and its blank cell drawn.
    double until = now() + 5;
    while (now() < until && seen.find("\x1b[1;1H") == std::string::npos) read_until(master, '\x7f', &seen);
    // DEL is used as the character to wait for, so this is a read of up to a second that takes in
    // the rest of the first picture before timing starts.
    read_until(master, '\x7f', &seen);
    std::vector<double> latencies;
    double start = now();
    for (int i = 0; i < keys; ++i) {
        // Cycles through the 23 letters of KEYS; `seen` is cleared so only output after this key's
        // write can end its wait.
        char c = KEYS[i % (sizeof KEYS - 1)];
        seen.clear();
        double t0 = now();
        // A failed write or no echo within a second stops the run; the keys timed so far are still
        // reported.
        if (write(master, &c, 1) != 1 || !read_until(master, c, &seen)) {
            printf("tty   failed at key %d\n", i);
            break;
        }
        latencies.push_back(now() - t0);
    }
    double total = now() - start;
    kill(pid, SIGTERM);
    close(master);
    waitpid(pid, nullptr, 0);
    if (!latencies.empty()) report("tty", (int)latencies.size(), latencies, total);
}

// ---- The X11 host ----
#ifdef KEZ_HAVE_X11

Window find_window(Display* dpy, Window w, const char* name) {
    // Depth-first search for a window whose title equals `name`; the first match in tree order is
    // returned, and 0 when there is none or the tree query fails.
    char* title = nullptr;
    if (XFetchName(dpy, w, &title) && title) {
        bool match = strcmp(title, name) == 0;
        XFree(title);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = find_window(dpy, children[i], name);
    if (children) XFree(children);
    return found;
}

std::string cell_pixels(Display* dpy, Window w) {
    // The 24 x 24 top left pixels as raw bytes, row padding included; two grabs differ whenever
    // the cell changed, and a failed grab gives an empty string.
    XImage* img = XGetImage(dpy, w, 0, 0, 24, 24, AllPlanes, ZPixmap);
    if (!img) return "";
    std::string s(img->data, (size_t)img->bytes_per_line * 24);
    XDestroyImage(img);
    return s;
}

// Xvfb writes its display number to the pipe once it is ready, so this read waits until clients
// can connect; "1" gives ":1". -1 when nothing comes, as when execlp fails and the child exits
// with 127.
pid_t start_xvfb(std::string* display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[16] = "";
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    buf[n] = 0;
    *display = std::string(":") + std::to_string(atoi(buf));
    return pid;
}

void bench_x11(int keys) {
    pid_t xvfb = -1;
    const char* display = getenv("DISPLAY");
    std::string own;
    if (!display || !*display) {
        xvfb = start_xvfb(&own);
        if (xvfb < 0) {
            printf("x11   skipped: no DISPLAY and no Xvfb\n");
            return;
        }
        // Set before the fork so that both the echo child and XOpenDisplay(nullptr) use the server
        // just started.
        setenv("DISPLAY", own.c_str(), 1);
    }
    pid_t pid = fork();
    if (pid == 0) {
        setenv("KEZ_HOST", "x11", 1);
        run_echo_window();
    }
    Display* dpy = XOpenDisplay(nullptr);
    Window w = 0;
    // Looks for the window every 20 ms for up to 5 seconds; with no display connection the loop is
    // skipped and the run reported as skipped.
    for (double until = now() + 5; dpy && !w && now() < until; usleep(20000))
        w = find_window(dpy, DefaultRootWindow(dpy), "Kez bench");
    if (!w) {
        printf("x11   skipped: the window did not appear\n");
    } else {
        // A pause before the baseline grab, so the window's first picture is in place.
        usleep(200000);
        std::vector<double> latencies;
        std::string before = cell_pixels(dpy, w);
        double start = now();
        for (int i = 0; i < keys; ++i) {
            char c = KEYS[i % (sizeof KEYS - 1)];
            XKeyEvent ev;
            memset(&ev, 0, sizeof ev);
            ev.type = KeyPress;
            ev.display = dpy;
            ev.window = w;
            ev.root = DefaultRootWindow(dpy);
            ev.time = CurrentTime;
            ev.same_screen = True;
            // For lowercase ASCII letters the keysym value equals the character code.
            ev.keycode = XKeysymToKeycode(dpy, (KeySym)c);
            double t0 = now();
            XSendEvent(dpy, w, True, KeyPressMask, (XEvent*)&ev);
            ev.type = KeyRelease;
            XSendEvent(dpy, w, True, KeyReleaseMask, (XEvent*)&ev);
            XFlush(dpy);
            std::string after;
            double until = t0 + 2.0;
            // Polls the pixels every 20 microseconds until the cell differs from the last key's
            // picture or 2 seconds pass; neighbouring keys are always different letters, so each
            // key changes the cell.
            for (;;) {
                after = cell_pixels(dpy, w);
                if (after != before || now() > until) break;
                usleep(20);
            }
            if (after == before) {
                printf("x11   failed at key %d\n", i);
                break;
            }
            // The new picture becomes the baseline for the next key.
            before = after;
            latencies.push_back(now() - t0);
        }
        double total = now() - start;
        if (!latencies.empty()) report("x11", (int)latencies.size(), latencies, total);
    }
    if (dpy) XCloseDisplay(dpy);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
}

#else
void bench_x11(int) { printf("x11   skipped: not built with X11\n"); }
#endif

}  // namespace

int main(int argc, char** argv) {
    // A missing, zero, negative or non-numeric count falls back to 2000.
    int keys = argc > 1 ? atoi(argv[1]) : 2000;
    if (keys <= 0) keys = 2000;
    // Ignored so that a write to a closed peer fails with an error instead of ending the
    // benchmark.
    signal(SIGPIPE, SIG_IGN);
    // Line buffering makes each result line appear as soon as it is printed, even when standard
    // output is not a terminal.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    bench_tty(keys);
    bench_x11(keys);
    return 0;
}
