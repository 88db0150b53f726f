// Stand-in for the modeless selection until it is built: the clipboard
// state exists, but no selection is ever made, so there is nothing to
// invert, clear, scroll or redraw.
#include "gui/selection.h"

ClipState clip_state;

void clip_setup(int usable) {
    clip_state.clip_usable = (int16_t)usable;
    clip_state.clip_owner = FALSE;
    clip_state.start = ClipPos{0, 0};
    clip_state.end = ClipPos{0, 0};
    clip_state.sel_phase = SEL_NONE;
}

void sel_start(int button, int32_t x, int32_t y, int modifiers, int repeated) {}
void sel_process(int button, int32_t x, int32_t y, int modifiers, int repeated) {}
void sel_clear() { clip_state.sel_phase = SEL_NONE; }
void sel_clear_rows(int row1, int row2) {}
void sel_scroll(int n) {}
void sel_redraw_rect(int32_t x, int32_t y, int32_t w, int32_t h) {}
void sel_redraw_cell(int row, int col) {}
