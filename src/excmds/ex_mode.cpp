// The line suppliers of typed command lines, and Ex mode: command lines
// read one after another with the ":" prompt until ":visual".
#include "excmds/ex_dispatch.h"

#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/cmdline.h"
#include "modes/state.h"
#include "startup/globals.h"
#include "storage/line_store.h"
#include "util/memory.h"

// A line typed at ":" becomes the contents of register ":" once it has been
// executed completely.
char* ex_getline_cmdline(int prompt, void* data, int indent) {
    char* line = cl_getline(prompt);
    if (line && prompt == ':') {
        mem_free(colon_register_pending);
        colon_register_pending = text_save(line);
    }
    return line;
}

// Ex-mode input: the prompt and the typed line stay on the screen, and the
// output of the command starts on the next row.
char* ex_getline_exmode(int prompt, void* data, int indent) {
    if (mp_col > 0) mp_putc('\n');
    mp_putc(prompt);
    char* line = cl_getline(prompt);
    if (line) {
        mp_puts(line);
        mp_putc('\n');
        line_has_output = FALSE;
    }
    return line;
}

// Ex mode shows the new cursor line after a command that moved it without
// printing anything itself.
static void show_new_cursor_line(int16_t remembered_row) {
    if (ex_empty_line) {
        mp_row = remembered_row == screen_rows - 1 ? (int16_t)(remembered_row - 1) : remembered_row;
        if (mp_row < 0) mp_row = 0;
    }
    mp_col = 0;
    mp_put_line(ml_get_line(cur_window->cursor.lnum));
    mp_clear_to_end();
}

void ex_mode_loop() {
    int16_t saved_append = append_messages;
    ++redraw_blocked;
    ++hit_return_deferred;
    tc_set_mode(TC_MODE_COOKED);
    edit_state = MODE_NORMAL;
    ex_mode_on = TRUE;
    // Messages go on after what is on the screen (the startup commands'
    // output, the screen of Normal mode).
    append_messages = TRUE;
    mp_show("Entering Ex mode.  Type \"visual\" to go to Normal mode.");
    while (ex_mode_on) {
        append_messages = TRUE;
        need_hit_return = FALSE;
        ex_empty_line = FALSE;
        ex_printed_self = FALSE;
        if (mp_col > 0) mp_putc('\n');
        int16_t row = mp_row;
        LineNr line_before = cur_window->cursor.lnum;
        ex_execute_lines(nullptr, ex_getline_exmode, nullptr, EXEC_NOWAIT);
        rows_before_more = (int16_t)(screen_rows - 1);
        if (cur_window->cursor.lnum != line_before && !ex_printed_self) show_new_cursor_line(row);
        else if (ex_empty_line) mp_error("At end-of-file");
    }
    tc_set_mode(TC_MODE_RAW);
    --redraw_blocked;
    --hit_return_deferred;
    scr_request_redraw(REDRAW_CLEAR);
    need_hit_return = FALSE;
    append_messages = saved_append;
}
