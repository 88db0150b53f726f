// The GUI core: the input buffer filled from the host's events, and the
// window's start and end.
#include "gui/gui_core.h"

#include <cstring>

#include "display/message.h"
#include "options/option.h"
#include "platform/host/host.h"
#include "startup/exit.h"
#include "startup/globals.h"

int16_t gui_in_use;
int16_t gui_dying;
int16_t gui_fork_flag;
int16_t gui_input_failed;

static char input_buf[256];
static int input_len;
static int keyboard_closed;

void gx_prepare() {
    gui_in_use = FALSE;
    gui_starting = FALSE;
    gui_fork_flag = TRUE;
}

void gx_start() {
    host_select();
    gui_in_use = TRUE;
    gui_starting = FALSE;
    gx_read_startup_files();
}

void gx_add_to_input(const char* bytes, int len) {
    if (len > (int)sizeof input_buf - input_len) len = (int)sizeof input_buf - input_len;
    memcpy(input_buf + input_len, bytes, (size_t)len);
    input_len += len;
}

int gx_input_available() { return input_len > 0; }

int gx_read_input(char* buf, int max) {
    int n = input_len < max ? input_len : max;
    memcpy(buf, input_buf, (size_t)n);
    memmove(input_buf, input_buf + n, (size_t)(input_len - n));
    input_len -= n;
    return n;
}

void gx_keyboard_closed() { keyboard_closed = TRUE; }

// Takes the host's events until input is available or the time is up.
int gx_wait_input(long wait_ms) {
    const HostBackend* host = host_current();
    if (input_len > 0) return OK;
    if (!host || keyboard_closed) {
        gui_input_failed = TRUE;
        return FAIL;
    }
    for (;;) {
        HostEvent ev;
        if (!host->next_event((int)wait_ms, &ev)) return input_len > 0 ? OK : FAIL;
        switch (ev.kind) {
            case HOST_EVENT_CHAR: {
                char c = (char)ev.ch;
                gx_add_to_input(&c, 1);
                break;
            }
            case HOST_EVENT_END_OF_INPUT:
                gui_input_failed = TRUE;
                return input_len > 0 ? OK : FAIL;
            case HOST_EVENT_END_SESSION:
                app_end_session();
                break;
        }
        if (input_len > 0) return OK;
    }
}

void gx_stop() {
    const HostBackend* host = host_current();
    if (gui_in_use && host) host->stop();
    gui_in_use = FALSE;
}

void gx_window_closed() { app_close_request(); }
