// The editor's allocator and its string and array helpers.
#pragma once

#include "core/types.h"

// What the allocator keeps between calls. `core_reset` does not reset it:
// the count runs over the process's allocations.
struct MemState {
    int32_t alloc_running_total;  // bytes handed out since free system memory was last asked for
    int16_t alloc_releasing;      // set while the block files are asked to release memory (no recursion)
    // "Out of memory!" has been given; the key reader clears it when it takes
    // a typed key.
    int16_t out_of_memory_shown;
};

extern MemState mem_state;

// The allocator sits below the rest of the editor. It reports its errors
// through core/report.h, and asks the block files to give memory back
// (write blocks to their swap files and release them) through this hook,
// TRUE when anything was released: bf_release_all, set by the block files;
// tests put their own function here to see it called. Null: nothing is
// released.
extern int (*mem_release_hook)(void);

// "Out of memory!", once until a typed key clears out_of_memory_shown.
void mem_report_out_of_memory();

void* mem_alloc(int32_t size, int report);
void* mem_alloc_report(int32_t size);
void* mem_alloc_clear(int32_t size);
void* mem_alloc_line(int32_t size);
void mem_free(void* p);

char* text_save(const char* s);
char* text_save_n(const char* s, int32_t n);
char* text_save_escaped(const char* s, const char* chars);
char* text_save_upper(const char* s);
char* text_save_n_upper(const char* s, int32_t n);
void text_upper(char* s);
void fill_spaces(char* p, int32_t n);
void del_trailing_white(char* s);
void mem_move(void* dst, const void* src, size_t n);
int mem_differs(const void* a, const void* b, size_t n);
char* text_find_byte(const char* s, int c);
char* text_find_last_byte(const char* s, int c);
char* text_find_any(const char* s, const char* set);
int is_white(int c);
int list_item_copy(const char** p, char* buf, int size, const char* separators);

struct GrowArray {
    int16_t len;        // items in use
    int16_t room;       // free items allocated beyond len
    int16_t item_size;
    int16_t grow_size;
    void* data;
};

// A text that grows as it is written, with 32-bit sizes, from the allocator.
// A failed allocation gives "Out of memory!" (as the allocator reports it)
// and marks the text failed: what is added after it is dropped, and
// grow_text_take gives null. Zero-filled it is empty.
struct GrowText {
    char* text;      // null until something is added; else ends in a NUL
    int32_t len;
    int32_t room;
    int16_t failed;
};

int grow_text_add(GrowText* gt, const char* s, int32_t n);
int grow_text_add_str(GrowText* gt, const char* s);
int grow_text_add_char(GrowText* gt, int c);
// `n` times the byte `c` (nothing for n <= 0).
int grow_text_add_fill(GrowText* gt, int c, int32_t n);
// Keeps the first `len` bytes (no more than there are).
void grow_text_truncate(GrowText* gt, int32_t len);
// The text so far ("" when empty).
const char* grow_text_get(const GrowText* gt);
// The text, owned by the caller (an empty one when nothing was added), or
// null after a failure; the GrowText is empty again.
char* grow_text_take(GrowText* gt);
void grow_text_clear(GrowText* gt);

void grow_init(GrowArray* ga, int item_size, int grow_size);
void grow_clear(GrowArray* ga);
int grow_ensure(GrowArray* ga, int n);
