// Growable arrays of fixed-size items.
#include <climits>
#include <cstring>

#include "display/message.h"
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
        if (!out_of_memory_shown) {
            out_of_memory_shown = TRUE;
            mp_error("Out of memory!");
        }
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
