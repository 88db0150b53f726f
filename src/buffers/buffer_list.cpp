// The buffer list: creating buffers, naming them and opening their text.
#include "buffers/buffer_list.h"

#include <cctype>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_changed.h"
#include "buffers/editing_above.h"
#include "buffers/layout.h"
#include "buffers/name_index.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/message.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "modes/marks.h"
#include "options/option.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/memory.h"

static int16_t last_buffer_number;

// The absolute form of a name. The platform ends the name of a directory in
// a separator; a buffer's name keeps the form typed, so that a directory
// named without one is reported as a directory when it is read, not as an
// illegal file name.
void bl_full_name(const char* name, char* full) {
    os_absolute_name(name, full, NAME_BUFFER_SIZE, FALSE);
    size_t typed = strlen(name), n = strlen(full);
    if (typed > 0 && !path_is_separator((uint8_t)name[typed - 1]) && n > 1 &&
        path_is_separator((uint8_t)full[n - 1]))
        full[n - 1] = 0;
}

// A buffer being made is named before it joins the list.
static int in_list(Buffer* buf) { return buf == last_buffer || buf->prev || buf == first_buffer; }

static void set_names(Buffer* buf, const char* full_name, const char* short_name) {
    int listed = in_list(buf);
    if (listed) bl_index_remove(buf);
    mem_free(buf->full_name);
    mem_free(buf->short_name);
    buf->full_name = nullptr;
    buf->short_name = nullptr;
    if (full_name) {
        char full[NAME_BUFFER_SIZE];
        bl_full_name(full_name, full);
        buf->full_name = text_save(full);
        buf->short_name = text_save(short_name ? short_name : full_name);
    }
    buf->name = buf->short_name;
    if (listed) bl_index_add(buf);
}

// Whether two full names are the same file name: exactly, with case, over
// at most the name buffer's size.
static int same_full_name(const char* a, const char* b) {
    size_t len = strnlen(a, NAME_BUFFER_SIZE);
    return strnlen(b, NAME_BUFFER_SIZE) == len && memcmp(a, b, len) == 0;
}

Buffer* bl_find_by_name(const char* full_name) {
    if (bl_index_usable()) return bl_index_find(full_name, same_full_name);
    for (Buffer* b = first_buffer; b; b = b->next)
        if (b->full_name && same_full_name(full_name, b->full_name)) return b;
    return nullptr;
}

void bl_free_all() {
    // A window goes with its row table, tag names and GUI scrollbars.
    while (first_window) window_delete(first_window);
    while (Buffer* b = first_buffer) {
        first_buffer = b->next;
        u_clear_all(b);
        if (b->store.block_file) ml_discard(b, TRUE);
        mem_free(b->store.path);
        mem_free(b->full_name);
        mem_free(b->short_name);
        while (BufferPosition* p = b->positions) {
            b->positions = p->next;
            mem_free(p);
        }
        opt_free_buffer_options(b);
        mem_free(b);
    }
    bl_index_clear();
    last_window = nullptr;
    last_buffer = nullptr;
    cur_window = nullptr;
    cur_buffer = nullptr;
    last_buffer_number = 0;
}

// Gives the next buffer number. The 16-bit counter restarts at 1 after an
// overflow, with a warning that numbers may now be repeated.
static int16_t next_buffer_number() {
    int16_t n = (int16_t)(last_buffer_number + 1);
    if (n <= 0) {
        mp_error("Warning: List of file names overflow");
        tc_flush();
        os_delay(3000L);
        n = 1;
    }
    last_buffer_number = n;
    return n;
}

// The current buffer may take the new name itself: it has no name, no other
// window shows it and it holds nothing.
static int current_is_reusable() {
    Buffer* c = cur_buffer;
    if (!c || c->full_name || c->window_count > 1) return FALSE;
    if (!c->store.block_file) return TRUE;
    return c->store.line_count == 1 && *ml_get(c, 1, FALSE) == 0;
}

// Gives the buffer of a file name, adding one to the end of the list when
// there is none. The name is made absolute once and compared as a name: no
// file is looked at per buffer in the list.
Buffer* bl_new(const char* full_name, const char* short_name, LineNr lnum, int reuse_current) {
    if (full_name) {
        char full[NAME_BUFFER_SIZE];
        bl_full_name(full_name, full);
        if (Buffer* b = bl_find_by_name(full)) {
            if (lnum != 0) bl_set_position(b, lnum, 0);
            opt_copy_buffer_options(b, cur_buffer, 0);
            return b;
        }
    }
    Buffer* buf;
    int reused = reuse_current && current_is_reusable();
    if (reused) {
        buf = cur_buffer;
    } else {
        buf = (Buffer*)mem_alloc_clear(sizeof(Buffer));
        if (!buf) return nullptr;
    }
    set_names(buf, full_name, short_name);
    if (full_name && !buf->full_name) {
        if (!reused) mem_free(buf);
        return nullptr;
    }
    if (reused) {
        buffer_free_contents(buf);
        buf->window_count = 0;
    } else {
        buf->number = next_buffer_number();
        buf->prev = last_buffer;
        if (last_buffer) last_buffer->next = buf;
        else first_buffer = buf;
        last_buffer = buf;
        bl_index_add(buf);
        if (lnum != 0) bl_set_position(buf, lnum, 0);
        opt_copy_buffer_options(buf, cur_buffer, COPY_ALWAYS);
    }
    buf->undo_step_closed = TRUE;
    buf->flags = BUF_CHECK_READONLY | BUF_NEVER_LOADED;
    buffer_clear(buf);
    mark_clear_buffer(buf);
    return buf;
}

Buffer* bl_add(const char* name) { return bl_new(name, name, 0, FALSE); }

// Renames the current buffer. Another buffer of that name is dropped from the
// list when it holds no text; a loaded one makes the rename fail. The swap
// file is renamed by the callers that need it: recovery names a buffer while
// it reads the swap file it must not move.
int bl_set_name(const char* full_name, const char* short_name, int report) {
    if (!cur_buffer) return FAIL;
    if (full_name && *full_name) {
        char full[NAME_BUFFER_SIZE];
        bl_full_name(full_name, full);
        Buffer* other = bl_find_by_name(full);
        if (other && other != cur_buffer) {
            if (other->store.block_file || other->window_count > 0) {
                if (report) mp_error("Buffer with this name already exists");
                return FAIL;
            }
            buffer_close(TRUE, TRUE, other, nullptr);
        }
    } else {
        full_name = nullptr;
        short_name = nullptr;
    }
    set_names(cur_buffer, full_name, short_name);
    if (cur_window) arglist_check_index(cur_window);
    return OK;
}

// Loads the current buffer: opens its line store and reads its file, or
// the standard input.
int buffer_open(int read_stdin) {
    Buffer* buf = cur_buffer;
    if (main_modes.readonly_mode && buf->full_name && (buf->flags & BUF_NEVER_LOADED)) {
        int index = opt_find("readonly");
        if (index >= 0) opt_set_bool(index, TRUE);
    }
    if (ml_new_store() == FAIL) {
        buffer_close(FALSE, FALSE, buf, nullptr);
        Buffer* other = first_buffer;
        while (other && (other == buf || !other->store.block_file)) other = other->next;
        if (!other) {
            mp_error("Cannot allocate buffer, exiting...");
            editing_above.exit(2);
        }
        mp_error("Cannot allocate buffer, using other one...");
        buffer_enter(other);
        return FAIL;
    }

    int result = OK;
    if (buf->full_name)
        result = fio_read_file(buf->full_name, buf->name, 0, 0, LINES_ALL, RD_NEW);
    else if (read_stdin)
        result = fio_read_file(nullptr, nullptr, 0, 0, LINES_ALL, RD_NEW | RD_STDIN);

    if (buf->flags & BUF_NEVER_LOADED) classes_build();

    // The flag goes through the line operations, so that the swap file's
    // flag and the status lines follow.
    if (read_stdin && !buf->full_name && !main_modes.readonly_mode)
        buffer_set_changed();
    else if (result == OK)
        buffer_set_unchanged(buf, FALSE);

    buf->start_fileformat = (int16_t)(uint8_t)(buf->p_fileformat ? buf->p_fileformat[0] : 0);
    if (main_flags.interrupt_pending) buf->flags |= BUF_READ_ERROR;

    if (result == OK) {
        modelines_apply();
        buf->flags &= (int16_t)~(BUF_CHECK_READONLY | BUF_NEVER_LOADED);
    }
    return result;
}

const char* buffer_display_name(Buffer* buf) { return buf->name ? buf->name : "No File"; }
