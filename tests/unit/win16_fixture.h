// A fixture for tests of the Windows layer on the headless host: events are
// injected as if the user made them, the keyboard is not standard input,
// and every window made through it is destroyed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/win16/win16.h"

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// Messages seen by windows of the "KezTestWindow" class.
inline std::vector<Recorded> recorded;
// What the window procedure answers to WM_WINDOWPOSCHANGING: the width is
// cut to a multiple of this (0: left alone).
inline int32_t cut_width_to;

inline LRESULT recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    recorded.push_back(Recorded{hwnd, message, wparam, lparam});
    if (message == WM_WINDOWPOSCHANGING && cut_width_to) {
        WINDOWPOS* wp = (WINDOWPOS*)lparam;
        wp->cx -= wp->cx % cut_width_to;
    }
    if (message == WM_CLOSE) return 0;
    return DefWindowProc(hwnd, message, wparam, lparam);
}

struct Win16Test : ::testing::Test {
    std::vector<HWND> made;

    void SetUp() override {
        setenv("KEZ_HOST", "headless", 1);
        host_select();
        headless_set_keyboard(-1);
        headless_reset();
        WNDCLASS wc;
        if (!GetClassInfo(nullptr, "KezTestWindow", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = recording_proc;
            wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_BTNFACE + 1);
            wc.lpszClassName = "KezTestWindow";
            ASSERT_NE(RegisterClass(&wc), 0);
            wc.style = CS_OWNDC;
            wc.hbrBackground = nullptr;
            wc.lpszClassName = "KezTestText";
            ASSERT_NE(RegisterClass(&wc), 0);
        }
        cut_width_to = 0;
        drain();
        recorded.clear();
    }

    void TearDown() override {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        drain();
        recorded.clear();
        headless_reset();
    }

    // Dispatches every waiting message (paint included).
    static void drain() {
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&msg);
    }

    HWND make(const char* cls, DWORD style, int32_t x, int32_t y, int32_t w, int32_t h, HWND parent = nullptr) {
        HWND hwnd = CreateWindow(cls, "test", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        made.push_back(hwnd);
        return hwnd;
    }

    // A shown frame at the top left of the desktop: its client area starts
    // at (4, 24) on the screen (frame 4, caption 20).
    HWND make_frame(int32_t w = 648, int32_t h = 428) {
        HWND frame = make("KezTestWindow", WS_OVERLAPPEDWINDOW, 0, 0, w, h);
        ShowWindow(frame, SW_SHOWNORMAL);
        return frame;
    }

    static void inject(HostEvent ev) { headless_inject(&ev); }

    static HostEvent event(int16_t kind) {
        HostEvent ev{};
        ev.kind = kind;
        ev.ch = -1;
        return ev;
    }

    static HostEvent key(int16_t kind, int vk, int16_t mods = 0) {
        HostEvent ev = event(kind);
        ev.vk = (int16_t)vk;
        ev.mods = mods;
        return ev;
    }

    static HostEvent pointer(int16_t kind, int32_t x, int32_t y, int16_t button = 0, int16_t mods = 0) {
        HostEvent ev = event(kind);
        ev.x = x;
        ev.y = y;
        ev.button = button;
        ev.mods = mods;
        return ev;
    }

    // The recorded messages of one kind.
    static std::vector<Recorded> seen(UINT message, HWND hwnd = nullptr) {
        std::vector<Recorded> out;
        for (const Recorded& r : recorded)
            if (r.message == message && (!hwnd || r.hwnd == hwnd)) out.push_back(r);
        return out;
    }
};
