// The modeless selection of screen cells and the clipboard hand-over.
#pragma once

#include "core/types.h"
#include "display/gui_link.h"


void clip_setup(int usable);
// Asks to own the system selection (the answer is always no).
void clip_own();
// The Visual area goes to the clipboard by itself ('guioptions' "a" with
// the GUI, 'clipboard' "autoselect" without).
int clip_autoselect();
// The Visual area follows to the clipboard; called by the screen update.
void clip_update_visual();
// Called by the screen update: with clip_autoselect() the Visual area
// follows to the clipboard (clip_update_visual), otherwise it is only the
// system's selection besides the clipboard where there is one (X11's
// PRIMARY).
void clip_follow_visual();
// A Visual area was started or changed by the mouse: the next update hands
// it over even with the same ends.
void clip_visual_changed();
// Visual mode ends (the area is still set): the text of an area taken as
// the system's selection and not made yet is made now, before an operator
// changes the text or the area goes.
void clip_visual_ending();
// Register "*" onto the system clipboard (the Visual area when empty).
void clip_hand_over();
// The system clipboard's text into register "*".
void clip_fetch();
void sel_start(int button, int32_t x, int32_t y, int modifiers, int repeated);
void sel_process(int button, int32_t x, int32_t y, int modifiers, int repeated);
void sel_clear();
void sel_clear_rows(int row1, int row2);
void sel_scroll(int n);
void sel_redraw_rect(int32_t x, int32_t y, int32_t w, int32_t h);
void sel_redraw_cell(int row, int col);
