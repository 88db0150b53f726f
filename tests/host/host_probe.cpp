// A small Windows program on the Windows layer, for testing the hosts: a
// frame window with a vertical scrollbar that draws what it receives.
//
// The first row shows the client size in cells ("size COLSxROWS"), the
// second a greeting with a character outside ASCII, and the rows below the
// latest messages, newest last. Every message is also appended to the log
// file named by --log, one line each, so that tests need not read the
// screen:
//   KD<vk> / SKD<vk>     key down (plain / with Alt), with "S-", "C-", "A-"
//                        before it for the Shift, Ctrl and Alt states
//   C<n> / SC<n>         character (plain / with Alt)
//   LD/LU/MD/MU/RD/RU x,y  pointer buttons;  MOVE x,y  motion with a button
//   SIZE w h             client size in pixels;  FOCUS 1/0
//   VSCROLL code         the scrollbar;  DROP name  a dropped file
//   READY pid            the window is shown
//   CLOSE, ENDSESSION    close request (answered by ending), end of session
// With --utf8 TEXT the program's text is UTF-8 and the third row shows
// TEXT laid out one cell per character, and the log tells the cell's size
// ("CELL w h") before READY.
// Typed controls do things: Ctrl-Y puts a text on the clipboard (the
// private "KezClipboard" format and CF_TEXT), Ctrl-B a large one, Ctrl-V
// reads the clipboard (logged as CLIP and CLIPK), Ctrl-X runs the shell
// command of --shell through the DOS-shell stand-in and logs "SHELL
// status", Ctrl-F opens the font dialog and logs "FONT face", Ctrl-G
// rings the bell, Ctrl-Q ends the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/charset.h"
#include "platform/host/host.h"
#include "platform/win16/win16.h"

namespace {

HWND frame;
HWND scrollbar;
HFONT font;
int32_t cell_w = 1, cell_h = 1;
FILE* log_file;
const char* shell_command;
const char* utf8_row;
std::vector<std::string> lines;
UINT private_format;

void note(const std::string& line) {
    lines.push_back(line);
    if (lines.size() > 200) lines.erase(lines.begin());
    if (log_file) {
        fprintf(log_file, "%s\n", line.c_str());
        fflush(log_file);
    }
    if (frame) InvalidateRect(frame, nullptr, 1);
}

std::string modifier_prefix() {
    std::string p;
    if (GetKeyState(VK_SHIFT) < 0) p += "S-";
    if (GetKeyState(VK_CONTROL) < 0) p += "C-";
    if (GetKeyState(VK_MENU) < 0) p += "A-";
    return p;
}

void layout() {
    RECT c;
    GetClientRect(frame, &c);
    int32_t sb = GetSystemMetrics(SM_CXVSCROLL);
    if (scrollbar) SetWindowPos(scrollbar, nullptr, c.right - sb, 0, sb, c.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    RECT c;
    GetClientRect(frame, &c);
    int32_t text_w = c.right - GetSystemMetrics(SM_CXVSCROLL);
    // The scrollbar's column is the scrollbar's to paint.
    RECT text = {0, 0, text_w, c.bottom};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &text, white);
    DeleteObject(white);
    SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    int32_t rows = c.bottom / cell_h;
    char head[64];
    snprintf(head, sizeof head, "size %dx%d", (int)(text_w / cell_w), (int)rows);
    TextOut(dc, 0, 0, head, (int32_t)strlen(head));
    const char* hello = "Hello, w\xF6rld";
    TextOut(dc, 0, cell_h, hello, (int32_t)strlen(hello));
    // The greeting's first word underlined.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, 2 * cell_h - 1, nullptr);
    LineTo(dc, 5 * cell_w, 2 * cell_h - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
    if (utf8_row) {
        // Each character's advance after its last byte.
        int32_t n = (int32_t)strlen(utf8_row);
        std::vector<int> dx((size_t)n, 0);
        for (int32_t i = 0, got; i < n; i += got) {
            uint32_t u;
            got = host_utf8_decode(utf8_row + i, n - i, &u);
            if (got <= 0) got = 1;
            dx[(size_t)(i + got - 1)] = cell_w;
        }
        ExtTextOut(dc, 0, 2 * cell_h, 0, nullptr, utf8_row, (UINT)n, dx.data());
    }
    int32_t room = rows - 3;
    size_t first = room > 0 && lines.size() > (size_t)room ? lines.size() - (size_t)room : 0;
    for (size_t i = first; room > 0 && i < lines.size(); ++i)
        TextOut(dc, 0, (int32_t)(3 + i - first) * cell_h, lines[i].c_str(), (int32_t)lines[i].size());
    EndPaint(frame, &ps);
}

void put_clipboard(const std::string& text) {
    if (!OpenClipboard(frame)) return;
    EmptyClipboard();
    HGLOBAL priv = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)text.size() + 2);
    char* p = (char*)GlobalLock(priv);
    p[0] = 'C';
    memcpy(p + 1, text.c_str(), text.size() + 1);
    GlobalUnlock(priv);
    SetClipboardData(private_format, priv);
    HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)text.size() + 1);
    p = (char*)GlobalLock(plain);
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(plain);
    SetClipboardData(CF_TEXT, plain);
    CloseClipboard();
    note("COPIED " + std::to_string(text.size()));
}

void read_clipboard() {
    if (!OpenClipboard(frame)) return;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        const char* p = (const char*)GlobalLock(h);
        std::string text = p;
        GlobalUnlock(h);
        note(text.size() > 200 ? "CLIP " + std::to_string(text.size()) + " bytes" : "CLIP " + text);
    } else {
        note("CLIP none");
    }
    if (HGLOBAL h = GetClipboardData(private_format)) {
        const char* p = (const char*)GlobalLock(h);
        note(std::string("CLIPK ") + p);
        GlobalUnlock(h);
    }
    CloseClipboard();
}

void run_shell() {
    if (!shell_command) return;
    std::string line = std::string("command.com /c ") + shell_command;
    HINSTANCE task = WinExec(line.c_str(), SW_SHOWNORMAL);
    if ((uintptr_t)task < 32) {
        note("SHELL cannot start");
        return;
    }
    MSG msg;
    while (GetModuleUsage(task) > 0 && GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    note("SHELL " + std::to_string(kernel_task_exit_status(task)));
}

// The font dialog: the chosen face is logged as "FONT face", or "FONT none".
void choose_font() {
    LOGFONT lf;
    memset(&lf, 0, sizeof lf);
    strcpy(lf.lfFaceName, "Fixedsys");
    CHOOSEFONT cf;
    memset(&cf, 0, sizeof cf);
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = frame;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_INITTOLOGFONTSTRUCT;
    note(ChooseFont(&cf) ? std::string("FONT ") + lf.lfFaceName : "FONT none");
}

void control(WPARAM c) {
    switch (c) {
        case 'Y' - 64: put_clipboard("Kez probe clipboard \xE4"); break;
        case 'B' - 64: put_clipboard(std::string(300000, 'x') + "end"); break;
        case 'V' - 64: read_clipboard(); break;
        case 'X' - 64: run_shell(); break;
        case 'G' - 64: MessageBeep(0); break;
        case 'F' - 64: choose_font(); break;
        case 'Q' - 64: DestroyWindow(frame); break;
    }
}

std::string point(LPARAM l) { return std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)); }

LRESULT frame_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            if (frame) layout();
            note("SIZE " + std::to_string(LOWORD(l)) + " " + std::to_string(HIWORD(l)));
            return 0;
        case WM_KEYDOWN:
            note(modifier_prefix() + "KD" + std::to_string(w));
            return 0;
        case WM_SYSKEYDOWN:
            note(modifier_prefix() + "SKD" + std::to_string(w));
            return 0;
        case WM_CHAR:
            note("C" + std::to_string(w));
            control(w);
            return 0;
        case WM_SYSCHAR:
            note("SC" + std::to_string(w));
            return 0;
        case WM_SYSKEYUP:
            return 0;
        case WM_LBUTTONDOWN: note("LD " + point(l)); return 0;
        case WM_LBUTTONUP: note("LU " + point(l)); return 0;
        case WM_MBUTTONDOWN: note("MD " + point(l)); return 0;
        case WM_MBUTTONUP: note("MU " + point(l)); return 0;
        case WM_RBUTTONDOWN: note("RD " + point(l)); return 0;
        case WM_RBUTTONUP: note("RU " + point(l)); return 0;
        case WM_MOUSEMOVE:
            if (w & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) note("MOVE " + point(l));
            return 0;
        case WM_SETFOCUS: note("FOCUS 1"); return 0;
        case WM_KILLFOCUS: note("FOCUS 0"); return 0;
        case WM_VSCROLL:
            note("VSCROLL " + std::to_string(LOWORD(w)));
            return 0;
        case WM_DROPFILES: {
            HDROP drop = (HDROP)w;
            UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                char name[260];
                DragQueryFile(drop, i, name, sizeof name);
                note(std::string("DROP ") + name);
            }
            DragFinish(drop);
            return 0;
        }
        case WM_CLOSE:
            note("CLOSE");
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_ENDSESSION:
            note("ENDSESSION");
            host_get()->stop();
            exit(1);
    }
    return DefWindowProc(hwnd, message, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    int32_t want_w = 0, want_h = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--log") == 0 && i + 1 < argc) log_file = fopen(argv[++i], "w");
        else if (strcmp(argv[i], "--shell") == 0 && i + 1 < argc) shell_command = argv[++i];
        else if (strcmp(argv[i], "--utf8") == 0 && i + 1 < argc) utf8_row = argv[++i];
        else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) sscanf(argv[++i], "%dx%d", &want_w, &want_h);
    }
    host_select();
    if (utf8_row) host_set_utf8_text(true);
    private_format = RegisterClipboardFormat("KezClipboard");

    LOGFONT lf;
    memset(&lf, 0, sizeof lf);
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = FIXED_PITCH;
    strcpy(lf.lfFaceName, "Fixedsys");
    font = CreateFontIndirect(&lf);
    if (!font) {
        fprintf(stderr, "host_probe: no font\n");
        return 2;
    }
    HDC screen = GetDC(nullptr);
    SelectObject(screen, font);
    TEXTMETRIC tm;
    GetTextMetrics(screen, &tm);
    ReleaseDC(nullptr, screen);
    cell_w = tm.tmAveCharWidth + tm.tmOverhang;
    cell_h = tm.tmHeight;
    if (cell_w < 1) cell_w = 1;
    if (cell_h < 1) cell_h = 1;

    WNDCLASS wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = frame_proc;
    wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
    wc.lpszClassName = "KezProbe";
    RegisterClass(&wc);
    frame = CreateWindow("KezProbe", "Kez probe", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                         nullptr, nullptr, nullptr, nullptr);
    if (!frame) {
        fprintf(stderr, "host_probe: no window\n");
        return 2;
    }
    scrollbar = CreateWindow("SCROLLBAR", "Scrollbar", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, frame, nullptr,
                             nullptr, nullptr);
    SetScrollRange(scrollbar, SB_CTL, 0, 100, 0);
    SetScrollPos(scrollbar, SB_CTL, 50, 0);
    DragAcceptFiles(frame, 1);
    if (!want_w) want_w = 80 * cell_w + GetSystemMetrics(SM_CXVSCROLL);
    if (!want_h) want_h = 25 * cell_h;
    int32_t fw = GetSystemMetrics(SM_CXFRAME), fh = GetSystemMetrics(SM_CYFRAME);
    SetWindowPos(frame, nullptr, 0, 0, want_w + 2 * fw, want_h + 2 * fh + GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    layout();
    ShowWindow(frame, SW_SHOWNORMAL);
    if (utf8_row) note("CELL " + std::to_string(cell_w) + " " + std::to_string(cell_h));
    note("READY " + std::to_string(getpid()));

    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_INPUTFAILED) {
            note("INPUTFAILED");
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    host_get()->stop();
    return 0;
}
