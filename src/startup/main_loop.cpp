// The main loop: before each command, bring the screen up to date; then
// execute one Normal-mode command, or in Ex mode one Ex command line.
#include "startup/main_loop.h"

#include "buffers/layout.h"
#include "core/checks.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/ex_dispatch.h"
#include "fileio/fileio.h"
#include "gui/gui_core.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/normal.h"

OperatorArgs loop_operator;

void main_loop_step() {
    if (stuff_is_empty()) {
        if (main_flags.timestamps_check_due) fio_check_outside_changes(FALSE);
        if (mp_state.need_hit_return) mp_hit_return_prompt(FALSE);
        if (main_flags.start_insert_pending && p_insertmode && stuff_is_empty() && typeahead_all_typed()) {
            main_flags.start_insert_pending = FALSE;
            stuff_string("i");
            main_flags.file_info_due = FALSE;
        }
    }
    if (main_flags.interrupt_pending && !main_flags.global_running) {
        if (!mp_state.quit_listing) key_get();
        main_flags.interrupt_pending = FALSE;
    }
    if (!main_modes.ex_mode_on) mp_state.append_messages = 0;
    mp_state.quit_listing = FALSE;
    if (main_flags.skip_next_redraw || main_modes.ex_mode_on) {
        main_flags.skip_next_redraw = FALSE;
    } else if (main_flags.redraw_requested || stuff_is_empty()) {
        // A command that only moved the cursor (G, a search, a jump)
        // requested nothing: the window follows the cursor here, and what
        // that scrolled is drawn below.
        if (cur_window && scr_valid(FALSE) && scr_can_redraw()) {
            scr_scroll_to_cursor();
            scr_ensure_cursor();
        }
        if (vis_state.active) scr_request_redraw_buffer(REDRAW_INVERTED);
        if (scr_state.pending_redraw) scr_update(scr_state.pending_redraw);
        else if (scr_state.cmdline_redraw_due || scr_state.cmdline_clear_due) scr_mode_message();
        scr_redraw_status_lines();
        if (mp_state.kept_message) mp_show_attr(mp_state.kept_message, mp_state.kept_message_attr);
        // The file information waits for the buffer list's message.
        main_flags.file_info_due = FALSE;
        mp_state.error_on_display = FALSE;
        mp_state.message_started = FALSE;
        main_flags.redraw_requested = FALSE;
        scr_set_cursor();
        scr_cursor_on();
    }
    gx_show_title();
    main_flags.pointer_to_cursor_due = FALSE;
    // A command that moved the cursor sideways left the wanted column to be
    // taken here, before the next command reads it.
    if (cur_window) nm_update_wanted_col();
    // Between commands: the window list and the screen rows hold together,
    // the current buffer is the current window's, the cursor is in a line.
    kez_assert(layout_sound());
    kez_assert(!full_screen_active || layout_rows_sound());
    kez_assert(!cur_window || ln_cursor_in_line());
    if (main_modes.ex_mode_on) ex_mode_loop();
    else nm_command(&loop_operator);
}

void run_command_loop() {
    for (;;) main_loop_step();
}
