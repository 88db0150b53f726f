// What the user types, for tests of the key reader: the GUI's input queue
// replaced by a string. A typed CTRL-C raises the interrupt as the GUI does
// (its input dropped); a wait without limit for keys that never come ends
// the test's input with CTRL-\, and an interrupt the reader never answers
// ends it with <Esc>; both fail the test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/option_vars.h"
#include "gui/gui_core.h"
#include "input/typeahead.h"
#include "option_text.h"

namespace fake_gui {

inline std::string typed;

inline int wait_input(long wait_ms) {
    static int spins;
    if (!main_flags.interrupt_pending) {
        spins = 0;
    } else if (++spins > 100000) {
        ADD_FAILURE() << "the interrupt is never answered";
        main_flags.interrupt_pending = FALSE;
        typed = "\x1b";
        spins = 0;
    }
    if (!typed.empty()) return OK;
    if (wait_ms < 0) {
        ADD_FAILURE() << "the key reader waits for keys that never come";
        typed = "\x1c";
        return OK;
    }
    return FAIL;
}

inline int read_input(char* buf, int max) {
    size_t ctrl_c = typed.find('\x03');
    if (ctrl_c != std::string::npos) {
        typed.erase(0, ctrl_c + 1);
        main_flags.interrupt_pending = TRUE;
        return 0;
    }
    int n = (int)typed.size() < max ? (int)typed.size() : max;
    memcpy(buf, typed.data(), (size_t)n);
    typed.erase(0, (size_t)n);
    return n;
}

// The key reader reads from `typed`.
inline void install() {
    input_gui_wait = wait_input;
    input_gui_read = read_input;
    gui.in_use = TRUE;
}

// The key reader's options as these tests have them: keys and codes time
// out after 1000 ms, mappings are remapped, no 'pastetoggle', no
// 'showmode', no swap sync after typed keys.
inline void key_options() {
    p_timeout = TRUE;
    p_ttimeout = TRUE;
    p_timeoutlen = 1000;
    p_ttimeoutlen = -1;
    p_remap = TRUE;
    set_option_text("pastetoggle", "");
    p_showmode = FALSE;
    p_updatecount = 0;
}

// Nothing typed, stuffed, in the typeahead or pushed back, no interrupt
// pending, mappings and keys allowed.
inline void clear_input() {
    while (stuff_read(TRUE) != 0) {
    }
    typeahead_init();
    typeahead.offset = typeahead.length = 0;
    typeahead.mapped_len = typeahead.no_abbr_count = 0;
    typeahead.text[0] = 0;
    input_state.pushed_back_key = -1;
    main_flags.interrupt_pending = 0;
    input_state.mapping_off = input_state.keys_allowed = 0;
    typed.clear();
}

// The real GUI input again.
inline void uninstall() {
    input_gui_wait = gx_wait_input;
    input_gui_read = gx_read_input;
    gui.in_use = FALSE;
}

}  // namespace fake_gui
