// Swap files: listing the swap files found in the 'directory' entries.
#include "storage/swap.h"

#include <cstdio>
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "gui/os_services.h"
#include "options/option_vars.h"
#include "startup/env.h"
#include "startup/paths.h"
#include "util/memory.h"

// Writes every buffer's changed blocks to its swap file. Checking the edited
// file for outside changes comes with swap-file preservation.
void sw_sync_all(int check_file, int stop_on_key) {
    for (Buffer* buf = first_buffer; buf; buf = buf->next) {
        BlockFile* bf = buf->store.block_file;
        if (!bf || bf->handle < 0) continue;
        ml_flush_cached(buf);
        if (bf->dirty) {
            int flags = (buf->changed ? SYNC_COMMIT : 0) | (stop_on_key ? SYNC_STOP_ON_KEY : 0);
            bf_sync(bf, flags);
        }
        if (stop_on_key && key_available()) break;
    }
}

// Stand-in until swap-file recovery, which reads the header, replaces it:
// the details of a swap file's header are not shown yet.
void sw_info(const char* swap_name) {}

int sw_list(char** name, int list, int number) {
    int count = 0;
    if (list) {
        mp_puts("Swap files found:");
        mp_puts("\n");
    }
    const char* dirs = p_directory ? p_directory : "";
    char entry[NAME_BUFFER_SIZE];
    while (*dirs) {
        list_item_copy(&dirs, entry, sizeof entry, ",");
        char pattern[NAME_BUFFER_SIZE + 8];
        char* patterns[1] = {pattern};
        if (strcmp(entry, ".") == 0) {
            snprintf(pattern, sizeof pattern, "*.sw?");
        } else {
            char expanded[NAME_BUFFER_SIZE];
            env_expand(entry, expanded, sizeof expanded);
            size_t n = strlen(expanded);
            snprintf(pattern, sizeof pattern, "%s%s*.sw?", expanded,
                     n && !path_is_separator((uint8_t)expanded[n - 1]) ? "\\" : "");
        }
        int found = 0;
        char** names = nullptr;
        if (path_expand_list(1, patterns, EXPAND_FILES, &found, &names) == FAIL) found = 0;
        if (list) {
            if (strcmp(entry, ".") == 0) {
                mp_puts("   In current directory:\n");
            } else {
                char shown[NAME_BUFFER_SIZE];
                env_shorten_home(nullptr, entry, shown, sizeof shown, TRUE);
                mp_puts("   In directory ");
                mp_puts(shown);
                mp_puts(":\n");
            }
            if (found == 0) mp_puts("      -- none --\n");
            for (int i = 0; i < found; ++i) {
                char line[NAME_BUFFER_SIZE + 16];
                snprintf(line, sizeof line, "%d.    %s\n", count + i + 1, path_tail(names[i]));
                mp_puts(line);
                sw_info(names[i]);
            }
        }
        if (number > 0 && count + found >= number && name) {
            *name = text_save(names[number - count - 1]);
            path_free_list(found, names);
            return count + found;
        }
        count += found;
        path_free_list(found, names);
    }
    return count;
}
