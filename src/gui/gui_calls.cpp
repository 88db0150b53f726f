// The GUI's calls for the floors below it (display/gui_link.h).
#include "display/gui_link.h"

#include "gui/gui_core.h"
#include "gui/selection.h"

// Fills the table through which the floors below reach the GUI, giving each slot a gx_ or clip_
// function. Aggregate initialisation is positional, so these entries must keep the order of
// GuiCalls' members, and a slot added there needs its function at the same place here.
const GuiCalls gui_calls = {
    gx_write,
    gx_wait_input,
    gx_read_input,
    gx_draw_cursor,
    gx_get_color,
    gx_get_font,
    gx_free_font,
    gx_load_font,
    gx_resolve_colors,
    gx_lightness,
    gx_fit_window,
    gx_choose_components,
    gx_set_utf8_text,
    gx_parse_cursor_shapes,
    gx_get_window_pos,
    gx_set_window_pos,
    gx_create_window_scrollbars,
    gx_destroy_window_scrollbars,
    clip_follow_visual,
    clip_visual_changed,
    clip_visual_ending,
    clip_own,
    clip_hand_over,
    clip_fetch,
};
