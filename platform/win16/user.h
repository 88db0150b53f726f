// USER services of Windows 3.1 as the editor uses them: window classes and
// windows, the message queue, keyboard, mouse and timers, painting, the
// SCROLLBAR control, the clipboard, system metrics and colours, message
// boxes and the case conversion of the Windows character set.
#pragma once

#include "platform/win16/w16types.h"

// ---- Classes and windows ----
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc);
// Sends WM_CREATE (lParam: CREATESTRUCT*; -1 refuses the window), then
// WM_SIZE. A child needs a parent; the built-in class "SCROLLBAR" (SBS_HORZ
// or SBS_VERT) makes a scrollbar control that reports to its parent.
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int32_t x, int32_t y,
                  int32_t width, int32_t height, HWND parent, HMENU menu, HINSTANCE instance,
                  LPVOID param);
// WM_DESTROY to the window, then its children are destroyed; its timers,
// queued messages, capture and focus go with it.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsIconic(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
// Sends WM_WINDOWPOSCHANGING (the window procedure may change x, y, cx, cy;
// the new values are used), then WM_SIZE when the client size changed.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
HWND SetActiveWindow(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
HWND GetDesktopWindow();
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);

// ---- The application ----
// Connects the program to the display, as the start-up code of every
// Windows program does: the host (headless, terminal or X11) is chosen and
// started; a host that cannot start ends the process with a one-line error
// and exit code 2. Later calls do nothing. The program's end (dos_exit)
// gives the host back.
BOOL InitApp(HINSTANCE instance);
// The layer's additions. InitApp has run: before it there is no message
// queue, and a wait for input finds none.
BOOL user_app_initialized();
// Standard input was read as text: a host whose keyboard is standard input
// has no more keys (it reports the end of input).
void user_keyboard_closed();
// Minimising the main window is possible: where minimising is suspending
// the process (a terminal), the shell must have job control.
BOOL user_can_minimise();
// The program's text is UTF-8: the host passes typed characters and
// clipboard text through as UTF-8 bytes (an addition for Linux programs).
void user_set_utf8_text(BOOL on);
// The system has a selection besides the clipboard that follows what the
// user selects (X11's PRIMARY), and the text of the current selection is
// given to it (the clipboard's plain text: CR LF line ends, the program's
// character set). Additions for Linux programs; without such a selection
// the text is not wanted and setting it does nothing.
BOOL user_has_selection();
void user_set_selection(const char* text, int32_t len);
// The selection taken before its text is made: `render` is called (from
// the message loop while the program waits for input, or while it reads
// the selection itself) when the text is wanted, and gives it with
// user_set_selection. Where the system cannot wait for the text, render is
// called at once.
void user_offer_selection(void (*render)());
// How the user may size a top-level window, in sizes of its client area:
// the smallest, the base that steps of step_w x step_h are added to (a
// text window's cells). For window managers that size windows themselves
// (an addition for Linux programs); where the user cannot size windows it
// does nothing.
void user_set_size_hints(HWND hwnd, int32_t min_w, int32_t min_h, int32_t base_w, int32_t base_h, int32_t step_w,
                         int32_t step_h);
// The host shows a text cursor of its own (a terminal's cursor): the
// program gives its place and shape (USER_CURSOR_) instead of drawing a
// cursor, at (x, y) of the client area of `hwnd`; blinking when `blink`.
// USER_CURSOR_HIDDEN hides it. Where the host has none, nothing is shown.
enum { USER_CURSOR_HIDDEN, USER_CURSOR_BLOCK, USER_CURSOR_BAR, USER_CURSOR_UNDERLINE };
BOOL user_has_text_cursor();
// The window's picture stays to be read after the program ends (where it
// does not, what the program's last messages said is lost with it).
BOOL user_picture_stays();
void user_set_text_cursor(HWND hwnd, int32_t x, int32_t y, int shape, BOOL blink);

// ---- Messages ----
// Waits for a message (posted, input, paint, timer); 0 for WM_QUIT.
// hwnd null takes messages of every window and those without a window;
// min = max = 0 takes every message.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
// As GetMessage without waiting; FALSE when nothing matches. Takes the
// host's pending events first.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// WM_KEYDOWN / WM_SYSKEYDOWN: the character of the key (WM_CHAR,
// WM_SYSCHAR with Alt, WM_DEADCHAR / WM_SYSDEADCHAR for a dead key) becomes
// the next message retrieved. Ctrl+letter gives 1..26; Ctrl+6 and Ctrl+"-"
// give nothing. TRUE when a character message was made.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure; WM_TIMER with a callback calls the callback.
LRESULT DispatchMessage(const MSG* msg);
// A null hwnd posts a message without a window (seen by GetMessage with a
// null filter, ignored by DispatchMessage).
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int code);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The time of the message last retrieved (milliseconds, monotonic).
LONG GetMessageTime();

// ---- Keyboard and mouse ----
// As of the message last retrieved: negative when the key was down.
int16_t GetKeyState(int vk);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int32_t x, int32_t y);
// Display count: the pointer shows while it is 0 or more.
int ShowCursor(BOOL show);

// ---- Timers ----
// With a null hwnd a new id is made and returned. A callback runs only
// inside DispatchMessage of the timer's WM_TIMER.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- Painting ----
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// rcPaint is the update rectangle, which BeginPaint validates.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Sends WM_PAINT at once when the window has something to paint.
BOOL UpdateWindow(HWND hwnd);
int ScrollWindowEx(HWND hwnd, int32_t dx, int32_t dy, const RECT* scroll, const RECT* clip,
                   HRGN update_region, RECT* update, UINT flags);
// A window's own DC (CS_OWNDC) is the same for every GetDC and BeginPaint and
// keeps its state; other windows get a fresh DC to release.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

// ---- Rectangles ----
BOOL SetRect(RECT* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
BOOL IsRectEmpty(const RECT* rect);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int32_t dx, int32_t dy);
BOOL PtInRect(const RECT* rect, POINT pt);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC hdc, const RECT* rect);

// ---- Scrollbar controls (nBar SB_CTL) ----
// Positions and ranges are 32-bit. Clicks on the control send WM_VSCROLL
// or WM_HSCROLL to its parent: the arrows SB_LINEUP/SB_LINEDOWN, the areas
// beside the thumb SB_PAGEUP/SB_PAGEDOWN (repeated while held), dragging the
// thumb SB_THUMBTRACK, its release SB_THUMBPOSITION; every release then
// SB_ENDSCROLL. The control's position changes only by SetScrollPos.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
void SetScrollRange(HWND hwnd, int bar, int32_t min, int32_t max, BOOL redraw);
int32_t SetScrollPos(HWND hwnd, int bar, int32_t pos, BOOL redraw);
int32_t GetScrollPos(HWND hwnd, int bar);
void GetScrollRange(HWND hwnd, int bar, int32_t* min, int32_t* max);

// ---- Clipboard ----
UINT RegisterClipboardFormat(LPCSTR name);
BOOL OpenClipboard(HWND hwnd);
BOOL EmptyClipboard();
// The clipboard takes over the block (freed when the clipboard is emptied).
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block belongs to the clipboard and stays valid until CloseClipboard.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
BOOL CloseClipboard();

// ---- System ----
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
LONG GetDialogBaseUnits();
BOOL MessageBeep(UINT type);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Case conversion of the Windows character set (Windows-1252 letters).
UINT AnsiUpperBuff(LPSTR text, UINT len);
UINT AnsiLowerBuff(LPSTR text, UINT len);
