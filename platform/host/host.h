// The host the editor's window lives on: headless, a terminal, or X11.
// One backend interface; the Windows layer above turns its events into the
// messages a Windows program sees.
#pragma once

#include <cstdint>

enum HostEventKind {
    HOST_EVENT_NONE = 0,
    HOST_EVENT_CHAR,           // a typed character (value in `ch`)
    HOST_EVENT_END_OF_INPUT,   // the keyboard can give no more input
    HOST_EVENT_END_SESSION,    // the session ends (SIGTERM, SIGHUP)
};

struct HostEvent {
    int kind;
    int ch;
};

struct HostBackend {
    const char* name;
    // Starts the host; on failure writes the reason into `why`.
    int (*start)(char* why, int why_len);
    // Waits up to timeout_ms (-1: no limit) for the next event; 0 on time-out.
    int (*next_event)(int timeout_ms, HostEvent* event);
    void (*stop)();
};

// Chooses the host by KEZ_HOST (headless, tty, x11) or, unset, by the
// display and the terminals; a host that cannot start ends the process with
// a one-line error and exit code 2.
void host_select();
const HostBackend* host_current();

// Set by the SIGTERM/SIGHUP handler; the event source turns it into
// HOST_EVENT_END_SESSION.
extern volatile int host_end_session_flag;
// Becomes readable when a session signal arrived (read end at index 0).
extern int host_signal_pipe[2];
void host_install_session_signals();

extern const HostBackend host_headless;
