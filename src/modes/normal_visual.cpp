// Visual mode and its Select form: starting, switching kinds, reselecting
// with "gv" and the select key, the corners "o" and "O", and ending it.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/normal_private.h"
#include "modes/scroll.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

static Pos& cursor() { return cur_window->cursor; }

// Select form when the key was typed and 'selectmode' has the word.
static int typed_and_selectmode(const char* word) {
    return stuff_is_empty() && typeahead_all_typed() && p_selectmode && strstr(p_selectmode, word) != nullptr;
}

static void show_mode_later() {
    if (p_showmode) scr_state.cmdline_redraw_due = TRUE;
}

void nm_start_visual(int mode) {
    gui_calls.clip_visual_changed();   // the clipboard takes the area anew
    vis_state.kind = (int16_t)mode;
    vis_state.active = TRUE;
    vis_state.reselect = TRUE;
    vis_state.anchor = cursor();
    show_mode_later();
    scr_request_redraw(REDRAW_INVERTED);
}

void nm_end_visual() {
    gui_calls.clip_visual_ending();
    vis_state.active = FALSE;
    mouse_drag_margin = 0;
    cur_buffer->visual_mode = vis_state.kind;
    cur_buffer->visual_start = vis_state.anchor;
    cur_buffer->visual_end = cursor();
    if (p_showmode) scr_state.cmdline_clear_due = TRUE;
    // The cursor does not stay on the NUL after a line.
    if (cursor().col > 0 && *ml_get_cursor() == 0) cursor().col = (ColNr)mb_prev(ml_get_curline(), cursor().col);
}

// The first time Visual mode starts, a warning when it cannot be shown.
static void check_visual_highlight() {
    static int16_t checked;
    if (checked) return;
    checked = TRUE;
    if (hlg_attr('v') == 0) mp_show("Warning: terminal cannot highlight");
}

// A count before "v": an area of the size of the last one operated on.
// base + size * count - 1 for a count of up to 999999999, kept within
// 0 .. limit (it would overflow an int).
static int32_t times_count(int32_t base, int32_t size, int32_t count, int32_t limit) {
    int64_t v = (int64_t)base + (int64_t)size * count - 1;
    return v < 0 ? 0 : v > limit ? limit : (int32_t)v;
}

static void start_with_last_size(CommandArgs* cap, int select) {
    if (vis_state.last_mode == 0) {
        mp_beep();
        return;
    }
    int32_t count = cap->count_given;
    vis_state.anchor = cursor();
    vis_state.active = TRUE;
    vis_state.reselect = TRUE;
    if (!select) vis_state.select = (int16_t)typed_and_selectmode("cmd");
    show_mode_later();
    if (vis_state.last_mode != 'v' || vis_state.last_lines > 1) {
        LineNr lnum = times_count(cursor().lnum, vis_state.last_lines, count, 0x7FFFFFFF);
        if (lnum > nm_line_count() || lnum < 1) lnum = nm_line_count();
        cursor().lnum = lnum;
        nm_cursor_line_changed();
    }
    vis_state.kind = vis_state.last_mode;
    if (vis_state.kind == 'v' && vis_state.last_cols != COL_END) {
        // The remembered size counts characters.
        const char* line = ml_get_curline();
        if (vis_state.last_lines <= 1)
            cursor().col = (ColNr)mb_offset(line, times_count(mb_count(line, cursor().col), vis_state.last_cols, count, 0x7FFF));
        else cursor().col = (ColNr)mb_offset(line, vis_state.last_cols);
    }
    if (vis_state.last_cols == COL_END) {
        cur_window->wanted_col = COL_END;
        cur_window->set_wanted_col = FALSE;
        ln_to_screen_col(COL_END);
    } else if (vis_state.kind == CTRL_V) {
        int start = 0;
        pos_screen_span(cur_window, cursor(), &start, nullptr, nullptr);
        cur_window->wanted_col = (int16_t)times_count(start, vis_state.last_cols, count, 0x7FFF);
        cur_window->set_wanted_col = FALSE;
        ln_to_screen_col(cur_window->wanted_col);
    } else {
        ln_clamp_cursor_col();
        cur_window->set_wanted_col = TRUE;
    }
    scr_request_redraw(REDRAW_ALL_LINES);
}

// v, V, CTRL-V (select FALSE) and g h, g H, g CTRL-H (select TRUE).
static void visual_command(CommandArgs* cap, int kind, int select) {
    if (nm_refuse_op(cap->oap)) return;
    vis_state.select = (int16_t)select;
    if (vis_state.active) {
        if (vis_state.kind == kind) {
            nm_end_visual();
        } else {
            vis_state.kind = (int16_t)kind;
            show_mode_later();
        }
        scr_request_redraw(REDRAW_INVERTED);
        return;
    }
    check_visual_highlight();
    if (cap->count_given) {
        start_with_last_size(cap, select);
        return;
    }
    if (!select) vis_state.select = (int16_t)typed_and_selectmode("cmd");
    nm_start_visual(kind);
}

void nv_visual(CommandArgs* cap) { visual_command(cap, cap->cmd_key, FALSE); }

void nv_select_mode_start(CommandArgs* cap, int kind) { visual_command(cap, kind, TRUE); }

// "gv" (select FALSE) and the select key's reselection (select TRUE).
void nm_reselect(CommandArgs* cap, int select) {
    if (nm_refuse_op(cap->oap)) return;
    Buffer* b = cur_buffer;
    if (b->visual_start.lnum == 0 || b->visual_start.lnum > nm_line_count() || b->visual_end.lnum == 0) {
        mp_beep();
        return;
    }
    Pos end;
    if (vis_state.active) {
        // The current and the saved area change places.
        int16_t kind = vis_state.kind;
        vis_state.kind = b->visual_mode;
        b->visual_mode = kind;
        end = b->visual_end;
        b->visual_end = cursor();
        cursor() = b->visual_start;
        b->visual_start = vis_state.anchor;
    } else {
        vis_state.kind = b->visual_mode;
        end = b->visual_end;
        cursor() = b->visual_start;
    }
    vis_state.active = TRUE;
    vis_state.reselect = TRUE;
    ln_clamp_cursor();
    vis_state.anchor = cursor();
    cursor() = end;
    ln_clamp_cursor();
    nm_cursor_line_changed();
    cur_window->set_wanted_col = TRUE;
    if (select) vis_state.select = TRUE;
    else vis_state.select = (int16_t)typed_and_selectmode("cmd");
    scr_request_redraw(REDRAW_ALL_LINES);
    show_mode_later();
}

// The select key: Select form in Visual mode, else reselect the last area.
void nv_select(CommandArgs* cap) {
    if (vis_state.active) {
        vis_state.select = TRUE;
        show_mode_later();
    } else if (vis_state.reselect) {
        nm_reselect(cap, TRUE);
        if (vis_state.active && nm_sel_exclusive() && vis_state.kind == 'v')
            cursor().col = (ColNr)(cursor().col + mb_len(ml_get_cursor()));
    }
}

// The block's corners: the anchor at screen column anchor_col of its line,
// the cursor at cursor_col of line old.
static void place_block_corners(Pos old, int anchor_col, int cursor_col) {
    cursor().lnum = vis_state.anchor.lnum;
    ln_to_screen_col(anchor_col);
    vis_state.anchor = cursor();
    cursor().lnum = old.lnum;
    ln_to_screen_col(cursor_col);
    cur_window->wanted_col = (int16_t)cursor_col;
}

// "o" and "O" in Visual mode.
void nv_visual_corner(CommandArgs* cap) {
    if (cap->cmd_key == 'O' && vis_state.kind == CTRL_V) {
        // The other corner on the same line: left and right edges exchanged.
        Pos old = cursor();
        int left, right;
        screen_column_span(old, vis_state.anchor, &left, &right);
        place_block_corners(old, left, right);
        if (cursor().col == old.col) place_block_corners(old, right, left);
        cur_window->set_wanted_col = FALSE;
    } else {
        Pos old = cursor();
        cursor() = vis_state.anchor;
        vis_state.anchor = old;
        cur_window->set_wanted_col = TRUE;
    }
    nm_cursor_line_changed();
    scr_request_redraw(REDRAW_INVERTED);
}
