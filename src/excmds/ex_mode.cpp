// The line suppliers of typed command lines, and Ex mode: command lines
// read one after another with the ":" prompt until ":visual".
#include "excmds/ex_dispatch.h"

#include "core/globals.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/cmdline.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/memory.h"


// A line typed at ":" becomes the contents of register ":" once it has been
// executed completely. While a register runs as commands, its ":" before
// the command is taken here.
char* ex_getline_cmdline(int prompt, void* data, int indent) {
    (void)data;
    if (input_state.executing_register && key_peek() == ':') key_get();
    char* line = cl_getline(prompt, indent);
    if (line && prompt == ':') {
        mem_free(ex_state.colon_register_pending);
        ex_state.colon_register_pending = text_save(line);
    }
    return line;
}

// ---- Ex-mode input: keys read one by one and echoed, without mappings ----

static const int CTRL_H = 0x08, CTRL_U = 0x15, CTRL_V = 0x16;

// Screen column after the first len bytes of line, from start_col.
static int echo_column(const char* line, int len, int start_col) {
    int col = start_col;
    for (int i = 0; i < len; ++i) {
        uint8_t c = (uint8_t)line[i];
        if (c == '\t') col += 8 - col % 8;
        else col += char_cells(c);
    }
    return col;
}

static void echo_byte(int c) {
    if (c == '\n') mp_putc('\n');
    else if (c == '\t') {
        do mp_putc(' ');
        while (mp_state.col % 8);
    } else {
        char b[2] = {(char)c, 0};
        mp_put_trans(b);
    }
}

char* ex_getline_exmode(int prompt, void* data, int indent) {
    (void)data;
    // 1. A new line; the prompt and the indent.
    if (mp_state.col > 0) mp_putc('\n');
    if (prompt == ':') {
        mp_putc(':');
        for (int i = 0; i < indent; ++i) mp_putc(' ');
    }
    int start_col = mp_state.col;
    GrowText line{};
    int literal = FALSE;
    char* result = nullptr;
    ++input_state.mapping_off;
    for (;;) {
        tc_flush();
        int c = key_get();
        if (main_flags.interrupt_pending) break;
        if (c >= 256) {
            // A special key stands for its bytes: the lead byte or NUL.
            if (c == KEY_SPECIAL_LEAD) c = KEY_LEAD;
            else if (c == KEY_NUL) c = 0;
            else if (c == KEY_BS) c = CTRL_H;
            else if (c == KEY_DEL) c = 0x7F;
            else continue;
        }
        if (!literal) {
            if (c == '\r') c = '\n';
            if (c == KEY_BS || c == CTRL_H || c == 0x7F) {
                if (line.len > 0) {
                    grow_text_truncate(&line, line.len - 1);
                    int to = echo_column(grow_text_get(&line), (int)line.len, start_col);
                    while (mp_state.col > to) {
                        mp_putc('\b');
                        mp_putc(' ');
                        mp_putc('\b');
                    }
                }
                continue;
            }
            if (c == CTRL_U) {
                mp_state.col = (int16_t)start_col;
                mp_clear_to_end();
                grow_text_truncate(&line, 0);
                continue;
            }
            if (c == CTRL_V) {
                literal = TRUE;
                continue;
            }
        }
        literal = FALSE;
        if (c == '\n') {
            // The line break is echoed as a new line and ends the line.
            mp_putc('\n');
            result = grow_text_take(&line);
            break;
        }
        grow_text_add_char(&line, c);
        echo_byte(c);
    }
    grow_text_clear(&line);
    --input_state.mapping_off;
    // The output of the command starts on the row after the echoed line.
    mp_state.col = 0;
    mp_state.line_has_output = FALSE;
    return result;
}

// Ex mode shows the new cursor line after a command that moved it without
// printing anything itself.
static void show_new_cursor_line(int16_t remembered_row) {
    if (ex_state.ex_empty_line) {
        mp_state.row = remembered_row == scr_grid.rows - 1 ? (int16_t)(remembered_row - 1) : remembered_row;
        if (mp_state.row < 0) mp_state.row = 0;
    }
    mp_state.col = 0;
    mp_put_line(ml_get_line(cur_window->cursor.lnum));
    mp_clear_to_end();
}

void ex_mode_loop() {
    int16_t saved_append = mp_state.append_messages;
    ++main_modes.redraw_blocked;
    ++mp_state.hit_return_deferred;
    tc_set_mode(TC_MODE_COOKED);
    nm_state.edit_state = MODE_NORMAL;
    main_modes.ex_mode_on = TRUE;
    // Messages go on after what is on the screen (the startup commands'
    // output, the screen of Normal mode).
    mp_state.append_messages = TRUE;
    mp_show("Entering Ex mode.  Type \"visual\" to go to Normal mode.");
    while (main_modes.ex_mode_on) {
        // An interrupt (CTRL-C at the prompt) ended the line being typed;
        // it is answered here, as the main loop answers it, or every
        // following prompt would end at once.
        if (main_flags.interrupt_pending && !main_flags.global_running) main_flags.interrupt_pending = FALSE;
        mp_state.append_messages = TRUE;
        mp_state.need_hit_return = FALSE;
        ex_state.ex_empty_line = FALSE;
        ex_state.ex_printed_self = FALSE;
        if (mp_state.col > 0) mp_putc('\n');
        int16_t row = mp_state.row;
        LineNr line_before = cur_window->cursor.lnum;
        ex_execute_lines(nullptr, ex_getline_exmode, nullptr, EXEC_NOWAIT);
        mp_state.rows_before_more = (int16_t)(scr_grid.rows - 1);
        if (cur_window->cursor.lnum != line_before && !ex_state.ex_printed_self) show_new_cursor_line(row);
        else if (ex_state.ex_empty_line) mp_error("At end-of-file");
    }
    tc_set_mode(TC_MODE_RAW);
    --main_modes.redraw_blocked;
    --mp_state.hit_return_deferred;
    scr_request_redraw(REDRAW_CLEAR);
    mp_state.need_hit_return = FALSE;
    mp_state.append_messages = saved_append;
}
