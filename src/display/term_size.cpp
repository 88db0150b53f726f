// The screen size: taking it from the GUI, keeping it within limits and
// rebuilding the display for a new size.
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/screen_private.h"
#include "display/termcodes.h"
#include "display/terminal_above.h"

int tc_query_size() {
    // The GUI's text area is sized from 'lines' and 'columns'.
    if (!gui.in_use || p_lines <= 0 || p_columns <= 0) return FAIL;
    scr_grid.rows = (int16_t)p_lines;
    scr_grid.columns = (int16_t)p_columns;
    // (The defaults of 'lines' and 'columns' become these values once the
    // option code offers setting a default.)
    return OK;
}

// The fewest screen rows the windows need: 'cmdheight' and, per window, its
// status line and 'winminheight' (at least one row).
static int min_rows() {
    if (first_window == nullptr) return 2;
    // Counted wide and held to the largest screen: the options may hold any
    // 32-bit value.
    int64_t rows = p_cmdheight < 1 ? 1 : p_cmdheight;
    for (Window* w = first_window; w; w = w->next)
        rows += w->status_height + (p_winminheight > 0 ? (int64_t)p_winminheight : 1);
    return rows > SCREEN_SIZE_MAX ? SCREEN_SIZE_MAX : (int)rows;
}

void tc_check_size() {
    static int16_t old_rows;
    if (scr_grid.columns < 12) scr_grid.columns = 12;
    int need = min_rows();
    if (scr_grid.rows < need) scr_grid.rows = (int16_t)need;
    p_lines = scr_grid.rows;
    p_columns = scr_grid.columns;
    if (old_rows != scr_grid.rows) {
        old_rows = scr_grid.rows;
        terminal_above.rows_changed();
    }
}

void tc_apply_size(int width, int height, int force_size) {
    static int16_t busy;
    if (busy || width < 0 || height < 0) return;
    if (nm_state.edit_state == MODE_HIT_RETURN || nm_state.edit_state == MODE_SET_WSIZE) {
        // Applied when the prompt is done.
        nm_state.edit_state = MODE_SET_WSIZE;
        return;
    }
    busy = TRUE;
    int at_prompt = nm_state.edit_state == MODE_ASK_MORE || nm_state.edit_state == MODE_CONFIRM;
    if (at_prompt)
        scr_forget_cursor();
    else
        scr_clear();

    if (force_size || (tc_query_size() == FAIL && height != 0)) {
        scr_grid.rows = (int16_t)height;
        scr_grid.columns = (int16_t)width;
        // (The GUI fits its window to the new size here.)
    }
    tc_check_size();

    if (!scr_in_startup()) {
        if (at_prompt) {
            scr_alloc(FALSE);
            mp_repeat_prompt();
        } else if (nm_state.edit_state & MODE_CMDLINE) {
            scr_update(REDRAW_ALL_LINES);
            // (The command line is drawn again here by the command-line
            // editor.)
        } else if (cur_window) {
            scr_scroll_to_cursor();
            scr_update(REDRAW_ALL_LINES);
            scr_set_cursor();
        }
    }
    tc_flush();
    busy = FALSE;
}
