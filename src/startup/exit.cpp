// Orderly and emergency exit.
#include "startup/exit.h"

#include <cstdio>
#include <cstring>

#include "buffers/arglist.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "os/os_services.h"
#include "storage/line_store.h"
#include "storage/swap.h"

void app_exit(int code) {
    app_is_exiting = TRUE;
    if (!gui_in_use) scr_goto(screen_rows - 1, 0);
    os_exit(code);
}

void app_prepare_exit() {
    if (gui_in_use) {
        gui_dying = TRUE;
        tc_discard_output();
    } else {
        scr_goto(screen_rows - 1, 0);
        tc_flush();
    }
}

// Closes the line stores of buffers without unsaved changes, deleting their
// swap files.
static void discard_unmodified() {
    for (Buffer* b = first_buffer; b; b = b->next)
        if (!b->changed) ml_discard(b, TRUE);
}

static int any_swap_file() {
    for (Buffer* b = first_buffer; b; b = b->next)
        if (b->store.block_file) return TRUE;
    return FALSE;
}

void app_preserve_exit() {
    app_prepare_exit();
    if (io_buffer) tc_write_str(io_buffer);
    scr_forget_cursor();
    tc_flush();
    discard_unmodified();
    if (any_swap_file()) {
        tc_write_str("Kez: preserving files...\n");
        scr_forget_cursor();
        tc_flush();
        sw_sync_all(FALSE, FALSE);
    }
    ml_discard_all(FALSE);
    tc_write_str("Kez: Finished.\n");
    tc_flush();
    app_exit(1);
}

void app_end_session() {
    discard_unmodified();
    sw_sync_all(FALSE, FALSE);
    ml_discard_all(FALSE);
    app_exit(1);
}

void app_close_request() {
    app_is_exiting = TRUE;
    if (!buffers_find_changed(FALSE)) app_exit(0);
    app_is_exiting = FALSE;
    scr_set_cursor();
    tc_flush();
}

void app_input_failed() {
    if (silent_batch) app_exit(0);
    if (io_buffer) snprintf(io_buffer, IO_BUFFER_SIZE, "Kez: Error reading input, exiting...\n");
    app_preserve_exit();
}
