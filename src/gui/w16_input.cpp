// Input of the Windows backend: key presses and characters turned into the
// bytes of the input buffer (special keys as 0x9B and their two-character
// code), mouse presses with the middle-button emulation, scrollbar
// messages, dropped files and hiding the pointer while typing.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/termcodes.h"
#include "gui/w16_private.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "os/os_services.h"
#include "util/memory.h"

#define CTRL_C 3
#define CTRL_HAT 30
#define CTRL_UNDERSCORE 31

// The keys that give a key code of their own, or a plain byte that must
// not go through the translation to characters.
struct SpecialKey {
    int vk;
    char code[2];
};

static const SpecialKey special_keys[] = {
    {VK_UP, {'k', 'u'}},       {VK_DOWN, {'k', 'd'}},     {VK_LEFT, {'k', 'l'}},       {VK_RIGHT, {'k', 'r'}},
    {VK_F1, {'k', '1'}},       {VK_F1 + 1, {'k', '2'}},   {VK_F1 + 2, {'k', '3'}},     {VK_F1 + 3, {'k', '4'}},
    {VK_F1 + 4, {'k', '5'}},   {VK_F1 + 5, {'k', '6'}},   {VK_F1 + 6, {'k', '7'}},     {VK_F1 + 7, {'k', '8'}},
    {VK_F1 + 8, {'k', '9'}},   {VK_F10, {'k', ';'}},      {VK_F10 + 1, {'F', '1'}},    {VK_F10 + 2, {'F', '2'}},
    {VK_F10 + 3, {'F', '3'}},  {VK_F10 + 4, {'F', '4'}},  {VK_F10 + 5, {'F', '5'}},    {VK_F10 + 6, {'F', '6'}},
    {VK_F10 + 7, {'F', '7'}},  {VK_F10 + 8, {'F', '8'}},  {VK_F10 + 9, {'F', '9'}},    {VK_F10 + 10, {'F', 'A'}},
    {VK_F10 + 11, {'F', 'B'}}, {VK_F10 + 12, {'F', 'C'}}, {VK_F10 + 13, {'F', 'D'}},   {VK_F24, {'F', 'E'}},
    {VK_HELP, {'%', '1'}},     {VK_BACK, {'k', 'b'}},     {VK_INSERT, {'k', 'I'}},     {VK_DELETE, {'k', 'D'}},
    {VK_HOME, {'k', 'h'}},     {VK_END, {'@', '7'}},      {VK_PRIOR, {'k', 'P'}},      {VK_NEXT, {'k', 'N'}},
    {VK_PRINT, {'%', '9'}},    {VK_ADD, {'K', '6'}},      {VK_SUBTRACT, {'K', '7'}},   {VK_DIVIDE, {'K', '8'}},
    {VK_MULTIPLY, {'K', '9'}}, {VK_SEPARATOR, {'K', 'A'}}, {VK_SPACE, {' ', 0}},       {VK_TAB, {'\t', 0}},
    {VK_ESCAPE, {0x1b, 0}},    {10, {'\n', 0}},           {VK_RETURN, {'\r', 0}},
};

static int key_down(int vk) { return GetKeyState(vk) < 0; }

// The modifier prefix (when any remain) and the key, as input bytes.
static void add_key(int key, int modifiers) {
    uint8_t bytes[6];
    int n = 0;
    if (modifiers) {
        bytes[n++] = KEY_GUI_LEAD;
        bytes[n++] = KEY_SUB_MODIFIER;
        bytes[n++] = (uint8_t)modifiers;
    }
    if (key < 512) {
        bytes[n++] = (uint8_t)key;
    } else {
        bytes[n++] = KEY_GUI_LEAD;
        bytes[n++] = (uint8_t)KEY_B1(key);
        bytes[n++] = (uint8_t)KEY_B2(key);
    }
    gx_add_to_input((const char*)bytes, n);
}

// A code of the special-key table as a key value: 254 stands for the byte
// 0x80 and 255 for NUL.
static int table_key(const char* code) {
    uint8_t c0 = (uint8_t)code[0], c1 = (uint8_t)code[1];
    if (c0 == 254) return KEY_LEAD;
    if (c0 == 255) return KEY_NUL;
    return KEY_CODE(c0, c1);
}

int w16_key_down(const MSG* msg) {
    int vk = (int)(msg->wParam & 0xFF);
    if (w16.dead_key_pending && vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) {
        w16.dead_key_pending = FALSE;
        // After a dead key only a letter can combine: anything else gives
        // the accent itself, and then the key again.
        if (vk < 'A' || vk > 'Z' || key_down(VK_CONTROL)) {
            MSG space = *msg;
            space.wParam = VK_SPACE;
            space.lParam = 1;
            TranslateMessage(&space);
            if (vk != VK_SPACE) PostMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
    }

    if (vk == VK_CANCEL) {
        // Ctrl-Break interrupts whatever runs.
        tc_input_discard();
        main_flags.interrupt_pending = TRUE;
        char c = CTRL_C;
        gx_add_to_input(&c, 1);
    }

    for (const SpecialKey& k : special_keys) {
        if (k.vk != vk || (vk == VK_SPACE && key_down(VK_MENU))) continue;
        int modifiers = 0;
        if (key_down(VK_SHIFT)) modifiers |= MOD_SHIFT;
        if (key_down(VK_CONTROL)) modifiers |= MOD_CTRL;
        if (key_down(VK_MENU)) modifiers |= MOD_ALT;
        int key = key_fold_modifiers(table_key(k.code), &modifiers);
        add_key(key, modifiers);
        return FALSE;
    }

    if (!key_down(VK_CONTROL) || key_down(VK_SHIFT) || key_down(VK_MENU)) {
        TranslateMessage(msg);
    } else if (vk == '6') {
        char c = CTRL_HAT;
        gx_add_to_input(&c, 1);
    } else if (vk == VK_OEM_MINUS) {
        char c = CTRL_UNDERSCORE;
        gx_add_to_input(&c, 1);
    } else {
        TranslateMessage(msg);
    }
    return FALSE;
}

void w16_char(int c) {
    if (c == CTRL_C && !map_state.ctrl_c_mapped) {
        tc_input_discard();
        main_flags.interrupt_pending = TRUE;
    }
    char b = (char)c;
    gx_add_to_input(&b, 1);
}

void w16_paste() { add_key(KEY_PASTE, 0); }

void w16_sys_char(int c) {
    int modifiers = MOD_ALT;
    if (key_down(VK_SHIFT)) modifiers |= MOD_SHIFT;
    if (key_down(VK_CONTROL)) modifiers |= MOD_CTRL;
    int key = key_fold_modifiers(c, &modifiers);
    // Shift is part of a character such as "(" already.
    if (key < 0x100 && !isalpha(key)) modifiers &= ~MOD_SHIFT;
    if ((modifiers & MOD_ALT) && key < 0x100) {
        key |= 0x80;
        modifiers &= ~MOD_ALT;
    }
    add_key(key, modifiers);
}

// ---- Mouse ----

int w16_mouse_modifiers(WPARAM keys) {
    int modifiers = 0;
    if (keys & MK_SHIFT) modifiers |= GX_MOUSE_SHIFT;
    if (keys & MK_CONTROL) modifiers |= GX_MOUSE_CTRL;
    if (key_down(VK_MENU)) modifiers |= GX_MOUSE_ALT;
    return modifiers;
}

// The press held back, now given to the GUI (never as a repeated click).
static void send_held_press() {
    if (w16.held_button < 0) return;
    int button = w16.held_button;
    w16.held_button = -1;
    gx_queue_mouse_event(button, w16.held_x, w16.held_y, FALSE, w16.held_modifiers);
}

void w16_mouse_press(int button, int32_t x, int32_t y, WPARAM keys) {
    LONG now = GetMessageTime();
    int within = (int32_t)(now - w16.last_press_time) < p_mousetime;
    int modifiers = w16_mouse_modifiers(keys);
    if (within && ((button == GX_MOUSE_LEFT && w16.held_button == GX_MOUSE_RIGHT) ||
                   (button == GX_MOUSE_RIGHT && w16.held_button == GX_MOUSE_LEFT))) {
        // Left and right together are the middle button.
        gx_queue_mouse_event(GX_MOUSE_RELEASE, x, y, FALSE, 0);
        w16.held_button = -1;
        gx_queue_mouse_event(GX_MOUSE_MIDDLE, x, y, FALSE, modifiers);
    } else if (within || (button == GX_MOUSE_RIGHT && p_mousemodel && strncmp(p_mousemodel, "popup", 5) == 0)) {
        send_held_press();
        gx_queue_mouse_event(button, x, y, within, modifiers);
    } else {
        // Held back until the pointer moves, the button is released or
        // another press comes: left and right may yet become middle.
        send_held_press();
        w16.held_button = (int16_t)button;
        w16.held_x = x;
        w16.held_y = y;
        w16.held_modifiers = (int16_t)modifiers;
    }
    w16.last_press_time = now;
}

void w16_mouse_move_or_release(UINT message, int32_t x, int32_t y, WPARAM keys) {
    send_held_press();
    int modifiers = w16_mouse_modifiers(keys);
    if (message == WM_MOUSEMOVE) {
        if (!(keys & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON))) {
            gx_mouse_moved(y);
            return;
        }
        // While a button is held the pointer belongs to the text area.
        SetCapture(w16.text_area);
        gx_queue_mouse_event(GX_MOUSE_DRAG, x, y, FALSE, modifiers);
    } else {
        ReleaseCapture();
        gx_queue_mouse_event(GX_MOUSE_RELEASE, x, y, FALSE, modifiers);
    }
}

void w16_mouse_wheel(WPARAM wparam, LPARAM lparam) {
    POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ScreenToClient(w16.text_area, &p);
    int16_t delta = (int16_t)(wparam >> 16);
    // Away from the user is <MouseDown> (the text comes down), towards
    // the user <MouseUp>; one key for each step.
    for (int steps = delta / WHEEL_DELTA; steps > 0; --steps)
        gx_queue_mouse_event(GX_MOUSE_X1, p.x, p.y, FALSE, w16_mouse_modifiers(wparam));
    for (int steps = -delta / WHEEL_DELTA; steps > 0; --steps)
        gx_queue_mouse_event(GX_MOUSE_X2, p.x, p.y, FALSE, w16_mouse_modifiers(wparam));
}

int w16_pointer_filter(HWND hwnd, UINT message, LPARAM lparam) {
    static HWND last_hwnd;
    static LPARAM last_lparam = -1;
    switch (message) {
        case WM_MOUSEMOVE:
            if (hwnd == last_hwnd && lparam == last_lparam) return TRUE;
            last_hwnd = hwnd;
            last_lparam = lparam;
            w16.last_pointer = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            w16_hide_mouse(FALSE);
            break;
        case WM_KEYUP:
        case WM_CHAR:
            if (p_mousehide) w16_hide_mouse(TRUE);
            break;
        case WM_KILLFOCUS:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONUP:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
            w16_hide_mouse(FALSE);
            break;
    }
    return FALSE;
}

// ---- Scrollbars ----

void w16_scroll_message(HWND control, UINT code, int32_t pos) {
    Scrollbar* sb = gx_find_scrollbar((uintptr_t)control);
    if (!sb) return;
    int32_t value = sb->value;
    int32_t page = sb->size - 2 > 1 ? sb->size - 2 : 1;
    int dragging = FALSE;
    switch (code) {
        case SB_LINEUP: value -= 1; break;
        case SB_LINEDOWN: value += 1; break;
        case SB_PAGEUP: value -= page; break;
        case SB_PAGEDOWN: value += page; break;
        case SB_THUMBTRACK:
            value = pos;
            dragging = TRUE;
            break;
        case SB_TOP: value = 0; break;
        case SB_BOTTOM: value = sb->max; break;
        case SB_ENDSCROLL: value = GetScrollPos(control, SB_CTL); break;
        default: return;
    }
    if (value < 0) value = 0;
    SetScrollPos(control, SB_CTL, value, TRUE);
    if (Window* w = sb->window) {
        // The window's other scrollbar shows the same place.
        Scrollbar* other = sb == &w->scrollbars[GX_SB_LEFT] ? &w->scrollbars[GX_SB_RIGHT] : &w->scrollbars[GX_SB_LEFT];
        if (other->handle) SetScrollPos((HWND)other->handle, SB_CTL, value, TRUE);
    }
    w16.scrollbar_busy = TRUE;
    gx_scrollbar_event(sb, value, dragging);
    w16.scrollbar_busy = FALSE;
}

// ---- Dropped files ----

// The names of the dropped files, made absolute, go to the GUI core, which
// decides what dropping them does.
void w16_drop(HDROP drop) {
    int count = (int)DragQueryFile(drop, 0xFFFF, nullptr, 0);
    char** names = (char**)mem_alloc((count + 1) * (int32_t)sizeof(char*), TRUE);
    int n = 0;
    for (int i = 0; names && i < count; ++i) {
        char name[NAME_BUFFER_SIZE + 1];
        char full[NAME_BUFFER_SIZE];
        DragQueryFile(drop, (UINT)i, name, sizeof name);
        os_absolute_name(name, full, sizeof full, FALSE);
        if (char* copy = text_save(full)) names[n++] = copy;
    }
    DragFinish(drop);
    gx_drop_files(names, n, GetKeyState(VK_SHIFT) < 0, key_down(VK_CONTROL));
    w16.activate_after_drop = TRUE;
}
