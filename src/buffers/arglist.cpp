// The argument list and the checks for unsaved changes made before leaving
// a buffer or the editor.
#include "buffers/arglist.h"

#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "buffers/records.h"
#include "display/message.h"
#include "startup/globals.h"

char** arg_list;
int16_t arg_count;
int16_t arg_had_last;
int16_t quit_retry_count;

int arglist_more_files(int message, int force) {
    if (force || !layout_one_real_window() || arg_count < 2 || arg_had_last) return OK;
    int32_t n = arg_count - cur_window->arg_index - 1;
    if (n < 0 || quit_retry_count > 0) return OK;
    if (message) {
        mp_error_num("%ld more files to edit", n);
        quit_retry_count = 2;
    }
    return FAIL;
}

int buffers_find_changed(int hidden_only) {
    Buffer* found = nullptr;
    if (!hidden_only && cur_buffer && buffer_is_changed(cur_buffer)) {
        found = cur_buffer;
    } else {
        for (Buffer* b = first_buffer; b; b = b->next) {
            if (!buffer_is_changed(b)) continue;
            if (hidden_only && b->window_count > 0) continue;
            found = b;
            break;
        }
    }
    if (!found) return FALSE;
    app_is_exiting = FALSE;
    mp_error_str("No write since last change for buffer \"%s\"", buffer_display_name(found));
    return TRUE;
}

int buffer_check_changed(Buffer* buf, int try_autowrite, int count_windows, int force) {
    if (force || !buffer_is_changed(buf)) return FALSE;
    // Another window still shows the text.
    if (!count_windows && buf->window_count > 1) return FALSE;
    mp_error("No write since last change (use ! to override)");
    return TRUE;
}
