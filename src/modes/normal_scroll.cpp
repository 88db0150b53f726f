// The scrolling commands of Normal mode: CTRL-E, CTRL-Y, the mouse wheel,
// pages, half pages and the "z" commands. The scrolling itself is the
// view_ functions'.
#include <cstring>

#include "buffers/layout.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/normal_private.h"
#include "modes/scroll.h"
#include "util/chars.h"

// The handlers here read and write the current window's cursor through this reference, so an
// assignment such as cursor().lnum = n moves the cursor itself.
static Pos& cursor() { return cur_window->cursor; }

// CTRL-E (up TRUE) and CTRL-Y: count lines; with 'scrolloff' the cursor
// moves at least one line.
static void scroll_lines(int up, int32_t count) {
    // The top line and cursor line are taken before scrolling, so the 'scrolloff' step can tell
    // whether the view moved and the last check can tell whether the cursor changed line.
    Window* w = cur_window;
    LineNr prev_top = w->top_line;
    LineNr prev_lnum = cursor().lnum;
    // The wanted column is updated before scrolling, so the ln_to_screen_col calls below use
    // w->wanted_col.
    nm_update_wanted_col();
    if (up) scroll_up(count);
    else scroll_down(count);
    if (p_scrolloff) {
        scroll_keep_margin();
        nm_cursor_line_changed();
        // When scrolling left top_line unchanged, the cursor is still stepped one line so the key
        // has an effect; CTRL-Y does not step it when the top line was already 1.
        if (w->top_line == prev_top) {
            if (up) ln_cursor_down(1, FALSE);
            else if (prev_top != 1) ln_cursor_up(1, FALSE);
            // If the step did not move the cursor to another line, it is only put back on the
            // wanted column.
            if (prev_lnum == cursor().lnum) ln_to_screen_col(w->wanted_col);
        }
    }
    // Any change of line, whether from scroll_up/scroll_down pulling the cursor along or from the
    // margin step above, makes the cached rows stale and puts the cursor on the wanted column.
    if (cursor().lnum != prev_lnum) {
        nm_cursor_line_changed();
        ln_to_screen_col(w->wanted_col);
    }
    scr_request_redraw(REDRAW_VALID);
}

void nv_scroll_line(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    // The table gives arg TRUE for CTRL-E and FALSE for CTRL-Y; count_or_one makes a missing count
    // scroll one line.
    scroll_lines(cap->arg, cap->count_or_one);
}

void nv_wheel(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    // With Shift the wheel moves a whole page, FORWARD for <MouseUp> (arg TRUE). Without Shift it
    // scrolls three lines, the same as CTRL-E or CTRL-Y with a count of 3.
    if (input_state.key_modifiers & MOD_SHIFT) scroll_page(cap->arg ? FORWARD : BACKWARD, 1);
    else scroll_lines(cap->arg, 3);
}

void nv_page(CommandArgs* cap) {
    if (nm_refuse_op(cap->oap)) return;
    nm_update_wanted_col();
    // arg is FORWARD or BACKWARD from the table, so CTRL-F, CTRL-B, the page keys and shifted
    // arrows all take this path.
    scroll_page(cap->arg, cap->count_or_one);
    nm_cursor_line_changed();
}

void nv_halfpage(CommandArgs* cap) {
    int down = cap->cmd_key == CTRL_D;
    if ((!down && cursor().lnum == 1) || (down && cursor().lnum == nm_line_count())) {
        nm_cancel_op_beep(cap->oap);
        return;
    }
    if (nm_refuse_op(cap->oap)) return;
    nm_update_wanted_col();
    // count_given is passed rather than count_or_one, so a missing count arrives as 0.
    scroll_half_page(down, cap->count_given);
    nm_cursor_line_changed();
}

// "z" followed by a number: CR sets the window height, h, l, <Left> and <Right> multiply the count. Returns the
// key to go on with, or 0 when done.
static int z_number(CommandArgs* cap) {
    // arg_key holds the first digit after z. For example z 1 2 <CR> makes n 1, then 12, and sets
    // the window height to 12.
    int32_t n = cap->arg_key - '0';
    for (;;) {
        // Both counters are raised only while this one key is read and lowered right after, so a
        // digit is not taken through a mapping.
        ++input_state.mapping_off;
        ++input_state.keys_allowed;
        int c = key_get_safe();
        --input_state.keys_allowed;
        --input_state.mapping_off;
        if (c == KEY_DEL) {
            // KEY_DEL drops the last digit: 123 becomes 12.
            n /= 10;
        } else if (c >= '0' && c <= '9') {
            // The bound stops n at nine digits, so n * 10 + 9 stays below the int32_t limit
            // (999999999 at most); later digits are ignored.
            if (n < 99999999L) n = n * 10 + (c - '0');
        } else if (c == CR) {
            layout_set_height(n);
            return 0;
        } else if (c == 'l' || c == 'h' || c == KEY_LEFT || c == KEY_RIGHT) {
            // For h, l and the arrows the number multiplies the count, so 3z4l gives a count of
            // 12; a number of 0 leaves the count as it was. The key is returned so that nv_zet
            // runs its case.
            cap->count_or_one = n ? n * cap->count_or_one : cap->count_or_one;
            return c;
        } else {
            // Any other key ends the number, and a pending operator is cancelled with a beep.
            nm_cancel_op_beep(cap->oap);
            return 0;
        }
    }
}

static void scroll_left_col(int32_t delta) {
    Window* w = cur_window;
    // With 'wrap' on, the window is not scrolled sideways, so z h, l, H and L do nothing.
    if (w->p_wrap) return;
    int32_t col = w->left_col + delta;
    if (col < 0) col = 0;
    if (col > 0x7FFF) col = 0x7FFF;
    w->left_col = (ColNr)col;
    ln_after_left_col_change();
}

void nv_zet(CommandArgs* cap) {
    Window* w = cur_window;
    int c = cap->arg_key;
    // A digit after z hands over to z_number, which either finishes the command or returns h, l,
    // <Left> or <Right> with the count already multiplied.
    if (c >= '0' && c <= '9') {
        if (nm_refuse_op(cap->oap)) return;
        c = z_number(cap);
        if (c == 0) return;
    }
    if (nm_refuse_op(cap->oap)) return;
    if (c && c < 256 && strchr("+\r\nt.z^-b", c) && cap->count_given && cap->count_given != cursor().lnum) {
        mark_set_context();
        cursor().lnum = cap->count_given > nm_line_count() ? nm_line_count() : cap->count_given;
        nm_cursor_line_changed();
        ln_clamp_cursor_col();
    }
    switch (c) {
    case '+':
        // Without a count, z+ moves the cursor to the line just below the window, clamped to the
        // last line, and that line then goes to the top.
        if (cap->count_given == 0) {
            // The line below the window comes to the top.
            scr_ensure_bottom_line();
            cursor().lnum = w->bottom_line > nm_line_count() ? nm_line_count() : w->bottom_line;
            nm_cursor_line_changed();
        }
        // fall through
    case NL:
    case CR:
    case KEY_K_ENTER:
        // z<CR>, z+ and z<NL> also move the cursor to the first non-blank before scrolling, which
        // zt does not do.
        ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
        // fall through
    case 't':
        scroll_cursor_to_top(0, TRUE);
        break;
    case '.':
        ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
        // fall through
    case 'z':
        scroll_cursor_to_middle(TRUE);
        break;
    case '^':
        // With a count the line at the top when the counted line is at the
        // bottom goes to the bottom.
        if (cap->count_given != 0) {
            scroll_cursor_to_bottom(0, TRUE);
            cursor().lnum = w->top_line;
        } else if (w->top_line == 1) {
            cursor().lnum = 1;
        } else {
            cursor().lnum = w->top_line - 1;
        }
        nm_cursor_line_changed();
        // fall through
    case '-':
        ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
        // fall through
    case 'b':
        scroll_cursor_to_bottom(0, TRUE);
        break;
    case 'H':
        // zH and zL scroll by half the screen width for each count; with 80 columns and a count of
        // 2 that is 80 columns.
        scroll_left_col(-(int32_t)cap->count_or_one * (scr_grid.columns / 2));
        return;
    case 'h':
    case KEY_LEFT:
        scroll_left_col(-(int32_t)cap->count_or_one);
        return;
    case 'L':
        scroll_left_col((int32_t)cap->count_or_one * (scr_grid.columns / 2));
        return;
    case 'l':
    case KEY_RIGHT:
        scroll_left_col(cap->count_or_one);
        return;
    case 's':
    case 'e':
        if (!w->p_wrap) {
            int start = 0, end = 0;
            pos_screen_span(w, cursor(), &start, nullptr, &end);
            // zs puts the cursor character's first screen column at the left edge. ze puts its
            // last column at the right edge: end 100 with 80 columns gives left_col 21. A negative
            // result becomes 0.
            int col = c == 's' ? start : end - scr_grid.columns + 1;
            w->left_col = (ColNr)(col < 0 ? 0 : col);
            scr_request_redraw(REDRAW_ALL_LINES);
        }
        return;
    default:
        nm_cancel_op_beep(cap->oap);
        return;
    }
    // Only the vertical cases reach this point; the horizontal cases and errors have already
    // returned.
    nm_cursor_line_changed();
    scr_request_redraw(REDRAW_VALID);
}
