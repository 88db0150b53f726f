// The headless host: standard input is the keyboard, every byte typed as
// that character. End of standard input, or a read error, is a failure to
// read input.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/host.h"

static int input_ended;

static int headless_start(char* why, int why_len) { return 1; }

static int headless_next_event(int timeout_ms, HostEvent* event) {
    for (;;) {
        if (host_end_session_flag) {
            host_end_session_flag = 0;
            event->kind = HOST_EVENT_END_SESSION;
            return 1;
        }
        if (input_ended) {
            event->kind = HOST_EVENT_END_OF_INPUT;
            return 1;
        }
        struct pollfd p[2] = {{0, POLLIN, 0}, {host_signal_pipe[0], POLLIN, 0}};
        int r = poll(p, host_signal_pipe[0] >= 0 ? 2 : 1, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) return 0;
        if (p[1].revents) {
            char drain[16];
            while (read(host_signal_pipe[0], drain, sizeof drain) > 0) {
            }
            continue;
        }
        unsigned char c;
        ssize_t n = read(0, &c, 1);
        if (n == 1) {
            event->kind = HOST_EVENT_CHAR;
            event->ch = c;
            return 1;
        }
        if (n < 0 && errno == EINTR) continue;
        input_ended = 1;
    }
}

static void headless_stop() {}

const HostBackend host_headless = {"headless", headless_start, headless_next_event, headless_stop};
