// The 'showmatch' flash: after a closing bracket is typed, the cursor shows
// the matching opening bracket for a moment.
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/typeahead.h"
#include "os/os_services.h"
#include "search/motions.h"
#include "search/search.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

// The match is in the part of the window that is shown.
static int match_visible(Window* w, Pos match) {
    if (match.lnum < w->top_line) return FALSE;
    if (w->p_wrap) return TRUE;
    const char* line = ml_get(w->buffer, match.lnum, FALSE);
    int vcol = scr_win_col_start(w, line, match.col);
    int width = scr_grid.columns - (w->p_number ? 8 : 0);
    return vcol >= w->left_col && vcol < w->left_col + width;
}

// Waits 'matchtime' tenths of a second: with "m" in 'cpoptions' the whole
// time, otherwise only while no key is typed.
static void match_wait() {
    long ms = (long)p_matchtime * 100;
    if (p_cpoptions && strchr(p_cpoptions, 'm')) {
        os_delay(ms);
        return;
    }
    if (!key_available()) input_gui_wait(ms);
}

void match_flash() {
    Pos* found = bracket_match(nullptr, 0, 0, 0);
    if (found == nullptr) {
        mp_beep();
        return;
    }
    Pos match = *found;
    Window* w = cur_window;
    if (!match_visible(w, match)) return;
    // Nothing can be shown without a screen, or while redrawing is held.
    if (!mp_screen_usable() || main_modes.redraw_blocked) return;

    // The bracket just typed is shown first.
    scr_update_cursor_line();
    scr_update(scr_state.pending_redraw ? scr_state.pending_redraw : REDRAW_VALID);
    Pos saved_cursor = w->cursor;
    int16_t saved_state = nm_state.edit_state;
    int32_t saved_scrolloff = p_scrolloff;
    nm_state.edit_state = MODE_SHOWMATCH;
    p_scrolloff = 0;
    w->cursor = match;
    scr_note_cursor_moved(w);
    scr_ensure_cursor();
    scr_set_cursor();
    scr_cursor_on();
    tc_flush();
    match_wait();
    w->cursor = saved_cursor;
    scr_note_cursor_moved(w);
    p_scrolloff = saved_scrolloff;
    nm_state.edit_state = saved_state;
}
