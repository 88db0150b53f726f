// The GUI as the floors below it see it.
//
// The screen writes its output codes to the GUI's text area and takes its
// colours and fonts from it; the key reader waits for the window's input;
// the options resize and rebuild the window; the windows get their
// scrollbars; Visual mode and the registers hand the selection and the
// clipboard over. Those floors stand below the GUI (gui/), so they see only
// the GUI's state and selection records declared here and call it through
// `gui_calls`, which the GUI defines (gui/gui_calls.cpp). The GUI's own
// work (its events, the Windows backend) stays behind gui/gui_core.h.
#pragma once

#include "core/records.h"
#include "core/types.h"
#include "display/scrollbar.h"

// A colour: 0x00BBGGRR (red in the low byte); GX_NO_COLOR when not valid.
typedef int32_t GuiColor;
#define GX_NO_COLOR ((GuiColor)-1)

// A font of the backend; 0 when none.
typedef uintptr_t GuiFont;

// The GUI's state.
struct GuiState {
    int16_t running;          // the GUI is running (in_use follows it)
    int16_t launching;        // the GUI is being started
    int16_t window_made;      // the window exists: size changes may be applied
    int16_t check_state;      // 2 not yet determined, 1 possible, 0 not possible
    int16_t out_row, out_col; // text cursor of the output stream
    int16_t cursor_drawn;     // the cursor is drawn, at drawn_row / drawn_col
    int16_t drawn_row, drawn_col;
    int16_t scroll_top, scroll_bot;  // scroll region for line insertion/deletion
    int16_t current_highlight;  // mode bits (below 32) or an attribute number
    int16_t grid_rows, grid_cols;
    int16_t cell_width, cell_height;
    int16_t border;
    GuiFont text_font;
    GuiFont bold_text_font, italic_text_font, bold_italic_text_font;  // never loaded
    GuiColor fg_color, bg_color;
    GuiColor default_fg_color, default_bg_color;
    int16_t sb_width, sb_height;
    int16_t scrollbars_on[3];  // left, right, bottom
    int16_t has_focus;
    int16_t sb_being_dragged;  // GX_SB_ value
    Window* window_of_dragged_sb;
    int32_t pending_width, pending_height;  // 0: none
    int16_t blink_phase;       // GX_BLINK_ value
    int32_t blink_wait_ms, blink_on_ms, blink_off_ms;
    Scrollbar bottom_scrollbar;  // the one scrollbar at the bottom
    // The GUI is in use: output goes to the text area, input comes from its
    // window. Kept equal to running.
    int16_t in_use;
    int16_t dying;             // the emergency exit runs: the window is about to go
    int16_t fork_flag;         // set at the start, cleared by "-f" (read by nothing)
    // Set when a wait without limit finds that the keyboard can give no more
    // input (end of input or a read error).
    int16_t input_failed;
    // While set, the scrollbars do not scroll the windows at once (a prompt
    // waits for its answer); the next refresh puts them back.
    int16_t scroll_held;
    int16_t events_held;       // while set, mouse events are not put into the input buffer
};

// The GUI's state. It is the process's, set up once: `core_reset` keeps it.
extern GuiState gui;

// The modeless selection and the clipboard's ownership.
#define SEL_NONE 0
#define SEL_DRAGGING 1
#define SEL_MADE 2

#define SEL_UNIT_CHAR 0
#define SEL_UNIT_WORD 1
#define SEL_UNIT_ROW 2

struct ClipPos {
    int32_t row;   // screen row, or buffer line while the Visual area is tracked
    int16_t col;
};

struct ClipState {
    int16_t clip_usable;
    int16_t clip_owner;
    ClipPos start;
    ClipPos end;
    int16_t visual_mode;
    int16_t anchor_row;
    int16_t anchor_first_col, anchor_end_col;
    int16_t found_first_col, found_end_col;
    int32_t last_event_row;
    int16_t last_event_col;
    int16_t sel_phase;
    int16_t sel_unit;
};

extern ClipState clip_state;

struct GuiCalls {
    // --- The text area ------------------------------------------------------
    void (*write)(const char* bytes, int len);   // output codes and text
    int (*wait_input)(long wait_ms);             // OK: input came within wait_ms (-1: forever)
    int (*read_input)(char* buf, int max);       // bytes taken from the window's input
    void (*draw_cursor)(int force, int drop_selection);

    // --- Colours and fonts --------------------------------------------------
    GuiColor (*get_color)(const char* name);     // GX_NO_COLOR: unknown
    GuiFont (*get_font)(const char* name, int report);
    void (*free_font)(GuiFont font);
    int (*load_font)(const char* font_list);     // OK or FAIL
    void (*resolve_colors)();                    // the Normal colours from the groups
    int (*lightness)(GuiColor colour);           // 0..100

    // --- The window ---------------------------------------------------------
    void (*fit_window)(int must_fit);            // the window takes 'lines' and 'columns'
    void (*choose_components)();                 // as 'guioptions' asks
    void (*set_utf8_text)(int on);
    const char* (*parse_cursor_shapes)();        // 'guicursor': null or the error
    int (*get_window_pos)(int32_t* x, int32_t* y);
    void (*set_window_pos)(int32_t x, int32_t y);
    void (*create_window_scrollbars)(Window* win);
    void (*destroy_window_scrollbars)(Window* win);

    // --- The selection and the clipboard ------------------------------------
    void (*clip_follow_visual)();    // the selection follows the Visual area
    void (*clip_visual_changed)();
    void (*clip_visual_ending)();
    void (*clip_own)();              // the editor owns the clipboard
    void (*clip_hand_over)();        // the clipboard gets the "* register
    void (*clip_fetch)();            // the "* register gets the clipboard
};
extern const GuiCalls gui_calls;
