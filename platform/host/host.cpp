// Host selection and the signals that end the session.
#include "platform/host/host.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

volatile int host_end_session_flag;

static const HostBackend* current_host;

static void on_session_signal(int) { host_end_session_flag = 1; }

void host_install_session_signals() {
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
