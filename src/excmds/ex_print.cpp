// Printing lines on the message lines: ":print", ":list", ":number", ":#",
// ":Print" and ":z".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "storage/line_store.h"

// Prints one line on the message lines, preceded by its number when the window has 'number' set or
// with_number is true. mp_begin starts a new message line only when mp_batch_print_begin returned
// 0, and that returned value is passed to mp_batch_print_end.
void ex_print_line(LineNr lnum, int with_number) {
    int batch = mp_batch_print_begin();
    if (!batch) mp_begin();
    if (cur_window->p_number || with_number) {
        char num[20];
        snprintf(num, sizeof num, "%7ld ", (long)lnum);
        mp_puts_attr(num, hlg_attr('n'));
    }
    mp_put_line(ml_get_line(lnum));
    mp_batch_print_end(batch);
}

// Prints the range; the cursor goes to its last line.
static void print_range(ExCmdArgs* ea, int with_number, int list) {
    // 'list' is switched on only for this loop and restored afterwards, also when an interrupt
    // stops the loop, so ":list" never changes the window's option.
    int16_t saved_list = cur_window->p_list;
    if (list) cur_window->p_list = TRUE;
    // An interrupt stops the printing early, but the cursor still goes to ea->last_line below.
    // Flushing after each line shows the output as it is printed, and break_check lets a typed key
    // set the interrupt.
    for (LineNr l = ea->first_line; l <= ea->last_line && !main_flags.interrupt_pending; ++l) {
        ex_print_line(l, with_number);
        tc_flush();
        break_check();
    }
    cur_window->p_list = saved_list;
    // This runs before the cursor moves, so the mark is set from the position the command started
    // at.
    mark_set_context();
    cur_window->cursor = Pos{ea->last_line, 0};
    ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);
    ex_state.ex_printed_self = TRUE;
}

void ex_print(ExCmdArgs* ea) { print_range(ea, FALSE, FALSE); }
void ex_list(ExCmdArgs* ea) { print_range(ea, FALSE, TRUE); }
void ex_number(ExCmdArgs* ea) { print_range(ea, TRUE, FALSE); }

// A line of screen-width minus one "-" characters, on a line of its own.
static void print_dashes() {
    mp_begin();
    for (int i = 0; i < scr_grid.columns - 1; ++i) mp_putc('-');
}

void ex_z(ExCmdArgs* ea) {
    char* x = ea->argument;
    int kind = 0;
    // The check on *x is needed because strchr also matches the terminating NUL, so an empty
    // argument would otherwise be taken as a kind.
    if (*x && strchr("-+=^.", *x)) kind = *x++;
    long n = cur_window->height - 3;
    if (n < 1) n = 1;
    if (*x) {
        // Only the first character is checked: strtol stops at the first non-digit, so "5x" counts
        // as 5.
        if (*x < '0' || *x > '9') {
            mp_error("non-numeric argument to :z");
            return;
        }
        n = strtol(x, nullptr, 10);
    }
    LineNr lnum = ea->last_line;
    LineNr first, last, cursor;
    switch (kind) {
    case '-':
        first = lnum - n; last = lnum; cursor = lnum;
        break;
    case '^':
        first = lnum - 2 * n; last = lnum - n; cursor = lnum - n;
        break;
    case '.':
        first = lnum - n / 2; last = lnum + n / 2; cursor = lnum + n / 2;
        break;
    case '=':
        // n lines around L: ":z=3" at line 10 shows lines 9 to 11.
        first = lnum - n / 2; last = lnum + n / 2; cursor = lnum;
        break;
    default:
        first = lnum; last = lnum + n; cursor = lnum + n;
        break;
    }
    LineNr count = cur_buffer->store.line_count;
    // Clamping happens after the window of lines is chosen, so near either end of the buffer fewer
    // lines are shown rather than the window shifting. The cursor is clamped on its own below.
    if (first < 1) first = 1;
    if (last > count) last = count;
    for (LineNr l = first; l <= last && !main_flags.interrupt_pending; ++l) {
        if (kind == '=' && l == lnum) print_dashes();
        ex_print_line(l, FALSE);
        if (kind == '=' && l == lnum) print_dashes();
        break_check();
    }
    if (cursor < 1) cursor = 1;
    if (cursor > count) cursor = count;
    cur_window->cursor = Pos{cursor, 0};
    ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);
    ex_state.ex_printed_self = TRUE;
}
