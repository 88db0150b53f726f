// Script files: keys read from files as if typed ("-s", ":source!"), each
// level with a typeahead of its own.
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/records.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/terminal_above.h"
#include "input/typeahead.h"
#include "os/env.h"
#include "os/os_services.h"
#include "platform/dos/dos.h"
#include "util/memory.h"

// The typeahead of the level below each script level, while the script
// reads keys into a fresh one.
static Typeahead saved_typeahead[SCRIPT_LEVELS];

int typeahead_save() {
    saved_typeahead[input_state.script_level] = typeahead;
    char* text = (char*)mem_alloc(TYPEAHEAD_INIT_SIZE, TRUE);
    char* noremap = (char*)mem_alloc(TYPEAHEAD_INIT_SIZE, TRUE);
    if (!text || !noremap) {
        mem_free(text);
        mem_free(noremap);
        // The level keeps the typeahead it had.
        memset(&saved_typeahead[input_state.script_level], 0, sizeof(Typeahead));
        return FAIL;
    }
    typeahead.text = text;
    typeahead.noremap = noremap;
    typeahead.capacity = TYPEAHEAD_INIT_SIZE;
    typeahead.offset = 0;
    typeahead.length = 0;
    typeahead.mapped_len = 0;
    typeahead.no_abbr_count = 0;
    typeahead.taken_no_abbr = FALSE;
    text[0] = 0;
    return OK;
}

int script_open(const char* file_name) {
    if (input_state.script_level == SCRIPT_LEVELS - 1) {
        mp_error("Scripts nested too deep");
        return FAIL;
    }
    int raised = FALSE;
    if (input_state.script_files[input_state.script_level] != nullptr) {
        ++input_state.script_level;
        raised = TRUE;
    }
    char expanded[NAME_BUFFER_SIZE];
    env_expand(file_name, expanded, (int)sizeof expanded);
    FILE* f = (FILE*)dos_fopen(expanded, "rb");
    if (!f) {
        int error = os_last_error();
        char text[NAME_BUFFER_SIZE + 80];
        snprintf(text, sizeof text, "Can't open file %s", file_name);
        os_add_reason(text, sizeof text, error);
        mp_error(text);
        if (raised) --input_state.script_level;
        return FAIL;
    }
    input_state.script_files[input_state.script_level] = f;
    if (typeahead_save() == FAIL) {
        // Nothing to restore: drop the file without touching the typeahead.
        fclose(f);
        input_state.script_files[input_state.script_level] = nullptr;
        if (raised) --input_state.script_level;
        return FAIL;
    }

    // Inside ":global" the commands of the script run at once, one by one,
    // in Normal mode, until this level's file is done.
    if (main_flags.global_running) terminal_above.run_script_commands(input_state.script_level);
    return OK;
}

// Bytes the script's typeahead still holds when the script ends (a key code
// or mapping waiting for more, an <Esc> waiting to be told from a key code)
// are the script's last keys: they go in front of the restored typeahead
// instead of being thrown away with the arrays.
static void keep_pending_keys(Typeahead* ending) {
    int len = ending->length;
    if (len <= 0) return;
    const char* text = ending->text + ending->offset;
    const char* noremap = ending->noremap + ending->offset;
    int below_mapped = typeahead.mapped_len;
    char* kept = text_save_n(text, len);
    int inserted = kept ? typeahead_insert(kept, 0, 0, FALSE) : FAIL;
    mem_free(kept);
    if (inserted == FAIL) return;
    memcpy(typeahead.noremap + typeahead.offset, noremap, (size_t)len);
    // Untyped bytes stay a run at the front: those of the level below count
    // only when every kept byte was untyped too.
    typeahead.mapped_len =
        (int16_t)(ending->mapped_len < len ? ending->mapped_len : len + below_mapped);
}

void script_close() {
    Typeahead ending = typeahead;
    typeahead = saved_typeahead[input_state.script_level];
    memset(&saved_typeahead[input_state.script_level], 0, sizeof(Typeahead));
    typeahead_init();
    keep_pending_keys(&ending);
    typeahead_free_arrays(&ending);
    if (input_state.script_files[input_state.script_level]) fclose(input_state.script_files[input_state.script_level]);
    input_state.script_files[input_state.script_level] = nullptr;
    if (input_state.script_level > 0) --input_state.script_level;
}

void input_reset() {
    while (input_state.script_files[input_state.script_level]) script_close();
    if (input_state.script_out) fclose(input_state.script_out);
    chain_free(&input_state.stuff_chain);
    chain_free(&input_state.record_chain);
    chain_free(&input_state.redo_chain);
    chain_free(&input_state.old_redo_chain);
    input_state = InputState{};
    typeahead_init();
    typeahead.offset = typeahead.length = 0;
    typeahead.mapped_len = typeahead.no_abbr_count = typeahead.taken_no_abbr = 0;
    typeahead.text[0] = 0;
    main_flags.interrupt_pending = 0;
    input_gui_wait = gui_calls.wait_input;
    input_gui_read = gui_calls.read_input;
}
