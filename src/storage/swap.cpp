// Swap files: syncing every line store to its swap file, preserving (making
// a swap file complete), and listing the swap files found in the
// 'directory' entries.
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
#include "platform/dos/dos_file.h"
#include "startup/globals.h"
#include "startup/env.h"
#include "startup/paths.h"
#include "util/memory.h"

// Returns the locked block and the cached line of the buffer to the block
// file: the locked block is written back with its line counts entered in
// the pointer blocks, and the path is emptied.
static void flush_store(Buffer* buf) {
    ml_flush_cached(buf);
    ml_find_block(buf, 0, ML_FLUSH);
    buf->store.path_top = 0;
}

int sw_preserve(Buffer* buf, int message) {
    BlockFile* bf = buf->store.block_file;
    if (!bf || bf->handle < 0) {
        if (message) mp_error("Cannot preserve, there is no swap file");
        return FAIL;
    }
    flush_store(buf);
    int result = bf_sync(bf, SYNC_INCLUDE_UNPLACED | SYNC_COMMIT);
    // Every block has a place now; the pointer blocks that still name a
    // block by its old number are corrected on the way down to each data
    // block.
    LineStore* ls = &buf->store;
    for (LineNr lnum = 1; bf_need_translation(bf) && lnum <= ls->line_count;) {
        if (!ml_find_block(buf, lnum, ML_FIND)) {
            result = FAIL;
            break;
        }
        lnum = ls->locked_last_line + 1;
    }
    flush_store(buf);
    if (bf_sync(bf, SYNC_INCLUDE_UNPLACED | SYNC_COMMIT) == FAIL) result = FAIL;
    if (message) {
        if (result == OK) mp_show("File preserved");
        else mp_error("Preserve failed");
    }
    return result;
}

// Whether the lines of blocks without a place in the swap file could no
// longer be read back from the edited file: it was changed or is gone.  A
// buffer without a file name has nothing to read them back from.
static int edited_file_lost(Buffer* buf, int check_file) {
    if (!buf->full_name) return TRUE;
    if (!check_file) return FALSE;
    int32_t mtime;
    return !dos_stat_mtime(buf->full_name, &mtime) || mtime != buf->file_time_read;
}

void sw_sync_all(int check_file, int stop_on_key) {
    for (Buffer* buf = first_buffer; buf; buf = buf->next) {
        BlockFile* bf = buf->store.block_file;
        if (!bf || bf->handle < 0) continue;
        flush_store(buf);
        if (buf->changed && bf_need_translation(bf) && edited_file_lost(buf, check_file)) {
            sw_preserve(buf, FALSE);
            if (buf->full_name) timestamps_check_due = TRUE;
        }
        if (bf->dirty) {
            int flags = (buf->changed ? SYNC_COMMIT : 0) | (stop_on_key ? SYNC_STOP_ON_KEY : 0);
            bf_sync(bf, flags);
        }
        if (stop_on_key && key_available()) break;
    }
}

// The details of a swap file's header are shown once swap files are written.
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
