// USER: the clipboard. What the editor puts on it goes to the host when the
// clipboard is closed (the host keeps it, or offers it to other programs);
// every read asks the host, so the answer is always the current contents.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win16/w16_internal.h"

namespace {

constexpr UINT FIRST_REGISTERED_FORMAT = 0xC000;

struct PendingData {
    UINT format;
    HGLOBAL data;
};

std::vector<std::string> registered;  // format FIRST_REGISTERED_FORMAT + index
bool is_open;
bool emptied;
std::vector<PendingData> pending;     // set since the clipboard was emptied
std::vector<HGLOBAL> fetched;         // blocks handed out by GetClipboardData

// The host's name of a format: null for text; false when unknown.
bool host_name(UINT format, const char** name) {
    if (format == CF_TEXT) {
        *name = nullptr;
        return true;
    }
    if (format >= FIRST_REGISTERED_FORMAT && format - FIRST_REGISTERED_FORMAT < registered.size()) {
        *name = registered[format - FIRST_REGISTERED_FORMAT].c_str();
        return true;
    }
    return false;
}

void free_pending() {
    for (PendingData& p : pending) GlobalFree(p.data);
    pending.clear();
}

void free_fetched() {
    for (HGLOBAL h : fetched) GlobalFree(h);
    fetched.clear();
}

PendingData* find_pending(UINT format) {
    for (PendingData& p : pending)
        if (p.format == format) return &p;
    return nullptr;
}

}  // namespace

UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || !*name) return 0;
    for (size_t i = 0; i < registered.size(); ++i)
        if (strcasecmp(registered[i].c_str(), name) == 0) return FIRST_REGISTERED_FORMAT + (UINT)i;
    registered.push_back(name);
    return FIRST_REGISTERED_FORMAT + (UINT)registered.size() - 1;
}

BOOL OpenClipboard(HWND) {
    if (is_open) return 0;
    is_open = true;
    emptied = false;
    return 1;
}

BOOL EmptyClipboard() {
    if (!is_open) return 0;
    free_pending();
    emptied = true;
    return 1;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    const char* name;
    if (!is_open || !emptied || !data || !host_name(format, &name) || !GlobalSize(data)) return nullptr;
    if (PendingData* p = find_pending(format)) {
        GlobalFree(p->data);
        p->data = data;
    } else {
        pending.push_back(PendingData{format, data});
    }
    return data;
}

HANDLE GetClipboardData(UINT format) {
    const char* name;
    if (!is_open || !host_name(format, &name)) return nullptr;
    if (emptied) {
        PendingData* p = find_pending(format);
        return p ? p->data : nullptr;
    }
    char* bytes;
    int32_t len;
    if (!host_get()->clip_get(name, &bytes, &len)) return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)len + 1);
    if (h) {
        char* p = (char*)GlobalLock(h);
        memcpy(p, bytes, (size_t)len);
        p[len] = 0;
        GlobalUnlock(h);
        fetched.push_back(h);
    }
    free(bytes);
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    const char* name;
    if (!host_name(format, &name)) return 0;
    if (is_open && emptied) return find_pending(format) != nullptr;
    return host_get()->clip_has(name) ? 1 : 0;
}

BOOL CloseClipboard() {
    if (!is_open) return 0;
    if (emptied) {
        // Text ends at its first NUL; a registered format keeps its whole block.
        std::vector<HostClipItem> items;
        for (PendingData& p : pending) {
            const char* name = nullptr;
            host_name(p.format, &name);
            const char* bytes = (const char*)GlobalLock(p.data);
            int32_t len = (int32_t)GlobalSize(p.data);
            if (!name) len = (int32_t)strnlen(bytes, (size_t)len);
            items.push_back(HostClipItem{name, bytes, len});
        }
        host_get()->clip_put(items.data(), (int32_t)items.size());
        for (PendingData& p : pending) GlobalUnlock(p.data);
        free_pending();
    }
    free_fetched();
    is_open = false;
    emptied = false;
    return 1;
}
