// Line commands built on the operators (":delete", ":yank", ":>", ":<",
// ":join") and moving and copying lines (":move", ":copy", ":t").
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"

// --- Operator commands ------------------------------------------------------

// A linewise operator over the range of ea.
static OperatorArgs range_operator(ExCmdArgs* ea, int op_kind) {
    OperatorArgs oa{};
    oa.op_kind = (int16_t)op_kind;
    oa.reg_name = ea->register_name;
    oa.motion_kind = MOTION_LINE;
    oa.start = Pos{ea->first_line, 0};
    oa.end = Pos{ea->last_line, 0};
    oa.op_lines = ea->last_line - ea->first_line + 1;
    return oa;
}

// The cursor to the first line of the range, the previous-context mark set.
static void cursor_to_range_start(ExCmdArgs* ea) {
    mark_set_context();
    cur_window->cursor = Pos{ea->first_line, 0};
    ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);
}

void ex_delete(ExCmdArgs* ea) {
    OperatorArgs oa = range_operator(ea, OPR_DELETE);
    cursor_to_range_start(ea);
    opr_delete(&oa);
}

void ex_yank(ExCmdArgs* ea) {
    OperatorArgs oa = range_operator(ea, OPR_YANK);
    opr_yank(&oa, FALSE, TRUE);
}

static void shift_range(ExCmdArgs* ea, int op_kind) {
    OperatorArgs oa = range_operator(ea, op_kind);
    cursor_to_range_start(ea);
    opr_shift(&oa, FALSE, ea->shift_count > 0 ? ea->shift_count : 1);
}

void ex_shift_right(ExCmdArgs* ea) { shift_range(ea, OPR_SHIFT_RIGHT); }
void ex_shift_left(ExCmdArgs* ea) { shift_range(ea, OPR_SHIFT_LEFT); }

void ex_join(ExCmdArgs* ea) {
    cur_window->cursor = Pos{ea->first_line, 0};
    LineNr last = ea->last_line;
    if (ea->first_line == last) {
        if (ea->address_count >= 2) return;
        if (last == cur_buffer->store.line_count) {
            mp_beep();
            return;
        }
        ++last;
    }
    opr_join_lines(last - ea->first_line + 1, !ea->bang, TRUE);
    ln_begin_line(BOL_NONBLANK);
}

// --- Moving and copying -------------------------------------------------------

// Marks are parked this far down while the lines around them shift.
#define MARK_PARK 0x20000000L

// The destination address of ":move" and ":copy"; FAIL after a message.
static int destination(ExCmdArgs* ea, LineNr* dest) {
    char* p = ea->argument;
    LineNr n = ex_parse_address(FALSE, &p);
    if (p == nullptr) {
        const char* e = ex_address_error();
        if (e) mp_error(e);
        return FAIL;
    }
    if (n == ADDRESS_NONE || n < 0 || n > cur_buffer->store.line_count) {
        mp_error("Invalid address");
        return FAIL;
    }
    *dest = n;
    return OK;
}

// After a move or copy: the line undo is forgotten, the cursor goes to the
// first non-blank of its line and the screen is redrawn.
static void moved_or_copied() {
    u_forget_line();
    ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);
    scr_request_redraw(REDRAW_ALL_LINES);
}

// Inserts a copy of line src after line after; FAIL when it could not.
static int copy_line(LineNr src, LineNr after) {
    char* text = text_save(ml_get_line(src));
    if (!text) return FAIL;
    int r = ml_insert_line(after, text, 0, FALSE);
    mem_free(text);
    return r;
}

// Moves lines first..last below line dest (0: to the top). OK or FAIL.
int move_lines(LineNr first, LineNr last, LineNr dest) {
    if (dest >= first && dest < last) {
        mp_error("Move lines into themselves");
        return FAIL;
    }
    LineNr num = last - first + 1;
    if (u_save_range(dest, dest + 1) == FAIL) return FAIL;
    // Copies below dest; when dest is above, every copy pushes the sources down.
    for (LineNr i = 0; i < num; ++i) {
        LineNr src = first + i + (dest < first ? i : 0);
        if (copy_line(src, dest + i) == FAIL) return FAIL;
    }
    // Marks: the moved lines park, the lines between shift, the parked come back.
    mark_shift_lines(first, last, MARK_PARK, 0);
    if (dest >= last) {
        if (dest > last) mark_shift_lines(last + 1, dest, -num, 0);
        mark_shift_lines(first + MARK_PARK, last + MARK_PARK, dest - last - MARK_PARK, 0);
        cur_buffer->change_start = Pos{dest - num + 1, 0};
        cur_buffer->change_end = Pos{dest, 0};
    } else {
        if (dest + 1 <= first - 1) mark_shift_lines(dest + 1, first - 1, num, 0);
        mark_shift_lines(first + MARK_PARK, last + MARK_PARK, dest + 1 - first - MARK_PARK, 0);
        cur_buffer->change_start = Pos{dest + 1, 0};
        cur_buffer->change_end = Pos{dest + num, 0};
    }
    // The old lines go.
    LineNr old_first = dest < first ? first + num : first;
    if (u_save_deleted_lines(old_first, num) == FAIL) return FAIL;
    for (LineNr i = 0; i < num; ++i) ml_remove_line(old_first, FALSE);
    buffer_set_changed();
    if (!main_flags.global_running && num > p_report)
        mp_show_fmt("%ld line%s moved", (long)num, num == 1 ? "" : "s");
    cur_window->cursor = Pos{dest >= last ? dest : dest + num, 0};
    return OK;
}

void ex_move(ExCmdArgs* ea) {
    LineNr dest;
    if (destination(ea, &dest) == FAIL) return;
    if (move_lines(ea->first_line, ea->last_line, dest) == FAIL) return;
    moved_or_copied();
}

void ex_copy(ExCmdArgs* ea) {
    LineNr dest;
    if (destination(ea, &dest) == FAIL) return;
    LineNr num = ea->last_line - ea->first_line + 1;
    mark_shift_lines(dest + 1, MARK_PARK, num, 0);
    cur_buffer->change_start = Pos{dest + 1, 0};
    cur_buffer->change_end = Pos{dest + num, 0};
    if (u_save_range(dest, dest + 1) == FAIL) return;
    LineNr at = dest, l1 = ea->first_line, l2 = ea->last_line;
    while (l1 <= l2) {
        if (copy_line(l1, at) == FAIL) break;
        // With the destination inside the range, the new copies are skipped.
        if (l1 == dest) l1 = at;
        ++l1;
        if (at < l1) ++l1;
        if (at < l2) ++l2;
        ++at;
    }
    cur_window->cursor = Pos{at, 0};
    buffer_set_changed();
    mp_report_lines(num);
    moved_or_copied();
}
