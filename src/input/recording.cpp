// Recording typed keys into a register ("q") and executing a register as
// typed keys ("@").
#include <cstring>

#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/terminal_above.h"
#include "input/typeahead.h"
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
        return terminal_above.register_store_text(input_state.rec_register, text);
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
    if (name == '@') name = input_state.last_executed_register;
    if (name == '%' || name == '#' || !terminal_above.register_valid(name, FALSE)) return FAIL;
    input_state.last_executed_register = (int16_t)name;

    if (name == '_') return OK;
    if (name == ':') {
        const char* last_line = terminal_above.last_command_line();
        if (last_line == nullptr) {
            mp_error("No previous command line");
            return FAIL;
        }
        // A copy: executing the line may replace the remembered one.
        char* line = text_save(last_line);
        if (!line) return FAIL;
        int r = typeahead_put_text(line, TRUE);
        mem_free(line);
        return r;
    }
    if (name == '.') {
        char* text = terminal_above.last_inserted_copy();
        if (text == nullptr) {
            mp_error("No inserted text yet");
            return FAIL;
        }
        int r = typeahead_put_text(text, FALSE);
        mem_free(text);
        return r;
    }

    char** lines;
    int32_t count;
    int linewise;
    if (terminal_above.register_lines(name, &lines, &count, &linewise) == FAIL) return FAIL;
    // Inserted at the front from the last line to the first, so that they
    // come out in order.
    int noremap = as_ex_commands ? -1 : 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (linewise || i < count - 1 || add_cr)
            if (typeahead_insert("\n", noremap, 0, TRUE) == FAIL) return FAIL;
        if (typeahead_insert(lines[i], noremap, 0, TRUE) == FAIL) return FAIL;
        if (as_ex_commands && typeahead_insert(":", noremap, 0, TRUE) == FAIL) return FAIL;
    }
    input_state.executing_register = TRUE;
    return OK;
}
