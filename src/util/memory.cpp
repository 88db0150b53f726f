// Placeholder allocator: plain heap, to be replaced by the real allocator.
#include "util/memory.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

int32_t alloc_running_total;
int16_t alloc_releasing;
int16_t out_of_memory_shown;

void* mem_alloc(int32_t size, int report) { return size > 0 ? malloc((size_t)size) : nullptr; }
void* mem_alloc_report(int32_t size) { return mem_alloc(size, TRUE); }
void* mem_alloc_clear(int32_t size) { return size > 0 ? calloc(1, (size_t)size) : nullptr; }
void* mem_alloc_line(int32_t size) { return mem_alloc_report(size); }
void mem_free(void* p) { free(p); }
char* text_save(const char* s) { return strdup(s); }
char* text_save_n(const char* s, int32_t n) { return strndup(s, (size_t)n); }
char* text_save_escaped(const char* s, const char* chars) { return strdup(s); }
char* text_save_upper(const char* s) { char* r = strdup(s); text_upper(r); return r; }
char* text_save_n_upper(const char* s, int32_t n) { char* r = strndup(s, (size_t)n); text_upper(r); return r; }
void text_upper(char* s) { for (; *s; ++s) if (*s >= 'a' && *s <= 'z') *s -= 32; }
void fill_spaces(char* p, int32_t n) { memset(p, ' ', (size_t)n); }
void del_trailing_white(char* s) {}
void mem_move(void* dst, const void* src, size_t n) { memmove(dst, src, n); }
int mem_differs(const void* a, const void* b, size_t n) { return memcmp(a, b, n) != 0; }
char* text_find_byte(const char* s, int c) { return (char*)strchr(s, c); }
char* text_find_last_byte(const char* s, int c) { return (char*)strrchr(s, c); }
char* text_find_any(const char* s, const char* set) { return (char*)strpbrk(s, set); }
int is_white(int c) { return c == ' ' || (c >= 9 && c <= 13); }
int list_item_copy(const char** p, char* buf, int size, const char* separators) {
    int len = 0;
    const char* s = *p;
    while (*s && !strchr(separators, *s)) {
        if (len < size - 1) buf[len++] = *s;
        ++s;
    }
    buf[len] = 0;
    while (*s && (strchr(separators, *s) || *s == ' ')) ++s;
    *p = s;
    return len;
}
void grow_init(GrowArray* ga, int item_size, int grow_size) {
    memset(ga, 0, sizeof *ga);
    ga->item_size = (int16_t)item_size;
    ga->grow_size = (int16_t)grow_size;
}
void grow_clear(GrowArray* ga) { free(ga->data); ga->data = nullptr; ga->len = ga->room = 0; }
int grow_ensure(GrowArray* ga, int n) {
    if (ga->room >= n) return OK;
    if (n < ga->grow_size) n = ga->grow_size;
    void* p = calloc((size_t)(n + ga->len), (size_t)ga->item_size);
    if (!p) return FAIL;
    if (ga->data) memcpy(p, ga->data, (size_t)ga->len * ga->item_size);
    free(ga->data);
    ga->data = p;
    ga->room = (int16_t)n;
    return OK;
}
