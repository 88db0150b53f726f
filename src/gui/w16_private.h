// What the parts of the Windows backend share.
#pragma once

#include "gui/w16_backend.h"
#include "platform/win16/win16.h"

struct W16State {
    HINSTANCE instance;
    HWND frame;
    HWND text_area;
    HDC dc;                 // the text area's own DC, kept for the whole run
    HBRUSH frame_brush;     // button-face colour
    HFONT text_font;
    LOGFONT last_font;      // the font last chosen, for the font dialog
    int32_t font_height;    // of the current font, for a face without a height
    GuiColor dc_bg;         // the background colour set in the DC
    int16_t dc_bg_known;

    // Mouse: a press held back for the middle-button emulation.
    int16_t held_button;    // -1: none
    int32_t held_x, held_y;
    int16_t held_modifiers;
    LONG last_press_time;
    POINT last_pointer;     // of the last pointer move (client coordinates)
    int16_t pointer_hidden;

    int16_t dead_key_pending;

    UINT blink_timer;
    UINT wait_timer;
    int16_t wait_timed_out;
    int16_t blink_focus;    // the focus state blinking was started for

    UINT clip_format;
    int16_t destroying;     // the editor destroys the frame itself
    int16_t scrollbar_busy; // a scrollbar event is being handled
    int16_t activate_after_drop;
};

extern W16State w16;

LRESULT w16_frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT w16_text_area_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The message loop's step: takes the next message (waiting for it) and
// handles it.
void w16_process_message();

// ---- Input (w16_input.cpp) ----
// A key press before it is dispatched; TRUE when the message is finished.
int w16_key_down(const MSG* msg);
void w16_char(int c);
void w16_sys_char(int c);
// The user pasted the clipboard's text (a terminal's bracketed paste).
void w16_paste();
// The modifier bits of mouse events (GX_MOUSE_*) from the key states.
int w16_mouse_modifiers(WPARAM keys);
void w16_mouse_press(int button, int32_t x, int32_t y, WPARAM keys);
void w16_mouse_move_or_release(UINT message, int32_t x, int32_t y, WPARAM keys);
// WM_MOUSEWHEEL over the text area or the frame: a wheel key for each step.
void w16_mouse_wheel(WPARAM wparam, LPARAM lparam);
void w16_scroll_message(HWND control, UINT code, int32_t pos);
void w16_drop(HDROP drop);
// Pointer hiding before either window procedure handles a message; TRUE
// when the message is a pointer move to where the pointer already was.
int w16_pointer_filter(HWND hwnd, UINT message, LPARAM lparam);

// ---- Fonts (w16_font.cpp) ----
// Fills a font description for `name` (null: the default); OK or FAIL.
int w16_get_logfont(LOGFONT* lf, const char* name);
