// The delete and change operators.
//
// Order of every change: the undo save, the line-store change, the changed
// flag (buffer_set_changed), the marks, the redraw request. The text is stored in
// its registers before anything is deleted; when that fails the user is
// asked whether to delete anyway.
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "modes/registers_private.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/mbchar.h"
#include "util/memory.h"

static int opr_buffer_is_empty() { return (cur_buffer->store.flags & LS_EMPTY_BUFFER) != 0; }

static int cpo_has(int flag) { return p_cpoptions && strchr(p_cpoptions, flag) != nullptr; }

// After the changes: the screen from the cursor line on is redrawn.
void opr_note_lines_changed() {
    scr_note_change_above_cursor();
    scr_forget_bottom_line();
    scr_request_redraw_buffer(REDRAW_ALL_LINES);
}

// A characterwise delete over several lines that starts in the indent and
// ends before nothing but white space deletes whole lines.
static void make_linewise_when_whole(OperatorArgs* oap) {
    if (oap->op_kind != OPR_DELETE || oap->motion_kind != MOTION_CHAR || oap->on_visual || oap->op_lines <= 1)
        return;
    const char* end_line = ml_get_line(oap->end.lnum);
    int len = (int)strlen(end_line);
    int after = oap->end.col + (oap->inclusive ? mb_len(ml_get_pos(&oap->end)) : 0);
    if (after > len) after = len;
    for (const char* p = end_line + after; *p; ++p)
        if (*p != ' ' && *p != '\t') return;
    const char* start_line = ml_get_line(oap->start.lnum);
    for (int i = 0; i < oap->start.col && start_line[i]; ++i)
        if (start_line[i] != ' ' && start_line[i] != '\t') return;
    oap->motion_kind = MOTION_LINE;
}

// Stores the text to be deleted: in the named register, in the numbered
// ones or in the small-delete register. FALSE when no copy was made.
static int store_deleted_text(OperatorArgs* oap) {
    int name = oap->reg_name;
    int yanked = FALSE;
    if (name != 0) {
        reg_select(name, TRUE);
        if (opr_yank(oap, TRUE, FALSE) == OK) yanked = TRUE;
    }
    if (name != 0 || oap->motion_kind == MOTION_LINE || oap->op_lines > 1) {
        reg_shift_numbered();
        if (opr_yank(oap, TRUE, FALSE) == OK) yanked = TRUE;
    } else {
        reg_select('-', TRUE);
        if (opr_yank(oap, TRUE, FALSE) == OK) yanked = TRUE;
    }
    return yanked;
}

static int delete_block(OperatorArgs* oap) {
    if (u_save_range(oap->start.lnum - 1, oap->end.lnum + 1) == FAIL) return FAIL;
    for (LineNr lnum = oap->start.lnum; lnum <= oap->end.lnum; ++lnum) {
        BlockLine bl = opr_block_line(lnum, TRUE, oap);
        if (bl.inner_len == 0 && bl.pad_before == 0 && bl.pad_after == 0) continue;
        const char* line = ml_get_line(lnum);
        int len = (int)strlen(line);
        int pad = bl.pad_before + bl.pad_after;
        int tail = len - bl.inner_col - bl.inner_len;
        char* p = (char*)mem_alloc(bl.inner_col + pad + tail + 1, TRUE);
        if (!p) break;
        memcpy(p, line, (size_t)bl.inner_col);
        memset(p + bl.inner_col, ' ', (size_t)pad);
        memcpy(p + bl.inner_col + pad, line + bl.inner_col + bl.inner_len, (size_t)tail + 1);
        ml_change_line(lnum, p, FALSE);
    }
    buffer_set_changed();
    ln_clamp_cursor_col();
    opr_note_lines_changed();
    opr_set_change_marks(oap->start, Pos{oap->end.lnum, oap->start.col});
    return OK;
}

static int delete_lines(OperatorArgs* oap) {
    Window* w = cur_window;
    if (oap->op_kind == OPR_CHANGE) {
        // All lines but the first go; the first keeps its indent with
        // 'autoindent' and is emptied after it.
        if (oap->op_lines > 1) {
            w->cursor.lnum = oap->start.lnum + 1;
            ln_del_lines(oap->op_lines - 1, TRUE, TRUE);
        }
        w->cursor.lnum = oap->start.lnum;
        if (u_save_cursor_line() == FAIL) return FAIL;
        int col = 0;
        if (cur_buffer->p_autoindent) {
            const char* line = ml_get_curline();
            while (line[col] == ' ' || line[col] == '\t') ++col;
        }
        w->cursor.col = (ColNr)col;
        ln_truncate(FALSE);
        w->cursor.col = (ColNr)col;
        if (cur_buffer->p_autoindent && col > 0) {
            insm_state.auto_indent = TRUE;
            insm_state.auto_indent_end = (ColNr)col;
        }
    } else {
        w->cursor.lnum = oap->start.lnum;
        ln_del_lines(oap->op_lines, TRUE, TRUE);
        ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
    }
    u_forget_line();
    return OK;
}

static int delete_in_line(OperatorArgs* oap) {
    Window* w = cur_window;
    // An inclusive end takes all bytes of its character.
    int n = oap->end.col - oap->start.col + (oap->inclusive ? mb_len(ml_get_pos(&oap->end)) : 0);
    if (u_save_cursor_line() == FAIL) return FAIL;
    w->cursor = oap->start;
    int fix = oap->op_kind != OPR_CHANGE && !nm_state.resume_insert;
    if (n > 0) ln_del_chars(n, fix);
    if (fix) ln_clamp_cursor_col();
    return OK;
}

static int delete_across_lines(OperatorArgs* oap) {
    Window* w = cur_window;
    if (u_save_range(oap->start.lnum - 1, oap->end.lnum + 1) == FAIL) return FAIL;
    const char* last = ml_get_line(oap->end.lnum);
    int last_len = (int)strlen(last);
    int from = oap->end.col + (oap->inclusive ? mb_len(ml_get_pos(&oap->end)) : 0);
    if (from > last_len) from = last_len;
    char* rest = text_save(last + from);
    if (!rest) return FAIL;
    const char* first = ml_get_line(oap->start.lnum);
    int head = oap->start.col;
    if (head > (int)strlen(first)) head = (int)strlen(first);
    int rest_len = (int)strlen(rest);
    char* joined = (char*)mem_alloc(head + rest_len + 1, TRUE);
    if (!joined) {
        mem_free(rest);
        return FAIL;
    }
    memcpy(joined, first, (size_t)head);
    memcpy(joined + head, rest, (size_t)rest_len + 1);
    mem_free(rest);
    if (ml_change_line(oap->start.lnum, joined, FALSE) == FAIL) return FAIL;
    LineNr gone = oap->end.lnum - oap->start.lnum;
    for (LineNr i = 0; i < gone; ++i) ml_remove_line(oap->start.lnum + 1, FALSE);
    buffer_set_changed();
    // The lines in between are gone; the last one joined the first.
    if (gone > 1) mark_shift_lines(oap->start.lnum + 1, oap->end.lnum - 1, MARK_DELETED, -(gone - 1));
    mark_shift_lines(oap->start.lnum + 1, oap->start.lnum + 1, -1, -1);
    w->cursor = oap->start;
    if (oap->op_kind != OPR_CHANGE && !nm_state.resume_insert) ln_clamp_cursor_col();
    return OK;
}

int opr_delete(OperatorArgs* oap) {
    if (opr_buffer_is_empty()) return OK;
    if (oap->empty) return u_save_cursor_line();

    int saved_name = oap->reg_name;
    oap->reg_name = (int16_t)reg_default_name(oap->reg_name);

    make_linewise_when_whole(oap);

    if (oap->motion_kind == MOTION_CHAR && oap->op_lines == 1 && *ml_get_line(oap->start.lnum) == 0) {
        // Nothing to delete in an empty line.
        if (cpo_has('E')) mp_beep();
        oap->reg_name = (int16_t)saved_name;
        return OK;
    }

    if (oap->reg_name != '_') {
        if (oap->reg_name != 0 && !reg_valid(oap->reg_name, TRUE)) {
            mp_beep();
            oap->reg_name = (int16_t)saved_name;
            return FAIL;
        }
        if (!store_deleted_text(oap) && mp_yes_no_question("cannot yank; delete anyway", FALSE) != 'y') {
            mp_error("Command aborted");
            oap->reg_name = (int16_t)saved_name;
            return FAIL;
        }
    }
    oap->reg_name = (int16_t)saved_name;

    LineNr old_count = cur_buffer->store.line_count;
    if (oap->motion_kind == MOTION_BLOCK) return delete_block(oap);

    int r;
    if (oap->motion_kind == MOTION_LINE) r = delete_lines(oap);
    else if (oap->op_lines == 1) r = delete_in_line(oap);
    else r = delete_across_lines(oap);
    if (r == FAIL) return FAIL;

    if (oap->motion_kind == MOTION_CHAR && oap->op_lines == 1) {
        scr_note_change_at_cursor();
        scr_request_redraw(REDRAW_FROM_CURSOR);
    } else if (!main_flags.global_running) {
        opr_note_lines_changed();
    }
    LineNr now = opr_buffer_is_empty() ? 0 : cur_buffer->store.line_count;
    mp_report_lines(now - old_count);
    opr_set_change_marks(oap->start, oap->start);
    return OK;
}

int opr_delete_line_run(LineNr first, LineNr count) {
    if (opr_buffer_is_empty() || count < 1) return OK;
    Window* w = cur_window;
    // ":delete" starts with the cursor on its line.
    w->cursor = Pos{first, 0};
    ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);

    // Each one-line delete moves the numbered registers down and puts its
    // line into register 1: only the last nine lines stay in them.
    OperatorArgs oa{};
    oa.op_kind = OPR_DELETE;
    oa.motion_kind = MOTION_LINE;
    oa.op_lines = 1;
    int yanked = TRUE;
    for (LineNr i = count > 9 ? count - 9 : 0; i < count; ++i) {
        oa.start = oa.end = Pos{first + i, 0};
        reg_shift_numbered();
        if (opr_yank(&oa, TRUE, FALSE) == FAIL) yanked = FALSE;
    }
    if (!yanked && mp_yes_no_question("cannot yank; delete anyway", FALSE) != 'y') {
        mp_error("Command aborted");
        return FAIL;
    }

    w->cursor.lnum = first;
    ln_del_lines(count, TRUE, TRUE);
    ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
    u_forget_line();
    opr_set_change_marks(Pos{first, 0}, Pos{first, 0});
    return OK;
}

int opr_change(OperatorArgs* oap) {
    if (opr_buffer_is_empty()) {
        u_save_cursor_line();
    } else {
        ColNr start_col = oap->motion_kind == MOTION_LINE ? 0 : oap->start.col;
        if (opr_delete(oap) == FAIL) return FALSE;
        Window* w = cur_window;
        if (w->cursor.col < start_col && *ml_get_curline() != 0)
            w->cursor.col = (ColNr)(w->cursor.col + mb_len(ml_get_cursor()));
    }
    return insm_edit(0, FALSE, 1);
}
