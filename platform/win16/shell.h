// SHELL: files dropped on a window.
#pragma once

#include "platform/win16/w16types.h"

// The window receives WM_DROPFILES (wParam: the HDROP) for files dropped on
// it or on its children.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFF (or -1): the number of files. Otherwise copies the name
// (a host path) into buf, at most size - 1 bytes, and gives its length; a
// null buf gives the length only.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buf, UINT size);
BOOL DragQueryPoint(HDROP drop, POINT* pt);
void DragFinish(HDROP drop);
