// Mouse events of the text area turned into mouse keys in the input
// buffer, or handed to the modeless selection where 'mouse' leaves the
// mouse to it; 'mousefocus' and moving the pointer into the current window.
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "gui/gui_core.h"
#include "gui/selection.h"
#include "gui/w16_backend.h"
#include "input/keycodes.h"

#define CHECK_NONE 0

// 'mouse' enables the mouse for the flag ("a" stands for "nvic").
static int mouse_has(int flag) {
    // The CHECK_NONE test must come first: strchr finds the string's terminating NUL when
    // searching for 0, so a flag of 0 would otherwise match any 'mouse' value.
    if (flag == CHECK_NONE || !p_mouse) return FALSE;
    if (strchr(p_mouse, flag)) return TRUE;
    // Here 'a' covers only n, v, i and c. For example, with 'mouse' set to "a" and flag 'r',
    // strchr("nvic", 'r') is null, so the answer is FALSE.
    return strchr(p_mouse, 'a') && strchr("nvic", flag);
}

static int pixel_to_row(int32_t y) {
    // The row is the offset past the border divided by the cell height. For example, with border 2
    // and cell height 16, y = 40 gives 38 / 16 = 2. Division truncates toward zero, so a y far
    // left of the border would go negative without the next line; rows past the grid clamp to the
    // last row.
    int row = gui.cell_height > 0 ? (y - gui.border) / gui.cell_height : 0;
    if (y < gui.border) row = 0;
    return row >= gui.grid_rows ? gui.grid_rows - 1 : row;
}

static int pixel_to_col(int32_t x) {
    int col = gui.cell_width > 0 ? (x - gui.border) / gui.cell_width : 0;
    if (x < gui.border) col = 0;
    return col >= gui.grid_cols ? gui.grid_cols - 1 : col;
}

// Positions are stored as n + 33, so row or column 0 becomes byte 33. The value is capped at 255
// to fit a byte, so every position from 222 up reads back as 222.
static uint8_t position_byte(int n) { return (uint8_t)(n + 33 > 255 ? 255 : n + 33); }

// The 'mouse' flag that applies to an event on `row`.
static int flag_for(int button, int row) {
    int flag = CHECK_NONE;
    switch (nm_state.edit_state) {
        case MODE_NORMAL:
        case MODE_NORMAL_BUSY:
            // Visual mode inside Normal mode checks the 'v' flag, not 'n'.
            flag = nm_effective_mode() == MODE_VISUAL ? 'v' : 'n';
            break;
        case MODE_INSERT:
        case MODE_REPLACE:
        case MODE_VREPLACE:
            flag = 'i';
            break;
        case MODE_HIT_RETURN:
            flag = 'r';
            break;
        case MODE_CMDLINE:
            // On the command line, only rows from the command row down, or any drag, fall under
            // 'c'.
            flag = (row >= mp_state.command_row || button == GX_MOUSE_DRAG) ? 'c' : CHECK_NONE;
            break;
    }
    // A click in the command-line area while editing text selects there.
    if ((nm_state.edit_state == MODE_NORMAL || nm_state.edit_state == MODE_NORMAL_BUSY || (nm_state.edit_state & MODE_INSERT)) &&
        row >= scr_grid.rows - p_cmdheight && button != GX_MOUSE_DRAG)
        flag = CHECK_NONE;
    // In Ex mode no flag applies, so mouse_has is FALSE for every event.
    if (main_modes.ex_mode_on) flag = CHECK_NONE;
    return flag;
}

void gx_queue_mouse_event(int button, int32_t x, int32_t y, int is_repeat, int modifiers) {
    // These statics persist across calls for click counting. prev_button starts at -1 so the first
    // press can never count as a repeat.
    static int prev_row, prev_col, prev_button = -1, clicks = 1;
    static LineNr prev_top;

    // The X1 and X2 buttons become special keys: an optional three-byte modifier prefix, then
    // three bytes, so 3 or 6 bytes in all.
    if (button == GX_MOUSE_X1 || button == GX_MOUSE_X2) {
        if (gui.events_held) return;
        uint8_t bytes[6];
        int n = 0;
        int mods = ((modifiers & GX_MOUSE_SHIFT) ? MOD_SHIFT : 0) | ((modifiers & GX_MOUSE_CTRL) ? MOD_CTRL : 0) |
                   ((modifiers & GX_MOUSE_ALT) ? MOD_ALT : 0);
        if (mods) {
            bytes[n++] = KEY_GUI_LEAD;
            bytes[n++] = KEY_SUB_MODIFIER;
            bytes[n++] = (uint8_t)mods;
        }
        bytes[n++] = KEY_GUI_LEAD;
        bytes[n++] = KEY_SUB_EXTRA;
        bytes[n++] = button == GX_MOUSE_X1 ? 'C' : 'D';
        gx_add_to_input((const char*)bytes, n);
        return;
    }

    // While a selection is being made every event belongs to it.
    if (clip_state.sel_phase == SEL_DRAGGING) {
        sel_process(button, x, y, modifiers, is_repeat);
        return;
    }

    int row = pixel_to_row(y), col = pixel_to_col(x);
    int flag = flag_for(button, row);
    int selection_took_it = FALSE;
    // When the mouse is not enabled for this mode, or on the command line, left and right clicks
    // go to the modeless selection.
    if (!mouse_has(flag) || flag == 'c') {
        // With a 'mousemodel' starting "popup", shift-left acts as a right click, which extends
        // the selection.
        if (p_mousemodel && strncmp(p_mousemodel, "popup", 5) == 0 && button == GX_MOUSE_LEFT &&
            (modifiers & GX_MOUSE_SHIFT)) {
            button = GX_MOUSE_RIGHT;
            modifiers &= ~GX_MOUSE_SHIFT;
        }
        if (button == GX_MOUSE_RIGHT) {
            // With no selection, a right click first starts one at the pixel position of the
            // output cursor, then extends it to the click.
            if (clip_state.sel_phase == SEL_NONE) {
                int32_t cx = (int32_t)gui.out_col * gui.cell_width + gui.border;
                int32_t cy = (int32_t)gui.out_row * gui.cell_height + gui.border;
                sel_start(GX_MOUSE_LEFT, cx, cy, 0, FALSE);
            }
            sel_process(button, x, y, modifiers, is_repeat);
            selection_took_it = TRUE;
        } else if (button == GX_MOUSE_LEFT) {
            sel_start(button, x, y, modifiers, is_repeat);
            selection_took_it = TRUE;
        }
        // The middle button always goes on to the editor. Other buttons stop here unless the mouse
        // is enabled, which here means the 'c' case, and the event is not a release; they then go
        // on as a left press.
        if (button != GX_MOUSE_MIDDLE) {
            if (!mouse_has(flag) || button == GX_MOUSE_RELEASE) return;
            button = GX_MOUSE_LEFT;
        }
        is_repeat = FALSE;
    }
    // An event that reaches the editor clears any selection the selection code did not just take.
    if (clip_state.sel_phase != SEL_NONE && !selection_took_it) sel_clear();
    if (gui.events_held) return;

    // A drag that stays in the same cell sends nothing.
    if (button == GX_MOUSE_DRAG && row == prev_row && col == prev_col) return;
    // If the window scrolled since the last press, the press is not counted as a repeat.
    if (cur_window && cur_window->top_line != prev_top) is_repeat = FALSE;

    int code;
    // Clicks count from 1 to 4, and a fifth wraps back to 1. A double left click gives code 0x20 +
    // GX_MOUSE_LEFT + 0x40.
    if (button != GX_MOUSE_DRAG && button != GX_MOUSE_RELEASE) {
        if (!is_repeat || button != prev_button || row != prev_row || col != prev_col)
            clicks = 1;
        else if (++clicks > 4)
            clicks = 1;
        prev_button = button;
        prev_top = cur_window ? cur_window->top_line : 0;
        code = 0x20 + button + (clicks - 1) * 0x40;
    } else {
        // Drag and release carry the button value itself, with no click count.
        code = button;
    }
    code |= modifiers & (GX_MOUSE_SHIFT | GX_MOUSE_ALT | GX_MOUSE_CTRL);
    uint8_t bytes[6] = {KEY_GUI_LEAD, KEY_SUB_MOUSE, KEY_FILLER, (uint8_t)code, position_byte(col),
                        position_byte(row)};
    gx_add_to_input((const char*)bytes, 6);
    // The previous position is updated only when bytes are sent, so presses that returned earlier
    // do not affect repeat or drag checks.
    prev_row = row;
    prev_col = col;
}

// The editor window that shows screen row `row` (its status line included).
static Window* window_at_row(int row) {
    // A window's rows include its status line, and the first window in the list that matches wins.
    for (Window* w = first_window; w; w = w->next)
        if (row >= w->win_row && row < w->win_row + w->height + w->status_height) return w;
    return nullptr;
}

void gx_mouse_moved(int32_t y) {
    if (!p_mousefocus || !gui.has_focus || nm_state.edit_state == MODE_HIT_RETURN || mp_state.scrolled_lines) return;
    if (!(nm_state.edit_state == MODE_NORMAL || nm_state.edit_state == MODE_NORMAL_BUSY || (nm_state.edit_state & MODE_INSERT))) return;
    Window* w = window_at_row(pixel_to_row(y));
    if (!w || w == cur_window) return;
    // A click on that window's status line makes it the current window.
    if (nm_effective_mode() == MODE_OP_PENDING) gx_add_to_input("\x1b", 1);
    // A left press and release at column 0 of the window's status row make that window current.
    uint8_t status_row = position_byte(w->win_row + w->height);
    uint8_t press[6] = {KEY_GUI_LEAD, KEY_SUB_MOUSE, KEY_FILLER, 0x20 + GX_MOUSE_LEFT, position_byte(0), status_row};
    uint8_t release[6] = {KEY_GUI_LEAD, KEY_SUB_MOUSE, KEY_FILLER, GX_MOUSE_RELEASE, position_byte(0), status_row};
    gx_add_to_input((const char*)press, 6);
    gx_add_to_input((const char*)release, 6);
}
