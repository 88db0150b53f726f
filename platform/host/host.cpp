// Host selection and the signals that end the session.
#include "platform/host/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

volatile int host_end_session_flag;
int host_signal_pipe[2] = {-1, -1};

static const HostBackend* current_host;

// Only sets the flag and wakes the event source; the message loop turns it
// into the end of the session.
static void on_session_signal(int) {
    int saved = errno;
    host_end_session_flag = 1;
    if (host_signal_pipe[1] >= 0) {
        char c = 1;
        (void)!write(host_signal_pipe[1], &c, 1);
    }
    errno = saved;
}

void host_install_session_signals() {
    if (host_signal_pipe[0] < 0 && pipe(host_signal_pipe) == 0) {
        for (int fd : host_signal_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_session_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

static void host_fail(const char* name, const char* why) {
    fprintf(stderr, "kez: cannot start the %s host: %s\n", name, why);
    exit(2);
}

void host_select() {
    const char* want = getenv("KEZ_HOST");
    const HostBackend* host = nullptr;
    if (want && *want) {
        if (strcmp(want, "headless") == 0) host = &host_headless;
        else if (strcmp(want, "tty") == 0 || strcmp(want, "x11") == 0)
            host_fail(want, "this build has no such host yet");
        else
            host_fail(want, "unknown host (use headless, tty or x11)");
    } else {
        // x11 when a display is set, else tty on a terminal, else headless.
        // Only the headless host exists in this build.
        host = &host_headless;
    }
    char why[256] = "";
    if (!host->start(why, sizeof why)) host_fail(host->name, why);
    current_host = host;
    host_install_session_signals();
}

const HostBackend* host_current() { return current_host; }
