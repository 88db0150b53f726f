// COMMDLG: the font dialog, a small window of the layer listing the host's
// fonts (one row per face, the chosen one highlighted). It runs its own
// message loop until a face is picked or the dialog is cancelled.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/win16/w16_internal.h"

namespace {

enum { DIALOG_RUNNING, DIALOG_PICKED, DIALOG_CANCELLED };

// Shared by the window procedure and ChooseFont. It holds the listed faces, the highlighted row,
// the loop state, and the indent and row height in pixels.
struct FontDialog {
    std::vector<HostFontInfo> faces;
    int selected;
    int state;
    int32_t cell_width, cell_height;
};

// ChooseFont resets this one instance at the start of each call.
FontDialog dialog;

void select(HWND hwnd, int index) {
    int n = (int)dialog.faces.size();
    if (n == 0) return;
    // Out-of-range indexes are clamped, so Up on the first row, or a click below the last row,
    // keeps the selection at an end.
    dialog.selected = std::clamp(index, 0, n - 1);
    InvalidateRect(hwnd, nullptr, 0);
}

// The next face after the selected one that starts with the letter.
void select_by_letter(HWND hwnd, int c) {
    int n = (int)dialog.faces.size();
    // Starts one past the selection and wraps round, ending at the selection itself. With five
    // faces and row 3 selected, rows 4, 0, 1, 2 and 3 are tried.
    for (int i = 1; i <= n; ++i) {
        int at = (dialog.selected + i) % n;
        if (tolower((unsigned char)dialog.faces[(size_t)at].face[0]) == tolower(c)) {
            select(hwnd, at);
            return;
        }
    }
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    SetBkMode(hdc, OPAQUE);
    for (size_t i = 0; i < dialog.faces.size(); ++i) {
        bool chosen = (int)i == dialog.selected;
        SetTextColor(hdc, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        int32_t y = (int32_t)i * dialog.cell_height;
        RECT row = {0, y, client.right, y + dialog.cell_height};
        const char* face = dialog.faces[i].face;
        // ETO_OPAQUE fills the whole row with the background colour, so the highlight runs to the
        // right edge. The text is indented by one average character width.
        ExtTextOut(hdc, dialog.cell_width, y, ETO_OPAQUE, &row, face, (UINT)strlen(face), nullptr);
    }
    EndPaint(hwnd, &ps);
}

LRESULT dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_CHAR:
            // Return or newline picks and Escape cancels. Other letters and digits jump by first
            // letter, and anything else is ignored.
            if (wparam == '\r' || wparam == '\n') dialog.state = DIALOG_PICKED;
            else if (wparam == 0x1B) dialog.state = DIALOG_CANCELLED;
            else if (isalnum((int)wparam)) select_by_letter(hwnd, (int)wparam);
            return 0;
        case WM_KEYDOWN:
            switch (wparam) {
                case VK_UP: select(hwnd, dialog.selected - 1); break;
                case VK_DOWN: select(hwnd, dialog.selected + 1); break;
                case VK_HOME: select(hwnd, 0); break;
                case VK_END: select(hwnd, (int)dialog.faces.size() - 1); break;
            }
            return 0;
        case WM_LBUTTONDOWN:
            // The clicked row is y divided by the row height; the max keeps the divisor at least
            // 1.
            select(hwnd, GET_Y_LPARAM(lparam) / std::max(dialog.cell_height, 1));
            return 0;
        case WM_CLOSE:
            // Closing only ends the loop; ChooseFont destroys the window afterwards.
            dialog.state = DIALOG_CANCELLED;
            return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

BOOL ChooseFont(CHOOSEFONT* cf) {
    if (!cf || !cf->lpLogFont) return 0;
    const HostBackend* host = host_get();
    HostFontInfo all[256];
    int32_t n = host->enum_fonts(all, 256);
    // The reset gives selected 0 and state DIALOG_RUNNING before the faces are filtered.
    dialog = FontDialog{};
    for (int32_t i = 0; i < n; ++i)
        if (all[i].fixed_pitch || !(cf->Flags & CF_FIXEDPITCHONLY)) dialog.faces.push_back(all[i]);
    if (dialog.faces.empty()) return 0;
    // The face named in the LOGFONT, compared without case, starts selected; if several match, the
    // last one wins.
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT)
        for (size_t i = 0; i < dialog.faces.size(); ++i)
            if (strcasecmp(dialog.faces[i].face, cf->lpLogFont->lfFaceName) == 0) dialog.selected = (int)i;

    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "KezFontDialog", &wc)) {
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = dialog_proc;
        wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
        wc.lpszClassName = "KezFontDialog";
        RegisterClass(&wc);
    }
    TEXTMETRIC tm;
    HDC screen = GetDC(nullptr);
    // Row size comes from the system font that a new screen DC starts with.
    GetTextMetrics(screen, &tm);
    ReleaseDC(nullptr, screen);
    dialog.cell_width = std::max(tm.tmAveCharWidth, 1);
    dialog.cell_height = std::max(tm.tmHeight, 1);
    int32_t longest = 0;
    for (const HostFontInfo& f : dialog.faces) longest = std::max(longest, (int32_t)strlen(f.face));
    DWORD style = WS_POPUP | WS_CAPTION;
    int32_t side, top, bottom;
    w16_frame_insets(style, &side, &top, &bottom);
    // Fits the longest face plus one cell of margin on each side, plus the frame. A 20-character
    // face with 8-pixel cells and 1-pixel sides gives 22 × 8 + 2 = 178.
    int32_t w = (longest + 2) * dialog.cell_width + 2 * side;
    int32_t h = (int32_t)dialog.faces.size() * dialog.cell_height + top + bottom;
    const HostMetrics* m = w16_metrics();
    // Centred on the screen, but never placed past its top or left edge.
    HWND hwnd = CreateWindow("KezFontDialog", "Font", style, std::max(0, (m->screen_width - w) / 2),
                             std::max(0, (m->screen_height - h) / 2), w, h, cf->hwndOwner, nullptr, nullptr, nullptr);
    if (!hwnd) return 0;
    HWND old_focus = GetFocus();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetFocus(hwnd);

    MSG msg;
    while (dialog.state == DIALOG_RUNNING) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // GetMessage returning 0 means this loop took the WM_QUIT. Posting it again lets the
            // editor's own loop see it too.
            PostQuitMessage((int)msg.wParam);
            dialog.state = DIALOG_CANCELLED;
        } else if (msg.message == WM_INPUTFAILED || msg.message == WM_ENDSESSION) {
            // Not the dialog's to handle: given back to the editor's loop.
            PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            dialog.state = DIALOG_CANCELLED;
        } else {
            TranslateMessage(&msg);
            // Messages for every window are dispatched here, not only the dialog's.
            DispatchMessage(&msg);
        }
    }
    DestroyWindow(hwnd);
    // Focus goes back to the window that had it, if that window still exists.
    if (IsWindow(old_focus)) SetFocus(old_focus);
    if (dialog.state != DIALOG_PICKED) return 0;

    const HostFontInfo& chosen = dialog.faces[(size_t)dialog.selected];
    LOGFONT* lf = cf->lpLogFont;
    // An unset height becomes 10 points: at 96 pixels per inch, -MulDiv(10, 96, 72) = -13.
    if (lf->lfHeight == 0) lf->lfHeight = -MulDiv(10, m->logpixels_y, 72);
    lf->lfWidth = 0;
    lf->lfCharSet = chosen.charset;
    lf->lfPitchAndFamily = chosen.fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    memset(lf->lfFaceName, 0, LF_FACESIZE);
    snprintf(lf->lfFaceName, LF_FACESIZE, "%s", chosen.face);
    // iPointSize is in tenths of a point: a height of 13 at 96 pixels per inch gives MulDiv(13,
    // 720, 96) = 98.
    cf->iPointSize = MulDiv(lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight, 720, m->logpixels_y);
    return 1;
}
