// The GUI core: the main window's text area with its cursor, scrollbars and
// mouse, the input buffer it fills, and the GUI's start and end. Everything
// that is particular to the window system is the Windows backend
// (gui/w16_backend.h); this layer calls only that.
#pragma once

#include "core/types.h"
#include "display/gui_link.h"
#include "display/scrollbar.h"

// Mode bits of a highlight attribute (attribute numbers below 32).
#define GX_HL_REVERSE 0x01
#define GX_HL_BOLD 0x02
#define GX_HL_ITALIC 0x04
#define GX_HL_UNDERLINE 0x08
#define GX_HL_STANDOUT 0x10

// Flags of the backend's string drawing.
#define GX_DRAW_TRANSPARENT 0x01
#define GX_DRAW_BOLD 0x02
#define GX_DRAW_UNDERLINE 0x04

// Which scrollbar is dragged, and the indexes into `scrollbars_on`.
#define GX_SB_LEFT 0
#define GX_SB_RIGHT 1
#define GX_SB_BOTTOM 2
#define GX_SB_NONE (-1)

// Mouse buttons and modifier bits of gx_queue_mouse_event.
#define GX_MOUSE_LEFT 0
#define GX_MOUSE_MIDDLE 1
#define GX_MOUSE_RIGHT 2
#define GX_MOUSE_RELEASE 3
#define GX_MOUSE_DRAG 0x43
#define GX_MOUSE_X1 0x100
#define GX_MOUSE_X2 0x200
#define GX_MOUSE_SHIFT 0x04
#define GX_MOUSE_ALT 0x08
#define GX_MOUSE_CTRL 0x10

// The blink state of the cursor.
#define GX_BLINK_NONE 0
#define GX_BLINK_OFF 1
#define GX_BLINK_ON 2


// ---- Start and end ----
void gx_prepare();
// Starts the GUI: selects the terminal "builtin_gui", which opens the
// window; the previous terminal stays when that fails.
void gx_start();
int gx_init();
void gx_exit();
// The process ends: the window goes.
void gx_stop();
// The text is UTF-8 ('encoding'): typed characters and the clipboard's text
// come and go as UTF-8 bytes.
void gx_set_utf8_text(int on);
void gx_read_startup_files();

// ---- Input ----
// Waits for input (-1: without limit) while the cursor blinks; OK when
// input is available.
int gx_wait_input(long wait_ms);
// Waits wait_ms milliseconds; what is typed meanwhile stays in the input.
void gx_wait_time(long wait_ms);
// Takes up to `max` bytes from the input buffer; returns the count.
int gx_read_input(char* buf, int max);
int gx_input_available();
void gx_add_to_input(const char* bytes, int len);
// Standard input is no longer the keyboard.
void gx_keyboard_closed();

// ---- Output ----
// Interprets output for the text area: printable runs, control characters
// and the built-in GUI terminal's escape sequences.
void gx_write(const char* bytes, int len);
// Redraws from the screen grid what lies in a pixel rectangle of the text
// area (a repaint).
void gx_redraw_rect(int32_t x, int32_t y, int32_t w, int32_t h);
// Redraws grid cells (rows row1..row2, columns col1..col2) as the screen
// grid holds them.
void gx_redraw_block(int row1, int col1, int row2, int col2);

// ---- Cursor ----
void gx_draw_cursor(int force, int drop_selection);
void gx_erase_cursor();
// Parses 'guicursor'; null or the error message.
const char* gx_parse_cursor_shapes();
// The index of the cursor-shape entry that applies in the current state.
int gx_cursor_shape_index();

// ---- Fonts, colours and size ----
int gx_load_font(const char* font_list);
void gx_resolve_colors();
// The normal colours back to the window's own (the system's text colours),
// named in the Normal group, and every group's colours found again.
void gx_default_colors();
// The frame's title names the current buffer's file and the editor:
// "NAME - Kez", with "[+]" after a changed buffer's name.
void gx_show_title();
void gx_resize(int32_t width_px, int32_t height_px);
void gx_fit_window(int must_fit);
// A window size that arrived during a screen update, applied afterwards.
void gx_apply_pending_size();
void gx_choose_components();
// Pixel sizes of what surrounds the text area.
int32_t gx_base_width();
int32_t gx_base_height();

// ---- Scrollbars ----
void gx_create_window_scrollbars(Window* win);
void gx_destroy_window_scrollbars(Window* win);
void gx_sync_scrollbars(int force);
void gx_sync_bottom_scrollbar(int force);
void gx_scrollbar_event(Scrollbar* sb, int32_t value, int is_dragging);
// The scrollbar whose platform handle is `handle` (null when none).
Scrollbar* gx_find_scrollbar(uintptr_t handle);

// ---- Mouse ----
void gx_queue_mouse_event(int button, int32_t x, int32_t y, int is_repeat, int modifiers);
void gx_mouse_moved(int32_t y);

// ---- What the backend knows, for the editor above the GUI ----
// A colour or font by its name (a font with report set says when it is not
// found), giving a font back, how light a colour is (0-255), and the
// window's position on the screen (FAIL when unknown).
GuiColor gx_get_color(const char* name);
GuiFont gx_get_font(const char* name, int report);
void gx_free_font(GuiFont font);
int gx_lightness(GuiColor colour);
int gx_get_window_pos(int32_t* x, int32_t* y);
void gx_set_window_pos(int32_t x, int32_t y);

// ---- Window events ----
void gx_focus_event(int has_focus);
// The window was closed by the user or Windows asks to end the session.
void gx_window_closed();
// The editor became the active program again.
void gx_app_activated();
// Files dropped on the window, by their absolute names (count n, each and
// the array from mem_alloc, taken over): edited, made the current
// directory, or typed on the command line.
void gx_drop_files(char** names, int n, int shift_held, int ctrl_held);
