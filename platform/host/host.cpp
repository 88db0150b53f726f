// Host selection, the windows every host draws, the time, and the signals
// that end the session, interrupt, report ended child processes or end the
// process.
#include "platform/host/host.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

volatile int host_end_session_flag;
volatile int host_interrupt_flag;
volatile int host_child_flag;
int host_signal_pipe[2] = {-1, -1};

static const HostBackend* current_host;
static std::vector<HostWindow> host_windows;

// ---- Signals ----
//
// Every signal whose default action would end the process is the end of
// the Windows session, so that the swap files of modified buffers are kept
// and the screen is left as an orderly exit leaves it; SIGINT from outside
// is Ctrl-Break; SIGPIPE and SIGXFSZ are ignored, so that the write fails
// and the editor reports it. The handlers only raise a flag and wake the
// event source. They are installed without SA_RESTART: a blocking call (a
// FIFO without a writer) returns EINTR and gives way (host_signal_pending).
// Signals that mean a fault (and SIGTRAP, SIGSYS) restore the terminal and
// the screen dump, then take their course.

static void wake_event_source() {
    if (host_signal_pipe[1] >= 0) {
        char c = 1;
        (void)!write(host_signal_pipe[1], &c, 1);
    }
}

static void on_session_signal(int) {
    int saved = errno;
    host_end_session_flag = 1;
    wake_event_source();
    errno = saved;
}

static void on_interrupt_signal(int) {
    int saved = errno;
    host_interrupt_flag = 1;
    wake_event_source();
    errno = saved;
}

static void on_child_signal(int) {
    int saved = errno;
    host_child_flag = 1;
    wake_event_source();
    errno = saved;
}

// The signals that end the session. SIGTERM and SIGHUP always; the others
// unless the process was started with them ignored (as "nohup" and a shell
// without job control do).
static const int always_session_signals[] = {SIGTERM, SIGHUP};
static const int session_signals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                      SIGXCPU, SIGIO, SIGSTKFLT, SIGPWR};
static const int ignored_signals[] = {SIGPIPE, SIGXFSZ};

static const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
static struct sigaction old_fatal_actions[sizeof fatal_signals / sizeof fatal_signals[0]];

// The host cleans up (screen dump, terminal), then the signal's previous
// action takes over: a fault happens again when the handler returns; a
// signal that was sent (kill, raise, abort) is raised again.
static void on_fatal_signal(int sig, siginfo_t* info, void*) {
    if (current_host && current_host->crash_stop) current_host->crash_stop();
    for (size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i)
        if (fatal_signals[i] == sig) sigaction(sig, &old_fatal_actions[i], nullptr);
    if (!info || info->si_code <= 0 || sig == SIGABRT) raise(sig);
}

static bool inherited_ignored(int sig) {
    struct sigaction old;
    return sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

void host_install_session_signals() {
    static int installed;
    if (installed) return;
    installed = 1;
    if (host_signal_pipe[0] < 0 && pipe(host_signal_pipe) == 0) {
        for (int fd : host_signal_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sa.sa_handler = on_session_signal;
    for (int sig : always_session_signals) sigaction(sig, &sa, nullptr);
    for (int sig : session_signals)
        if (!inherited_ignored(sig)) sigaction(sig, &sa, nullptr);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        if (!inherited_ignored(sig)) sigaction(sig, &sa, nullptr);
    sa.sa_handler = on_interrupt_signal;
    if (!inherited_ignored(SIGINT)) sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = SIG_IGN;
    for (int sig : ignored_signals) sigaction(sig, &sa, nullptr);
    sa.sa_handler = on_child_signal;
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);
    sa.sa_handler = nullptr;
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_RESETHAND | SA_SIGINFO;
    for (size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i)
        sigaction(fatal_signals[i], &sa, &old_fatal_actions[i]);
}

int host_signal_pending() { return host_end_session_flag || host_interrupt_flag; }

// While a command runs on the terminal, Ctrl-C and Ctrl-\ typed there are
// the command's: the editor ignores them until the command ends.
static int command_interrupts_held;
static struct sigaction held_int, held_quit;

void host_hold_interrupts(int hold) {
    if (hold) {
        if (command_interrupts_held++ > 0) return;
        struct sigaction ignore;
        memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &held_int);
        sigaction(SIGQUIT, &ignore, &held_quit);
    } else {
        if (command_interrupts_held == 0 || --command_interrupts_held > 0) return;
        sigaction(SIGINT, &held_int, nullptr);
        sigaction(SIGQUIT, &held_quit, nullptr);
    }
}

int host_signal_event(HostEvent* event) {
    if (!host_end_session_flag && !host_interrupt_flag && !host_child_flag) return 0;
    if (host_signal_pipe[0] >= 0) {
        char drain[64];
        while (read(host_signal_pipe[0], drain, sizeof drain) > 0) {
        }
    }
    memset(event, 0, sizeof *event);
    if (host_end_session_flag) {
        host_end_session_flag = 0;
        event->kind = HOST_EVENT_END_SESSION;
    } else if (host_interrupt_flag) {
        host_interrupt_flag = 0;
        event->kind = HOST_EVENT_INTERRUPT;
    } else {
        host_child_flag = 0;
        event->kind = HOST_EVENT_CHILD;
    }
    return 1;
}

// ---- Selection ----

static void host_fail(const char* name, const char* why) {
    fprintf(stderr, "kez: cannot start the %s host: %s\n", name, why);
    exit(2);
}

// Starts a host; a host that cannot start ends the process.
static void start_or_fail(const HostBackend* host) {
    char why[256] = "";
    if (!host->start(why, sizeof why)) host_fail(host->name, why[0] ? why : "it failed to start");
    current_host = host;
}

void host_select() {
    if (current_host) return;
    const char* want = getenv("KEZ_HOST");
    if (want && *want) {
        if (strcmp(want, "headless") == 0) {
            start_or_fail(&host_headless);
        } else if (strcmp(want, "tty") == 0) {
            start_or_fail(&host_tty);
        } else if (strcmp(want, "x11") == 0) {
#ifdef KEZ_HAVE_X11
            start_or_fail(&host_x11);
#else
            host_fail(want, "not built with X11");
#endif
        } else {
            host_fail(want, "unknown host (use headless, tty or x11)");
        }
    } else {
        // x11 when a display is set and opens, else tty on a terminal, else
        // headless.
        const char* display = getenv("DISPLAY");
        (void)display;
#ifdef KEZ_HAVE_X11
        char why[256] = "";
        if (display && *display && host_x11.start(why, sizeof why)) current_host = &host_x11;
#endif
        if (!current_host) {
            if (isatty(0) && isatty(1)) start_or_fail(&host_tty);
            else start_or_fail(&host_headless);
        }
    }
    host_install_session_signals();
}

void host_stop() {
    if (current_host) current_host->stop();
}

const HostBackend* host_current() { return current_host; }

const HostBackend* host_get() {
    if (!current_host) host_select();
    return current_host;
}

void host_keyboard_closed() {
    if (current_host) current_host->keyboard_closed();
}

uint32_t host_time_ms() {
    static int64_t start_ms;
    static bool started;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    int64_t ms = (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
    // Counted from the first call, less one day, so that early times are
    // not 0 and differences never wrap in a run of less than 49 days.
    if (!started) {
        start_ms = ms - 86400000;
        started = true;
    }
    return (uint32_t)(ms - start_ms);
}

// ---- Windows ----

const HostWindow* host_window(int32_t id) {
    for (const HostWindow& w : host_windows)
        if (w.id == id) return &w;
    return nullptr;
}

void host_window_update(const HostWindow* w) {
    HostWindow* found = nullptr;
    for (HostWindow& hw : host_windows)
        if (hw.id == w->id) found = &hw;
    if (found) *found = *w;
    else host_windows.push_back(*w);
    if (current_host) current_host->window_changed(w->id);
}

void host_window_remove(int32_t id) {
    for (size_t i = 0; i < host_windows.size(); ++i) {
        if (host_windows[i].id == id) {
            host_windows.erase(host_windows.begin() + (long)i);
            if (current_host) current_host->window_destroyed(id);
            return;
        }
    }
}

int32_t host_window_top(int32_t id, int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
    const HostWindow* w = host_window(id);
    while (w && w->parent) {
        *x += w->x;
        *y += w->y;
        id = w->parent;
        w = host_window(id);
    }
    return w ? id : 0;
}

int host_window_showing(int32_t id) {
    for (const HostWindow* w = host_window(id); w; w = w->parent ? host_window(w->parent) : nullptr)
        if (!w->visible) return 0;
    return host_window(id) != nullptr;
}
