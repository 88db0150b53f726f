// SHELL: files dropped on a window arrive as WM_DROPFILES with a drop
// record that the window procedure reads and finishes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/win16/w16_internal.h"

// One drop, reached through its HDROP: made by w16_drop_files and deleted only by DragFinish.
struct DropRecord {
    POINT pt;  // client coordinates of the receiving window
    std::vector<std::string> names;
};

namespace {

std::vector<HDROP>& drops = *new std::vector<HDROP>;  // not finished yet; kept for the whole run

// A handle counts only while it is listed here, so after DragFinish the queries on it return 0 and
// a second DragFinish does nothing.
bool valid_drop(HDROP drop) { return drop && std::find(drops.begin(), drops.end(), drop) != drops.end(); }

}  // namespace

void w16_drop_files(POINT screen, char** files, int32_t count) {
    int hit;
    HWND target = w16_window_at(screen, &hit);
    while (target && !target->accept_files) target = (target->style & WS_CHILD) ? target->parent : nullptr;
    // With no accepting window, or no names, nothing is queued, but the names are still freed
    // below.
    if (target && count > 0) {
        HDROP drop = new DropRecord;
        drop->pt = screen;
        ScreenToClient(target, &drop->pt);
        for (int32_t i = 0; i < count; ++i) drop->names.push_back(files[i]);
        drops.push_back(drop);
        w16_queue_input(target, WM_DROPFILES, (WPARAM)drop, 0);
    }
    // The names were copied into the record's strings, so the caller's buffers are freed in every
    // case.
    for (int32_t i = 0; i < count; ++i) free(files[i]);
    free(files);
}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (w16_is_window(hwnd) && hwnd != GetDesktopWindow()) hwnd->accept_files = accept ? 1 : 0;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buf, UINT size) {
    if (!valid_drop(drop)) return 0;
    if (index == 0xFFFF || index == 0xFFFFFFFFu) return (UINT)drop->names.size();
    if (index >= drop->names.size()) return 0;
    const std::string& name = drop->names[index];
    if (!buf) return (UINT)name.size();
    if (size == 0) return 0;
    // Truncates to leave room for the terminator: a 10-byte name with size 4 copies 3 bytes and
    // returns 3.
    UINT n = std::min((UINT)name.size(), size - 1);
    memcpy(buf, name.data(), n);
    buf[n] = 0;
    return n;
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
    if (!valid_drop(drop)) return 0;
    *pt = drop->pt;
    return 1;
}

void DragFinish(HDROP drop) {
    if (!valid_drop(drop)) return;
    // The valid_drop check guarantees find succeeds here.
    drops.erase(std::find(drops.begin(), drops.end(), drop));
    delete drop;
}
