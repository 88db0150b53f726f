// The GUI core: the state of the text area, the GUI's start and end, the
// input buffer filled from window messages, waiting for input while the
// cursor blinks, focus changes, closing the window and the normal colours.
#include "gui/gui_above.h"
#include "gui/gui_core.h"

#include <cstring>

#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "gui/selection.h"
#include "gui/w16_backend.h"
#include "options/option.h"
#include "os/env.h"
#include "platform/win16/user.h"
#include "storage/swap.h"
#include "util/memory.h"

GuiState gui;

// The keyboard was closed (standard input holds text instead of keys).

static void set_running(int running) {
    gui.running = (int16_t)running;
    gui.in_use = (int16_t)running;
}

void gx_prepare() {
    set_running(FALSE);
    main_modes.gui_starting = FALSE;
    gui.fork_flag = TRUE;
    gui.check_state = 2;
}

// ---- Start ----

// The first check resets the state; the Windows backend can always be
// tried (a host that cannot start ends the process with its own error).
static int gui_possible() {
    if (gui.check_state != 2) return gui.check_state;
    set_running(FALSE);
    gui.cursor_drawn = FALSE;
    gui.grid_cols = scr_grid.columns;
    gui.grid_rows = scr_grid.rows;
    gui.scroll_top = 0;
    gui.scroll_bot = (int16_t)(gui.grid_rows - 1);
    gui.sb_being_dragged = GX_SB_NONE;
    gui.window_of_dragged_sb = nullptr;
    gui.cell_width = 16;
    gui.cell_height = 16;
    gui.check_state = 1;
    return gui.check_state;
}

int gx_init() {
    static int16_t busy;
    if (busy) return gui.running ? OK : FAIL;
    busy = TRUE;
    int result = FAIL;
    if (!gui_possible()) {
        mp_error("Cannot start the GUI");
    } else {
        gx_read_startup_files();
        if (gui.running) {
            result = OK;
        } else {
            set_running(TRUE);
            if (w16_init() == FAIL || gx_load_font(p_guifont ? p_guifont : "") == FAIL) {
                set_running(FALSE);
            } else {
                // The size the options ask for (the startup files may
                // have set it) becomes the screen's.
                scr_grid.columns = (int16_t)p_columns;
                scr_grid.rows = (int16_t)p_lines;
                tc_check_size();
                gui.grid_cols = scr_grid.columns;
                gui.grid_rows = scr_grid.rows;
                gui.scroll_top = 0;
                gui.scroll_bot = (int16_t)(gui.grid_rows - 1);
                for (Window* w = first_window; w; w = w->next) gx_create_window_scrollbars(w);
                if (!gui.bottom_scrollbar.handle) {
                    gui.bottom_scrollbar.ident = 0;
                    gui.bottom_scrollbar.window = nullptr;
                    w16_create_scrollbar(&gui.bottom_scrollbar, FALSE);
                }
                gx_choose_components();
                gui.window_made = TRUE;
                gx_fit_window(TRUE);
                w16_open();
                clip_setup(TRUE);
                opt_init_after_gui();
                result = OK;
            }
        }
    }
    busy = FALSE;
    return result;
}

void gx_start() {
    char* old_term = text_save(p_term ? p_term : "");
    tc_set_mode(TC_MODE_COOKED);
    if (full_screen_active) tc_stop_fullscreen();
    gui.launching = TRUE;
    full_screen_active = FALSE;
    // Selecting the GUI's terminal starts the GUI: its window opens here,
    // then the terminal takes the window's codes and size.
    gx_init();
    if (gui.running) {
        tc_init_term("builtin_gui");
    } else {
        clip_setup(FALSE);
        if (old_term && *old_term) tc_select_terminal(old_term);
        tc_set_mode(TC_MODE_RAW);
    }
    mem_free(old_term);
    gui.launching = FALSE;
}

void gx_exit() {
    hlg_free_fonts();
    set_running(FALSE);
    gui.window_made = FALSE;
    gui.cursor_drawn = FALSE;
    w16_exit();
    // The scrollbars went with the window.
    for (Window* w = first_window; w; w = w->next)
        for (int i = 0; i < 2; ++i) w->scrollbars[i].handle = 0;
    gui.bottom_scrollbar.handle = 0;
    gui.check_state = 2;
}

void gx_set_utf8_text(int on) { user_set_utf8_text(on ? TRUE : FALSE); }

void gx_stop() {
    // What was written last still reaches the window.
    if (gui.running) {
        tc_flush();
        gx_exit();
    }
    set_running(FALSE);
    // The end of the program (dos_exit) gives the display back.
}

// ---- The input buffer ----
// The terminal codes' input buffer holds what the window typed: plain
// bytes, and key codes led by 0x9B that the key reader recognises.

void gx_add_to_input(const char* bytes, int len) { tc_input_add(bytes, len); }

int gx_input_available() { return tc_input_available(); }

int gx_read_input(char* buf, int max) { return tc_input_take(buf, max); }

// Standard input was read as text. Only a host whose keyboard is standard
// input (headless) loses its keyboard; it then reports the end of input.
void gx_keyboard_closed() { user_keyboard_closed(); }

// Before the window exists: typed characters and the end of the session
// arrive as messages without a window.
static int wait_without_window(long wait_ms) {
    if (gx_input_available()) return OK;
    if (!user_app_initialized()) {
        if (wait_ms < 0) gui.input_failed = TRUE;
        return FAIL;
    }
    static int16_t timed_out;
    timed_out = FALSE;
    UINT timer = 0;
    if (wait_ms > 0)
        timer = SetTimer(nullptr, 0, (UINT)wait_ms, [](HWND, UINT, UINT, DWORD) { timed_out = TRUE; });
    while (!gx_input_available() && !timed_out) {
        MSG msg;
        if (wait_ms == 0) {
            if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) break;
        } else if (!GetMessage(&msg, nullptr, 0, 0)) {
            continue;
        }
        if (msg.message == WM_CHAR && !msg.hwnd) {
            char c = (char)msg.wParam;
            gx_add_to_input(&c, 1);
        } else if (msg.message == WM_ENDSESSION && !msg.hwnd) {
            if (msg.wParam) gui_above.end_session();
        } else if (msg.message == WM_INPUTFAILED) {
            w16_input_ended = TRUE;
            if (wait_ms < 0) gui.input_failed = TRUE;
            break;
        } else {
            DispatchMessage(&msg);
        }
    }
    if (timer) KillTimer(nullptr, timer);
    return gx_input_available() ? OK : FAIL;
}

int gx_wait_input(long wait_ms) {
    if (!gui.running) return wait_without_window(wait_ms);
    tc_flush();
    gx_apply_pending_size();
    w16_update();
    if (gx_input_available()) return OK;
    if (wait_ms == 0) return FAIL;
    if (w16_input_ended) {
        // Nothing can be typed any more: a wait would never end.
        if (wait_ms < 0) gui.input_failed = TRUE;
        return FAIL;
    }
    w16_start_blink();
    int got;
    if (wait_ms > 0) {
        got = w16_wait_input(wait_ms);
    } else {
        // While nothing is typed for 'updatetime' the swap files are
        // brought up to date.
        got = w16_wait_input(p_updatetime > 0 ? p_updatetime : 0);
        if (got == FAIL && !w16_input_ended) {
            sw_sync_all(TRUE, TRUE);
            got = w16_wait_input(-1);
        }
    }
    w16_stop_blink();
    if (got == OK) mp_history_mark_read();
    if (got == FAIL && wait_ms < 0 && w16_input_ended) gui.input_failed = TRUE;
    return got;
}

void gx_wait_time(long wait_ms) {
    if (!gui.running) return;
    tc_flush();
    w16_update();
    w16_wait_time(wait_ms);
}

// ---- Window events ----

void gx_focus_event(int has_focus) {
    gui.has_focus = (int16_t)has_focus;
    tc_flush();
    gx_draw_cursor(TRUE, FALSE);
}

void gx_window_closed() { gui_above.close_request(); }

// Coming back to the editor from another program: the files edited may
// have been changed there.
void gx_app_activated() { fio_check_outside_changes(TRUE); }

// ---- What the backend knows ----

GuiColor gx_get_color(const char* name) { return w16_get_color(name); }
GuiFont gx_get_font(const char* name, int report) { return w16_get_font(name, report); }
void gx_free_font(GuiFont font) { w16_free_font(font); }
int gx_lightness(GuiColor colour) { return w16_lightness(colour); }
int gx_get_window_pos(int32_t* x, int32_t* y) { return w16_get_window_pos(x, y); }
void gx_set_window_pos(int32_t x, int32_t y) { w16_set_window_pos(x, y); }

// ---- Colours ----

static void set_normal_bg(const char* name) {
    gui.bg_color = w16_get_color(name);
    hlg_set_normal_bg_name(name);
}

static void set_normal_fg(const char* name) {
    gui.fg_color = w16_get_color(name);
    hlg_set_normal_fg_name(name);
}

void gx_resolve_colors() {
    if (gui.fg_color == gui.bg_color || gui.fg_color == GX_NO_COLOR) {
        set_normal_bg("White");
        if (gui.fg_color == gui.bg_color || gui.fg_color == GX_NO_COLOR) set_normal_fg("Black");
    }
}

void gx_default_colors() {
    gui.fg_color = gui.default_fg_color;
    gui.bg_color = gui.default_bg_color;
    hlg_set_normal_fg_name(w16_color_text(gui.fg_color));
    hlg_set_normal_bg_name(w16_color_text(gui.bg_color));
    gx_resolve_colors();
    hlg_gui_started();
}

void gx_show_title() {
    if (!gui.in_use || !cur_buffer) return;
    static char shown[NAME_BUFFER_SIZE + 32];
    char name[NAME_BUFFER_SIZE];
    if (cur_buffer->name) env_shorten_home(cur_buffer, cur_buffer->name, name, (int)sizeof name, TRUE);
    else snprintf(name, sizeof name, "[No File]");
    char title[sizeof shown];
    snprintf(title, sizeof title, "%s%s - Kez", name, buffer_is_changed(cur_buffer) ? " [+]" : "");
    if (strcmp(title, shown) == 0) return;
    snprintf(shown, sizeof shown, "%s", title);
    w16_set_title(title);
}
