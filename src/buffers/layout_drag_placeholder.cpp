// Stand-in for dragging a status line until the window layout can resize
// any window: the rows move between the current window and the window
// below it; the status line of the last window (next to the command line)
// does not move.
#include "buffers/records.h"
#include "display/screen.h"
#include "modes/mouse_private.h"
#include "options/option_vars.h"

void layout_drag_status(int offset) {
    Window* w = cur_window;
    Window* below = w ? w->next : nullptr;
    if (!below || offset == 0) return;
    int min_here = p_winminheight > 1 ? (int)p_winminheight : 1;
    int min_below = p_winminheight > 0 ? (int)p_winminheight : 0;
    if (offset > 0 && offset > below->height - min_below) offset = below->height - min_below;
    if (offset < 0 && -offset > w->height - min_here) offset = -(w->height - min_here);
    if (offset == 0) return;
    w->height = (int16_t)(w->height + offset);
    below->height = (int16_t)(below->height - offset);
    below->win_row = (int16_t)(below->win_row + offset);
    w->redraw_status = below->redraw_status = TRUE;
    w->rows_valid = below->rows_valid = FALSE;
    scr_request_redraw_all(REDRAW_ALL_LINES);
}
