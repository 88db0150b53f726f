// The GUI core: the input buffer filled from window messages, and the
// window's start and end.
#include "gui/gui_core.h"

#include <cstring>

#include "display/message.h"
#include "options/option.h"
#include "platform/host/host.h"
#include "platform/win16/user.h"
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

void gx_keyboard_closed() {
    keyboard_closed = TRUE;
    host_keyboard_closed();
}

static int wait_timed_out;

static void on_wait_timer(HWND, UINT, UINT, DWORD) { wait_timed_out = TRUE; }

// Takes window messages until input is available or the time is up. Until
// the editor's window exists, typed characters and the end of the session
// arrive as messages without a window.
int gx_wait_input(long wait_ms) {
    if (input_len > 0) return OK;
    if (!host_current() || keyboard_closed) {
        gui_input_failed = TRUE;
        return FAIL;
    }
    UINT timer = 0;
    wait_timed_out = FALSE;
    if (wait_ms > 0) timer = SetTimer(nullptr, 0, (UINT)wait_ms, on_wait_timer);
    while (input_len == 0 && !wait_timed_out) {
        MSG msg;
        if (wait_ms == 0) {
            if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) break;
        } else if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostMessage(nullptr, WM_QUIT, msg.wParam, 0);
            break;
        }
        if (msg.message == WM_CHAR && !msg.hwnd) {
            char c = (char)msg.wParam;
            gx_add_to_input(&c, 1);
        } else if (msg.message == WM_ENDSESSION && !msg.hwnd) {
            if (msg.wParam) app_end_session();
        } else if (msg.message == WM_INPUTFAILED) {
            gui_input_failed = TRUE;
            break;
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (timer) KillTimer(nullptr, timer);
    return input_len > 0 ? OK : FAIL;
}

void gx_stop() {
    const HostBackend* host = host_current();
    if (gui_in_use && host) host->stop();
    gui_in_use = FALSE;
}

void gx_window_closed() { app_close_request(); }
