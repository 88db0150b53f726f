// Applying a pending operator to the text between the position before the
// motion and the cursor, or to the Visual area.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/lines.h"
#include "modes/normal_private.h"
#include "modes/operators.h"
#include "modes/scroll.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

static Pos& cursor() { return cur_window->cursor; }

static int pos_before(Pos a, Pos b) { return a.lnum < b.lnum || (a.lnum == b.lnum && a.col < b.col); }
static int pos_equal(Pos a, Pos b) { return a.lnum == b.lnum && a.col == b.col; }

static int cpo_has(int c) { return p_cpoptions && strchr(p_cpoptions, c) != nullptr; }

static ColNr line_len(LineNr lnum) { return (ColNr)strlen(ml_get_line(lnum)); }

// The redo chain of an operator with its motion.
static void redo_for_motion(CommandArgs* cap, const char* search_text) {
    OperatorArgs* oap = cap->oap;
    if (!cpo_has('y') && oap->op_kind == OPR_YANK) return;
    nm_set_redo(oap->reg_name, cap->count_given, nm_op_key1(oap->op_kind), nm_op_key2(oap->op_kind), cap->cmd_key,
                cap->arg_key);
    if (cap->cmd_key == 'g' && cap->arg_key == 'r' && cap->arg_key2) redo_append_key(cap->arg_key2);
    if ((cap->cmd_key == '/' || cap->cmd_key == '?') && search_text && !cpo_has('r')) {
        redo_append_string(search_text);
        redo_append_key('\n');
    }
}

// "." of a Visual operator makes an area of the remembered size.
static void redo_visual_area(CommandArgs* cap) {
    vis_state.anchor = cursor();
    LineNr lnum = cursor().lnum + vis_state.repeat_lines - 1;
    if (lnum > nm_line_count()) lnum = nm_line_count();
    cursor().lnum = lnum;
    vis_state.kind = vis_state.repeat_mode;
    if (vis_state.kind == 'v' && vis_state.repeat_cols != COL_END) {
        // The remembered size counts characters.
        const char* line = ml_get_line(lnum);
        if (vis_state.repeat_lines <= 1)
            cursor().col = (ColNr)(cursor().col + mb_offset(line + cursor().col, vis_state.repeat_cols - 1));
        else cursor().col = (ColNr)mb_offset(line, vis_state.repeat_cols);
        // A shorter line ends the area at its last character, where a
        // Visual cursor could be (not beyond the line's end).
        ColNr len = line_len(lnum);
        if (cursor().col >= len) cursor().col = len > 0 ? (ColNr)mb_prev(line, len) : 0;
    }
    if (vis_state.repeat_cols == COL_END) {
        cur_window->wanted_col = COL_END;
        cur_window->set_wanted_col = FALSE;
        ln_to_screen_col(COL_END);
    }
    cap->count_given = vis_state.repeat_count;
    cap->count_or_one = cap->count_given ? cap->count_given : 1;
}

// With 'selection' "exclusive" the later end of a characterwise area moves
// back one character; TRUE when it moved back over a line break.
static int unadjust_for_sel() {
    if (!(p_selection && p_selection[0] == 'e') || pos_equal(vis_state.anchor, cursor())) return FALSE;
    Pos* p = pos_before(vis_state.anchor, cursor()) ? &cursor() : &vis_state.anchor;
    if (p->col > 0) {
        p->col = (ColNr)mb_prev(ml_get_line(p->lnum), p->col);
    } else if (p->lnum > 1) {
        --p->lnum;
        p->col = line_len(p->lnum);
        return TRUE;
    }
    return FALSE;
}

// The Visual area as the operator's start; the area is saved for
// "gv". Returns whether the line break after the area is included.
static int take_visual_area(OperatorArgs* oap) {
    int include_line_break = FALSE;
    cur_buffer->visual_start = vis_state.anchor;
    cur_buffer->visual_end = cursor();
    cur_buffer->visual_mode = vis_state.kind;
    if (vis_state.select && vis_state.kind == 'V') {
        // A linewise selection is operated on as characters.
        if (pos_before(vis_state.anchor, cursor())) {
            vis_state.anchor.col = 0;
            cursor().col = line_len(cursor().lnum);
        } else {
            cursor().col = 0;
            vis_state.anchor.col = line_len(vis_state.anchor.lnum);
        }
        vis_state.kind = 'v';
    } else if (vis_state.kind == 'v') {
        include_line_break = unadjust_for_sel();
    }
    oap->start = vis_state.anchor;
    if (vis_state.kind == 'V') oap->start.col = 0;
    return include_line_break;
}

static void screen_cols(Pos pos, int* start, int* end) {
    pos_screen_span(cur_window, pos, start, nullptr, end);
}

// For a block: the left and right screen columns, and start and end
// moved to its corners.
static void block_edges(OperatorArgs* oap) {
    oap->on_block = TRUE;
    int left, right, s, e;
    screen_cols(oap->start, &left, &right);
    if (!vis_state.repeat_busy) {
        screen_cols(oap->end, &s, &e);
        if (s < left) left = s;
        if (e > right) {
            if (nm_sel_exclusive() && s - 1 >= right) right = s - 1;
            else right = e;
        }
    }
    if (cur_window->wanted_col == COL_END) {
        right = 0;
        for (LineNr lnum = oap->start.lnum; lnum <= oap->end.lnum; ++lnum) {
            Pos p = {lnum, line_len(lnum)};
            if (p.col > 0) p.col = (ColNr)mb_prev(ml_get_line(lnum), p.col);
            screen_cols(p, &s, &e);
            if (e > right) right = e;
        }
    } else if (vis_state.repeat_busy) {
        right = left + vis_state.repeat_cols - 1;
    }
    oap->block_left = (int16_t)left;
    oap->block_right = (int16_t)right;
    cursor().lnum = oap->end.lnum;
    ln_to_screen_col(right);
    oap->end = cursor();
    cursor() = oap->start;
    ln_to_screen_col(left);
    oap->start = cursor();
}

// The Visual area's size for reselecting and redoing; Visual mode
// ends.
static void finish_visual_area(CommandArgs* cap, int include_line_break, int gui_yank) {
    OperatorArgs* oap = cap->oap;
    if (vis_state.kind == CTRL_V) block_edges(oap);
    if (!vis_state.repeat_busy && !gui_yank) {
        vis_state.last_mode = vis_state.kind;
        if (cur_window->wanted_col == COL_END) vis_state.last_cols = COL_END;
        else if (vis_state.kind == CTRL_V) vis_state.last_cols = (int16_t)(oap->block_right - oap->block_left + 1);
        else if (oap->op_lines > 1) vis_state.last_cols = (int16_t)mb_count(ml_get_line(oap->end.lnum), oap->end.col);
        else vis_state.last_cols = (int16_t)(mb_count(ml_get_line(oap->end.lnum), oap->end.col) -
                                          mb_count(ml_get_line(oap->start.lnum), oap->start.col) + 1);
        vis_state.last_lines = oap->op_lines;
    }
    // A yank for the clipboard is no command of the user's: "." keeps what
    // it repeated.
    if (!gui_yank && (cpo_has('y') || oap->op_kind != OPR_YANK) && oap->op_kind != OPR_EX_RANGE) {
        nm_set_redo(oap->reg_name, 0, 'v', nm_op_key1(oap->op_kind), nm_op_key2(oap->op_kind), 0);
        vis_state.repeat_mode = vis_state.last_mode;
        vis_state.repeat_cols = vis_state.last_cols;
        vis_state.repeat_lines = vis_state.last_lines;
        vis_state.repeat_count = cap->count_given;
    }
    oap->inclusive = TRUE;
    if (vis_state.kind == 'V') {
        oap->motion_kind = MOTION_LINE;
    } else if (vis_state.kind == CTRL_V) {
        oap->motion_kind = MOTION_BLOCK;
    } else {
        oap->motion_kind = MOTION_CHAR;
        if (*ml_get_pos(&oap->end) == 0) {
            oap->inclusive = FALSE;
            // The line break is included, unless the operator works on lines.
            if (!(p_selection && p_selection[0] == 'o') && !nm_op_is_linewise(oap->op_kind) &&
                oap->end.lnum < nm_line_count()) {
                ++oap->end.lnum;
                oap->end.col = 0;
                ++oap->op_lines;
            }
        }
    }
    (void)include_line_break;
    vis_state.repeat_busy = FALSE;
    if (!gui_yank) {
        vis_state.active = FALSE;
        vis_state.select = FALSE;
        mouse_drag_margin = 0;
        if (p_showmode) scr_state.cmdline_clear_due = TRUE;
        if (oap->op_kind == OPR_YANK || oap->op_kind == OPR_EX_RANGE || oap->op_kind == OPR_FILTER)
            scr_request_redraw(REDRAW_ALL_LINES);
    }
}

// An exclusive motion that ends in column 0 of a later line.
static void adjust_exclusive_end(OperatorArgs* oap, int dont_adjust_end) {
    oap->end_moved_back = FALSE;
    if (oap->motion_kind != MOTION_CHAR || oap->inclusive || dont_adjust_end || oap->end.col != 0 ||
        (oap->on_visual && !(p_selection && p_selection[0] == 'o')) || oap->op_lines <= 1)
        return;
    oap->end_moved_back = TRUE;
    --oap->op_lines;
    --oap->end.lnum;
    if (ln_in_indent(0)) {
        oap->motion_kind = MOTION_LINE;
    } else {
        oap->end.col = line_len(oap->end.lnum);
        if (oap->end.col) {
            oap->end.col = (ColNr)mb_prev(ml_get_line(oap->end.lnum), oap->end.col);
            oap->inclusive = TRUE;
        }
    }
}

// The operator itself.
static void execute_operator(CommandArgs* cap, int empty_region_error, int* command_busy_out, int gui_yank) {
    OperatorArgs* oap = cap->oap;
    switch (oap->op_kind) {
    case OPR_SHIFT_LEFT:
    case OPR_SHIFT_RIGHT:
        opr_shift(oap, TRUE, oap->on_visual ? (int)cap->count_or_one : 1);
        break;
    case OPR_JOIN:
    case OPR_JOIN_NOSPACE:
        if (oap->op_lines < 2) oap->op_lines = 2;
        if (cursor().lnum + oap->op_lines - 1 > nm_line_count()) mp_beep();
        else opr_join_lines(oap->op_lines, oap->op_kind == OPR_JOIN, TRUE);
        break;
    case OPR_DELETE:
        vis_state.reselect = FALSE;
        // Deleting nothing ("x" on an empty line) while keys of a mapping
        // wait fails too: the beep flushes them, so that a mapping that
        // feeds itself (":map x xx") ends instead of running for ever.
        if (empty_region_error || (oap->empty && !typeahead_all_typed())) mp_beep();
        else opr_delete(oap);
        break;
    case OPR_YANK:
        if (empty_region_error) {
            if (!gui_yank) mp_beep();
        } else {
            opr_yank(oap, FALSE, !gui_yank);
        }
        ln_clamp_cursor_col();
        break;
    case OPR_CHANGE:
        vis_state.reselect = FALSE;
        if (empty_region_error) {
            mp_beep();
        } else {
            nm_state.resume_insert = 0;
            int busy = opr_change(oap);
            if (command_busy_out) *command_busy_out = busy;
        }
        break;
    case OPR_FILTER:
        if (cpo_has('!')) redo_append_string("!\r");
        nm_op_to_ex(oap);
        break;
    case OPR_REINDENT:
    case OPR_EX_RANGE:
        nm_op_to_ex(oap);
        break;
    case OPR_CASE_SWAP:
    case OPR_UPPER:
    case OPR_LOWER:
    case OPR_ROT13:
        if (empty_region_error) mp_beep();
        else opr_case(oap);
        ln_clamp_cursor_col();
        break;
    case OPR_FORMAT:
        if (p_formatprg && *p_formatprg) nm_op_to_ex(oap);
        else opr_format(oap);
        break;
    default:
        // "r", "I" and "A" on a Visual area are not in this edition.
        nm_cancel_op_beep(oap);
        break;
    }
}

void nm_do_operator(CommandArgs* cap, const char* search_text, int* command_busy_out, ColNr old_col, int gui_yank,
                    int dont_adjust_end) {
    OperatorArgs* oap = cap->oap;
    if (oap->op_kind == OPR_NONE || !(nm_state.op_pending_at_start || vis_state.active)) return;
    // The area's text goes to the system's selection before the operator.
    if (vis_state.active && !gui_yank) gui_calls.clip_visual_ending();
    Pos old_cursor = cursor();
    int include_line_break = FALSE;

    oap->on_visual = vis_state.active;
    if (!vis_state.active) redo_for_motion(cap, search_text);
    if (vis_state.repeat_busy) redo_visual_area(cap);
    else if (vis_state.active) include_line_break = take_visual_area(oap);

    // The ends in order: the cursor at the start.
    if (pos_before(oap->start, cursor())) {
        oap->end = cursor();
        cursor() = oap->start;
    } else {
        oap->end = oap->start;
        oap->start = cursor();
    }
    nm_cursor_line_changed();
    oap->op_lines = oap->end.lnum - oap->start.lnum + 1;

    if (vis_state.active || vis_state.repeat_busy) finish_visual_area(cap, include_line_break, gui_yank);

    // An empty region.
    cur_window->set_wanted_col = TRUE;
    oap->empty = oap->motion_kind == MOTION_CHAR &&
                 (!oap->inclusive || (oap->op_kind == OPR_YANK && *ml_get_pos(&oap->end) == 0)) &&
                 pos_equal(oap->start, oap->end);
    int empty_region_error = oap->empty && cpo_has('E');
    if (oap->on_visual && oap->empty) scr_request_redraw(REDRAW_ALL_LINES);

    adjust_exclusive_end(oap, dont_adjust_end);
    execute_operator(cap, empty_region_error, command_busy_out, gui_yank);

    // With 'startofline' off some linewise operators keep the column.
    if (!gui_yank) {
        if (!p_startofline && oap->motion_kind == MOTION_LINE && !oap->end_moved_back &&
            (oap->op_kind == OPR_SHIFT_LEFT || oap->op_kind == OPR_SHIFT_RIGHT || oap->op_kind == OPR_DELETE)) {
            cur_window->wanted_col = old_col;
            cur_window->set_wanted_col = FALSE;
            ln_to_screen_col(old_col);
        }
    } else {
        cursor() = old_cursor;
    }
    oap->op_kind = OPR_NONE;
    oap->on_block = FALSE;
    oap->reg_name = 0;
}
