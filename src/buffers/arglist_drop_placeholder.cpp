// Stand-in for dropped files until files can be edited by command: the
// argument list becomes the dropped names and each name joins the buffer
// list; editing the first waits for ":next".
#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "util/memory.h"

void arglist_from_drop(int count, char** names) {
    // The argument count is 16 bits: names beyond its range are left out.
    if (count > ARG_COUNT_MAX) count = ARG_COUNT_MAX;
    char** list = (char**)mem_alloc((count + 1) * (int32_t)sizeof(char*), TRUE);
    if (!list) return;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        char* name = text_save(names[i]);
        if (!name) continue;
        for (char* p = name; *p; ++p)
            if (*p == '/') *p = '\\';
        list[n++] = name;
        bl_add(name);
    }
    for (int i = 0; i < arg_count; ++i) mem_free(arg_list[i]);
    mem_free(arg_list);
    arg_list = list;
    arg_count = (int16_t)n;
    arg_had_last = FALSE;
}
