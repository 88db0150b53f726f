// Files changed outside the editor: each buffer's file time is compared
// with the one the editor last knew, and each change is reported once.
#include <cstring>

#include "core/globals.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "input/typeahead.h"
#include "os/env.h"
#include "platform/dos/dos_file.h"

static int already_warned;

int fio_check_buffer_time(Buffer* buf) {
    if (!buf->full_name || !buf->store.block_file) return 0;
    const char* text = nullptr;
    if (!(buf->flags & BUF_NOT_EDITED) && buf->file_time != 0) {
        // The time to the nanosecond and the size: a change within the
        // same second counts.
        int32_t mtime, nsec;
        int64_t size;
        if (!dos_stat_stamp(buf->full_name, &mtime, &nsec, &size)) {
            buf->file_time = 0;
            text = "Warning: File \"%s\" no longer available";
        } else if (mtime != buf->file_time || nsec != buf->file_time_nsec || size != buf->file_size) {
            buf->file_time = mtime;
            buf->file_time_nsec = nsec;
            buf->file_size = size;
            text = "Warning: File \"%s\" has changed since editing started";
        }
    } else if ((buf->flags & BUF_NEW_FILE) && !(buf->flags & BUF_NEW_FILE_WARNED)) {
        int32_t mtime;
        if (dos_stat_mtime(buf->full_name, &mtime)) {
            text = "Warning: File \"%s\" has been created after editing started";
            buf->flags |= BUF_NEW_FILE_WARNED;
        }
    }
    if (!text) return 0;
    char name[NAME_BUFFER_SIZE];
    env_shorten_home(buf, buf->name ? buf->name : buf->full_name, name, sizeof name, TRUE);
    char message[NAME_BUFFER_SIZE + 80];
    snprintf(message, sizeof message, text, name);
    if (nm_state.edit_state > MODE_NORMAL_BUSY || nm_state.edit_state == MODE_CMDLINE || already_warned) {
        mp_error(message);
        return 1;
    }
    mp_begin();
    mp_puts_attr(message, hlg_attr('e') | MSG_HIST);
    mp_clear_to_end();
    mp_end();
    tc_flush();
    // A redraw still due (after ":shell" the screen is drawn anew) shows the
    // warning again.
    if (!mp_state.need_hit_return) mp_keep_message(message, hlg_attr('e'));
    already_warned = TRUE;
    return 0;
}

void fio_check_outside_changes(int focus) {
    if (!stuff_is_empty() || main_flags.global_running || !typeahead_all_typed()) {
        main_flags.timestamps_check_due = TRUE;
        return;
    }
    ++mp_state.hit_return_deferred;
    already_warned = FALSE;
    int errors = 0;
    for (Buffer* buf = first_buffer; buf; buf = buf->next) errors += fio_check_buffer_time(buf);
    main_flags.timestamps_check_due = FALSE;
    if (mp_state.need_hit_return && errors) {
        mp_putc('\n');
        tc_flush();
    }
    --mp_state.hit_return_deferred;
    if (focus) mp_state.need_hit_return = FALSE;
}
