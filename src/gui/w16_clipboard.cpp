// The clipboard of the Windows backend: register "*" is given to the
// clipboard as plain text and in the editor's own format (a type byte and
// the text), and taken back from the editor's format when it is there, else
// from the plain text.
#include <cstring>

#include "gui/w16_private.h"
#include "modes/register_clip.h"
#include "util/memory.h"

static HGLOBAL block_with(const char* prefix, int32_t prefix_len, const char* text, int32_t len, int terminate) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(prefix_len + len + (terminate ? 1 : 0)));
    if (!h) return nullptr;
    char* p = (char*)GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    memcpy(p, prefix, (size_t)prefix_len);
    memcpy(p + prefix_len, text, (size_t)len);
    if (terminate) p[prefix_len + len] = 0;
    GlobalUnlock(h);
    return h;
}

void w16_clip_set() {
    char* text;
    int32_t len;
    int type = reg_clip_text(&text, &len);
    if (type < 0) return;
    char type_byte = type == MOTION_LINE ? 'L' : type == MOTION_BLOCK ? 'B' : 'C';
    HGLOBAL own = block_with(&type_byte, 1, text, len, FALSE);
    HGLOBAL plain = block_with("", 0, text, len, TRUE);
    mem_free(text);
    // Any failure abandons the transfer.
    if (!own || !plain || !OpenClipboard(w16.frame)) {
        if (own) GlobalFree(own);
        if (plain) GlobalFree(plain);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(w16.clip_format, own)) GlobalFree(own);
    if (!SetClipboardData(CF_TEXT, plain)) GlobalFree(plain);
    CloseClipboard();
}

int w16_selection_usable() { return user_has_selection(); }

void w16_selection_set(const char* text, int32_t len) { user_set_selection(text, len); }

void w16_selection_offer(void (*render)()) { user_offer_selection(render); }

// A copy of n bytes of clipboard text from the editor's allocator, with CR
// LF pairs made single newlines (a lone CR stays); null when memory is short.
static char* clip_text_copy(const char* p, int32_t n, int32_t* len) {
    char* text = (char*)mem_alloc_report(n + 1);
    if (!text) return nullptr;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (!(p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')) text[k++] = p[i];
    text[k] = 0;
    *len = k;
    return text;
}

void w16_clip_request() {
    if (!OpenClipboard(w16.frame)) return;
    int type = MOTION_CHAR;
    char* text = nullptr;
    int32_t len = 0;
    bool found = false;
    HGLOBAL h;
    if (w16.clip_format && IsClipboardFormatAvailable(w16.clip_format) && (h = GetClipboardData(w16.clip_format))) {
        const char* p = (const char*)GlobalLock(h);
        int32_t size = (int32_t)GlobalSize(h);
        if (p && size > 0) {
            type = p[0] == 'B' ? MOTION_BLOCK : p[0] == 'C' ? MOTION_CHAR : MOTION_LINE;
            int32_t n = size - 1;
            // The clipboard ends the block with a NUL of its own.
            if (n > 0 && p[n] == 0) --n;
            text = clip_text_copy(p + 1, n > 0 ? n : 0, &len);
            found = true;
        }
        GlobalUnlock(h);
    }
    if (!found && IsClipboardFormatAvailable(CF_TEXT) && (h = GetClipboardData(CF_TEXT))) {
        const char* p = (const char*)GlobalLock(h);
        if (p) {
            int32_t n = (int32_t)strnlen(p, (size_t)GlobalSize(h));
            // Text of other programs is lines when it ends in a line break;
            // several lines without one at the end are characters.
            type = n > 0 && (p[n - 1] == '\n' || p[n - 1] == '\r') ? MOTION_LINE : MOTION_CHAR;
            text = clip_text_copy(p, n, &len);
            found = true;
        }
        GlobalUnlock(h);
    }
    CloseClipboard();
    if (text) reg_clip_store(type, text, len);
    mem_free(text);
}
