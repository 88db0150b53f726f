// The clipboard side of register "*": owning the system selection (never
// granted here), handing the register to the system clipboard, fetching
// it back, and the Visual area following to the clipboard.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "gui/gui_core.h"
#include "gui/selection.h"
#include "gui/w16_backend.h"
#include "modes/register_clip.h"
#include "util/memory.h"

void clip_own() {
    // The platform refuses every request to own the system selection: the
    // answer stored is always no.
    if (!clip_state.clip_owner && clip_state.clip_usable) clip_state.clip_owner = FALSE;
}

int clip_autoselect() {
    if (gui.in_use) return p_guioptions && strchr(p_guioptions, 'a') != nullptr;
    return p_clipboard && strchr(p_clipboard, 't') != nullptr;
}

void clip_hand_over() {
    clip_state.clip_owner = TRUE;
    reg_clip_fetch();
    clip_state.clip_owner = FALSE;
    w16_clip_set();
}

void clip_fetch() { w16_clip_request(); }

static int pos_before(Pos a, Pos b) { return a.lnum < b.lnum || (a.lnum == b.lnum && a.col < b.col); }

void clip_update_visual() {
    if (!vis_state.active || vis_state.repeat_busy || !cur_window) return;
    Pos c = cur_window->cursor;
    Pos s = pos_before(c, vis_state.anchor) ? c : vis_state.anchor;
    Pos e = pos_before(c, vis_state.anchor) ? vis_state.anchor : c;
    ClipState& cs = clip_state;
    if (cs.start.row == s.lnum && cs.start.col == s.col && cs.end.row == e.lnum && cs.end.col == e.col &&
        cs.visual_mode == vis_state.kind)
        return;
    sel_clear();
    cs.start = ClipPos{s.lnum, (int16_t)s.col};
    cs.end = ClipPos{e.lnum, (int16_t)e.col};
    cs.visual_mode = vis_state.kind;
    reg_clip_free();
    clip_own();
    clip_hand_over();
}

// The Visual area last given to the system's selection besides the
// clipboard; `mode` 0 gives the next area over whatever its ends. While
// `text_due` is set the selection is taken but its text not made yet.
static struct {
    Pos start, end;
    int16_t mode;
    int16_t text_due;
} selected_area;

void clip_visual_changed() {
    clip_state.visual_mode = 0;
    selected_area.mode = 0;
}

// The text of the Visual area for the system's selection, made when it is
// wanted: by another program (asked while the editor waits for input), by
// the editor's own paste of the selection, or as Visual mode ends.
static void make_selection_text() {
    if (!selected_area.text_due) return;
    selected_area.text_due = FALSE;
    char* text;
    int32_t len;
    if (reg_visual_text(&text, &len) < 0) return;
    w16_selection_set(text, len);
    mem_free(text);
}

void clip_visual_ending() {
    if (vis_state.active && !vis_state.repeat_busy) make_selection_text();
    selected_area.text_due = FALSE;
}

// The Visual area becomes the system's selection (X11's PRIMARY), as
// selecting text does in the programs of that system; register "*" and the
// clipboard keep what they hold. The selection is taken at once; its text
// is made only when it is wanted, so that moving over a large area does
// not copy it at every step.
static void visual_to_selection() {
    if (!vis_state.active || vis_state.repeat_busy || !cur_window || !w16_selection_usable()) return;
    Pos c = cur_window->cursor;
    Pos s = pos_before(c, vis_state.anchor) ? c : vis_state.anchor;
    Pos e = pos_before(c, vis_state.anchor) ? vis_state.anchor : c;
    if (selected_area.mode == vis_state.kind && selected_area.start.lnum == s.lnum && selected_area.start.col == s.col &&
        selected_area.end.lnum == e.lnum && selected_area.end.col == e.col)
        return;
    selected_area.start = s;
    selected_area.end = e;
    selected_area.mode = vis_state.kind;
    selected_area.text_due = TRUE;
    w16_selection_offer(make_selection_text);
}

void clip_follow_visual() {
    if (clip_autoselect()) clip_update_visual();
    else visual_to_selection();
}
