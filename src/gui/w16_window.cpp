// The Windows backend: the frame window "Kez W16 GUI" with its text area
// and scrollbars, drawing cells in the text area's own DC, the message loop,
// waiting for input, the blink timer and the two window procedures.
#include <chrono>
#include <thread>
#include <unordered_map>

#include "display/highlight.h"
#include "display/termcodes.h"
#include "gui/gui_above.h"
#include "gui/gui_cursor.h"
#include "gui/w16_private.h"

// The backend's one shared state. As a global it starts zeroed, so every handle is null and every
// flag FALSE until w16_init sets them.
W16State w16;
// Set when the keyboard's input ends (WM_INPUTFAILED sent to no window). Both waiting loops stop
// on it, so a wait with no timer still returns.
int16_t w16_input_ended;

extern int16_t gx_writing;

// Shown state of the scrollbar controls, so that only changes are sent.
static std::unordered_map<uintptr_t, int16_t>& scrollbar_shown = *new std::unordered_map<uintptr_t, int16_t>;

// Pixel position of a cell's left edge, with the product taken in int32_t. Column 3 with
// cell_width 8 and border 0 gives x 24.
static int32_t cell_x(int col) { return (int32_t)col * gui.cell_width + gui.border; }
// Pixel position of a cell's top edge. Row 2 with cell_height 16 gives y 32.
static int32_t cell_y(int row) { return (int32_t)row * gui.cell_height + gui.border; }

// ---- Creation and exit ----

static int register_class(const char* name, UINT style, WNDPROC proc, HBRUSH brush, HICON icon) {
    WNDCLASS wc;
    // A class that is already registered is reused as it is, so its brush, icon and procedure stay
    // those of its first registration.
    if (GetClassInfo(w16.instance, name, &wc)) return OK;
    // Zeroed so that the fields not set below, such as the menu name and extra bytes, are empty.
    wc = WNDCLASS{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = w16.instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = brush;
    wc.lpszClassName = name;
    return RegisterClass(&wc) ? OK : FAIL;
}

// The order matters. The frame class and window come first because the text area and the
// scrollbars are its children, and the own DC can be taken only once the text area exists. On a
// failure it returns FAIL at once, and what was already created is released by w16_exit.
int w16_init() {
    InitApp(w16.instance);
    // -1: no press is held back for the middle-button emulation.
    w16.held_button = -1;
    w16.last_press_time = 0;
    // Until w16_set_bg_color has run once, the DC's background is unknown, so that first call
    // always reaches SetBkColor.
    w16.dc_bg_known = FALSE;
    // The class keeps its brush for the whole run.
    static HBRUSH frame_brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    w16.frame_brush = frame_brush;
    if (register_class("Kez", 0, w16_frame_proc, w16.frame_brush, LoadIcon(w16.instance, "KezIcon")) == FAIL)
        return FAIL;
    // The 100x100 size is only a start; w16_size_window later gives the frame its size from the
    // cell grid.
    w16.frame = CreateWindow("Kez", "Kez W16 GUI", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                             nullptr, nullptr, w16.instance, nullptr);
    if (!w16.frame) return FAIL;
    // CS_OWNDC gives the text area a DC of its own that keeps its colours and mode between calls.
    // That is why the DC is taken once here and kept in w16.dc.
    if (register_class("KezTextArea", CS_OWNDC, w16_text_area_proc, nullptr, nullptr) == FAIL) return FAIL;
    w16.text_area = CreateWindow("KezTextArea", "Kez text area", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, w16.frame,
                                 nullptr, w16.instance, nullptr);
    if (!w16.text_area) return FAIL;
    w16.dc = GetDC(w16.text_area);
    // In opaque mode each TextOut fills its cells with the background colour, so text drawn over
    // old text needs no clearing first.
    SetBkMode(w16.dc, OPAQUE);
    DragAcceptFiles(w16.frame, TRUE);
    // With no border, cell (0,0) starts at the corner of the text area's client area.
    gui.border = 0;
    gui.sb_width = (int16_t)GetSystemMetrics(SM_CXVSCROLL);
    gui.sb_height = (int16_t)GetSystemMetrics(SM_CYHSCROLL);

    // The system's window colours are stored as the defaults before gx_default_colors runs.
    gui.default_fg_color = (GuiColor)GetSysColor(COLOR_WINDOWTEXT);
    gui.default_bg_color = (GuiColor)GetSysColor(COLOR_WINDOW);
    gx_default_colors();
    // RegisterClipboardFormat returns the same id for the same name in every program, so other
    // instances share this format.
    w16.clip_format = RegisterClipboardFormat(W16_CLIP_FORMAT_NAME);
    return OK;
}

void w16_open() { ShowWindow(w16.frame, SW_SHOWNORMAL); }

// The DC belongs to the text area, so it is released before that window is destroyed.
void w16_exit() {
    if (w16.text_area && w16.dc) ReleaseDC(w16.text_area, w16.dc);
    w16.dc = nullptr;
    // While destroying is set, WM_DESTROY does not report this as the user closing the window
    // through gx_window_closed.
    w16.destroying = TRUE;
    // Destroying the frame also destroys its child windows, the text area and the scrollbars.
    if (w16.frame) DestroyWindow(w16.frame);
    w16.destroying = FALSE;
    w16.frame = w16.text_area = nullptr;
    if (w16.text_font) DeleteObject(w16.text_font);
    w16.text_font = nullptr;
    gui.text_font = 0;
    // The scrollbar handles died with the frame. Dropping their shown states keeps a later control
    // with a reused handle value from finding a stale entry.
    scrollbar_shown.clear();
}

// ---- Size and place ----

void w16_get_screen_size(int32_t* width, int32_t* height) {
    *width = GetSystemMetrics(SM_CXSCREEN) - 2 * GetSystemMetrics(SM_CXFRAME);
    *height = GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION);
}

// width and height are the client area; the borders and caption are added to them. A 640x400
// client with 4-pixel frames and a 20-pixel caption gives 640+8 = 648 by 400+20+8 = 428.
void w16_size_window(int32_t width, int32_t height, int32_t min_width, int32_t min_height, int32_t base_width,
                     int32_t base_height) {
    if (!w16.frame) return;
    int32_t win_w = width + 2 * GetSystemMetrics(SM_CXFRAME);
    int32_t win_h = height + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    WINDOWPLACEMENT wp;
    // rcNormalPosition is the restored position, and it stays valid while the frame is minimised
    // or maximised.
    GetWindowPlacement(w16.frame, &wp);
    int32_t x = wp.rcNormalPosition.left, y = wp.rcNormalPosition.top;
    // Kept on the screen: not past its right or bottom edge, not left of
    // or above it.
    int32_t screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    if (x + win_w > screen_w) x = screen_w - win_w;
    if (y + win_h > screen_h) y = screen_h - win_h;
    // The left and top checks come last. A window larger than the screen therefore ends at 0,0 and
    // hangs over the right or bottom edge, with its caption still on the screen.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    user_set_size_hints(w16.frame, min_width, min_height, base_width, base_height, gui.cell_width, gui.cell_height);
    SetWindowPos(w16.frame, nullptr, x, y, win_w, win_h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Screen coordinates of the frame's outer top-left corner, borders included. Returns FAIL when
// there is no frame.
int w16_get_window_pos(int32_t* x, int32_t* y) {
    RECT r;
    if (!w16.frame || !GetWindowRect(w16.frame, &r)) return FAIL;
    *x = r.left;
    *y = r.top;
    return OK;
}

void w16_set_window_pos(int32_t x, int32_t y) {
    // SWP_NOSIZE makes the 0,0 size ignored, so only the position changes.
    if (w16.frame) SetWindowPos(w16.frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void w16_position_text_area(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w16.text_area) SetWindowPos(w16.text_area, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void w16_iconify() {
    if (w16.frame) ShowWindow(w16.frame, SW_MINIMIZE);
}

void w16_set_title(const char* title) {
    if (w16.frame) SetWindowText(w16.frame, title);
}

// ---- Scrollbars ----

void w16_create_scrollbar(Scrollbar* sb, int vertical) {
    // Each scrollbar is a standard SCROLLBAR child of the frame. It is created without WS_VISIBLE,
    // so it stays hidden until w16_show_scrollbar shows it.
    HWND h = CreateWindow("SCROLLBAR", "Scrollbar", WS_CHILD | (vertical ? SBS_VERT : SBS_HORZ), 0, 0, 10, 10,
                          w16.frame, nullptr, w16.instance, nullptr);
    sb->handle = (uintptr_t)h;
    // Recorded as hidden, matching the new control, so the first call that shows it is not
    // skipped.
    if (h) scrollbar_shown[sb->handle] = FALSE;
}

void w16_destroy_scrollbar(Scrollbar* sb) {
    if (!sb->handle) return;
    DestroyWindow((HWND)sb->handle);
    // Its shown state goes with it, so a later control that gets the same handle value starts
    // fresh.
    scrollbar_shown.erase(sb->handle);
    sb->handle = 0;
}

void w16_position_scrollbar(Scrollbar* sb, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!sb->handle) return;
    SetWindowPos((HWND)sb->handle, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // The text area is painted again from the screen: a bar that moved or
    // changed its size may have covered or uncovered any of it.
    if (w16.text_area) InvalidateRect(w16.text_area, nullptr, FALSE);
}

void w16_show_scrollbar(Scrollbar* sb, int show) {
    if (!sb->handle) return;
    // For a handle not seen before, operator[] adds an entry of 0, which counts as hidden.
    int16_t& shown = scrollbar_shown[sb->handle];
    // Only a change reaches ShowScrollBar; asking again for the current state does nothing.
    if (shown == (show ? 1 : 0)) return;
    shown = show ? 1 : 0;
    ShowScrollBar((HWND)sb->handle, SB_CTL, show);
}

void w16_set_scrollbar(Scrollbar* sb, int32_t value, int32_t max) {
    if (!sb->handle) return;
    // The range is set without a redraw and the position with one, so the bar is drawn only once.
    SetScrollRange((HWND)sb->handle, SB_CTL, 0, max, FALSE);
    SetScrollPos((HWND)sb->handle, SB_CTL, value, TRUE);
}

// ---- Drawing ----

void w16_set_fg_color(GuiColor colour) {
    if (w16.dc) SetTextColor(w16.dc, (COLORREF)colour);
}

void w16_set_bg_color(GuiColor colour) {
    // SetBkColor is skipped when the DC already has this colour. dc_bg_known covers the first
    // call, when dc_bg holds no colour that was ever set.
    if (!w16.dc || (w16.dc_bg_known && w16.dc_bg == colour)) return;
    SetBkColor(w16.dc, (COLORREF)colour);
    w16.dc_bg = colour;
    w16.dc_bg_known = TRUE;
}

void w16_draw_string(int row, int col, const char* text, int len, int flags) {
    // With no dx array each byte takes one cell, so the cell count equals the byte count.
    w16_draw_cells(row, col, text, len, nullptr, len, flags);
}

// Draws len bytes from the cell's corner. With dx, the advance of each character is given, so
// characters of any width stay in their cells. cells is how many cells the text covers, and it
// sets the underline's length.
void w16_draw_cells(int row, int col, const char* text, int len, const int* dx, int cells, int flags) {
    if (!w16.dc || len <= 0) return;
    int32_t x = cell_x(col), y = cell_y(row);
    if (dx)
        ExtTextOut(w16.dc, x, y, 0, nullptr, text, (UINT)len, dx);
    else
        TextOut(w16.dc, x, y, text, len);
    len = cells;
    if (flags & GX_DRAW_UNDERLINE) {
        // The underline uses the current text colour, so it matches the string just drawn.
        HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(w16.dc));
        HGDIOBJ old = SelectObject(w16.dc, pen);
        // The underline goes on the cell's bottom pixel row: for y 32 and cell_height 16 it is at
        // y 47.
        int32_t bottom = y + gui.cell_height - 1;
        MoveToEx(w16.dc, x, bottom, nullptr);
        LineTo(w16.dc, x + len * gui.cell_width, bottom);
        // The old pen is selected back in before the new pen is deleted, because a pen still
        // selected into the DC must not be deleted.
        SelectObject(w16.dc, old);
        DeleteObject(pen);
    }
}

void w16_clear_block(int row1, int col1, int row2, int col2) {
    if (!w16.dc) return;
    // Inclusive cell ranges become a RECT whose right and bottom edges are one past the last cell.
    // Columns 2..4 with cell_width 8 give left 16 and right 40+1 = 41.
    RECT r = {cell_x(col1), cell_y(row1), cell_x(col2 + 1) + 1, cell_y(row2 + 1)};
    w16_set_bg_color(gui.bg_color);
    // ExtTextOut with ETO_OPAQUE and no text just fills the rectangle with the background colour
    // set on the line above.
    ExtTextOut(w16.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void w16_clear_all() {
    if (!w16.dc) return;
    RECT r;
    GetClientRect(w16.text_area, &r);
    w16_set_bg_color(gui.bg_color);
    ExtTextOut(w16.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The rows row..bottom of the scroll region move by `rows` (negative: up).
static void scroll_region(int row, int rows) {
    // The region spans all columns, from row down to the bottom of the scroll region. Rows below
    // scroll_bot do not move.
    RECT r = {0, cell_y(row), cell_x(gui.grid_cols), cell_y(gui.scroll_bot + 1)};
    // The scroll rectangle and the clip rectangle are the same, so nothing moves in from outside
    // the region. SW_INVALIDATE marks the uncovered strip so that it gets painted.
    ScrollWindowEx(w16.text_area, 0, rows * gui.cell_height, &r, &r, nullptr, nullptr, SW_INVALIDATE);
    // What came free is painted at once.
    UpdateWindow(w16.text_area);
}

void w16_delete_lines(int row, int n) {
    if (!w16.dc) return;
    // Rows from row down move up by n, and the n rows freed at the bottom of the scroll region are
    // cleared. With scroll_bot 23 and n 2, rows 22..23 are cleared.
    scroll_region(row, -n);
    w16_clear_block(gui.scroll_bot - n + 1, 0, gui.scroll_bot, gui.grid_cols - 1);
}

void w16_insert_lines(int row, int n) {
    if (!w16.dc) return;
    scroll_region(row, n);
    // Rows from row down move down by n, and the n rows freed starting at row are cleared. With
    // row 5 and n 3, rows 5..7 are cleared.
    w16_clear_block(row, 0, row + n - 1, gui.grid_cols - 1);
}

void w16_cursor_bar(int32_t w, int32_t h, GuiColor colour) {
    if (!w16.dc) return;
    // The bar sits at the bottom-left of the cell where the cursor was drawn. h counts up from the
    // cell's bottom edge and w counts right from its left edge.
    int32_t left = cell_x(gui.drawn_col), bottom = cell_y(gui.drawn_row + 1);
    RECT r = {left, bottom - h, left + w, bottom};
    HBRUSH brush = CreateSolidBrush((COLORREF)colour);
    FillRect(w16.dc, &r, brush);
    DeleteObject(brush);
}

int w16_has_text_cursor() { return user_has_text_cursor(); }

void w16_text_cursor(int row, int col, const CursorShape* shape) {
    // With no shape given, the system cursor is hidden.
    int kind = USER_CURSOR_HIDDEN;
    BOOL blink = FALSE;
    if (shape) {
        kind = shape->shape == SHAPE_VER ? USER_CURSOR_BAR : shape->shape == SHAPE_HOR ? USER_CURSOR_UNDERLINE
                                                                                      : USER_CURSOR_BLOCK;
        // The cursor blinks only when the wait, on and off times are all positive.
        blink = shape->blink_wait > 0 && shape->blink_on > 0 && shape->blink_off > 0;
    }
    user_set_text_cursor(w16.text_area, cell_x(col), cell_y(row), kind, blink);
}

void w16_cursor_outline(GuiColor colour) {
    if (!w16.dc) return;
    RECT r = {cell_x(gui.drawn_col), cell_y(gui.drawn_row), cell_x(gui.drawn_col + 1), cell_y(gui.drawn_row + 1)};
    HBRUSH brush = CreateSolidBrush((COLORREF)colour);
    FrameRect(w16.dc, &r, brush);
    DeleteObject(brush);
}

void w16_invert_rect(int row, int col, int nrows, int ncols) {
    if (!w16.dc) return;
    RECT r = {cell_x(col), cell_y(row), cell_x(col + ncols), cell_y(row + nrows)};
    // InvertRect undoes itself: inverting the same rectangle again restores the cells.
    InvertRect(w16.dc, &r);
}

void w16_flash() {
    if (!w16.dc) return;
    RECT r;
    GetClientRect(w16.text_area, &r);
    InvertRect(w16.dc, &r);
    // The thread sleeps for 20 ms between the two inversions, and no messages are handled in that
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    InvertRect(w16.dc, &r);
}

void w16_beep() { MessageBeep(0); }

// Windows draws at once: nothing waits to be sent.
void w16_flush() {}

// ---- The pointer ----

int32_t w16_pointer_y() {
    POINT p;
    GetCursorPos(&p);
    // The result is in the text area's client coordinates; with no text area it stays in screen
    // coordinates.
    if (w16.text_area) ScreenToClient(w16.text_area, &p);
    return p.y;
}

void w16_move_pointer(int32_t x, int32_t y) {
    POINT p = {x, y};
    if (w16.text_area) ClientToScreen(w16.text_area, &p);
    SetCursorPos(p.x, p.y);
}

void w16_hide_mouse(int hide) {
    // ShowCursor keeps a count, so every hide must be matched by exactly one show. pointer_hidden
    // makes repeated calls with the same state do nothing, which keeps that count balanced.
    if ((hide != 0) == (w16.pointer_hidden != 0)) return;
    ShowCursor(!hide);
    w16.pointer_hidden = (int16_t)(hide != 0);
}

// ---- The message loop ----

void w16_process_message() {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) return;  // WM_QUIT: nothing to quit
    if (!msg.hwnd) {
        // Messages for no window: the keyboard's end, the end of the session
        // before the window exists, keys while no window has the focus.
        switch (msg.message) {
            case WM_INPUTFAILED:
                w16_input_ended = TRUE;
                return;
            case WM_ENDSESSION:
                if (msg.wParam) gui_above.end_session();
                return;
            case WM_CHAR:
                // The cast to uint8_t keeps only the character's low byte.
                w16_char((int)(uint8_t)msg.wParam);
                return;
            case WM_SYSCHAR:
                w16_sys_char((int)(uint8_t)msg.wParam);
                return;
            case WM_PASTE:
                w16_paste();
                return;
        }
    }
    // Key presses go to w16_key_down first. When it returns TRUE, the message is not dispatched.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && w16_key_down(&msg)) return;
    DispatchMessage(&msg);
}

void w16_update() {
    MSG msg;
    // While a scrollbar event is being handled, no messages are processed here, so that handler is
    // not entered again from inside itself.
    if (w16.scrollbar_busy) return;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && !tc_input_full()) w16_process_message();
}

static void on_wait_timer(HWND, UINT, UINT id, DWORD) {
    // A timer set with no window repeats until it is killed. Killing it in its callback makes each
    // wait timer fire once.
    w16.wait_timed_out = TRUE;
    KillTimer(nullptr, id);
    // The id is cleared only if it belongs to the current wait; a callback for some other timer
    // leaves it alone.
    if (w16.wait_timer == id) w16.wait_timer = 0;
}

int w16_wait_input(long wait_ms) {
    // When input is already queued, OK is returned at once without handling any messages.
    if (gx_input_available()) return OK;
    // A wait of zero just polls: pending messages are handled, and the result says whether that
    // produced input.
    if (wait_ms == 0) {
        w16_update();
        return gx_input_available() ? OK : FAIL;
    }
    w16.wait_timed_out = FALSE;
    // A negative wait sets no timer, so the loop runs until input arrives or input ends.
    if (wait_ms > 0) w16.wait_timer = SetTimer(nullptr, 0, (UINT)wait_ms, on_wait_timer);
    int result = FAIL;
    for (;;) {
        if (w16.wait_timed_out || w16_input_ended) break;
        // Blinking follows the focus. If the focus changed since blinking was last started or
        // stopped, it is started or stopped to match.
        if (w16.blink_focus != gui.has_focus) {
            if (gui.has_focus)
                w16_start_blink();
            else
                w16_stop_blink();
        }
        // The activation requested by a drop is done here in the loop, outside the handling of the
        // drop itself.
        if (w16.activate_after_drop) {
            w16.activate_after_drop = FALSE;
            SetActiveWindow(w16.frame);
        }
        // This blocks in GetMessage until a message arrives, and the wait timer's own message
        // counts as one.
        w16_process_message();
        if (gx_input_available()) {
            result = OK;
            break;
        }
    }
    // The timer is killed here unless its callback already killed it and cleared the id.
    if (w16.wait_timer) {
        KillTimer(nullptr, w16.wait_timer);
        w16.wait_timer = 0;
    }
    return result;
}

// Keeps handling messages, so painting and blinking go on. It returns only when the timer fires or
// input ends, not when a key is typed.
void w16_wait_time(long wait_ms) {
    if (wait_ms <= 0) return;
    w16.wait_timed_out = FALSE;
    w16.wait_timer = SetTimer(nullptr, 0, (UINT)wait_ms, on_wait_timer);
    while (!w16.wait_timed_out && !w16_input_ended) w16_process_message();
    if (w16.wait_timer) {
        KillTimer(nullptr, w16.wait_timer);
        w16.wait_timer = 0;
    }
}

// ---- Blinking ----
// The timers live in the message loop: their callbacks run only while the
// editor waits or polls, and stopping kills the timer so that no callback
// comes for it afterwards.

static void on_blink_timer(HWND, UINT, UINT id, DWORD) {
    // Each timer is used once: it is killed first, and a new one is set for the next phase.
    KillTimer(nullptr, id);
    // A timer that is no longer the current one, because blinking was stopped or restarted, is
    // ignored once it is killed.
    if (w16.blink_timer != id) return;
    // In phase ON the cursor is erased and the next wait is blink_off_ms; in phase OFF it is drawn
    // and the next wait is blink_on_ms. The first wait, blink_wait_ms, comes from w16_start_blink.
    if (gui.blink_phase == GX_BLINK_ON) {
        gx_erase_cursor();
        gui.blink_phase = GX_BLINK_OFF;
        w16.blink_timer = SetTimer(nullptr, 0, (UINT)gui.blink_off_ms, on_blink_timer);
    } else if (gui.blink_phase == GX_BLINK_OFF) {
        gx_draw_cursor(TRUE, FALSE);
        gui.blink_phase = GX_BLINK_ON;
        w16.blink_timer = SetTimer(nullptr, 0, (UINT)gui.blink_on_ms, on_blink_timer);
    } else {
        // Any other phase ends blinking, with no timer left running.
        w16.blink_timer = 0;
    }
}

void w16_start_blink() {
    if (w16.blink_timer) KillTimer(nullptr, w16.blink_timer);
    w16.blink_timer = 0;
    // The focus recorded here is what w16_wait_input compares against to notice a change.
    w16.blink_focus = gui.has_focus;
    if (user_has_text_cursor()) {
        // The system's cursor blinks by itself: only its shape is given.
        gx_draw_cursor(TRUE, FALSE);
        return;
    }
    // If any of the three times is zero, or the window lacks the focus, no timer is set and the
    // phase is left unchanged.
    if (gui.blink_wait_ms && gui.blink_on_ms && gui.blink_off_ms && gui.has_focus) {
        w16.blink_timer = SetTimer(nullptr, 0, (UINT)gui.blink_wait_ms, on_blink_timer);
        gui.blink_phase = GX_BLINK_ON;
        gx_draw_cursor(TRUE, FALSE);
    }
}

void w16_stop_blink() {
    if (w16.blink_timer) KillTimer(nullptr, w16.blink_timer);
    w16.blink_timer = 0;
    w16.blink_focus = gui.has_focus;
    // A cursor that was erased in the off phase is drawn again, so stopping never leaves it
    // hidden.
    if (gui.blink_phase == GX_BLINK_OFF) gx_draw_cursor(TRUE, FALSE);
    gui.blink_phase = GX_BLINK_NONE;
}

// ---- Window procedures ----

LRESULT w16_frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (w16_pointer_filter(hwnd, message, lparam)) return 0;
    switch (message) {
        case WM_CREATE:
            return 0;
        case WM_DESTROY:
            // Only a destroy that w16_exit did not start is reported as the window closing.
            if (!w16.destroying) gx_window_closed();
            return 0;
        case WM_SIZE:
            // A minimised frame keeps its grid. lparam's low and high words carry the new client
            // width and height.
            if (wparam != SIZE_MINIMIZED && hwnd == w16.frame) gx_resize(LOWORD(lparam), HIWORD(lparam));
            return 0;
        case WM_SETFOCUS:
            gx_focus_event(TRUE);
            // Focus changes are also passed on to DefWindowProc.
            return DefWindowProc(hwnd, message, wparam, lparam);
        case WM_KILLFOCUS:
            gx_focus_event(FALSE);
            return DefWindowProc(hwnd, message, wparam, lparam);
        case WM_CLOSE:
            // Closing is left to the editor. Returning 0 without calling DefWindowProc keeps the
            // frame from being destroyed here.
            gx_window_closed();
            return 0;
        case WM_QUERYENDSESSION:
            // Returning 0 from WM_QUERYENDSESSION refuses to end the session, and the editor is
            // told as it would be for a close.
            gx_window_closed();
            return 0;
        case WM_ENDSESSION:
            if (wparam) gui_above.end_session();
            return 0;
        case WM_ACTIVATEAPP:
            if (wparam) gx_app_activated();
            return DefWindowProc(hwnd, message, wparam, lparam);
        case WM_WINDOWPOSCHANGING: {
            WINDOWPOS* wp = (WINDOWPOS*)lparam;
            if (!IsIconic(hwnd) && !(wp->flags & SWP_NOSIZE) && gui.cell_width > 0 && gui.cell_height > 0) {
                // The client area holds whole cells.
                int32_t frame = 2 * GetSystemMetrics(SM_CXFRAME);
                int32_t base_w = gx_base_width() + frame;
                int32_t base_h = gx_base_height() + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
                // The size above the base is rounded down to whole cells. With base_w 100 and
                // cell_width 8, a proposed cx of 150 becomes 100 + (50/8)*8 = 148. A size at or
                // below the base is left as it is.
                if (wp->cx > base_w) wp->cx = base_w + ((wp->cx - base_w) / gui.cell_width) * gui.cell_width;
                if (wp->cy > base_h) wp->cy = base_h + ((wp->cy - base_h) / gui.cell_height) * gui.cell_height;
            }
            return 0;
        }
        case WM_CHAR:
            w16_char((int)(uint8_t)wparam);
            return 0;
        case WM_PASTE:
            w16_paste();
            return 0;
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            // A dead key only sets dead_key_pending; no character goes to the editor for it.
            w16.dead_key_pending = TRUE;
            return 0;
        case WM_SYSKEYUP:
            // System key releases are swallowed, so DefWindowProc does not act on them.
            return 0;
        case WM_SYSCHAR:
            w16_sys_char((int)(uint8_t)wparam);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The macros take the scrollbar control, the scroll code and the thumb position from
            // the message's parameters.
            w16_scroll_message(GET_WM_SCROLL_HWND(wparam, lparam), GET_WM_SCROLL_CODE(wparam, lparam),
                               GET_WM_SCROLL_POS(wparam, lparam));
            return 0;
        case WM_DROPFILES:
            w16_drop((HDROP)wparam);
            return 0;
        case WM_MOUSEWHEEL:
            w16_mouse_wheel(wparam, lparam);
            return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT w16_text_area_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (w16_pointer_filter(hwnd, message, lparam)) return 0;
    // GET_X_LPARAM and GET_Y_LPARAM keep the sign, so negative client coordinates stay negative.
    int32_t x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    switch (message) {
        case WM_PAINT: {
            // Output still waiting goes first; not from inside the output.
            if (!IsIconic(w16.frame) && !gx_writing) tc_flush();
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            // Nothing is drawn while the frame is minimised, but BeginPaint and EndPaint still
            // run. That validates the region, so WM_PAINT stops being sent for it.
            if (!IsIconic(w16.frame) && !IsRectEmpty(&ps.rcPaint))
                gx_redraw_rect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left + 1,
                               ps.rcPaint.bottom - ps.rcPaint.top + 1);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            w16_mouse_press(GX_MOUSE_LEFT, x, y, wparam);
            return 0;
        case WM_MBUTTONDOWN:
            w16_mouse_press(GX_MOUSE_MIDDLE, x, y, wparam);
            return 0;
        case WM_RBUTTONDOWN:
            w16_mouse_press(GX_MOUSE_RIGHT, x, y, wparam);
            return 0;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MOUSEMOVE:
            // Releases and moves share one handler; the message value tells them apart.
            w16_mouse_move_or_release(message, x, y, wparam);
            return 0;
        case WM_MOUSEWHEEL:
            w16_mouse_wheel(wparam, lparam);
            return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}
