// The size of the GUI's window: the text font and its cells, the parts
// around the text area ('guioptions' scrollbars), fitting the window to the
// screen's rows and columns and following the window when it is resized.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "gui/w16_backend.h"
#include "util/memory.h"

#define MIN_COLUMNS 12
#define MIN_ROWS 2
#define FONT_NAME_MAX 320

int gx_load_font(const char* font_list) {
    if (!gui.running) return FAIL;
    char name[FONT_NAME_MAX + 1] = "";
    int empty = *font_list == 0;
    int result = FAIL;
    const char* p = font_list;
    while (*p) {
        list_item_copy(&p, name, sizeof name, ",");
        if (w16_init_font(name) == OK) {
            result = OK;
            break;
        }
    }
    // Nothing in the list could be loaded: keep the current font, or when
    // there is none (or the list is empty) take the default one.
    if (result == FAIL && strcmp(name, "*") != 0 && (empty || !gui.text_font))
        result = w16_init_font(nullptr);
    if (result == OK) gx_fit_window(FALSE);
    return result;
}

int32_t gx_base_width() {
    int32_t w = 2 * gui.border;
    if (gui.scrollbars_on[GX_SB_LEFT]) w += gui.sb_width;
    if (gui.scrollbars_on[GX_SB_RIGHT]) w += gui.sb_width;
    return w;
}

int32_t gx_base_height() {
    int32_t h = 2 * gui.border;
    if (gui.scrollbars_on[GX_SB_BOTTOM]) h += gui.sb_height;
    return h;
}

// The text area and the bottom scrollbar in place for the current grid.
static void position_components() {
    int32_t x = gui.scrollbars_on[GX_SB_LEFT] ? gui.sb_width : 0;
    int32_t w = (int32_t)gui.grid_cols * gui.cell_width + 2 * gui.border;
    int32_t h = (int32_t)gui.grid_rows * gui.cell_height + 2 * gui.border;
    w16_position_text_area(x, 0, w, h);
    if (gui.scrollbars_on[GX_SB_BOTTOM] && gui.bottom_scrollbar.handle)
        w16_position_scrollbar(&gui.bottom_scrollbar, x, h, w, gui.sb_height);
}

void gx_fit_window(int must_fit) {
    if (!gui.window_made) return;
    int32_t base_w = gx_base_width(), base_h = gx_base_height();
    int32_t width = (int32_t)gui.cell_width * scr_grid.columns + base_w;
    int32_t height = (int32_t)gui.cell_height * scr_grid.rows + base_h;
    if (must_fit) {
        int32_t screen_w, screen_h;
        w16_get_screen_size(&screen_w, &screen_h);
        int changed = FALSE;
        if (width > screen_w) {
            int cols = (screen_w - base_w) / gui.cell_width;
            scr_grid.columns = (int16_t)(cols < MIN_COLUMNS ? MIN_COLUMNS : cols);
            changed = TRUE;
        }
        if (height > screen_h) {
            int rows = (screen_h - base_h) / gui.cell_height;
            scr_grid.rows = (int16_t)(rows < MIN_ROWS ? MIN_ROWS : rows);
            changed = TRUE;
        }
        if (changed) {
            tc_check_size();
            width = (int32_t)gui.cell_width * scr_grid.columns + base_w;
            height = (int32_t)gui.cell_height * scr_grid.rows + base_h;
        }
    }
    gui.grid_cols = scr_grid.columns;
    gui.grid_rows = scr_grid.rows;
    w16_size_window(width, height, base_w + MIN_COLUMNS * gui.cell_width, base_h + MIN_ROWS * gui.cell_height,
                    base_w, base_h);
    position_components();
    gx_sync_scrollbars(TRUE);
    gui.scroll_top = 0;
    gui.scroll_bot = (int16_t)(gui.grid_rows - 1);
}

void gx_resize(int32_t width_px, int32_t height_px) {
    static int16_t busy;
    if (!gui.window_made) return;
    // The screen cannot change while it is being drawn: the size waits.
    if (scr_state.update_busy || busy) {
        gui.pending_width = width_px;
        gui.pending_height = height_px;
        return;
    }
    busy = TRUE;
    for (;;) {
        tc_flush();
        int cols = (width_px - gx_base_width()) / gui.cell_width;
        int rows = (height_px + gui.cell_height / 2 - gx_base_height()) / gui.cell_height;
        if (cols < 1) cols = 1;
        if (rows < 1) rows = 1;
        gui.grid_cols = (int16_t)cols;
        gui.grid_rows = (int16_t)rows;
        position_components();
        gui.scroll_top = 0;
        gui.scroll_bot = (int16_t)(gui.grid_rows - 1);
        // At the more and confirm prompts nothing is redrawn: the output
        // stays at the bottom.
        if (nm_state.edit_state == MODE_ASK_MORE || nm_state.edit_state == MODE_CONFIRM) gui.out_row = (int16_t)(gui.grid_rows - 1);
        if (rows != scr_grid.rows || cols != scr_grid.columns) tc_apply_size(cols, rows, TRUE);
        gx_sync_scrollbars(TRUE);
        gx_draw_cursor(FALSE, TRUE);
        if (!gui.pending_width && !gui.pending_height) break;
        width_px = gui.pending_width;
        height_px = gui.pending_height;
        gui.pending_width = gui.pending_height = 0;
    }
    busy = FALSE;
}

void gx_apply_pending_size() {
    if (scr_state.update_busy || (!gui.pending_width && !gui.pending_height)) return;
    int32_t w = gui.pending_width, h = gui.pending_height;
    gui.pending_width = gui.pending_height = 0;
    gx_resize(w, h);
}

static void show_window_bars(int side, int show) {
    for (Window* w = first_window; w; w = w->next)
        if (w->scrollbars[side].handle) w16_show_scrollbar(&w->scrollbars[side], show && w->height > 0);
}

void gx_choose_components() {
    int16_t was[3] = {gui.scrollbars_on[0], gui.scrollbars_on[1], gui.scrollbars_on[2]};
    gui.scrollbars_on[GX_SB_LEFT] = gui.scrollbars_on[GX_SB_RIGHT] = gui.scrollbars_on[GX_SB_BOTTOM] = FALSE;
    for (const char* p = p_guioptions ? p_guioptions : ""; *p; ++p) {
        if (*p == 'l') gui.scrollbars_on[GX_SB_LEFT] = TRUE;
        if (*p == 'r') gui.scrollbars_on[GX_SB_RIGHT] = TRUE;
        if (*p == 'b') gui.scrollbars_on[GX_SB_BOTTOM] = TRUE;
    }
    if (!gui.running) return;
    int changed = FALSE;
    for (int i = 0; i < 3; ++i) {
        if (gui.scrollbars_on[i] == was[i]) continue;
        changed = TRUE;
        if (i == GX_SB_BOTTOM) {
            if (gui.bottom_scrollbar.handle) w16_show_scrollbar(&gui.bottom_scrollbar, gui.scrollbars_on[i]);
        } else {
            show_window_bars(i, gui.scrollbars_on[i]);
        }
    }
    // The window grows or shrinks by the scrollbars; rows and columns stay.
    if (changed) gx_fit_window(FALSE);
}
