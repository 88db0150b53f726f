// The window layout: exchanging, rotating and moving windows in the list.
// Heights stay with their windows; the last place keeps its status line.
#include "buffers/layout.h"

#include "core/checks.h"
#include "core/records.h"
#include "display/screen.h"

// Takes win out of the doubly linked window list, moving first_window or last_window when win sat
// at an end. The assertion checks that both neighbours point back at win, so win must be linked
// when this is called. Clearing prev and next leaves win ready for link_after.
static void unlink_window(Window* win) {
    kez_assert((win->prev ? win->prev->next : first_window) == win &&
               (win->next ? win->next->prev : last_window) == win);
    if (win->prev) win->prev->next = win->next;
    else first_window = win->next;
    if (win->next) win->next->prev = win->prev;
    else last_window = win->prev;
    win->prev = win->next = nullptr;
}

// Links win after `after` (first when null).
static void link_after(Window* win, Window* after) {
    win->prev = after;
    // With after null, win goes in front of the current first window and becomes first_window.
    win->next = after ? after->next : first_window;
    if (win->next) win->next->prev = win;
    else last_window = win;
    if (after) after->next = win;
    else first_window = win;
}

static void swap_status_heights(Window* a, Window* b) {
    int16_t h = a->status_height;
    a->status_height = b->status_height;
    b->status_height = h;
}

// Swaps the current window with a partner. With a count, the partner is window count from the top,
// and a count past the end finds none, so nothing happens. Without a count, the partner is the
// window below, or the one above for the last window.
void layout_exchange(int32_t count) {
    Window* cur = cur_window;
    if (first_window == last_window) {
        scr_beep(FALSE);
        return;
    }
    Window* partner;
    if (count) {
        partner = first_window;
        for (int32_t i = 1; i < count && partner; ++i) partner = partner->next;
    } else {
        partner = cur->next ? cur->next : cur->prev;
    }
    if (!partner || partner == cur) return;

    Window* before_cur = cur->prev;
    int partner_was_above = partner == before_cur;
    // Cur goes just above partner. If partner was directly above cur, that one move swaps them.
    // Otherwise partner moves to cur's old place after before_cur. Example: A B C with cur A and
    // partner C gives B A C, then C B A.
    unlink_window(cur);
    link_after(cur, partner->prev);
    if (!partner_was_above) {
        unlink_window(partner);
        link_after(partner, before_cur);
    }
    // Status lines belong to places, not windows.
    swap_status_heights(cur, partner);
    layout_recompute_rows();
    layout_enter(partner, TRUE);
    kez_assert(layout_sound());
    scr_update(REDRAW_CLEAR);
}

// Each step moves the first window to the bottom (upwards) or the last window to the top, count
// times.
void layout_rotate(int upwards, int32_t count) {
    if (first_window == last_window) {
        scr_beep(FALSE);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (upwards) {
            Window* moved = first_window;
            unlink_window(moved);
            Window* above = last_window;
            link_after(moved, above);
            swap_status_heights(moved, above);
        } else {
            Window* moved = last_window;
            unlink_window(moved);
            link_after(moved, nullptr);
            // The window now last gives its status line to the place it left.
            swap_status_heights(moved, last_window);
        }
        // The rows are recomputed after every step, so each step starts from a consistent layout.
        layout_recompute_rows();
    }
    kez_assert(layout_sound());
    scr_update(REDRAW_CLEAR);
}

// A null target puts win first; if win already sits below target, nothing changes.
void layout_move_below(Window* win, Window* target) {
    if (win->prev == target) return;
    // The last place keeps its status line whichever window comes there.
    Window* old_last = last_window;
    unlink_window(win);
    link_after(win, target);
    if (old_last != last_window) swap_status_heights(old_last, last_window);
    layout_recompute_rows();
    if (cur_window->redraw_kind < REDRAW_ALL_LINES) cur_window->redraw_kind = REDRAW_ALL_LINES;
    scr_request_redraw(REDRAW_ALL_LINES);
    layout_enter(win, FALSE);
    kez_assert(layout_sound());
}
