// Stand-in for closing windows until the window layout can split the
// screen: the layout holds one window, so closing it is refused and "only"
// has nothing to close. Several windows (never made yet) are unlinked
// without resizing the others, and their buffers stay loaded.
#include "buffers/layout.h"
#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"

void layout_close(int free_buffer, Window* win) {
    (void)free_buffer;
    if (first_window == last_window) {
        mp_error("Cannot close last window");
        return;
    }
    Window* other = win->next ? win->next : win->prev;
    if (win->prev) win->prev->next = win->next;
    else first_window = win->next;
    if (win->next) win->next->prev = win->prev;
    else last_window = win->prev;
    if (win == cur_window) layout_enter(other, TRUE);
    scr_request_redraw_all(REDRAW_CLEAR);
}

void layout_only(int message, int force) {
    (void)force;
    if (first_window == last_window) {
        if (message) mp_show("Already only one window");
        return;
    }
    for (Window* w = first_window; w;) {
        Window* next = w->next;
        if (w != cur_window) layout_close(FALSE, w);
        w = next;
    }
}
