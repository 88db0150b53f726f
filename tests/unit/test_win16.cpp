// The Windows layer on the headless host: keyboard messages, timers,
// painting, the scrollbar control, the clipboard, dropped files, windows'
// sizes, the mouse, fonts, the program loader and the character set.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win16/w16_internal.h"
#include "temp_dir.h"
#include "win16_fixture.h"

namespace {

std::string message_name(const MSG& m) {
    switch (m.message) {
        case WM_KEYDOWN: return "KD" + std::to_string(m.wParam);
        case WM_KEYUP: return "KU" + std::to_string(m.wParam);
        case WM_CHAR: return "C" + std::to_string(m.wParam);
        case WM_DEADCHAR: return "D" + std::to_string(m.wParam);
        case WM_SYSKEYDOWN: return "SKD" + std::to_string(m.wParam);
        case WM_SYSKEYUP: return "SKU" + std::to_string(m.wParam);
        case WM_SYSCHAR: return "SC" + std::to_string(m.wParam);
        case WM_SYSDEADCHAR: return "SD" + std::to_string(m.wParam);
    }
    return "";
}

// Takes every message as a Windows program's loop does, translating key
// presses, and lists the keyboard messages in the order retrieved.
std::string keyboard_messages() {
    std::string out;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        std::string name = message_name(m);
        // Names are joined by single spaces; only the keyboard messages named by message_name
        // appear, though every message is still dispatched.
        if (!name.empty()) out += (out.empty() ? "" : " ") + name;
        // Only key-down messages are translated, so each character message follows the key-down
        // that made it. With "a" the result reads "KD65 C97 KU65", not with the character after
        // the key-up.
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return out;
}

// Short names for the host's modifier bits, which tests OR together into an event's mods, as in
// CTRL | SHIFT.
constexpr int16_t SHIFT = HOST_MOD_SHIFT, CTRL = HOST_MOD_CTRL, ALT = HOST_MOD_ALT;

using Win16 = Win16Test;

TEST_F(Win16, KeyPressesGiveKeyDownThenTheirCharacterBeforeKeyUp) {
    // Builds a host key press. A ch of -1 leaves the character to the key and modifiers, while any
    // other value is the host layout's character, so 'A' with 'q' gives C113. A nonzero dead makes
    // the key a dead key with that character, such as 0xB4 giving D180.
    auto press = [](int vk, int16_t mods = 0, int16_t ch = -1, int16_t dead = 0) {
        HostEvent ev = key(HOST_EVENT_KEY_PRESS, vk, mods);
        ev.ch = ch;
        ev.dead = dead;
        return ev;
    };
    // Each case lists the host events to inject and the keyboard messages expected from them.
    // Modifiers appear as their own key-down before the key and key-up after it; Alt turns
    // messages into their SYS forms; a dead key followed by a key that does not combine gives both
    // characters, C180 then C120.
    struct Case {
        const char* what;
        std::vector<HostEvent> events;
        const char* want;
    } cases[] = {
        {"a", {press('A')}, "KD65 C97 KU65"},
        {"shift a", {press('A', SHIFT)}, "KD16 KD65 C65 KU65 KU16"},
        {"ctrl a", {press('A', CTRL)}, "KD17 KD65 C1 KU65 KU17"},
        {"ctrl z", {press('Z', CTRL)}, "KD17 KD90 C26 KU90 KU17"},
        {"ctrl 6", {press('6', CTRL)}, "KD17 KD54 KU54 KU17"},
        {"ctrl -", {press(VK_OEM_MINUS, CTRL)}, "KD17 KD189 KU189 KU17"},
        {"ctrl shift 6", {press('6', CTRL | SHIFT)}, "KD17 KD16 KD54 C30 KU54 KU16 KU17"},
        {"ctrl [", {press(VK_OEM_4, CTRL)}, "KD17 KD219 C27 KU219 KU17"},
        {"ctrl return", {press(VK_RETURN, CTRL)}, "KD17 KD13 C10 KU13 KU17"},
        {"return", {press(VK_RETURN)}, "KD13 C13 KU13"},
        {"up", {press(VK_UP)}, "KD38 KU38"},
        {"alt x", {press('X', ALT)}, "SKD18 SKD88 SC120 SKU88 SKU18"},
        {"alt shift x", {press('X', ALT | SHIFT)}, "KD16 SKD18 SKD88 SC88 SKU88 SKU18 KU16"},
        {"F10", {press(VK_F10)}, "SKD121 SKU121"},
        {"ctrl alt a without an AltGr character", {press('A', CTRL | ALT)}, "KD17 KD18 KD65 KU65 KU18 KU17"},
        {"the host's layout", {press('A', 0, 'q')}, "KD65 C113 KU65"},
        {"dead acute, e", {press(VK_OEM_7, 0, -1, 0xB4), press('E')}, "KD222 D180 KU222 KD69 C233 KU69"},
        {"dead acute, shift e", {press(VK_OEM_7, 0, -1, 0xB4), press('E', SHIFT)},
         "KD222 D180 KU222 KD16 KD69 C201 KU69 KU16"},
        {"dead acute, space", {press(VK_OEM_7, 0, -1, 0xB4), press(VK_SPACE)}, "KD222 D180 KU222 KD32 C180 KU32"},
        {"dead acute, x", {press(VK_OEM_7, 0, -1, 0xB4), press('X')}, "KD222 D180 KU222 KD88 C180 C120 KU88"},
        {"auto-repeat", {key(HOST_EVENT_KEY_DOWN, 'B'), [] {
                             // A second key-down flagged as a repeat gives another KD66 C98 with
                             // no key-up between the two.
                             HostEvent ev = key(HOST_EVENT_KEY_DOWN, 'B');
                             ev.repeat = 1;
                             return ev;
                         }(), key(HOST_EVENT_KEY_UP, 'B')},
         "KD66 C98 KD66 C98 KU66"},
    };
    // Every case's events are drained to an empty queue before the next case is injected, so no
    // case sees messages left from another.
    for (const Case& c : cases) {
        for (const HostEvent& ev : c.events) inject(ev);
        EXPECT_EQ(keyboard_messages(), c.want) << c.what;
    }
}

TEST_F(Win16, KeyStateIsThatOfTheMessageBeingProcessed) {
    inject(key(HOST_EVENT_KEY_PRESS, 'A', SHIFT));
    inject(key(HOST_EVENT_KEY_PRESS, 'B'));
    MSG m;
    // The host's events are all taken, but nothing is retrieved yet.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    std::vector<int16_t> shift_at_keydown;
    // The Shift state is recorded as each non-Shift key-down is retrieved. 'A' was typed with
    // Shift held, so the first value is negative; 'B' was typed without it, so the second is not.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_KEYDOWN && m.wParam != VK_SHIFT) shift_at_keydown.push_back(GetKeyState(VK_SHIFT));
    ASSERT_EQ(shift_at_keydown.size(), 2u);
    EXPECT_LT(shift_at_keydown[0], 0);
    EXPECT_GE(shift_at_keydown[1], 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// A burst of typed keys longer than the scan-code field can number (the
// tty host queues hundreds at once): each key keeps its own character, and
// a key typed again with the other Shift state does not change the first.
TEST_F(Win16, ABurstOfKeysKeepsEveryCharacter) {
    struct Case {
        const char* what;
        std::string typed;
    } cases[] = {
        {"q, 127 x, Q", "q" + std::string(127, 'x') + "Q"},
        {"A b, 125 x, a", "Ab" + std::string(125, 'x') + "a"},
        {"mixed", [] {
             std::string s;
             const char* row = "ISO C90 *p->next_item = {0}; /* Quick.Brown-Fox_jumps(OVER) */ ";
             for (int i = 0; i < 12; ++i) s += row;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        for (char ch : c.typed) {
            bool upper = ch >= 'A' && ch <= 'Z';
            // Lowercase letters use their uppercase virtual-key code (the letter minus 32) and
            // uppercase letters add SHIFT. Any other character is used as its own key code, and
            // ev.ch carries the exact character for the translation to give back.
            HostEvent ev = key(HOST_EVENT_KEY_PRESS, ch >= 'a' && ch <= 'z' ? ch - 32 : ch, upper ? SHIFT : 0);
            ev.ch = ch;
            inject(ev);
        }
        std::string got;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_CHAR) got += (char)m.wParam;
            // Only WM_KEYDOWN is translated, so each WM_CHAR collected comes from one typed key,
            // in order.
            if (m.message == WM_KEYDOWN) TranslateMessage(&m);
        }
        EXPECT_EQ(got, c.typed) << c.what;
    }
}

TEST_F(Win16, KeysAndCharactersGoToTheFocusWindow) {
    HWND frame = make_frame();
    ASSERT_EQ(GetFocus(), frame);
    // Making the frame activates the application once (wparam 1) and gives the frame the focus
    // once.
    ASSERT_EQ(seen(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(seen(WM_ACTIVATEAPP)[0].wparam, 1u);
    EXPECT_EQ(seen(WM_SETFOCUS).size(), 1u);
    inject(key(HOST_EVENT_KEY_PRESS, 'K'));
    // A character event carries a character with no key, and it goes to the focus window just as
    // the translated 'k' from the key press does.
    HostEvent typed = event(HOST_EVENT_CHAR);
    typed.ch = 'z';
    inject(typed);
    keyboard_messages();
    ASSERT_EQ(seen(WM_CHAR, frame).size(), 2u);
    EXPECT_EQ(seen(WM_CHAR, frame)[0].wparam, (WPARAM)'k');
    EXPECT_EQ(seen(WM_CHAR, frame)[1].wparam, (WPARAM)'z');

    // A focus event naming the frame means the frame loses the focus. The expected result is
    // WM_KILLFOCUS, a WM_ACTIVATEAPP with wparam 0, and no focus window.
    HostEvent lost = event(HOST_EVENT_FOCUS);
    lost.window = frame->id;
    inject(lost);
    drain();
    EXPECT_EQ(seen(WM_KILLFOCUS, frame).size(), 1u);
    EXPECT_EQ(seen(WM_ACTIVATEAPP).back().wparam, 0u);
    EXPECT_EQ(GetFocus(), nullptr);
}

// A global counter, because the timer callback is a plain function and has no pointer to pass it
// through.
int callback_calls;
void count_callback(HWND, UINT, UINT, DWORD) { ++callback_calls; }

// Runs the message loop for `ms` milliseconds.
void run_loop_for(uint32_t ms) {
    uint32_t end = host_time_ms() + ms;
    MSG m;
    // The difference is compared as a signed value, so the deadline still works when the
    // millisecond clock wraps past 32 bits.
    while ((int32_t)(end - host_time_ms()) > 0) {
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        else usleep(1000);
    }
}

TEST_F(Win16, TimerCallbacksRunOnlyInsideDispatchMessageAndNotAfterKillTimer) {
    callback_calls = 0;
    uint32_t start = host_time_ms();
    // The timer has no window and id 0, so a nonzero returned id means success, and the callback
    // is what runs for it.
    UINT id = SetTimer(nullptr, 0, 30, count_callback);
    ASSERT_NE(id, 0u);
    MSG m;
    // GetMessage waits for the timer; retrieving it calls nothing.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    // 29 rather than 30 allows one millisecond of clock rounding. In the same way, 89 below stands
    // for three 30 ms periods.
    EXPECT_GE(host_time_ms() - start, 29u);
    EXPECT_EQ(callback_calls, 0);
    DispatchMessage(&m);
    EXPECT_EQ(callback_calls, 1);
    while (callback_calls < 3) {
        ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
        DispatchMessage(&m);
    }
    EXPECT_GE(host_time_ms() - start, 89u);

    // A message already retrieved calls nothing once its timer is killed.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    ASSERT_EQ(m.message, (UINT)WM_TIMER);
    // The timer is killed after its message was retrieved but before it is dispatched. Dispatching
    // must then call nothing, and 80 ms more of the loop must call nothing either.
    ASSERT_TRUE(KillTimer(nullptr, id));
    DispatchMessage(&m);
    run_loop_for(80);
    EXPECT_EQ(callback_calls, 3);
    // A second KillTimer on the same id fails, because the timer is gone.
    EXPECT_FALSE(KillTimer(nullptr, id));
}

TEST_F(Win16, WindowTimersReachTheWindowAndPeekRemovesAWaitingOne) {
    HWND frame = make_frame();
    drain();
    recorded.clear();
    // A window timer with no callback reaches the window as WM_TIMER, and its wparam carries the
    // id 7.
    ASSERT_EQ(SetTimer(frame, 7, 20, nullptr), 7u);
    uint32_t start = host_time_ms();
    MSG m;
    while (seen(WM_TIMER, frame).size() < 2 && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    EXPECT_GE(host_time_ms() - start, 39u);
    EXPECT_EQ(seen(WM_TIMER, frame)[0].wparam, 7u);

    // Due again: removed without being dispatched, and nothing is left.
    usleep(25000);
    EXPECT_TRUE(PeekMessage(&m, frame, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, frame, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(frame, 7);
}

TEST_F(Win16, PaintingGivesTheUpdateRectangleOnceAndUpdateWindowPaintsAtOnce) {
    HWND frame = make_frame();
    HWND text = make("KezTestText", WS_CHILD | WS_VISIBLE, 0, 0, 320, 160, frame);
    drain();
    recorded.clear();

    RECT a = {8, 16, 16, 32}, b = {40, 48, 48, 64};
    // The two invalid rectangles merge into their bounding rectangle, left 8, top 16, right 48,
    // bottom 64, which is what BeginPaint must report.
    InvalidateRect(text, &a, 0);
    InvalidateRect(text, &b, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(m.message, (UINT)WM_PAINT);
    ASSERT_EQ(m.hwnd, text);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(text, &ps);
    EXPECT_EQ(hdc, GetDC(text));  // the window's own DC
    EXPECT_EQ(ps.rcPaint.left, 8);
    EXPECT_EQ(ps.rcPaint.top, 16);
    EXPECT_EQ(ps.rcPaint.right, 48);
    EXPECT_EQ(ps.rcPaint.bottom, 64);
    EndPaint(text, &ps);
    // EndPaint validates the update region, so no further WM_PAINT waits.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    // UpdateWindow sends WM_PAINT straight to the window, so it is recorded at once and nothing is
    // left in the queue.
    InvalidateRect(text, nullptr, 0);
    UpdateWindow(text);
    ASSERT_EQ(seen(WM_PAINT, text).size(), 1u);  // sent, not waiting in the queue
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    // A hidden window is not painted; shown again it is painted whole.
    ShowWindow(text, SW_HIDE);
    InvalidateRect(text, &a, 0);
    EXPECT_FALSE(PeekMessage(&m, text, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    ShowWindow(text, SW_SHOWNA);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(text, &update, 0));
    EXPECT_EQ(update.right, 320);
    EXPECT_EQ(update.bottom, 160);
}

TEST_F(Win16, ScrollWindowExInvalidatesWhatItVacated) {
    HWND frame = make_frame();
    HWND text = make("KezTestText", WS_CHILD | WS_VISIBLE, 0, 0, 320, 160, frame);
    drain();
    RECT region = {0, 32, 320, 128}, update;
    // Scrolling the region from 32 to 128 up by 32 vacates its bottom, 96 to 128. That strip is
    // both returned in update and left invalid.
    EXPECT_EQ(ScrollWindowEx(text, 0, -32, &region, &region, nullptr, &update, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(update.top, 96);
    EXPECT_EQ(update.bottom, 128);
    RECT waiting;
    ASSERT_TRUE(GetUpdateRect(text, &waiting, 0));
    EXPECT_EQ(waiting.top, 96);
    EXPECT_EQ(waiting.bottom, 128);
    drain();
    // Scrolling down by 16 vacates the top of the region instead, from 32 to 48.
    EXPECT_EQ(ScrollWindowEx(text, 0, 16, &region, &region, nullptr, &update, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(update.top, 32);
    EXPECT_EQ(update.bottom, 48);
}

TEST_F(Win16, SetWindowPosUsesWhatWindowPosChangingLeftThenSendsWmSize) {
    HWND frame = make_frame();
    drain();
    recorded.clear();
    // This fixture setting makes the recorded WM_WINDOWPOSCHANGING handler alter the width: 650 is
    // asked for and the window comes out 640 wide, and WM_SIZE must follow with that width.
    cut_width_to = 16;
    ASSERT_TRUE(SetWindowPos(frame, nullptr, 10, 20, 650, 300, SWP_NOZORDER | SWP_NOACTIVATE));
    std::vector<UINT> order;
    for (const Recorded& r : recorded)
        if (r.message == WM_WINDOWPOSCHANGING || r.message == WM_SIZE) order.push_back(r.message);
    ASSERT_EQ(order, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_SIZE}));
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 300);
    Recorded size = seen(WM_SIZE).back();
    // WM_SIZE carries the client size: the window width less two frame borders, and the height
    // less two borders and the caption.
    EXPECT_EQ(LOWORD(size.lparam), 640 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(HIWORD(size.lparam), 300 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));

    // Minimised: told by WM_SIZE, not painted; the normal place is kept.
    ShowWindow(frame, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(frame));
    EXPECT_EQ(seen(WM_SIZE).back().wparam, (WPARAM)SIZE_MINIMIZED);
    InvalidateRect(frame, nullptr, 1);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // Without the focus, the minimised frame still gets what is typed.
    EXPECT_EQ(GetFocus(), nullptr);
    HostEvent typed = event(HOST_EVENT_CHAR);
    typed.ch = 'm';
    inject(typed);
    drain();
    EXPECT_EQ(seen(WM_CHAR, frame).size(), 1u);
    WINDOWPLACEMENT wp;
    // The normal position keeps the left edge 10 set earlier. Restoring sends SIZE_RESTORED and
    // queues a paint for what was invalidated.
    GetWindowPlacement(frame, &wp);
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    ShowWindow(frame, SW_RESTORE);
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_EQ(seen(WM_SIZE).back().wparam, (WPARAM)SIZE_RESTORED);
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Win16, MouseMessagesCarryClientCoordinatesAndFollowTheCapture) {
    HWND frame = make_frame();
    HWND text = make("KezTestText", WS_CHILD | WS_VISIBLE, 16, 0, 320, 160, frame);
    drain();
    recorded.clear();
    // The text area's client area starts at (4 + 16, 24) on the screen.
    inject(pointer(HOST_EVENT_BUTTON_DOWN, 30, 40, 0, SHIFT));
    inject(pointer(HOST_EVENT_MOTION, 31, 40, 0, SHIFT));
    drain();
    ASSERT_EQ(seen(WM_LBUTTONDOWN, text).size(), 1u);
    Recorded down = seen(WM_LBUTTONDOWN, text)[0];
    EXPECT_EQ(GET_X_LPARAM(down.lparam), 10);
    EXPECT_EQ(GET_Y_LPARAM(down.lparam), 16);
    EXPECT_EQ(down.wparam, (WPARAM)(MK_LBUTTON | MK_SHIFT));
    LONG pressed_at = GetMessageTime();

    // With the capture set, a pointer at screen (2, 30) still goes to the text area, at negative
    // client coordinates (2 - 20, 30 - 24) = (-18, 6).
    SetCapture(text);
    inject(pointer(HOST_EVENT_MOTION, 2, 30, 0));
    inject(pointer(HOST_EVENT_BUTTON_UP, 2, 30, 0));
    drain();
    Recorded moved = seen(WM_MOUSEMOVE, text).back();
    EXPECT_EQ(GET_X_LPARAM(moved.lparam), -18);
    EXPECT_EQ(GET_Y_LPARAM(moved.lparam), 6);
    ASSERT_EQ(seen(WM_LBUTTONUP, text).size(), 1u);
    // The release reports no buttons held, so its wparam is 0.
    EXPECT_EQ(seen(WM_LBUTTONUP, text)[0].wparam, 0u);
    EXPECT_GE(GetMessageTime() - pressed_at, 0);
    ReleaseCapture();

    // Outside the text area without capture: the frame's border.
    inject(pointer(HOST_EVENT_MOTION, 2, 30, 0));
    drain();
    EXPECT_EQ(seen(WM_NCMOUSEMOVE, frame).size(), 1u);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 30);
}

// ---- The scrollbar control ----

struct ScrollbarControl : Win16Test {
    HWND frame = nullptr, bar = nullptr;

    // A vertical bar 16 x 200 at the frame's client origin (4, 24) on the
    // screen: arrows 0..15 and 184..199, a 16-pixel thumb travelling 152.
    void SetUp() override {
        Win16Test::SetUp();
        frame = make_frame();
        // A range of 0 to 100 at position 50 puts the thumb top at 16 + 50 * 152 / 100 = 92, so
        // the thumb covers 92 to 107.
        bar = make("SCROLLBAR", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 200, frame);
        SetScrollRange(bar, SB_CTL, 0, 100, 1);
        SetScrollPos(bar, SB_CTL, 50, 1);
        drain();
        recorded.clear();
    }

    // The scroll messages the frame received, as "code:pos".
    std::string scroll_codes(UINT message = WM_VSCROLL) {
        std::string out;
        for (const Recorded& r : seen(message, frame)) {
            // Every scroll message must name the bar. Thumb codes, 5 for SB_THUMBTRACK and 4 for
            // SB_THUMBPOSITION, add ":pos", and 8 is SB_ENDSCROLL.
            EXPECT_EQ(GET_WM_SCROLL_HWND(r.wparam, r.lparam), bar);
            UINT code = GET_WM_SCROLL_CODE(r.wparam, r.lparam);
            out += (out.empty() ? "" : " ") + std::to_string(code);
            if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
                out += ":" + std::to_string(GET_WM_SCROLL_POS(r.wparam, r.lparam));
        }
        return out;
    }

    void click(int32_t y) {
        // x 12 lies inside the 16-pixel bar, whose left edge is at screen x 4, and y is measured
        // from the bar's top at screen y 24.
        inject(pointer(HOST_EVENT_BUTTON_DOWN, 12, 24 + y));
        inject(pointer(HOST_EVENT_BUTTON_UP, 12, 24 + y));
        drain();
    }
};

TEST_F(ScrollbarControl, ClicksOnArrowsAndPageAreasSendTheirCodesThenEndScroll) {
    struct Case {
        int32_t y;
        const char* want;
    } cases[] = {
        {5, "0 8"},      // SB_LINEUP
        {195, "1 8"},    // SB_LINEDOWN
        {40, "2 8"},     // SB_PAGEUP: above the thumb (92..107)
        {150, "3 8"},    // SB_PAGEDOWN
        {100, "4:50 8"}, // the thumb, released where it was
    };
    for (const Case& c : cases) {
        recorded.clear();
        click(c.y);
        EXPECT_EQ(scroll_codes(), c.want) << c.y;
    }
    // Clicks only report codes to the frame. The control's position stays where SetScrollPos put
    // it.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);  // only SetScrollPos moves it
}

TEST_F(ScrollbarControl, DraggingTheThumbTracksPositionsAndReleasesAtTheLast) {
    inject(pointer(HOST_EVENT_BUTTON_DOWN, 12, 24 + 100));
    // The press was at 100, 8 pixels below the thumb top of 92, so a pointer at 138 puts the thumb
    // top at 130. That gives (130 - 16) * 100 / 152 = 75.
    inject(pointer(HOST_EVENT_MOTION, 12, 24 + 138));  // thumb start 130: (130 - 16) * 100 / 152
    // Far below the bar, the thumb stops at the end of its travel, which is position 100. The
    // release then reports SB_THUMBPOSITION at the last tracked value.
    inject(pointer(HOST_EVENT_MOTION, 30, 24 + 500));  // far below: the end
    inject(pointer(HOST_EVENT_BUTTON_UP, 30, 24 + 500));
    drain();
    EXPECT_EQ(scroll_codes(), "5:75 5:100 4:100 8");
    EXPECT_EQ(GetCapture(), nullptr);

    // Positions are not cut to 16 bits.
    SetScrollRange(bar, SB_CTL, 0, 100000, 1);
    SetScrollPos(bar, SB_CTL, 0, 1);
    recorded.clear();
    // The press at 20 is on the thumb, which sits at 16 to 31 at position 0. Dragging to 300
    // reaches the end, 100000, which is beyond 16 bits.
    inject(pointer(HOST_EVENT_BUTTON_DOWN, 12, 24 + 20));
    inject(pointer(HOST_EVENT_MOTION, 12, 24 + 300));
    inject(pointer(HOST_EVENT_BUTTON_UP, 12, 24 + 300));
    drain();
    EXPECT_EQ(scroll_codes(), "5:100000 4:100000 8");
    // SetScrollPos returns the previous position, 0, since dragging never moved it. Asking for
    // 200000 leaves the position at the range's top, 100000.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 200000, 1), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100000);
}

TEST_F(ScrollbarControl, AHeldArrowRepeatsAndAHorizontalBarSendsWmHScroll) {
    inject(pointer(HOST_EVENT_BUTTON_DOWN, 12, 24 + 5));
    uint32_t start = host_time_ms();
    MSG m;
    // The loop waits until a second WM_VSCROLL arrives from holding the up arrow, with a 5-second
    // limit so a missing repeat cannot hang the test.
    while (seen(WM_VSCROLL, frame).size() < 2 && host_time_ms() - start < 5000 && GetMessage(&m, nullptr, 0, 0))
        DispatchMessage(&m);
    EXPECT_GE(host_time_ms() - start, 399u);  // the first repeat waits longer
    inject(pointer(HOST_EVENT_BUTTON_UP, 12, 24 + 5));
    drain();
    std::string codes = scroll_codes();
    EXPECT_EQ(codes.substr(0, 4), "0 0 ") << codes;
    EXPECT_EQ(codes.substr(codes.size() - 1), "8");

    HWND across = make("SCROLLBAR", WS_CHILD | WS_VISIBLE | SBS_HORZ, 16, 200, 200, 16, frame);
    bar = across;
    recorded.clear();
    // The horizontal bar spans screen x 20 to 219 and y 224 to 239. x 215 is 195 pixels in, inside
    // the right arrow, so the click sends code 1 as WM_HSCROLL.
    inject(pointer(HOST_EVENT_BUTTON_DOWN, 4 + 16 + 195, 24 + 205));
    inject(pointer(HOST_EVENT_BUTTON_UP, 4 + 16 + 195, 24 + 205));
    drain();
    EXPECT_EQ(scroll_codes(WM_HSCROLL), "1 8");
}

// ---- Clipboard and dropped files ----

TEST_F(Win16, ClipboardRoundTripInARegisteredFormatAndInText) {
    UINT format = RegisterClipboardFormat("KezClipboard");
    // Registered formats are numbered from 0xC000 up, and a name differing only in case gets the
    // same number.
    EXPECT_GE(format, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("kezclipboard"), format);

    auto block = [](const char* bytes, size_t len) {
        // Copies the bytes into a moveable global block, which is the form SetClipboardData takes.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)len);
        memcpy(GlobalLock(h), bytes, len);
        GlobalUnlock(h);
        return h;
    };
    HGLOBAL stray = block("x", 2);
    // While the clipboard is not open, the data is refused, so the block is still the caller's to
    // free.
    EXPECT_EQ(SetClipboardData(CF_TEXT, stray), nullptr);  // not open: refused
    GlobalFree(stray);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // sizeof includes the embedded NUL and the final one. The private format keeps every byte,
    // while CF_TEXT is read back only up to its first NUL.
    const char priv[] = "Lone\ntwo\0three";  // a NUL inside survives in the private format
    ASSERT_NE(SetClipboardData(format, block(priv, sizeof priv)), nullptr);
    const char text_form[] = "one\r\ntwo\0three";
    ASSERT_NE(SetClipboardData(CF_TEXT, block(text_form, sizeof text_form)), nullptr);
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL got = GetClipboardData(format);
    ASSERT_NE(got, nullptr);
    // GlobalSize may be larger than the amount asked for, so only a lower bound is checked.
    ASSERT_GE(GlobalSize(got), sizeof priv);
    EXPECT_EQ(memcmp(GlobalLock(got), priv, sizeof priv), 0);
    GlobalUnlock(got);
    HGLOBAL text = GetClipboardData(CF_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ((const char*)GlobalLock(text), "one\r\ntwo");  // text ends at a NUL
    GlobalUnlock(text);
    CloseClipboard();

    // A new transfer replaces every format.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // EmptyClipboard at the start of the new transfer removes the registered format along with the
    // old text.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block("plain", 6));
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(format), nullptr);
    EXPECT_STREQ((const char*)GlobalLock(GetClipboardData(CF_TEXT)), "plain");
    CloseClipboard();
}

HostEvent drop_event(int32_t x, int32_t y, std::vector<std::string> names, int16_t mods = 0) {
    // Builds a drop event holding a heap copy of each name, with file_count giving how many there
    // are.
    HostEvent ev{};
    ev.kind = HOST_EVENT_DROP_FILES;
    ev.x = x;
    ev.y = y;
    ev.mods = mods;
    ev.files = (char**)malloc(sizeof(char*) * names.size());
    for (size_t i = 0; i < names.size(); ++i) ev.files[i] = strdup(names[i].c_str());
    ev.file_count = (int32_t)names.size();
    return ev;
}

TEST_F(Win16, DroppedFilesReachTheAcceptingFrameAsHostPaths) {
    HWND frame = make_frame();
    make("KezTestText", WS_CHILD | WS_VISIBLE, 0, 0, 320, 160, frame);
    drain();
    // Before DragAcceptFiles, a drop on the frame produces no WM_DROPFILES at all.
    inject(drop_event(50, 50, {"/tmp/a.txt"}));  // not accepted yet: dropped
    drain();
    EXPECT_TRUE(seen(WM_DROPFILES).empty());

    DragAcceptFiles(frame, 1);
    inject(drop_event(50, 50, {"/tmp/a.txt", "/home/me/Long Name.c"}, SHIFT));
    MSG m;
    bool found = false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message != WM_DROPFILES) continue;
        found = true;
        EXPECT_EQ(m.hwnd, frame);
        EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // Shift was held at the drop
        HDROP drop = (HDROP)m.wParam;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
        char name[256];
        // The returned length excludes the NUL: "/tmp/a.txt" gives 10.
        EXPECT_EQ(DragQueryFile(drop, 0, name, sizeof name), 10u);
        EXPECT_STREQ(name, "/tmp/a.txt");
        EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), 20u);
        // With a null buffer the full length, 20, comes back. An 8-byte buffer takes 7 characters
        // and a NUL, giving "/home/m".
        EXPECT_EQ(DragQueryFile(drop, 1, name, 8), 7u);
        EXPECT_STREQ(name, "/home/m");
        POINT p;
        ASSERT_TRUE(DragQueryPoint(drop, &p));
        // The drop at screen (50, 50) is given in the frame's client coordinates, (50 - 4, 50 -
        // 24) = (46, 26).
        EXPECT_EQ(p.x, 46);
        EXPECT_EQ(p.y, 26);
        DragFinish(drop);
        EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u);
    }
    EXPECT_TRUE(found);
    // A key press without Shift gives the Shift key its up state again, so the state set by the
    // drop does not carry into later tests.
    inject(key(HOST_EVENT_KEY_PRESS, 'A'));  // Shift goes up again
    drain();
}

// ---- Sessions ----

TEST_F(Win16, EndOfSessionIsSentToEveryFrameWithItsFlagSet) {
    // Without a window the message loop gets it itself.
    host_end_session_flag = 1;
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_ENDSESSION);
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 1u);

    HWND frame = make_frame();
    drain();
    recorded.clear();
    host_end_session_flag = 1;
    // With a frame present, even a PM_NOREMOVE peek sends WM_ENDSESSION to the frame.
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(seen(WM_ENDSESSION, frame).size(), 1u);
    EXPECT_EQ(seen(WM_ENDSESSION, frame)[0].wparam, 1u);
}

// ---- Fonts ----

struct FontsFound {
    std::vector<std::string> faces;
    std::vector<int> fixed;
};

int CALLBACK_record(const LOGFONT* lf, const TEXTMETRIC* tm, int, LPARAM data) {
    FontsFound* f = (FontsFound*)data;
    f->faces.push_back(lf->lfFaceName);
    // Under the Windows convention, a set TMPF_FIXED_PITCH bit in TEXTMETRIC means variable pitch.
    // A face counts as fixed only when the LOGFONT says FIXED_PITCH and that bit is clear.
    // Returning 1 continues the enumeration.
    f->fixed.push_back((lf->lfPitchAndFamily & 3) == FIXED_PITCH && !(tm->tmPitchAndFamily & TMPF_FIXED_PITCH));
    return 1;
}

TEST_F(Win16, FontsAreEnumeratedByFaceAndMadeFromADescription) {
    HDC screen = GetWindowDC(GetDesktopWindow());
    FontsFound found;
    // Face names match without regard to case, so "courier new" finds "Courier New", while
    // "Courier_New" matches nothing.
    EnumFontFamilies(screen, "courier new", CALLBACK_record, (LPARAM)&found);
    ASSERT_EQ(found.faces, std::vector<std::string>{"Courier New"});
    EXPECT_EQ(found.fixed[0], 1);
    found = {};
    EnumFontFamilies(screen, "System", CALLBACK_record, (LPARAM)&found);
    ASSERT_EQ(found.fixed, std::vector<int>{0});
    found = {};
    EnumFontFamilies(screen, "Courier_New", CALLBACK_record, (LPARAM)&found);
    EXPECT_TRUE(found.faces.empty());

    LOGFONT lf{};
    // Ten points at the screen's LOGPIXELSY gives 10 * 96 / 72 = 13.33, rounded to 13. It is
    // negated so it asks for the character height.
    lf.lfHeight = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
    EXPECT_EQ(lf.lfHeight, -13);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = FIXED_PITCH;
    strcpy(lf.lfFaceName, "Fixedsys");
    HFONT font = CreateFontIndirect(&lf);
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    EXPECT_NE(old, nullptr);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(screen, &tm));
    EXPECT_EQ(tm.tmAveCharWidth + tm.tmOverhang, 8);
    EXPECT_EQ(tm.tmHeight, 16);
    // DeleteObject refuses a font still selected into a DC. Once the old font is selected back,
    // the delete succeeds.
    EXPECT_FALSE(DeleteObject(font));  // still selected
    EXPECT_EQ(SelectObject(screen, old), font);
    EXPECT_TRUE(DeleteObject(font));
    ReleaseDC(GetDesktopWindow(), screen);

    strcpy(lf.lfFaceName, "No Such Face");
    EXPECT_EQ(CreateFontIndirect(&lf), nullptr);
    // MulDiv rounds its result: -11 * 96 / 72 = -14.67 gives -15. A zero divisor gives -1.
    EXPECT_EQ(MulDiv(-11, 96, 72), -15);
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

TEST_F(Win16, TheFontDialogPicksByTypedLetterAndCancelsWithEscape) {
    HWND frame = make_frame();
    drain();
    LOGFONT lf{};
    strcpy(lf.lfFaceName, "Fixedsys");
    lf.lfHeight = -13;
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = frame;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_INITTOLOGFONTSTRUCT;
    auto type = [](const char* keys) {
        for (const char* k = keys; *k; ++k) {
            HostEvent ev = event(HOST_EVENT_CHAR);
            ev.ch = (uint8_t)*k;
            inject(ev);
        }
    };
    // The characters are queued before ChooseFont, whose own loop reads them. The first 'c' picks
    // Courier, the second Courier New, and the return accepts.
    type("cc\r");  // Courier, then Courier New
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfHeight, -13);
    // 13 pixels at 96 per inch are 13 * 72 / 96 = 9.75 points, which is 98 in tenths of a point.
    EXPECT_EQ(cf.iPointSize, 98);  // 13 pixels at 96 per inch, in tenths of a point
    EXPECT_EQ(GetFocus(), frame);

    type("a\x1b");  // no fixed-pitch face starts with "a"
    // Escape cancels, so ChooseFont returns false and lf keeps the earlier face.
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
}

// ---- The program loader ----

// Runs the message loop while the task runs, as the editor waits for a
// started program; a time limit keeps a hanging wait from blocking the test.
int32_t wait_for(HINSTANCE task) {
    // The guard timer posts a message within 10 seconds, so GetMessage cannot block forever if the
    // task's end brings no message.
    UINT guard = SetTimer(nullptr, 0, 10000, nullptr);
    uint32_t start = host_time_ms();
    MSG m;
    while (GetModuleUsage(task) > 0 && host_time_ms() - start < 10000)
        if (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    KillTimer(nullptr, guard);
    return kernel_task_exit_status(task);
}

using Loader = TempDirTest;

TEST_F(Loader, ShellsRunTheirCommandsAndGiveTheirExitStatus) {
    setenv("KEZ_HOST", "headless", 1);
    host_select();
    headless_set_keyboard(-1);
    HINSTANCE task = WinExec("command.com /c exit 3", SW_SHOWNORMAL);
    // Under the WinExec convention, a value of 32 or more is a task handle and anything smaller is
    // an error code.
    ASSERT_GE((uintptr_t)task, 32u);
    EXPECT_EQ(wait_for(task), 3);

    // A shell and its flag, as 'shell' and 'shellcmdflag' give them: the
    // rest of the line is the command, quotes and redirections untouched.
    std::string cmd = "/bin/sh -c echo 'a  b' >" + dir + "/Out.txt && test -d " + dir;
    task = WinExec(cmd.c_str(), SW_SHOWNORMAL);
    EXPECT_EQ(wait_for(task), 0);
    std::ifstream out(dir + "/Out.txt");
    std::stringstream got;
    got << out.rdbuf();
    EXPECT_EQ(got.str(), "a  b\n");

    // The shell named by SHELL runs, with its own flag.
    const char* old_shell = getenv("SHELL");
    std::string saved = old_shell ? old_shell : "";
    setenv("SHELL", (dir + "/myshell").c_str(), 1);
    {
        std::ofstream script(dir + "/myshell");
        // The script exits 4 only when its first argument is exactly -ic, so exit status 4 shows
        // the flag came through.
        script << "#!/bin/sh\n[ \"$1\" = -ic ] && exit 4\nexit 9\n";
    }
    chmod((dir + "/myshell").c_str(), 0755);
    task = WinExec((dir + "/myshell -ic true").c_str(), SW_SHOWNORMAL);
    EXPECT_EQ(wait_for(task), 4);
    if (old_shell) setenv("SHELL", saved.c_str(), 1);
    else unsetenv("SHELL");

    // The program does not read the headless keyboard.
    task = WinExec("cmd.exe /c read line; test -z \"$line\"", SW_SHOWNORMAL);
    EXPECT_EQ(wait_for(task), 0);

    // A program started directly, with quoted arguments.
    task = WinExec("test \"a b\" = \"a b\"", SW_SHOWMINIMIZED);
    EXPECT_EQ(wait_for(task), 0);
    task = WinExec("test \"a b\" = a", SW_SHOWMINIMIZED);
    EXPECT_EQ(wait_for(task), 1);

    HINSTANCE missing = WinExec("no-such-program-of-kez", SW_SHOWNORMAL);
    // 2 is the WinExec error for a file that cannot be found, and no task uses it.
    EXPECT_EQ((uintptr_t)missing, 2u);
    EXPECT_EQ(GetModuleUsage(missing), 0);
}

// ---- The character set ----

TEST(Win16Charset, CaseConversionCoversTheWindowsLetters) {
    char text[] = "az\xE4\xF6\xFC\xE9\xFF\x9A\xDF\xF7\xB5 1";
    // Uppercasing and then lowercasing must give back the original text. Characters the expected
    // text leaves the same have no other case.
    AnsiUpperBuff(text, (UINT)strlen(text));
    EXPECT_STREQ(text, "AZ\xC4\xD6\xDC\xC9\x9F\x8A\xDF\xF7\xB5 1");
    AnsiLowerBuff(text, (UINT)strlen(text));
    EXPECT_STREQ(text, "az\xE4\xF6\xFC\xE9\xFF\x9A\xDF\xF7\xB5 1");
    char all[256];
    for (int i = 0; i < 256; ++i) all[i] = (char)i;
    AnsiUpperBuff(all, 256);
    // Uppercasing all 256 byte values must leave 0xD7 as it is while mapping 0xE0 to 0xC0.
    EXPECT_EQ((uint8_t)all[0xD7], 0xD7);  // the multiplication sign is no letter
    EXPECT_EQ((uint8_t)all[0xE0], 0xC0);
}

}  // namespace
