// USER: the message queue, keyboard and mouse input, timers, capture and
// the pointer.
//
// Messages are retrieved in the order Windows gives them: posted messages
// (a character made by TranslateMessage first of all), then input (keys and
// pointer, routed to the focus window or the window under the pointer when
// retrieved), then WM_PAINT for a window with something to paint, then
// WM_TIMER for a timer that is due. Host events are taken whenever a
// message is looked for; only a waiting GetMessage blocks on the host.
#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/host/charset.h"
#include "platform/win16/keyboard.h"
#include "platform/win16/w16_internal.h"

// The window that key messages and WM_CHAR/WM_PASTE go to when they are retrieved.
// w16_set_focus_internal changes it and w16_forget_window clears it.
HWND w16_focus;
// The window keys and the wheel go to when no window has the focus.
HWND w16_active;
int16_t w16_app_active;

namespace {

// KEY entries go to the focus window. MOUSE entries become a client or non-client message for the
// window at their point. FIXED entries keep the window and message they were queued with. WHEEL
// entries go to the window under the pointer.
enum { INPUT_KEY, INPUT_MOUSE, INPUT_FIXED, INPUT_WHEEL };
// These values index the rows of the message tables in route, so their order must stay move, down,
// up.
enum { MOUSE_MOVE, MOUSE_DOWN, MOUSE_UP };

// What the host said about a key press, found again by TranslateMessage
// through the scan-code field of lParam.
struct KeyInfo {
    // TranslateMessage compares this with the message's wParam to tell whether the slot still
    // holds this press or has been reused by a later one.
    int16_t vk;
    // The host's character for the press. -1 when the host gave none, as for releases and made-up
    // modifier presses.
    int16_t ch;
    // Nonzero for a dead key: the accent it starts.
    int16_t dead;
};

struct InputEntry {
    MSG msg;           // key and fixed messages: as made; mouse: pt, wParam, time
    // One of the INPUT_* kinds. It decides how route picks the window.
    int16_t kind;
    int16_t action;    // mouse: MOUSE_*
    int16_t button;    // mouse: 0 left, 1 middle, 2 right
    KeyInfo key;       // key messages: the host's key and character
};

// The absolute host time in `due` is compared through a signed difference, so the ms clock may
// wrap. `hwnd` is null for timers made without a window.
struct Timer {
    HWND hwnd;
    UINT id;
    UINT elapse;
    TIMERPROC proc;
    DWORD due;
};

// pump stops taking host events once this many entries wait. Further events stay with the host
// until entries are retrieved.
constexpr size_t INPUT_PUMP_LIMIT = 256;
// A shorter elapse is raised to this, so a timer of 0 cannot be due at every retrieval.
constexpr UINT TIMER_MIN_MS = 10;

// Messages from PostMessage, in order. TranslateMessage inserts its characters at the front.
std::deque<MSG> posted;
std::deque<InputEntry> input;
// The order matters only between timers due at the same moment: the earlier one in the vector is
// retrieved first.
std::vector<Timer> timers;
// Ids for timers without a window. The counter wraps to 1, so 0 is never given.
UINT next_timer_id = 1;
// The key information of the key messages retrieved lately, by the number
// in their scan-code field. A number is given when the message is
// retrieved, not when it is queued: the queue can hold more keys than the
// field can number, and a number reused while its message still waited
// gave that message the character of a later press of the same key.
KeyInfo key_infos[256];
// Numbers cycle 1..255, so slot 0 is never handed out. A number comes back after 255 further key
// retrievals.
int key_info_next = 1;
uint8_t sync_keys[256];   // as of the message last retrieved
uint8_t async_keys[256];  // as of the host events taken
// The accent of the last dead key, waiting for the next key down that TranslateMessage handles.
int16_t pending_dead;
int16_t buttons_down;     // MK_ button bits
// Set by SetCapture. While it is a live window, every pointer entry goes to it as a client
// message.
HWND capture;
// Screen position from the last pointer, wheel or drop event, or from SetCursorPos.
POINT cursor;
// The pointer is shown while this is >= 0. It starts at 0.
int cursor_count;
// Time of the last message removed, for GetMessageTime.
DWORD message_time;
// Set once the host reports the end of input. GetMessage then re-queues WM_INPUTFAILED instead of
// waiting.
bool input_ended;

// Bit 0x80 marks a key as down. The key code is masked so any int indexes 0..255.
bool down(const uint8_t* keys, int vk) { return keys[vk & 0xFF] & 0x80; }

// The time and pointer are stamped when the entry is queued. A pointer message keeps the point
// where the event happened, even if it is routed later.
MSG make_msg(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    m.time = host_time_ms();
    m.pt = cursor;
    return m;
}

void queue_input(const MSG& m, int16_t kind, int16_t action = 0, int16_t button = 0, KeyInfo key = {}) {
    input.push_back(InputEntry{m, kind, action, button, key});
}

// Hands out the next scan number round-robin and overwrites its slot. After 255 comes 1, so the
// slot of an older message is reused 255 retrievals later.
int store_key_info(int16_t vk, int16_t ch, int16_t dead) {
    int scan = key_info_next;
    key_info_next = key_info_next == 255 ? 1 : key_info_next + 1;
    key_infos[scan] = KeyInfo{vk, ch, dead};
    return scan;
}

bool is_key_message(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP; }

bool is_modifier(int vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

// A key went down or up: WM_(SYS)KEYDOWN / WM_(SYS)KEYUP. Alt without Ctrl
// (and F10) makes the SYS messages, as Windows does.
void key_event(bool is_down, int16_t vk, int16_t ch, int16_t dead, bool repeat) {
    // Keeps the code a valid index into the 256-byte tables.
    vk &= 0xFF;
    // The key is marked down before Alt and Ctrl are read, so pressing Alt alone already counts as
    // Alt and gives WM_SYSKEYDOWN with bit 29.
    if (is_down) async_keys[vk] |= 0x80;
    bool alt = down(async_keys, VK_MENU), ctrl = down(async_keys, VK_CONTROL);
    bool sys = (alt && !ctrl) || vk == VK_F10;
    // Low word: repeat count 1. Bit 29: Alt down. Bits 16-23 (the scan field) are filled in only
    // when find_message retrieves the message.
    uintptr_t lparam = 1 | (alt ? (uintptr_t)1 << 29 : 0);
    // A down sets bit 30 only for a host repeat. An up sets bits 30 and 31, e.g. 0xC0000001 for a
    // release without Alt.
    if (is_down) lparam |= repeat ? (uintptr_t)1 << 30 : 0;
    else lparam |= ((uintptr_t)1 << 30) | ((uintptr_t)1 << 31);
    UINT message = is_down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // No window yet: route picks the focus window when the message is retrieved.
    queue_input(make_msg(nullptr, message, (WPARAM)vk, (LPARAM)lparam), INPUT_KEY, 0, 0, KeyInfo{vk, ch, dead});
    // The release is cleared only after queueing, so releasing Alt still counts as Alt and gives
    // WM_SYSKEYUP.
    if (!is_down) async_keys[vk] &= (uint8_t)~0x80;
}

// Presses or releases Shift, Ctrl and Alt so that they are as the host says.
void sync_modifiers(int16_t mods) {
    // Presses go Ctrl, Shift, Alt. The second loop runs backwards, so releases go Alt, Shift,
    // Ctrl.
    static const struct {
        int16_t bit;
        int16_t vk;
    } keys[] = {{HOST_MOD_CTRL, VK_CONTROL}, {HOST_MOD_SHIFT, VK_SHIFT}, {HOST_MOD_ALT, VK_MENU}};
    for (auto& k : keys)
        if ((mods & k.bit) && !down(async_keys, k.vk)) key_event(true, k.vk, -1, 0, false);
    for (int i = 2; i >= 0; --i)
        if (!(mods & keys[i].bit) && down(async_keys, keys[i].vk)) key_event(false, keys[i].vk, -1, 0, false);
}

// One step of the wheel: WM_MOUSEWHEEL for the window under the pointer.
void wheel_event(const HostEvent& ev) {
    cursor = {ev.x, ev.y};
    sync_modifiers(ev.mods);
    WPARAM mk = (WPARAM)buttons_down;
    if (ev.mods & HOST_MOD_SHIFT) mk |= MK_SHIFT;
    if (ev.mods & HOST_MOD_CTRL) mk |= MK_CONTROL;
    // Button 0 is a step away from the user (+WHEEL_DELTA). Any other value is a step back.
    int16_t delta = ev.button == 0 ? WHEEL_DELTA : -WHEEL_DELTA;
    // The delta goes into the high word as 16 bits, e.g. -120 becomes 0xFF88.
    mk |= (WPARAM)(WORD)delta << 16;
    // The wheel's lParam keeps screen coordinates, not client ones.
    LPARAM at = MAKELPARAM((WORD)(int16_t)ev.x, (WORD)(int16_t)ev.y);
    queue_input(make_msg(nullptr, WM_MOUSEWHEEL, mk, at), INPUT_WHEEL);
}

void mouse_event(const HostEvent& ev, int16_t action) {
    cursor = {ev.x, ev.y};
    sync_modifiers(ev.mods);
    static const int16_t button_bits[3] = {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
    // A button outside 0..2 gets no bit. Its press or release is dropped on the next line, but a
    // move is still queued.
    int16_t bit = ev.button >= 0 && ev.button < 3 ? button_bits[ev.button] : 0;
    if (action != MOUSE_MOVE && !bit) return;
    // buttons_down changes before wParam is built, so a down includes its own button and an up no
    // longer does.
    if (action == MOUSE_DOWN) buttons_down |= bit;
    if (action == MOUSE_UP) buttons_down &= (int16_t)~bit;
    WPARAM mk = (WPARAM)buttons_down;
    if (ev.mods & HOST_MOD_SHIFT) mk |= MK_SHIFT;
    if (ev.mods & HOST_MOD_CTRL) mk |= MK_CONTROL;
    // Message 0 for now. route chooses the real message and lParam when the entry is retrieved.
    queue_input(make_msg(nullptr, 0, mk, 0), INPUT_MOUSE, action, ev.button);
}

// Gives the message an input entry makes now: keys go to the focus window,
// the pointer to the capture window or the window under it. false when the
// entry can reach no window.
bool route(const InputEntry& e, MSG* out) {
    *out = e.msg;
    if (e.kind == INPUT_KEY) {
        // Returns true even when both windows are null. The message then has no window and
        // DispatchMessage ignores it.
        out->hwnd = w16_focus ? w16_focus : w16_active;
        return true;
    }
    if (e.kind == INPUT_FIXED) return true;
    if (e.kind == INPUT_WHEEL) {
        // The wheel turns what is under the pointer, else the focus window.
        int hit;
        HWND under = w16_window_at(e.msg.pt, &hit);
        out->hwnd = under ? under : w16_focus ? w16_focus : w16_active;
        return out->hwnd != nullptr;
    }
    // Rows by MOUSE_* action, columns by button. A move is the same message for every button.
    static const UINT client[3][3] = {
        {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE},
        {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN},
        {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP},
    };
    static const UINT non_client[3][3] = {
        {WM_NCMOUSEMOVE, WM_NCMOUSEMOVE, WM_NCMOUSEMOVE},
        {WM_NCLBUTTONDOWN, WM_NCMBUTTONDOWN, WM_NCRBUTTONDOWN},
        {WM_NCLBUTTONUP, WM_NCMBUTTONUP, WM_NCRBUTTONUP},
    };
    // Only a move can reach here with an out-of-range button. It uses column 0.
    int button = e.button >= 0 && e.button < 3 ? e.button : 0;
    HWND target;
    int hit;
    // A capture window that no longer exists is passed over. A live one always gets client
    // messages, so points outside its client area give negative or large client coordinates.
    if (capture && w16_is_window(capture)) {
        target = capture;
        hit = HTCLIENT;
    } else {
        target = w16_window_at(e.msg.pt, &hit);
    }
    // find_message drops an entry that reaches no window.
    if (!target) return false;
    out->hwnd = target;
    if (hit == HTCLIENT) {
        POINT p = e.msg.pt;
        ScreenToClient(target, &p);
        out->message = client[e.action][button];
        // Each client coordinate is cut to 16 bits, e.g. x = -5 gives 0xFFFB in the low word.
        out->lParam = MAKELPARAM((WORD)(int16_t)p.x, (WORD)(int16_t)p.y);
    } else {
        out->message = non_client[e.action][button];
        // The hit-test code replaces the MK_ bits. lParam stays in screen coordinates.
        out->wParam = (WPARAM)hit;
        out->lParam = MAKELPARAM((WORD)(int16_t)e.msg.pt.x, (WORD)(int16_t)e.msg.pt.y);
    }
    return true;
}

// A range of 0..0 accepts every message, as in GetMessage's filter.
bool in_range(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// A null filter accepts messages for any window or none. A window filter excludes messages with no
// window.
bool matches(const MSG& m, HWND filter, UINT min, UINT max) {
    return (!filter || m.hwnd == filter) && in_range(m.message, min, max);
}

// The key state follows the input messages as they are taken.
void took_input(const MSG& m) {
    // A press that finds the key up flips bit 0, the toggle GetKeyState reports. A repeat does not
    // flip it, since the key is already down.
    int vk = (int)(m.wParam & 0xFF);
    switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (!down(sync_keys, vk)) sync_keys[vk] ^= 1;
            sync_keys[vk] |= 0x80;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            sync_keys[vk] &= (uint8_t)~0x80;
            break;
        // Only client pointer messages update the button states, from the MK_ bits of wParam.
        // Non-client and wheel messages leave them as they are.
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            sync_keys[VK_LBUTTON] = (m.wParam & MK_LBUTTON) ? 0x80 : 0;
            sync_keys[VK_MBUTTON] = (m.wParam & MK_MBUTTON) ? 0x80 : 0;
            sync_keys[VK_RBUTTON] = (m.wParam & MK_RBUTTON) ? 0x80 : 0;
            break;
    }
}

// The signed difference survives the clock wrapping. E.g. with due 0x00000005 and now 0xFFFFFFF0
// the difference is 21, so the timer is not yet due.
bool due(const Timer& t, DWORD now) { return (int32_t)(t.due - now) <= 0; }

// Looks in order at posted messages, then input, then WM_PAINT, then WM_TIMER, and takes the first
// that matches. With remove false, the posted and input queues are left as they were, except for
// input that reaches no window.
bool find_message(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    for (size_t i = 0; i < posted.size(); ++i) {
        if (!matches(posted[i], filter, min, max)) continue;
        *msg = posted[i];
        if (remove) posted.erase(posted.begin() + (long)i);
        return true;
    }
    // Each entry is routed afresh at every look, so focus and capture changes made after queueing
    // apply. Entries that reach no window are dropped even by a peek.
    for (size_t i = 0; i < input.size();) {
        MSG m;
        if (!route(input[i], &m)) {
            input.erase(input.begin() + (long)i);
            continue;
        }
        // A routed entry that fails the filter stays queued, and later input can be taken ahead of
        // it.
        if (matches(m, filter, min, max)) {
            *msg = m;
            // A scan number is assigned each time the message is found, even by a peek. The number
            // in the message finally removed is the one TranslateMessage uses.
            if (is_key_message(m.message)) {
                const KeyInfo& k = input[i].key;
                msg->lParam |= (LPARAM)((uintptr_t)store_key_info(k.vk, k.ch, k.dead) << 16);
            }
            if (remove) {
                input.erase(input.begin() + (long)i);
                // The key state changes only on removal, so GetKeyState follows the messages the
                // program has taken.
                took_input(m);
            }
            return true;
        }
        ++i;
    }
    // WM_PAINT is never removed here. It keeps coming for the first showing window with a
    // non-empty update rectangle until BeginPaint or ValidateRect empties it.
    if (in_range(WM_PAINT, min, max)) {
        for (HWND w : w16_windows) {
            if ((filter && filter != w) || IsRectEmpty(&w->update) || !w16_showing(w)) continue;
            *msg = make_msg(w, WM_PAINT, 0, 0);
            return true;
        }
    }
    // Of the due timers, the one due earliest is taken.
    if (in_range(WM_TIMER, min, max)) {
        DWORD now = host_time_ms();
        Timer* first = nullptr;
        for (Timer& t : timers)
            if ((!filter || t.hwnd == filter) && due(t, now) && (!first || (int32_t)(t.due - first->due) < 0))
                first = &t;
        if (first) {
            *msg = make_msg(first->hwnd, WM_TIMER, first->id, (LPARAM)first->proc);
            // The next due time counts from now, not from the old due time, so missed periods do
            // not pile up. A peek leaves the timer due.
            if (remove) first->due = now + first->elapse;
            return true;
        }
    }
    return false;
}

void end_session() {
    // The top-level windows are gathered first because handling WM_ENDSESSION may destroy windows.
    // Each is checked again before its send.
    std::vector<HWND> tops;
    for (HWND w : w16_windows)
        if (!(w->style & WS_CHILD)) tops.push_back(w);
    // Without a window the message is posted for the message loop itself.
    if (tops.empty()) posted.push_back(make_msg(nullptr, WM_ENDSESSION, 1, 0));
    for (HWND w : tops)
        if (w16_is_window(w)) SendMessage(w, WM_ENDSESSION, 1, 0);
}

void handle_event(const HostEvent& ev) {
    switch (ev.kind) {
        case HOST_EVENT_CHAR:
            // Only the low byte of the host character is kept. The message carries no scan number.
            queue_input(make_msg(nullptr, WM_CHAR, (WPARAM)(uint8_t)ev.ch, 1), INPUT_KEY);
            break;
        case HOST_EVENT_KEY_DOWN:
            // A modifier's own event is its only press, so syncing is skipped for it. For any
            // other key the modifiers are synced first, so its Alt bit and SYS choice follow the
            // host.
            if (!is_modifier(ev.vk)) sync_modifiers(ev.mods);
            key_event(true, ev.vk, ev.ch, ev.dead, ev.repeat);
            break;
        case HOST_EVENT_KEY_UP:
            key_event(false, ev.vk, -1, 0, false);
            break;
        // The host gave a press with no separate release. A down and an up are made, then every
        // modifier is released.
        case HOST_EVENT_KEY_PRESS:
            sync_modifiers(ev.mods);
            key_event(true, ev.vk, ev.ch, ev.dead, false);
            key_event(false, ev.vk, -1, 0, false);
            sync_modifiers(0);
            break;
        case HOST_EVENT_BUTTON_DOWN:
            mouse_event(ev, MOUSE_DOWN);
            break;
        case HOST_EVENT_BUTTON_UP:
            mouse_event(ev, MOUSE_UP);
            break;
        case HOST_EVENT_MOTION:
            mouse_event(ev, MOUSE_MOVE);
            break;
        case HOST_EVENT_WHEEL:
            wheel_event(ev);
            break;
        case HOST_EVENT_RESIZE:
            w16_host_resize(ev.window, ev.w, ev.h);
            break;
        case HOST_EVENT_EXPOSE: {
            RECT r = {ev.x, ev.y, ev.x + ev.w, ev.y + ev.h};
            w16_host_expose(ev.window, &r);
            break;
        }
        case HOST_EVENT_FOCUS:
            w16_host_focus(ev.window, ev.focus != 0);
            break;
        case HOST_EVENT_CLOSE:
            // WM_CLOSE is posted, not sent, so it arrives in message-loop order.
            if (HWND w = w16_by_host_id(ev.window)) PostMessage(w, WM_CLOSE, 0, 0);
            break;
        case HOST_EVENT_END_SESSION:
            end_session();
            break;
        case HOST_EVENT_DROP_FILES:
            cursor = {ev.x, ev.y};
            sync_modifiers(ev.mods);
            w16_drop_files(cursor, ev.files, ev.file_count);
            break;
        case HOST_EVENT_END_OF_INPUT:
            input_ended = true;
            queue_input(make_msg(nullptr, WM_INPUTFAILED, 0, 0), INPUT_FIXED);
            break;
        case HOST_EVENT_RESTORE:
            if (HWND w = w16_by_host_id(ev.window)) ShowWindow(w, SW_RESTORE);
            break;
        case HOST_EVENT_INTERRUPT:
            // An interrupt from outside is Ctrl-Break typed.
            sync_modifiers(HOST_MOD_CTRL);
            key_event(true, VK_CANCEL, -1, 0, false);
            key_event(false, VK_CANCEL, -1, 0, false);
            sync_modifiers(0);
            break;
        case HOST_EVENT_PASTE:
            // Routed as keys are, after those typed before it.
            queue_input(make_msg(nullptr, WM_PASTE, 0, 0), INPUT_KEY);
            break;
        case HOST_EVENT_CHILD:
            // A started program ended: a waiting GetMessage returns.
            if (kernel_reap_tasks()) posted.push_back(make_msg(nullptr, WM_NULL, 0, 0));
            break;
    }
}

// Takes the host's pending events without waiting.
void pump() {
    const HostBackend* host = host_get();
    HostEvent ev;
    while (input.size() < INPUT_PUMP_LIMIT && host->next_event(0, &ev)) handle_event(ev);
}

// Milliseconds until the first timer a retrieval could take is due; -1: none.
int timer_wait(HWND filter, UINT min, UINT max) {
    if (!in_range(WM_TIMER, min, max)) return -1;
    DWORD now = host_time_ms();
    int wait = -1;
    for (const Timer& t : timers) {
        if (filter && t.hwnd != filter) continue;
        int32_t left = (int32_t)(t.due - now);
        // An overdue timer gives 0, so the host does not block.
        if (left < 0) left = 0;
        if (wait < 0 || left < wait) wait = left;
    }
    return wait;
}

// Keeps GetMessage from queueing a second WM_INPUTFAILED while one still waits.
bool input_failed_queued() {
    for (const InputEntry& e : input)
        if (e.msg.message == WM_INPUTFAILED) return true;
    return false;
}

bool timer_exists(HWND hwnd, UINT id) {
    for (const Timer& t : timers)
        if (t.hwnd == hwnd && t.id == id) return true;
    return false;
}

}  // namespace

BOOL InitApp(HINSTANCE) {
    host_select();
    return 1;
}

BOOL user_app_initialized() { return host_current() != nullptr; }

void user_set_utf8_text(BOOL on) { host_set_utf8_text(on != 0); }

void user_keyboard_closed() { host_keyboard_closed(); }

BOOL user_has_selection() {
    const HostBackend* host = host_get();
    // Both host hooks must exist before asking whether there is a selection.
    return host->has_selection && host->selection_put && host->has_selection();
}

void user_set_selection(const char* text, int32_t len) {
    if (user_has_selection()) host_get()->selection_put(text, len);
}

void user_offer_selection(void (*render)()) {
    if (!user_has_selection()) return;
    const HostBackend* host = host_get();
    // Without an offer hook, the text is rendered at once.
    if (host->selection_offer) host->selection_offer(render);
    else render();
}

BOOL user_can_minimise() {
    const HostBackend* host = host_get();
    // A host without the hook counts as able to minimise.
    return !host->can_minimise || host->can_minimise();
}

BOOL user_picture_stays() { return host_get()->picture_stays != 0; }

BOOL user_has_text_cursor() { return host_get()->text_cursor != nullptr; }

void user_set_text_cursor(HWND hwnd, int32_t x, int32_t y, int shape, BOOL blink) {
    const HostBackend* host = host_get();
    if (!host->text_cursor) return;
    // A missing or dead window hides the text cursor.
    if (!hwnd || !w16_is_window(hwnd)) shape = USER_CURSOR_HIDDEN;
    static_assert((int)USER_CURSOR_BAR == (int)HOST_CURSOR_BAR && (int)USER_CURSOR_UNDERLINE == (int)HOST_CURSOR_UNDERLINE,
                  "the shapes are the host's");
    host->text_cursor(hwnd && shape != USER_CURSOR_HIDDEN ? hwnd->id : 0, x, y, (int16_t)shape, (int16_t)(blink != 0));
}

void w16_queue_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Queued in order with the other input and never re-routed.
    queue_input(make_msg(hwnd, message, wparam, lparam), INPUT_FIXED);
}

// Pointer and key entries get their window only when routed, so only fixed input entries name the
// window.
void w16_forget_window(HWND hwnd) {
    posted.erase(std::remove_if(posted.begin(), posted.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                 posted.end());
    input.erase(std::remove_if(input.begin(), input.end(),
                               [hwnd](const InputEntry& e) { return e.kind == INPUT_FIXED && e.msg.hwnd == hwnd; }),
                input.end());
    timers.erase(std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
    if (capture == hwnd) capture = nullptr;
    if (w16_focus == hwnd) w16_focus = nullptr;
    if (w16_active == hwnd) w16_active = nullptr;
}

void w16_set_focus_internal(HWND hwnd) {
    if (hwnd == w16_focus) return;
    HWND old = w16_focus;
    // w16_focus changes before WM_KILLFOCUS is sent. The old window sees the new focus, and the
    // check below notices if its handler moved the focus again.
    w16_focus = hwnd;
    if (old && w16_is_window(old)) SendMessage(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (hwnd && w16_focus == hwnd && w16_is_window(hwnd)) SendMessage(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
}

// ---- Retrieving and sending ----

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
    // Loops until a message matches. Returns 0 only for WM_QUIT.
    const HostBackend* host = host_get();
    for (;;) {
        pump();
        if (find_message(msg, hwnd, min, max, true)) {
            message_time = msg->time;
            return msg->message != WM_QUIT;
        }
        // The host is asked to wait no longer than until the first timer that could be retrieved
        // is due.
        int wait = timer_wait(hwnd, min, max);
        // Nothing can come any more: the failure to read input is given again
        // rather than waiting for ever.
        if (wait < 0 && input_ended && !hwnd && in_range(WM_INPUTFAILED, min, max) &&
            kernel_running_tasks() == 0 && !input_failed_queued()) {
            queue_input(make_msg(nullptr, WM_INPUTFAILED, 0, 0), INPUT_FIXED);
            continue;
        }
        HostEvent ev;
        if (host->next_event(wait, &ev)) handle_event(ev);
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    pump();
    if (!find_message(msg, hwnd, min, max, remove & PM_REMOVE)) return 0;
    // Only a removed message sets the time GetMessageTime reports.
    if (remove & PM_REMOVE) message_time = msg->time;
    return 1;
}

// Returns 1 when it posts a character. The character goes to the front of the posted queue, so it
// is the next message retrieved.
BOOL TranslateMessage(const MSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    int vk = (int)(msg->wParam & 0xFF);
    if (is_modifier(vk)) return 0;
    bool sys = msg->message == WM_SYSKEYDOWN;
    // The message's scan field gives the slot store_key_info filled when it was retrieved.
    const KeyInfo& info = key_infos[(msg->lParam >> 16) & 0xFF];
    bool known = info.vk == vk;
    // Modifiers are read as of the message last removed, not as of the host now.
    bool shift = down(sync_keys, VK_SHIFT), ctrl = down(sync_keys, VK_CONTROL);
    bool alt = down(sync_keys, VK_MENU);

    auto post_char = [&](size_t at, UINT message, int c) {
        MSG m = *msg;
        m.message = message;
        m.wParam = (WPARAM)(uint8_t)c;
        posted.insert(posted.begin() + (long)at, m);
    };

    // With Ctrl down, a dead key makes an ordinary character instead.
    if (known && info.dead && !ctrl) {
        pending_dead = info.dead;
        post_char(0, sys ? WM_SYSDEADCHAR : WM_DEADCHAR, info.dead);
        return 1;
    }
    // When the slot was reused, -1 is passed instead of the host's character.
    int c = w16_key_char(vk, known ? info.ch : -1, shift, ctrl, alt);
    UINT char_message = sys ? WM_SYSCHAR : WM_CHAR;
    // The accent is used up by the next key down even if that key makes no character. In that case
    // nothing is posted.
    if (pending_dead) {
        int accent = pending_dead;
        pending_dead = 0;
        if (c < 0) return 0;
        int composed = w16_compose(accent, c);
        if (composed >= 0) {
            post_char(0, char_message, composed);
        } else if (vk == VK_SPACE) {
            post_char(0, char_message, accent);
        } else {
            // With no composed form, the accent and then the character are posted, at positions 0
            // and 1.
            post_char(0, char_message, accent);
            post_char(1, char_message, c);
        }
        return 1;
    }
    if (c < 0) return 0;
    post_char(0, char_message, c);
    return 1;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg->message == WM_TIMER && msg->lParam) {
        // A callback runs only while its timer still exists.
        if (!timer_exists(msg->hwnd, (UINT)msg->wParam)) return 0;
        ((TIMERPROC)msg->lParam)(msg->hwnd, WM_TIMER, (UINT)msg->wParam, host_time_ms());
        return 0;
    }
    if (!msg->hwnd || !w16_is_window(msg->hwnd) || !msg->hwnd->cls) return 0;
    return msg->hwnd->cls->wc.lpfnWndProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // A null window is allowed and posts a message for the loop itself.
    if (hwnd && !w16_is_window(hwnd)) return 0;
    posted.push_back(make_msg(hwnd, message, wparam, lparam));
    return 1;
}

void PostQuitMessage(int code) { PostMessage(nullptr, WM_QUIT, (WPARAM)code, 0); }

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The window procedure is called directly, bypassing the queues.
    if (!w16_is_window(hwnd) || !hwnd->cls) return 0;
    return hwnd->cls->wc.lpfnWndProc(hwnd, message, wparam, lparam);
}

LONG GetMessageTime() { return (LONG)message_time; }

// ---- Keyboard and mouse ----

int16_t GetKeyState(int vk) {
    uint8_t v = sync_keys[vk & 0xFF];
    // E.g. a key that is down and toggled, byte 0x81, gives 0xFF81 (negative). A key that is up
    // but toggled gives 1.
    return (int16_t)(((v & 0x80) ? 0xFF80 : 0) | (v & 1));
}

HWND SetCapture(HWND hwnd) {
    HWND old = capture;
    // A window that does not exist clears the capture and reports the old one.
    capture = w16_is_window(hwnd) ? hwnd : nullptr;
    return old;
}

void ReleaseCapture() { capture = nullptr; }

HWND GetCapture() { return capture; }

BOOL GetCursorPos(POINT* pt) {
    *pt = cursor;
    return 1;
}

BOOL SetCursorPos(int32_t x, int32_t y) {
    cursor = {x, y};
    host_get()->set_pointer(x, y);
    return 1;
}

int ShowCursor(BOOL show) {
    int before = cursor_count;
    cursor_count += show ? 1 : -1;
    // The host hears only when the count crosses 0. E.g. 0 to -1 hides the pointer, but -1 to -2
    // makes no call.
    if ((before >= 0) != (cursor_count >= 0)) host_get()->show_pointer(cursor_count >= 0);
    return cursor_count;
}

// ---- Timers ----

UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc) {
    if (hwnd && !w16_is_window(hwnd)) return 0;
    UINT elapse = std::max(elapse_ms, TIMER_MIN_MS);
    DWORD due_at = host_time_ms() + elapse;
    // A window timer with the same id is reset in place and keeps the caller's id.
    if (hwnd) {
        for (Timer& t : timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = due_at;
                return id;
            }
        }
    } else {
        // Without a window the caller's id is ignored: a fresh one is taken, skipping 0 and ids in
        // use.
        do {
            id = next_timer_id++;
            if (next_timer_id == 0) next_timer_id = 1;
        } while (id == 0 || timer_exists(nullptr, id));
    }
    timers.push_back(Timer{hwnd, id, elapse, proc, due_at});
    return id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    for (size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].hwnd == hwnd && timers[i].id == id) {
            timers.erase(timers.begin() + (long)i);
            return 1;
        }
    }
    return 0;
}

// Timers, focus, the pointer count and the timer id counter are left as they are.
void w16_reset_input() {
    posted.clear();
    input.clear();
    memset(key_infos, 0, sizeof key_infos);
    key_info_next = 1;
    memset(sync_keys, 0, sizeof sync_keys);
    memset(async_keys, 0, sizeof async_keys);
    pending_dead = 0;
    buttons_down = 0;
    capture = nullptr;
    input_ended = false;
}
