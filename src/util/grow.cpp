// Growable arrays of fixed-size items.
#include <climits>
#include <cstring>

#include "util/memory.h"

void grow_init(GrowArray* ga, int item_size, int grow_size) {
    ga->len = 0;
    ga->room = 0;
    ga->item_size = (int16_t)item_size;
    ga->grow_size = (int16_t)grow_size;
    ga->data = nullptr;
}

void grow_clear(GrowArray* ga) {
    mem_free(ga->data);
    ga->data = nullptr;
    ga->len = 0;
    ga->room = 0;
}

// Makes room for n more items.  The new area is zeroed, so items not yet
// used read as zero.  The counts are 16-bit: an array that would pass 32767
// items fails like an allocation, and stays as it was.
int grow_ensure(GrowArray* ga, int n) {
    if (ga->room >= n) return OK;
    if (n < ga->grow_size) n = ga->grow_size;
    if ((int32_t)ga->len + n > INT16_MAX) {
        mem_report_out_of_memory();
        return FAIL;
    }
    int32_t old_bytes = (int32_t)ga->len * ga->item_size;
    void* p = mem_alloc_clear((int32_t)ga->item_size * (n + ga->len));
    if (!p) return FAIL;
    if (ga->data) memcpy(p, ga->data, (size_t)old_bytes);
    mem_free(ga->data);
    ga->data = p;
    ga->room = (int16_t)n;
    return OK;
}

// Room for n more bytes and the NUL: FALSE (the text failed) when it cannot
// be had.
static int grow_text_room(GrowText* gt, int32_t n) {
    if (gt->failed) return FALSE;
    if (gt->text && n < gt->room - gt->len) return TRUE;
    int64_t wanted = (int64_t)gt->len + n + 1;
    int64_t room = gt->room < 80 ? 80 : gt->room;
    while (room < wanted) room *= 2;
    if (room > INT32_MAX) room = wanted;
    char* p = nullptr;
    if (wanted <= INT32_MAX) {
        p = (char*)mem_alloc((int32_t)room, TRUE);
    } else {
        mem_report_out_of_memory();
    }
    if (!p) {
        grow_text_clear(gt);
        gt->failed = TRUE;
        return FALSE;
    }
    if (gt->text) memcpy(p, gt->text, (size_t)gt->len);
    p[gt->len] = 0;
    mem_free(gt->text);
    gt->text = p;
    gt->room = (int32_t)room;
    return TRUE;
}

int grow_text_add(GrowText* gt, const char* s, int32_t n) {
    if (n < 0) n = 0;
    if (!grow_text_room(gt, n)) return FAIL;
    if (n > 0) memcpy(gt->text + gt->len, s, (size_t)n);
    gt->len += n;
    gt->text[gt->len] = 0;
    return OK;
}

int grow_text_add_str(GrowText* gt, const char* s) { return grow_text_add(gt, s, (int32_t)strlen(s)); }

int grow_text_add_char(GrowText* gt, int c) {
    char ch = (char)c;
    return grow_text_add(gt, &ch, 1);
}

int grow_text_add_fill(GrowText* gt, int c, int32_t n) {
    if (n < 0) n = 0;
    if (!grow_text_room(gt, n)) return FAIL;
    memset(gt->text + gt->len, c, (size_t)n);
    gt->len += n;
    gt->text[gt->len] = 0;
    return OK;
}

void grow_text_truncate(GrowText* gt, int32_t len) {
    if (!gt->text || len < 0 || len >= gt->len) return;
    gt->len = len;
    gt->text[len] = 0;
}

const char* grow_text_get(const GrowText* gt) { return gt->text ? gt->text : ""; }

char* grow_text_take(GrowText* gt) {
    if (!grow_text_room(gt, 0)) {
        grow_text_clear(gt);
        return nullptr;
    }
    char* text = gt->text;
    *gt = GrowText{};
    return text;
}

void grow_text_clear(GrowText* gt) {
    mem_free(gt->text);
    *gt = GrowText{};
}
