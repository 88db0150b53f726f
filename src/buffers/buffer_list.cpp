// The buffer list: creating buffers, naming them and opening their text.
#include "buffers/buffer_list.h"

#include <cstring>

#include "buffers/records.h"
#include "gui/os_services.h"
#include "options/option.h"
#include "startup/globals.h"
#include "startup/paths.h"
#include "storage/line_store.h"
#include "util/memory.h"

static int16_t last_buffer_number;

static void set_names(Buffer* buf, const char* full_name, const char* short_name) {
    mem_free(buf->full_name);
    mem_free(buf->short_name);
    buf->full_name = nullptr;
    buf->short_name = nullptr;
    if (full_name) {
        char full[NAME_BUFFER_SIZE];
        os_absolute_name(full_name, full, sizeof full, FALSE);
        buf->full_name = text_save(full);
        buf->short_name = text_save(short_name ? short_name : full_name);
    }
    buf->name = buf->short_name;
}

// Adds a buffer to the end of the list; with a name that is already in the
// list the existing buffer is given.
Buffer* bl_new(const char* full_name, const char* short_name, LineNr lnum, int reuse_current) {
    if (full_name) {
        for (Buffer* b = first_buffer; b; b = b->next)
            if (b->full_name && path_compare(full_name, b->full_name, FALSE) == PATH_SAME) return b;
    }
    Buffer* buf = (Buffer*)mem_alloc_clear(sizeof(Buffer));
    if (!buf) return nullptr;
    set_names(buf, full_name, short_name);
    buf->number = ++last_buffer_number;
    buf->flags = BUF_NEVER_LOADED;
    buf->store.line_count = 1;
    buf->store.flags = LS_EMPTY_BUFFER;
    buf->prev = last_buffer;
    if (last_buffer) last_buffer->next = buf;
    else first_buffer = buf;
    last_buffer = buf;
    opt_copy_buffer_options(buf, cur_buffer, 0);
    return buf;
}

Buffer* bl_add(const char* name) { return bl_new(name, name, 0, FALSE); }

int bl_set_name(const char* full_name, const char* short_name, int report) {
    if (!cur_buffer) return FAIL;
    set_names(cur_buffer, full_name, short_name);
    cur_buffer->flags |= BUF_NOT_EDITED;
    return OK;
}

// Opens the current buffer's line store with one empty line. Reading the
// file (or standard input) into it comes with the file reader.
int buffer_open(int read_stdin) {
    if (!cur_buffer->store.block_file && ml_new_store() == FAIL) return FAIL;
    cur_buffer->flags &= ~BUF_NEVER_LOADED;
    return OK;
}

int buffer_is_changed(Buffer* buf) { return buf->changed; }

const char* buffer_display_name(Buffer* buf) { return buf->name ? buf->name : "No File"; }
