// GDI services of Windows 3.1 as the editor uses them: device contexts,
// pens, brushes and fonts, text output and device capabilities.
#pragma once

#include "platform/win16/w16types.h"

int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
COLORREF GetBkColor(HDC hdc);

// Text in the DC's font at (x, y), the top left of the first cell; with
// OPAQUE the cells' background is filled with the background colour.
BOOL TextOut(HDC hdc, int32_t x, int32_t y, LPCSTR text, int32_t len);
// ETO_OPAQUE fills `rect` with the background colour first; ETO_CLIPPED
// keeps the text inside it. `dx` is null, or, while the program's text is
// UTF-8 (user_set_utf8_text), the distance in pixels from each byte's
// origin to the next: 0 for every byte of a character but its last, whose
// distance is the character's width (one cell, two for a wide character;
// combining marks are part of the character before them).
BOOL ExtTextOut(HDC hdc, int32_t x, int32_t y, UINT options, const RECT* rect, LPCSTR text,
                UINT len, const int* dx);
BOOL PatBlt(HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop);
BOOL MoveToEx(HDC hdc, int32_t x, int32_t y, POINT* old);
// Draws with the pen from the current position; the end point is excluded.
BOOL LineTo(HDC hdc, int32_t x, int32_t y);

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
// Null when the host has no font of that face.
HFONT CreateFontIndirect(const LOGFONT* lf);
// Gives the object of the same kind that was selected before.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// FALSE (and nothing deleted) while the object is selected into a DC.
BOOL DeleteObject(HGDIOBJ object);

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
// Width in the low word, height in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int32_t len);
int GetDeviceCaps(HDC hdc, int index);
// Every font of the family (every family when `family` is null) in turn,
// until the callback returns 0; the callback's last result.
int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data);
// a x b / c, rounded; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
