// Recording typed keys into a register ("q") and executing a register as
// typed keys ("@").
#include <cstring>

#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "input/typeahead.h"
#include "modes/insert.h"
#include "modes/registers.h"
#include "util/memory.h"

#define CTRL_O 15

char* record_take() {
    char* p = chain_contents(&input_state.record_chain, TRUE);
    chain_free(&input_state.record_chain);
    if (!p) return nullptr;
    // Drop the keys of the command that stopped the recording.
    size_t len = strlen(p);
    size_t tail = input_state.rec_tail_len > 0 ? (size_t)input_state.rec_tail_len : 0;
    len = len >= tail ? len - tail : 0;
    p[len] = 0;
    // Stopped from Insert mode through CTRL-O: that CTRL-O is no part of it.
    if (nm_state.resume_insert && len > 0 && p[len - 1] == CTRL_O) p[len - 1] = 0;
    return p;
}

int record_toggle(int name) {
    // "q" does nothing while a register is being executed.
    if (input_state.executing_register) return OK;
    if (input_state.rec_active) {
        input_state.rec_active = FALSE;
        scr_show_recording(TRUE);
        char* text = record_take();
        if (!text) return FAIL;
        return reg_store_text(input_state.rec_register, text);
    }
    int ok = (name >= 'a' && name <= 'z') || (name >= 'A' && name <= 'Z') || (name >= '0' && name <= '9') || name == '"';
    if (!ok) return FAIL;
    chain_free(&input_state.record_chain);
    input_state.rec_active = TRUE;
    input_state.rec_register = (int16_t)name;
    scr_show_recording(FALSE);
    return OK;
}

int typeahead_put_text(const char* text, int as_ex_commands) {
    int r = OK;
    if (as_ex_commands) r = typeahead_insert("\n", 0, 0, TRUE);
    if (r == OK) r = typeahead_insert(text, 0, 0, TRUE);
    if (as_ex_commands && r == OK) r = typeahead_insert(":", 0, 0, TRUE);
    return r;
}

int register_execute(int name, int as_ex_commands, int add_cr) {
    if (name == '@') name = reg_state.last_executed;
    if (name == '%' || name == '#' || !reg_valid(name, FALSE)) return FAIL;
    reg_state.last_executed = (int16_t)name;

    if (name == '_') return OK;
    if (name == ':') {
        if (ex_state.colon_register_text == nullptr) {
            mp_error("No previous command line");
            return FAIL;
        }
        // A copy: executing the line may replace the remembered one.
        char* line = text_save(ex_state.colon_register_text);
        if (!line) return FAIL;
        int r = typeahead_put_text(line, TRUE);
        mem_free(line);
        return r;
    }
    if (name == '.') {
        char* text = insm_last_inserted_copy();
        if (text == nullptr) {
            mp_error("No inserted text yet");
            return FAIL;
        }
        int r = typeahead_put_text(text, FALSE);
        mem_free(text);
        return r;
    }

    reg_select(name, FALSE);
    YankRegister* r = reg_state.current;
    if (r == nullptr || r->lines == nullptr) return FAIL;
    // Inserted at the front from the last line to the first, so that they
    // come out in order.
    int noremap = as_ex_commands ? -1 : 0;
    for (int32_t i = r->op_lines - 1; i >= 0; --i) {
        if (r->type == MOTION_LINE || i < r->op_lines - 1 || add_cr)
            if (typeahead_insert("\n", noremap, 0, TRUE) == FAIL) return FAIL;
        if (typeahead_insert(r->lines[i], noremap, 0, TRUE) == FAIL) return FAIL;
        if (as_ex_commands && typeahead_insert(":", noremap, 0, TRUE) == FAIL) return FAIL;
    }
    input_state.executing_register = TRUE;
    return OK;
}
