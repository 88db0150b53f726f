// The buffers by full name: a hash table over the buffer list, so that
// finding the buffer of a file name does not walk the whole list (starting
// with thousands of names would otherwise take time quadratic in their
// number).
//
// Invariants: every buffer of the list that has a full name is in the table
// exactly once, under the hash of that name; set_names (buffer_list.cpp)
// takes a buffer out before its names change and puts it back after; a
// buffer leaves the table before it is freed (bl_free_all). When the table
// cannot be grown, it is dropped and `index_broken` makes the callers walk
// the list until bl_index_clear starts afresh.
#include "buffers/name_index.h"

#include <cctype>
#include <cstring>

#include "core/records.h"
#include "os/paths.h"
#include "util/memory.h"

static Buffer** slots;       // null, a buffer, or a removed mark
static int32_t slot_count;   // a power of two, or 0
static int32_t slots_used;   // buffers and removed marks
static int16_t index_broken;

static Buffer* const REMOVED = (Buffer*)&slots;

// Every byte counts, as in bl_find_by_name.
static uint32_t name_hash(const char* name) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < NAME_BUFFER_SIZE && name[i]; ++i) h = (h ^ (uint8_t)name[i]) * 16777619u;
    return h;
}

static void put(Buffer** table, int32_t count, Buffer* buf) {
    uint32_t i = name_hash(buf->full_name) & (uint32_t)(count - 1);
    while (table[i] && table[i] != REMOVED) i = (i + 1) & (uint32_t)(count - 1);
    table[i] = buf;
}

// Room for one more entry: the table is at most half full.
static int make_room() {
    if (slots && 2 * (slots_used + 1) <= slot_count) return OK;
    int32_t live = 0;
    for (int32_t i = 0; i < slot_count; ++i)
        if (slots[i] && slots[i] != REMOVED) ++live;
    int32_t count = 64;
    while (count < 4 * (live + 1)) count *= 2;
    Buffer** table = (Buffer**)mem_alloc((int32_t)sizeof(Buffer*) * count, FALSE);
    if (!table) return FAIL;
    memset(table, 0, sizeof(Buffer*) * (size_t)count);
    for (int32_t i = 0; i < slot_count; ++i)
        if (slots[i] && slots[i] != REMOVED) put(table, count, slots[i]);
    mem_free(slots);
    slots = table;
    slot_count = count;
    slots_used = live;
    return OK;
}

void bl_index_clear() {
    mem_free(slots);
    slots = nullptr;
    slot_count = slots_used = 0;
    index_broken = FALSE;
}

int bl_index_usable() { return !index_broken; }

void bl_index_add(Buffer* buf) {
    if (index_broken || !buf->full_name) return;
    if (make_room() == FAIL) {
        mem_free(slots);
        slots = nullptr;
        slot_count = slots_used = 0;
        index_broken = TRUE;
        return;
    }
    put(slots, slot_count, buf);
    ++slots_used;
}

void bl_index_remove(Buffer* buf) {
    if (index_broken || !slots || !buf->full_name) return;
    uint32_t i = name_hash(buf->full_name) & (uint32_t)(slot_count - 1);
    while (slots[i]) {
        if (slots[i] == buf) {
            slots[i] = REMOVED;
            return;
        }
        i = (i + 1) & (uint32_t)(slot_count - 1);
    }
}

Buffer* bl_index_find(const char* full_name, int (*same)(const char* a, const char* b)) {
    if (!slots) return nullptr;
    uint32_t i = name_hash(full_name) & (uint32_t)(slot_count - 1);
    Buffer* found = nullptr;
    // The first in list order wins when names are alike: the lowest number.
    for (; slots[i]; i = (i + 1) & (uint32_t)(slot_count - 1))
        if (slots[i] != REMOVED && same(full_name, slots[i]->full_name) &&
            (!found || slots[i]->number < found->number))
            found = slots[i];
    return found;
}
