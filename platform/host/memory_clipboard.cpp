// The in-memory clipboard of the headless and terminal hosts.
#include "platform/host/memory_clipboard.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// One stored format; text is set exactly when the item came with a null name, and find_format
// matches such a format only when it is asked for with a null name.
struct ClipFormat {
    bool text;  // plain text (no name)
    std::string name;
    std::string data;
};

struct MemoryClipboard {
    std::vector<ClipFormat> formats;
};

MemoryClipboard* memory_clipboard_new() { return new MemoryClipboard; }

// The old formats go first, so a format not in the new list is no longer there; each data string
// is copied by len bytes, so it may hold NUL bytes.
void memory_clipboard_put(MemoryClipboard* clip, const HostClipItem* items, int32_t count) {
    clip->formats.clear();
    for (int32_t i = 0; i < count; ++i)
        clip->formats.push_back(ClipFormat{items[i].name == nullptr, items[i].name ? items[i].name : "",
                                           std::string(items[i].data, (size_t)items[i].len)});
}

// The first match wins when a name repeats; names compare without case, so "HTML" finds "html".
static const ClipFormat* find_format(MemoryClipboard* clip, const char* name) {
    for (const ClipFormat& f : clip->formats)
        if (name ? !f.text && strcasecmp(f.name.c_str(), name) == 0 : f.text) return &f;
    return nullptr;
}

int memory_clipboard_get(MemoryClipboard* clip, const char* name, char** data, int32_t* len) {
    const ClipFormat* f = find_format(clip, name);
    if (!f) return 0;
    *data = (char*)malloc(f->data.size() + 1);
    // An allocation failure looks the same as a missing format.
    if (!*data) return 0;
    memcpy(*data, f->data.data(), f->data.size());
    (*data)[f->data.size()] = 0;
    *len = (int32_t)f->data.size();
    return 1;
}

int memory_clipboard_has(MemoryClipboard* clip, const char* name) { return find_format(clip, name) != nullptr; }

void memory_clipboard_clear(MemoryClipboard* clip) { clip->formats.clear(); }
