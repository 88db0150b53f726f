// The Windows backend of the GUI: the frame window and its text area, the
// message loop, keyboard and mouse input, painting, fonts, colours, timers,
// the clipboard and dropped files. The only part of the GUI that calls
// Windows; the GUI core calls these operations.
#pragma once

#include "gui/gui_core.h"

// The registered clipboard format of the editor's own clipboard text.
#define W16_CLIP_FORMAT_NAME "KezClipboard"

// ---- Window ----
// Creates the frame window and the text area; OK or FAIL.
int w16_init();
void w16_open();
void w16_exit();
// The usable size of the screen for the client area.
void w16_get_screen_size(int32_t* width, int32_t* height);
// Gives the frame a client area of width x height pixels; the minimum size
// and the base size (the part that is not cells) go to the resize rule.
void w16_size_window(int32_t width, int32_t height, int32_t min_width, int32_t min_height,
                     int32_t base_width, int32_t base_height);
int w16_get_window_pos(int32_t* x, int32_t* y);
void w16_set_window_pos(int32_t x, int32_t y);
void w16_position_text_area(int32_t x, int32_t y, int32_t w, int32_t h);
void w16_iconify();
void w16_set_title(const char* title);

// ---- Scrollbars ----
void w16_create_scrollbar(Scrollbar* sb, int vertical);
void w16_destroy_scrollbar(Scrollbar* sb);
void w16_position_scrollbar(Scrollbar* sb, int32_t x, int32_t y, int32_t w, int32_t h);
void w16_show_scrollbar(Scrollbar* sb, int show);
void w16_set_scrollbar(Scrollbar* sb, int32_t value, int32_t max);

// ---- Fonts and colours ----
// Loads the font `name` (null: the default, "*": the font dialog) as the
// text font; the cell size follows it. OK or FAIL.
int w16_init_font(const char* name);
// A font for a highlight group; 0 when it cannot be made ("Unknown font:
// %s" with report).
GuiFont w16_get_font(const char* name, int report);
void w16_free_font(GuiFont font);
// "#rrggbb", a colour name, a system colour name or a name of rgb.txt.
GuiColor w16_get_color(const char* name);
int w16_lightness(GuiColor colour);
// "#rrggbb" in a static buffer.
const char* w16_color_text(GuiColor colour);
void w16_set_fg_color(GuiColor colour);
void w16_set_bg_color(GuiColor colour);

// ---- Drawing in the text area (cells) ----
void w16_draw_string(int row, int col, const char* text, int len, int flags);
// UTF-8 text ('encoding' "utf-8") laid out in `cells` cells: dx gives the
// width in pixels after each byte (see ExtTextOut).
void w16_draw_cells(int row, int col, const char* text, int len, const int* dx, int cells, int flags);
void w16_clear_block(int row1, int col1, int row2, int col2);
void w16_clear_all();
// Lines deleted or inserted at `row` within the scroll region.
void w16_delete_lines(int row, int n);
void w16_insert_lines(int row, int n);
// A w x h rectangle at the bottom left of the cursor cell; the frame of the
// cursor cell.
void w16_cursor_bar(int32_t w, int32_t h, GuiColor colour);
void w16_cursor_outline(GuiColor colour);
// Where the system shows a text cursor of its own (a terminal's), the
// cursor is that one: placed on the cell (row, col) with the shape of
// 'guicursor' (null: hidden) instead of being drawn.
int w16_has_text_cursor();
void w16_text_cursor(int row, int col, const struct CursorShape* shape);
void w16_invert_rect(int row, int col, int nrows, int ncols);
void w16_flash();
void w16_beep();
void w16_flush();

int32_t w16_pointer_y();
void w16_move_pointer(int32_t x, int32_t y);
void w16_hide_mouse(int hide);

// ---- Messages and timers ----
// Processes the waiting messages (not while a scrollbar is being handled;
// stops when the input buffer is full).
void w16_update();
// Waits for input: with wait_ms > 0 at most that long, with 0 not at all,
// with -1 without limit. OK when input is available.
int w16_wait_input(long wait_ms);
// Waits wait_ms milliseconds whatever arrives meanwhile: window messages are
// processed and typed keys wait in the input buffer.
void w16_wait_time(long wait_ms);
// The keyboard can give no more input: a wait would never end.
extern int16_t w16_input_ended;
void w16_start_blink();
void w16_stop_blink();

// ---- Clipboard ----
// The clipboard's text into register "*"; register "*" onto the clipboard.
void w16_clip_request();
void w16_clip_set();
// The system's selection besides the clipboard (X11's PRIMARY): whether
// there is one, and giving it text (CR LF line ends).
int w16_selection_usable();
void w16_selection_set(const char* text, int32_t len);
// Takes the system's selection before its text is made: `render` gives the
// text with w16_selection_set when it is wanted.
void w16_selection_offer(void (*render)());
