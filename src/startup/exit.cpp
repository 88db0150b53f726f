// Orderly and emergency exit.
#include "startup/exit.h"

#include <cstdio>
#include <cstring>

#include "buffers/arglist.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "os/os_services.h"
#include "storage/line_store.h"
#include "storage/swap.h"

// The end of the session: not a failure to explain.
static int16_t session_ending;

// Where the window goes with the editor, the reason of a failed exit is
// kept to be written after it (on a terminal, to its normal screen, where
// it stays): the messages the user has not had the chance to read (a
// failed recovery's), and the words of an emergency exit.
static void keep_unread_messages() {
    mp_history_unread(os_after_exit);
    mp_history_mark_read();
}

// The emergency exit's words: on the screen, and kept for after it.
static void exit_words(const char* text) {
    tc_write_str(text);
    scr_forget_cursor();
    tc_flush();
    os_after_exit(text);
}

void app_exit(int code) {
    main_flags.app_is_exiting = TRUE;
    if (code != 0 && !session_ending) keep_unread_messages();
    if (!gui.in_use) scr_goto(scr_grid.rows - 1, 0);
    os_exit(code);
}

void app_prepare_exit() {
    if (gui.in_use) {
        gui.dying = TRUE;
        tc_discard_output();
    } else {
        scr_goto(scr_grid.rows - 1, 0);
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
    keep_unread_messages();
    app_prepare_exit();
    if (io_buffer && *io_buffer) exit_words(io_buffer);
    discard_unmodified();
    if (any_swap_file()) {
        exit_words("Kez: preserving files...\n");
        sw_sync_all(FALSE, FALSE);
    }
    ml_discard_all(FALSE);
    exit_words("Kez: Finished.\n");
    app_exit(1);
}

void app_end_session() {
    session_ending = TRUE;
    discard_unmodified();
    sw_sync_all(FALSE, FALSE);
    ml_discard_all(FALSE);
    app_exit(1);
}

void app_close_request() {
    main_flags.app_is_exiting = TRUE;
    if (!buffers_find_changed(FALSE)) app_exit(0);
    main_flags.app_is_exiting = FALSE;
    scr_set_cursor();
    tc_flush();
}

void app_input_failed() {
    if (main_modes.silent_batch) app_exit(0);
    if (io_buffer) snprintf(io_buffer, IO_BUFFER_SIZE, "Kez: Error reading input, exiting...\n");
    app_preserve_exit();
}
