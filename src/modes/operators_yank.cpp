// The yank operator: copying a region into a register, appending to a
// register, and the choice of register that delete and yank share.
//
// A register is filled in a temporary record first and only then put in
// place, so a failed allocation leaves the register as it was (or empty,
// when it was to be replaced).
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "modes/registers_private.h"
#include "storage/line_store.h"
#include "util/mbchar.h"
#include "util/memory.h"

int reg_default_name(int name) {
    if (name == 0 && p_clipboard && strstr(p_clipboard, "unnamed")) name = '*';
    if (name == '*' && !reg_clipboard_usable()) name = 0;
    return name;
}

void opr_set_change_marks(Pos start, Pos end) {
    cur_buffer->change_start = start;
    cur_buffer->change_end = end;
}

void reg_shift_numbered() {
    reg_free_lines(&reg_state.registers[9]);
    for (int i = 9; i > 1; --i) reg_state.registers[i] = reg_state.registers[i - 1];
    reg_state.registers[1].lines = nullptr;
    reg_state.registers[1].op_lines = 0;
    reg_state.current = reg_state.previous = &reg_state.registers[1];
    reg_state.append = FALSE;
}

// A copy of n bytes of text between `before` and `after` spaces.
static char* padded_copy(int before, const char* text, int n, int after) {
    char* p = (char*)mem_alloc(before + n + after + 1, TRUE);
    if (!p) return nullptr;
    memset(p, ' ', (size_t)before);
    memcpy(p + before, text, (size_t)n);
    memset(p + before + n, ' ', (size_t)after);
    p[before + n + after] = 0;
    return p;
}

// The characterwise, exclusive region from column 0 to column 0 of a later
// line is yanked as the whole lines before the end line.
static int yanks_whole_lines(OperatorArgs* oap) {
    return oap->motion_kind == MOTION_CHAR && !oap->inclusive && oap->start.col == 0 && oap->end.col == 0 &&
           oap->op_lines > 1 && (!oap->on_visual || (p_selection && strcmp(p_selection, "old") == 0));
}

int reg_copy_region(YankRegister* r, OperatorArgs* oap) {
    reg_free_lines(r);
    int kind = oap->motion_kind;
    int32_t n = oap->op_lines;
    if (yanks_whole_lines(oap)) {
        kind = MOTION_LINE;
        --n;
    }
    char** lines = (char**)mem_alloc((int32_t)sizeof(char*) * (n > 0 ? n : 1), TRUE);
    if (!lines) return FAIL;
    int32_t made = 0;
    for (; made < n; ++made) {
        LineNr lnum = oap->start.lnum + made;
        char* copy = nullptr;
        if (kind == MOTION_BLOCK) {
            BlockLine bl = opr_block_line(lnum, FALSE, oap);
            copy = padded_copy(bl.pad_before, bl.inner_ptr, bl.inner_len, bl.pad_after);
        } else if (kind == MOTION_LINE) {
            copy = text_save(ml_get_line(lnum));
        } else {
            const char* line = ml_get_line(lnum);
            int len = (int)strlen(line);
            int from = made == 0 ? oap->start.col : 0;
            int to = len;   // exclusive
            if (made == n - 1) to = oap->end.col + (oap->inclusive ? mb_len(ml_get_pos(&oap->end)) : 0);
            if (to > len) to = len;
            if (from > len) from = len;
            if (to < from) to = from;
            copy = text_save_n(line + from, to - from);
        }
        if (!copy) break;
        lines[made] = copy;
    }
    if (made < n) {
        for (int32_t i = 0; i < made; ++i) mem_free(lines[i]);
        mem_free(lines);
        return FAIL;
    }
    r->lines = lines;
    r->op_lines = n;
    r->type = (int16_t)kind;
    return OK;
}

// Adds the entries of add after those of r (add is emptied).
static int append_register(YankRegister* r, YankRegister* add) {
    if (add->type == MOTION_LINE) r->type = MOTION_LINE;
    int join = r->type == MOTION_CHAR && r->op_lines > 0 && add->op_lines > 0;
    int32_t total = r->op_lines + add->op_lines - (join ? 1 : 0);
    char** lines = (char**)mem_alloc((int32_t)sizeof(char*) * (total > 0 ? total : 1), TRUE);
    if (!lines) {
        reg_free_lines(add);
        return FAIL;
    }
    int32_t k = 0;
    for (int32_t i = 0; i < r->op_lines; ++i) lines[k++] = r->lines[i];
    int32_t first = 0;
    if (join) {
        char* a = lines[k - 1];
        char* b = add->lines[0];
        size_t la = strlen(a), lb = strlen(b);
        char* joined = (char*)mem_alloc((int32_t)(la + lb + 1), TRUE);
        if (!joined) {
            mem_free(lines);
            reg_free_lines(add);
            return FAIL;
        }
        memcpy(joined, a, la);
        memcpy(joined + la, b, lb + 1);
        mem_free(a);
        mem_free(b);
        lines[k - 1] = joined;
        first = 1;
    }
    for (int32_t i = first; i < add->op_lines; ++i) lines[k++] = add->lines[i];
    mem_free(r->lines);
    mem_free(add->lines);
    add->lines = nullptr;
    add->op_lines = 0;
    r->lines = lines;
    r->op_lines = total;
    return OK;
}

int opr_yank(OperatorArgs* oap, int deleting, int report) {
    int name = oap->reg_name;
    if (name != 0 && !reg_valid(name, TRUE)) {
        mp_beep();
        return FAIL;
    }
    if (name == '_') return OK;
    if (!deleting) {
        name = reg_default_name(name);
        reg_select(name, TRUE);
    }
    YankRegister* target = reg_state.current;

    if (reg_state.append && target->lines) {
        YankRegister add = {nullptr, 0, MOTION_CHAR};
        if (reg_copy_region(&add, oap) == FAIL) return FAIL;
        if (append_register(target, &add) == FAIL) return FAIL;
    } else if (reg_copy_region(target, oap) == FAIL) {
        return FAIL;
    }

    if (report) {
        int32_t n = oap->op_lines;
        if (oap->motion_kind == MOTION_CHAR && n == 1) n = 0;
        else if (yanks_whole_lines(oap)) --n;
        if (n > p_report) mp_show_fmt("%ld line%s yanked", (long)n, n == 1 ? "" : "s");
    }
    opr_set_change_marks(oap->start, oap->end);
    // A yank into "*" goes to the system clipboard (not while the clipboard
    // itself asks for the Visual area).
    if (target == &reg_state.registers[REG_CLIPBOARD] && reg_clipboard_usable() && !clip_state.clip_owner) {
        gui_calls.clip_own();
        gui_calls.clip_hand_over();
    }
    return OK;
}
