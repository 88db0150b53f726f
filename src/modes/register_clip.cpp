// Register "*" and the system clipboard: reading the register fetches the
// clipboard's text, and the register is converted to and from the text the
// clipboard holds (lines split at newlines, NUL bytes inside lines).
#include <cstring>

#include "core/records.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "modes/normal.h"
#include "modes/register_clip.h"
#include "modes/registers_private.h"
#include "util/memory.h"

static YankRegister* clip_register() { return &reg_state.registers[REG_CLIPBOARD]; }

void reg_clip_free() { reg_free_lines(clip_register()); }

// The Visual area into register "*" without leaving Visual mode.
static void yank_visual_area() {
    if (!vis_state.active) return;
    OperatorArgs oa;
    nm_clear_op(&oa);
    oa.op_kind = OPR_YANK;
    oa.reg_name = '*';
    CommandArgs cap{};
    cap.oap = &oa;
    cap.count_or_one = 1;
    nm_do_operator(&cap, nullptr, nullptr, cur_window->cursor.col, TRUE, FALSE);
}

int reg_visual_text(char** text_out, int32_t* length_out) {
    *text_out = nullptr;
    *length_out = 0;
    if (!vis_state.active || !cur_window) return -1;
    // The yank that takes the area changes what a yank changes: the
    // register "*", the current register, the change marks, the area kept
    // for "gv" and the wanted column; taking the area may move its ends
    // ('selection' "exclusive", a linewise Select area). All are put back.
    YankRegister* r = clip_register();
    YankRegister saved_register = *r;
    YankRegister* saved_current = reg_state.current;
    int16_t saved_append = reg_state.append;
    Pos change_start = cur_buffer->change_start, change_end = cur_buffer->change_end;
    Pos area_start = cur_buffer->visual_start, area_end = cur_buffer->visual_end;
    int16_t area_mode = cur_buffer->visual_mode;
    int16_t wanted_col = cur_window->wanted_col, set_wanted_col = cur_window->set_wanted_col;
    int16_t owner = clip_state.clip_owner;
    Pos anchor = vis_state.anchor, cursor = cur_window->cursor;
    int16_t kind = vis_state.kind;

    r->lines = nullptr;
    r->op_lines = 0;
    clip_state.clip_owner = TRUE;  // the yank is not handed to the clipboard
    yank_visual_area();
    int type = reg_clip_text(text_out, length_out);
    reg_free_lines(r);

    clip_state.clip_owner = owner;
    *r = saved_register;
    reg_state.current = saved_current;
    reg_state.append = saved_append;
    cur_buffer->change_start = change_start;
    cur_buffer->change_end = change_end;
    cur_buffer->visual_start = area_start;
    cur_buffer->visual_end = area_end;
    cur_buffer->visual_mode = area_mode;
    cur_window->wanted_col = wanted_col;
    cur_window->set_wanted_col = set_wanted_col;
    vis_state.anchor = anchor;
    cur_window->cursor = cursor;
    vis_state.kind = kind;
    return type;
}

void reg_clip_fetch() {
    if (clip_state.clip_owner) {
        // Handing over: the register keeps its text, or takes the Visual area.
        if (!clip_register()->lines) yank_visual_area();
        return;
    }
    reg_clip_free();
    gui_calls.clip_fetch();
}

void reg_clip_store(int type, const char* text, int32_t length) {
    YankRegister* r = clip_register();
    reg_free_lines(r);
    // Count the lines first: one per newline, and a last one without.
    int last_too = type == MOTION_CHAR || length == 0 || text[length - 1] != '\n';
    int32_t n = last_too ? 1 : 0;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == '\n') ++n;
    char** lines = (char**)mem_alloc((int32_t)sizeof(char*) * (n > 0 ? n : 1), TRUE);
    if (!lines) return;
    int32_t k = 0;
    int32_t from = 0;
    for (int32_t i = 0; i <= length && k < n; ++i) {
        if (i < length && text[i] != '\n') continue;
        // (The text may hold NUL bytes: copied by length.)
        char* line = (char*)mem_alloc(i - from + 1, TRUE);
        if (!line) break;
        memcpy(line, text + from, (size_t)(i - from));
        line[i - from] = 0;
        for (char* p = line; p < line + (i - from); ++p)
            if (*p == 0) *p = '\n';
        lines[k++] = line;
        from = i + 1;
    }
    r->lines = lines;
    r->op_lines = k;
    r->type = (int16_t)type;
    if (k == 0) reg_free_lines(r);
}

int reg_clip_text(char** text_out, int32_t* length_out) {
    *text_out = nullptr;
    *length_out = 0;
    YankRegister* r = clip_register();
    if (!r->lines) return -1;
    // Phase 1: the size; phase 2: the text.
    int32_t size = 0;
    for (int32_t i = 0; i < r->op_lines; ++i) {
        size += (int32_t)strlen(r->lines[i]);
        if (r->type != MOTION_CHAR || i + 1 < r->op_lines) size += 2;
    }
    char* block = (char*)mem_alloc(size + 1, TRUE);
    if (!block) return -1;
    int32_t n = 0;
    for (int32_t i = 0; i < r->op_lines; ++i) {
        for (const char* p = r->lines[i]; *p; ++p) block[n++] = *p == '\n' ? '\0' : *p;
        if (r->type != MOTION_CHAR || i + 1 < r->op_lines) {
            block[n++] = '\r';
            block[n++] = '\n';
        }
    }
    block[n] = 0;
    *text_out = block;
    *length_out = n;
    return r->type;
}
