// Recovery: a buffer's text rebuilt from the swap file of a run that ended
// abnormally.  The old file's tree is walked depth first; lines of blocks
// that never reached the swap file are read from the edited file, and
// every inconsistency is marked in the text with a line starting "???".
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/report.h"
#include "os/env.h"
#include "os/os_services.h"
#include "platform/dos/dos_file.h"
#include "storage/block_file.h"
#include "storage/block_layout.h"
#include "storage/line_store.h"
#include "storage/store_editor.h"
#include "storage/swap.h"
#include "util/memory.h"

#define RECOVERY_MAX_DEPTH 64

namespace {

// The swap file to recover from: the buffer's name itself when it names a
// swap file, else one of those found for it (asked when there are
// several).  Owned, or null.
char* choose_swap_file(Buffer* buf) {
    const char* name = buf->name ? buf->name : "";
    size_t len = strlen(name);
    if (len >= 4 && strncasecmp(name + len - 4, ".sw", 3) == 0) return text_save(name);
    char* fname = buf->name;
    char* in_out = fname;
    int count = sw_list(&in_out, FALSE, 0);
    if (count == 0) {
        report.error_str("No swap file found for %s", name);
        return nullptr;
    }
    int pick = 1;
    if (count > 1) {
        // The listing goes by without the "-- More --" stop: the keys typed
        // after it (a number typed ahead, or on a host whose input is not a
        // terminal) answer the question, not that prompt.
        int16_t saved_more = p_more;
        p_more = FALSE;
        in_out = fname;
        sw_list(&in_out, TRUE, 0);
        p_more = saved_more;
        report.puts("\n");
        report.puts("Enter number of swap file to use (0 to quit): ");
        pick = (int)store_editor.ask_number();
        if (pick < 1 || pick > count) return nullptr;
    }
    in_out = fname;
    sw_list(&in_out, FALSE, pick);
    return in_out != fname ? in_out : nullptr;
}

// The reasons the header of an old swap file cannot be used; FALSE after
// the message.
int header_usable(const char* header, const char* swap_name) {
    char text[2 * NAME_BUFFER_SIZE + 200];
    if (strncmp(header + HEADER_VERSION_OFFSET, "KEZ 3.0", 7) == 0) {
        snprintf(text, sizeof text, "The file %s cannot be used with this version of Kez.\nUse Kez version 3.0.\n",
                 swap_name);
        report.show_as_error(text);
        return FALSE;
    }
    if (header[0] != 'b' || header[1] != '0') {
        report.error_str("%s is not a swap file", swap_name);
        return FALSE;
    }
    if (sw_header_is_foreign(header)) {
        char host[HEADER_HOST_NAME_SIZE + 1];
        memcpy(host, header + HEADER_HOST_NAME_OFFSET, HEADER_HOST_NAME_SIZE);
        host[HEADER_HOST_NAME_SIZE] = 0;
        snprintf(text, sizeof text, "The file %s%sThe file was created on %s,\nor the file has been damaged.",
                 swap_name,
                 strncmp(host, "PC ", 3) == 0 ? " cannot be used with this version of Kez.\n"
                                              : " cannot be used on this computer.\n",
                 host);
        report.error(text);
        return FALSE;
    }
    return TRUE;
}

// The walk through the old tree.
struct Walk {
    BlockFile* old;
    Buffer* buf;
    LineNr lnum;             // the last line appended
    int errors;
    int cannot_read_file;
    int interrupted;
};

void append(Walk* w, const char* text) {
    // The recovered text is the only copy: its blocks get places in the
    // new swap file at once.
    if (ml_insert_line(w->lnum, text, 0, FALSE) == OK) ++w->lnum;
}

// A "???" line where the text could not be recovered, counted as an error.
void append_error(Walk* w, const char* text) {
    append(w, text);
    ++w->errors;
}

// Appends the lines of one data block; `expected` is the count its parent
// entry promised.
void take_data_block(Walk* w, Block* b, int32_t expected) {
    int32_t size = (int32_t)b->page_count * w->old->page_size;
    char* data = b->data;
    int warned = FALSE;
    uint16_t text_end = data_text_end(data);
    if (text_end != (uint32_t)size && !(size > 0xFFFF)) {
        append_error(w, "??? from here until ???END lines may be messed up");
        warned = TRUE;
        text_end = (uint16_t)size;
    }
    int32_t end = size > 0xFFFF ? size : text_end;
    data[size - 1] = 0;
    int32_t count = data_line_count(data);
    if (expected != count) {
        append_error(w, "??? from here until ???END lines may have been inserted/deleted");
        warned = TRUE;
    }
    // No more lines than index entries fit in the block.
    int32_t most = (size - DATA_HEADER_SIZE) / 2;
    if (count < 0) count = 0;
    if (count > most) count = most;
    for (int32_t i = 0; i < count; ++i) {
        int32_t at = data_line_offset(data, i);
        if (at <= DATA_HEADER_SIZE || at >= end) {
            append_error(w, "???");
        } else {
            append(w, data + at);
        }
    }
    if (warned) append(w, "???END");
}

struct Frame {
    int32_t block;
    int16_t pages;
    int16_t index;
    int32_t expected;
};

// A block the walk cannot use: block 1 ends the walk with `error` (FALSE);
// any other leaves `marker` in the text where its lines would be (TRUE).
int skip_block(Walk* w, int32_t block, const char* error, const char* swap_name, const char* marker) {
    if (block == 1) {
        report.error_str(error, swap_name);
        return FALSE;
    }
    append_error(w, marker);
    return TRUE;
}

// The depth-first walk from block 1; FALSE when block 1 cannot be used.
int walk_tree(Walk* w, const char* swap_name) {
    Frame stack[RECOVERY_MAX_DEPTH];
    int top = 0;
    stack[0] = {1, 1, 0, 0};
    int iterations = 0;
    while (top >= 0) {
        if (++iterations % 200 == 0) {
            os_poll_interrupt();
            if (main_flags.interrupt_pending) {
                w->interrupted = TRUE;
                break;
            }
        }
        Frame* f = &stack[top];
        Block* b = bf_get(w->old, f->block, f->pages);
        if (!b) {
            if (!skip_block(w, f->block, "Unable to read block 1 from %s", swap_name, "???MANY LINES MISSING"))
                return FALSE;
            --top;
            continue;
        }
        uint16_t id = block_id(b->data);
        if (id == POINTER_BLOCK_ID) {
            int32_t size = (int32_t)b->page_count * w->old->page_size;
            int count = pointer_count(b->data);
            int most = pointer_entries_fit(size);
            if (count > most) count = most;
            if (f->index == 0 && f->expected != 0) {
                int32_t left = f->expected;
                for (int i = 0; i < count; ++i)
                    left -= entry_lines(b->data, i);
                if (left != 0) {
                    append_error(w, "???LINE COUNT WRONG");
                }
            }
            if (count == 0 && f->index == 0) {
                append_error(w, "???EMPTY BLOCK");
            }
            int descended = FALSE;
            while (f->index < count && !descended) {
                int32_t child = entry_block(b->data, f->index);
                int32_t lines = entry_lines(b->data, f->index);
                int32_t old_first = entry_old_line(b->data, f->index);
                int16_t pages = entry_pages(b->data, f->index);
                ++f->index;
                if (child < 0) {
                    // Never written: the lines are still in the edited file.
                    if (!w->cannot_read_file) {
                        LineNr before = w->buf->store.line_count;
                        if (store_editor.read_lines(w->buf->full_name, w->lnum, old_first - 1, lines) == OK)
                            w->lnum += w->buf->store.line_count - before;
                        else
                            w->cannot_read_file = TRUE;
                    }
                    if (w->cannot_read_file) {
                        append_error(w, "???LINES MISSING");
                    }
                } else if (top + 1 < RECOVERY_MAX_DEPTH) {
                    stack[++top] = {child, pages > 0 ? pages : (int16_t)1, 0, lines};
                    descended = TRUE;
                } else {
                    append_error(w, "???BLOCK MISSING");
                }
            }
            bf_put(w->old, b, FALSE, FALSE);
            if (!descended) --top;
            continue;
        }
        if (id != DATA_BLOCK_ID) {
            bf_put(w->old, b, FALSE, FALSE);
            if (!skip_block(w, f->block, "Block 1 ID wrong (%s not a .swp file?)", swap_name, "???BLOCK MISSING"))
                return FALSE;
            --top;
            continue;
        }
        take_data_block(w, b, f->expected);
        bf_put(w->old, b, FALSE, FALSE);
        // The block stays unchanged in memory: it is read again if needed.
        --top;
    }
    return TRUE;
}

}  // namespace

// What one recovery works with, from phase to phase.
struct Recovery {
    Buffer* buf;           // the buffer the text is recovered into
    char* swap_name;       // the swap file recovered from (owned)
    BlockFile* old;        // that file opened
    char recorded_format;  // the first letter of the format it records
    int walked;            // the old tree was walked to its end
};

// Phase: the old swap file opened as a block file; null (the error given)
// when it cannot be.
static BlockFile* open_old_swap(const char* swap_name) {
    BlockFile* old = bf_open(swap_name, FALSE);
    if (!old) {
        int error = os_last_error();
        char text[NAME_BUFFER_SIZE + 80];
        snprintf(text, sizeof text, "Cannot open %s", swap_name);
        os_add_reason(text, sizeof text, error);
        report.error(text);
    }
    return old;
}

// The old file's pages are of the size its header records: the file is
// measured again in those.
static void use_page_size(BlockFile* old, int32_t page_size) {
    old->page_size = (int16_t)page_size;
    int64_t size = dos_lseek(old->handle, 0, DOS_SEEK_END);
    old->next_positive = old->pages_in_file = bf_pages_of_size(size, page_size);
    old->position = -1;
}

// A swap file named directly says which file it belongs to: the buffer
// takes that name (a buffer that had no name keeps none). FAIL when it
// cannot.
static int name_from_header(Buffer* buf, char* header) {
    size_t len = strlen(buf->name ? buf->name : "");
    if (len >= 4 && strncasecmp(buf->name + len - 4, ".sw", 3) == 0) {
        header[HEADER_MODIFIED_OFFSET] = 0;
        char expanded[NAME_BUFFER_SIZE];
        env_expand(header + HEADER_FILE_NAME_OFFSET, expanded, sizeof expanded);
        if (store_editor.set_buffer_name(*expanded ? expanded : nullptr) == FAIL) return FAIL;
    }
    return OK;
}

// The swap file and the original file named, with a warning when the
// original changed after the swap file was written.
static void show_recovery_names(Buffer* buf, const char* swap_name, const char* header) {
    char shown[NAME_BUFFER_SIZE];
    env_shorten_home(buf, swap_name, shown, sizeof shown, TRUE);
    char text[NAME_BUFFER_SIZE + 40];
    snprintf(text, sizeof text, "Using swap file \"%s\"", shown);
    report.show(text);
    if (buf->full_name) env_shorten_home(buf, buf->full_name, shown, sizeof shown, TRUE);
    snprintf(text, sizeof text, "Original file \"%s\"", buf->full_name ? shown : "No File");
    report.show(text);
    report.puts("\n");
    int32_t file_mtime, swap_mtime;
    if (buf->full_name && dos_stat_mtime(buf->full_name, &file_mtime)) {
        if ((dos_stat_mtime(swap_name, &swap_mtime) && swap_mtime < file_mtime) ||
            file_mtime != sw_header_number(header, HEADER_MTIME_OFFSET))
            report.error("Warning: Original file may have been changed");
    }
    report.flush_output();
}

// Phase: block 0, the header: checked, its page size and format taken, the
// buffer named after it when the swap file was named, and the names shown.
// FAIL when the recovery ends here.
static int use_header_block(Recovery* rc) {
    BlockFile* old = rc->old;
    Block* b0 = bf_get(old, 0, 1);
    if (!b0) {
        char text[NAME_BUFFER_SIZE + 120];
        snprintf(text, sizeof text,
                 "Unable to read block 0 from %s\nMaybe no changes were made or Kez did not update the swap file.",
                 rc->swap_name);
        report.show_as_error(text);
        return FAIL;
    }
    char header[HEADER_SIZE + 1];
    memcpy(header, b0->data, sizeof header);
    rc->recorded_format = header[HEADER_FORMAT_OFFSET];
    header[HEADER_SIZE] = 0;
    if (!header_usable(header, rc->swap_name)) {
        bf_put(old, b0, FALSE, FALSE);
        return FAIL;
    }
    int32_t page_size = sw_header_number(header, HEADER_PAGE_SIZE_OFFSET);
    if (page_size != old->page_size && page_size >= 1024 && page_size <= 0x4000) {
        bf_put(old, b0, FALSE, FALSE);
        b0 = nullptr;
        use_page_size(old, page_size);
    }
    if (name_from_header(rc->buf, header) == FAIL) {
        if (b0) bf_put(old, b0, FALSE, FALSE);
        return FAIL;
    }
    show_recovery_names(rc->buf, rc->swap_name, header);
    if (b0) bf_put(old, b0, FALSE, FALSE);
    return OK;
}

// How the recovery went: interrupted, with errors marked in the text, or
// complete, with what to do next.
static void report_recovery(const Walk* w) {
    if (w->interrupted) {
        report.error("Recovery Interrupted");
    } else if (w->errors) {
        report.error("Errors detected while recovering; look for lines starting with ???");
    } else {
        report.show("Recovery completed. You should check if everything is OK.");
        report.puts("\n(You might want to write out this file under another name\n");
        report.puts("and run diff with the original file to check for changes)\n");
        report.puts("Delete the .swp file afterwards.\n\n");
        report.listing_stays();
    }
}

// Phase: the buffer emptied and its text rebuilt from the old tree; the
// recovered text, with the format it had, goes into the buffer's own new
// swap file completely.
static void rebuild_text(Recovery* rc) {
    Buffer* buf = rc->buf;
    while (!(buf->store.flags & LS_EMPTY_BUFFER))
        if (ml_remove_line(1, FALSE) == FAIL) break;
    Walk w;
    memset(&w, 0, sizeof w);
    w.old = rc->old;
    w.buf = buf;
    w.cannot_read_file = buf->full_name == nullptr;
    if (!walk_tree(&w, rc->swap_name)) return;
    rc->walked = TRUE;
    // The empty line of the emptied buffer is now the last one.
    if (buf->store.line_count > 1) ml_remove_line(buf->store.line_count, FALSE);
    buf->flags |= BUF_RECOVERED;
    main_modes.recovery_mode = FALSE;
    // The text is written back with the line ends it had.
    for (const char* ff : {"unix", "dos", "mac"})
        if (rc->recorded_format == *ff) store_editor.set_file_format(ff);
    // The recovered text is nowhere but in memory: it goes into the
    // buffer's own new swap file completely.
    if (!buf->changed) store_editor.set_changed();
    sw_preserve(buf, FALSE);
    report_recovery(&w);
}

void sw_recover() {
    Recovery rc;
    memset(&rc, 0, sizeof rc);
    rc.buf = cur_buffer;
    main_modes.recovery_mode = TRUE;
    int called_from_startup = rc.buf->store.block_file == nullptr;
    rc.swap_name = choose_swap_file(rc.buf);
    if (rc.swap_name) {
        if (called_from_startup && ml_new_store() == FAIL) store_editor.exit(1);
        rc.old = open_old_swap(rc.swap_name);
        if (rc.old && use_header_block(&rc) == OK) rebuild_text(&rc);
    }
    main_modes.recovery_mode = FALSE;
    if (rc.old) bf_close(rc.old, FALSE);
    mem_free(rc.swap_name);
    if (!rc.walked && called_from_startup && rc.buf->store.block_file) ml_discard(rc.buf, TRUE);
}
