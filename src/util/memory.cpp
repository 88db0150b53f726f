// The allocator: all dynamic memory of the editor comes from here.
//
// It keeps a reserve of free system memory for Windows: every 8192 bytes
// handed out, the free memory is asked for, and when less than 16 KB is left
// the new memory is given back and the block files are made to write their
// text to the swap files and release it before trying again.
#include "util/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/win16/kernel.h"

#define FREE_CHECK_INTERVAL 8192  // bytes handed out between free-memory checks
#define FREE_RESERVE 0x4000       // free bytes kept for Windows

MemState mem_state;

// Gives "Out of memory!" once until a typed key clears the flag.  The flag is
// set first: showing the message may allocate, and a failure there must not
// report again.
void mem_report_out_of_memory() {
    if (mem_state.out_of_memory_shown) return;
    mem_state.out_of_memory_shown = TRUE;
    report.error("Out of memory!");
}

// Takes `size` more bytes into the running total; TRUE when the check
// interval is passed, and the total then starts again from 0.
static int free_check_due(int32_t size) {
    // Summed in 64 bits: a single request may be close to the 32-bit limit.
    int64_t total = (int64_t)mem_state.alloc_running_total + size;
    if (total < FREE_CHECK_INTERVAL) {
        mem_state.alloc_running_total = (int32_t)total;
        return FALSE;
    }
    mem_state.alloc_running_total = 0;
    return TRUE;
}

void* mem_alloc(int32_t size, int report) {
    // A negative size is a size computation gone wrong just like 0; asking
    // the heap for it as a huge unsigned number would only fail later.
    if (size <= 0) {
        char text[48];
        snprintf(text, sizeof text, "Internal error: lalloc(%ld, )", (long)size);
        ::report.error(text);   // the reporting calls, not the parameter
        return nullptr;
    }
    for (;;) {
        void* p = malloc((size_t)size);
        if (p) {
            if (!free_check_due(size)) return p;
            if (mem_state.alloc_releasing || GetFreeSpace(0) >= FREE_RESERVE) return p;
            // Too little left for Windows: undo and treat as a failure.
            free(p);
        }
        if (mem_state.alloc_releasing) break;
        mem_state.alloc_releasing = TRUE;
        int released = mem_release_hook ? mem_release_hook() : FALSE;
        mem_state.alloc_releasing = FALSE;
        if (!released) break;
    }
    if (report) mem_report_out_of_memory();
    return nullptr;
}

void* mem_alloc_report(int32_t size) { return mem_alloc(size, TRUE); }

void* mem_alloc_clear(int32_t size) {
    void* p = mem_alloc_report(size);
    if (p) memset(p, 0, (size_t)size);
    return p;
}

void* mem_alloc_line(int32_t size) {
    if (size < 0) {
        report.error("Line is becoming too long");
        return nullptr;
    }
    return mem_alloc_report(size);
}

void mem_free(void* p) { free(p); }

void mem_move(void* dst, const void* src, size_t n) { memmove(dst, src, n); }

int mem_differs(const void* a, const void* b, size_t n) { return memcmp(a, b, n) != 0 ? 1 : 0; }
