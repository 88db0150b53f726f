// Swap files: syncing every line store to its swap file, preserving (making
// a swap file complete), and listing the swap files found in the
// 'directory' entries.
#include "storage/swap.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/report.h"
#include "os/env.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos_file.h"
#include "storage/block_file.h"
#include "storage/block_layout.h"
#include "storage/line_store.h"
#include "storage/store_editor.h"
#include "util/memory.h"

// Returns the locked block and the cached line of the buffer to the block
// file: the locked block is written back with its line counts entered in
// the pointer blocks, and the path is emptied.
static void flush_store(Buffer* buf) {
    ml_flush_cached(buf);
    ml_find_block(buf, 0, ML_FLUSH);
    buf->store.path_top = 0;
}


// The pointer blocks of a store: every data block lies at the same depth
// (the tree grows only at its root), so the levels of pointer blocks are
// counted down the first entries.  0 when the tree cannot be read.
static int pointer_levels(BlockFile* bf) {
    int levels = 0;
    int32_t number = 1;
    int16_t pages = 1;
    while (levels < 64) {
        Block* b = bf_get(bf, number, pages);
        if (!b) return 0;
        uint16_t id = block_id(b->data);
        int32_t child = 0;
        int16_t child_pages = 1;
        int is_pointer = id == POINTER_BLOCK_ID;
        int dirty = FALSE;
        if (is_pointer) {
            if (pointer_count(b->data) == 0) is_pointer = FALSE;
            child = entry_block(b->data, 0);
            child_pages = entry_pages(b->data, 0);
            // The way down takes the translation it needs (and keeps it).
            if (child < 0) {
                int32_t placed = bf_translate(bf, child);
                if (placed != child) {
                    set_entry_block(b->data, 0, placed);
                    child = placed;
                    dirty = TRUE;
                }
            }
        }
        bf_put(bf, b, dirty, FALSE);
        if (!is_pointer) return id == DATA_BLOCK_ID || levels > 0 ? levels : 0;
        ++levels;
        number = child;
        pages = child_pages ? child_pages : (int16_t)1;
    }
    return 0;
}

// Corrects the references of the pointer blocks from `number` down
// (`levels` levels of them) to blocks that got a place in the file; only
// pointer blocks are read.
static int translate_pointers(BlockFile* bf, int32_t number, int16_t pages, int levels) {
    Block* b = bf_get(bf, number, pages);
    if (!b) return FAIL;
    uint16_t id = block_id(b->data);
    int count = pointer_count(b->data);
    int most = pointer_entries_fit(b->page_count * bf->page_size);
    if (id != POINTER_BLOCK_ID || count > most) {
        bf_put(bf, b, FALSE, FALSE);
        return FAIL;
    }
    int dirty = FALSE;
    int32_t children[BF_PAGE_SIZE / POINTER_ENTRY_SIZE + 1];
    int16_t child_pages[BF_PAGE_SIZE / POINTER_ENTRY_SIZE + 1];
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int32_t child = entry_block(b->data, i);
        if (child < 0) {
            int32_t placed = bf_translate(bf, child);
            if (placed != child) {
                set_entry_block(b->data, i, placed);
                child = placed;
                dirty = TRUE;
            }
        }
        int16_t p = entry_pages(b->data, i);
        if (levels > 1 && kept < (int)(sizeof children / sizeof children[0])) {
            children[kept] = child;
            child_pages[kept++] = p ? p : (int16_t)1;
        }
    }
    bf_put(bf, b, dirty, FALSE);
    int result = OK;
    for (int i = 0; i < kept; ++i)
        if (translate_pointers(bf, children[i], child_pages[i], levels - 1) == FAIL) result = FAIL;
    return result;
}

int sw_preserve(Buffer* buf, int message) {
    BlockFile* bf = buf->store.block_file;
    if (!bf || bf->handle < 0) {
        if (message) report.error("Cannot preserve, there is no swap file");
        return FAIL;
    }
    flush_store(buf);
    int result = bf_sync(bf, SYNC_INCLUDE_UNPLACED | SYNC_COMMIT);
    // Every block has a place now; the pointer blocks that still name a
    // block by its old number are corrected.
    if (bf_need_translation(bf)) {
        int levels = pointer_levels(bf);
        if (levels == 0 || translate_pointers(bf, 1, 1, levels) == FAIL) result = FAIL;
    }
    flush_store(buf);
    if (bf_sync(bf, SYNC_INCLUDE_UNPLACED | SYNC_COMMIT) == FAIL) result = FAIL;
    if (message) {
        if (result == OK) report.show("File preserved");
        else report.error("Preserve failed");
    }
    return result;
}

// Whether the lines of blocks without a place in the swap file could no
// longer be read back from the edited file: it was changed or is gone.  A
// buffer without a file name has nothing to read them back from.
static int edited_file_lost(Buffer* buf, int check_file) {
    if (!buf->full_name) return TRUE;
    if (!check_file) return FALSE;
    return ml_file_differs(buf, buf->full_name);
}

void sw_sync_all(int check_file, int stop_on_key) {
    for (Buffer* buf = first_buffer; buf; buf = buf->next) {
        BlockFile* bf = buf->store.block_file;
        if (!bf || bf->handle < 0) continue;
        flush_store(buf);
        if (buf->changed && bf_need_translation(bf) && edited_file_lost(buf, check_file)) {
            sw_preserve(buf, FALSE);
            if (buf->full_name) main_flags.timestamps_check_due = TRUE;
        }
        if (bf->dirty) {
            int flags = (buf->changed ? SYNC_COMMIT : 0) | (stop_on_key ? SYNC_STOP_ON_KEY : 0);
            bf_sync(bf, flags);
        }
        if (stop_on_key && store_editor.key_available()) break;
    }
}

void sw_info(const char* swap_name) {
    int32_t mtime;
    if (dos_stat_mtime(swap_name, &mtime)) {
        report.puts("             dated: ");
        time_t t = (time_t)mtime;
        report.puts(ctime(&t));
    }
    int h = dos_open(swap_name, DOS_O_RDONLY | DOS_O_NOFOLLOW | DOS_O_BINARY, 0);
    if (h < 0) {
        report.puts("         [cannot be opened]");
    } else {
        char header[HEADER_SIZE + 1];
        if (dos_read(h, header, HEADER_SIZE + 1) != HEADER_SIZE + 1) {
            report.puts("         [cannot be read]");
        } else if (strncmp(header + HEADER_VERSION_OFFSET, "KEZ 3.0", 7) == 0) {
            report.puts("         [from Kez version 3.0]");
        } else if (header[0] != 'b' || header[1] != '0') {
            report.puts("         [is not a swap file]");
        } else {
            char text[2 * HEADER_FILE_NAME_SIZE];
            int modified = (uint8_t)header[HEADER_MODIFIED_OFFSET] == HEADER_MODIFIED;
            header[HEADER_MODIFIED_OFFSET] = 0;
            header[HEADER_USER_NAME_OFFSET + HEADER_USER_NAME_SIZE - 1] = 0;
            char host[HEADER_HOST_NAME_SIZE + 1];
            memcpy(host, header + HEADER_HOST_NAME_OFFSET, HEADER_HOST_NAME_SIZE);
            host[HEADER_HOST_NAME_SIZE] = 0;
            const char* file = header + HEADER_FILE_NAME_OFFSET;
            report.puts("         file name: ");
            report.puts(*file ? file : "[No File]");
            report.puts("\n          modified: ");
            report.puts(modified ? "YES" : "no");
            if (header[HEADER_USER_NAME_OFFSET] || host[0]) {
                snprintf(text, sizeof text, "\n         host name: %s\n         user name: %s", host,
                         header + HEADER_USER_NAME_OFFSET);
                report.puts(text);
            }
            int32_t pid = sw_header_number(header, HEADER_PID_OFFSET);
            if (pid != 0) {
                snprintf(text, sizeof text, "\n        process ID: %ld", (long)pid);
                report.puts(text);
            }
            if (sw_header_is_foreign(header))
                report.puts(strncmp(host, "PC ", 3) == 0 ? "\n         [not usable with this version of Kez]"
                                                      : "\n         [not usable on this computer]");
        }
        dos_close(h);
    }
    report.puts("\n");
}

// The patterns of the swap files of one 'directory' entry: those of
// `fname` (any last letter) in both namings, the whole name and the 8.3
// name ('shortname'), or all swap files, hidden ones beside the files too.
// Returns the number of patterns (at most 2), each owned.
static int list_patterns(const char* entry, const char* fname, char** patterns) {
    int n = 0;
    if (fname) {
        for (int short_form = FALSE; short_form <= TRUE; ++short_form) {
            char* name = store_editor.swap_name(fname, entry, ".sw?", short_form);
            if (name && n > 0 && strcmp(name, patterns[0]) == 0) {
                mem_free(name);
                name = nullptr;
            }
            if (name) patterns[n++] = name;
        }
        return n;
    }
    char expanded[NAME_BUFFER_SIZE];
    env_expand(entry, expanded, sizeof expanded);
    int own_dir = strcmp(entry, ".") == 0;
    size_t len = strlen(expanded);
    const char* sep = len && !path_is_separator((uint8_t)expanded[len - 1]) ? "/" : "";
    char pattern[2 * NAME_BUFFER_SIZE];
    if (own_dir) snprintf(pattern, sizeof pattern, "*.sw?");
    else snprintf(pattern, sizeof pattern, "%s%s*.sw?", expanded, sep);
    if ((patterns[n] = text_save(pattern)) != nullptr) ++n;
    // The swap files beside their files are hidden.
    if (own_dir && (patterns[n] = text_save(".*.sw?")) != nullptr) ++n;
    return n;
}

// Takes the current buffer's own swap file out of the names.
static void drop_own_swap(int* count, char** names) {
    BlockFile* bf = cur_buffer ? cur_buffer->store.block_file : nullptr;
    if (!bf || !bf->file_name) return;
    for (int i = 0; i < *count; ++i) {
        char full[NAME_BUFFER_SIZE];
        os_absolute_name(names[i], full, sizeof full, FALSE);
        if (path_compare(full, bf->file_name, TRUE) == PATH_SAME) {
            mem_free(names[i]);
            names[i] = names[--*count];
            --i;
        }
    }
}

int sw_list(char** name, int list, int number) {
    const char* fname = name && *name ? *name : nullptr;
    int count = 0;
    if (list) {
        report.puts("Swap files found:");
        report.puts("\n");
    }
    const char* dirs = p_directory ? p_directory : "";
    char entry[NAME_BUFFER_SIZE];
    while (*dirs) {
        list_item_copy(&dirs, entry, sizeof entry, ",");
        char* patterns[2];
        int pattern_count = list_patterns(entry, fname, patterns);
        int found = 0;
        char** names = nullptr;
        if (pattern_count == 0 ||
            path_expand_list(pattern_count, patterns, EXPAND_FILES, &found, &names) == FAIL)
            found = 0;
        for (int i = 0; i < pattern_count; ++i) mem_free(patterns[i]);
        if (found == 0 && !*dirs && count == 0 && fname) {
            // The plain names beside the file, in case the patterns could
            // not be expanded.
            for (int short_form = FALSE; short_form <= TRUE && found == 0; ++short_form) {
                char* plain = store_editor.swap_name(fname, ".", ".swp", short_form);
                int32_t mtime;
                if (plain && dos_stat_mtime(plain, &mtime)) {
                    names = (char**)mem_alloc_report(sizeof(char*));
                    if (names) {
                        names[0] = plain;
                        plain = nullptr;
                        found = 1;
                    }
                }
                mem_free(plain);
            }
        }
        drop_own_swap(&found, names);
        if (list) {
            if (strcmp(entry, ".") == 0) {
                report.puts(fname ? "   Using specified name:\n" : "   In current directory:\n");
            } else {
                char shown[NAME_BUFFER_SIZE];
                env_shorten_home(nullptr, entry, shown, sizeof shown, TRUE);
                report.puts("   In directory ");
                report.puts(shown);
                report.puts(":\n");
            }
            if (found == 0) report.puts("      -- none --\n");
            for (int i = 0; i < found; ++i) {
                char line[NAME_BUFFER_SIZE + 16];
                snprintf(line, sizeof line, "%d.    %s\n", count + i + 1, path_tail(names[i]));
                report.puts(line);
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
