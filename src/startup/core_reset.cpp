// The one reset of the editor's global state.
#include "startup/core_reset.h"

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "excmds/help.h"
#include "excmds/history.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "modes/insert.h"
#include "modes/marks.h"
#include "modes/mouse.h"
#include "modes/registers.h"
#include "options/option.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/tags.h"
#include "storage/undo.h"
#include "util/memory.h"

void core_reset() {
    bl_free_all();
    arglist_reset();
    mp_reset();
    scr_reset_state();
    // The terminal-code store goes back to writing through the options before the options
    // themselves are reset.
    tc_code_store = tc_store_through_options;
    opt_reset_all();
    hlg_reset();
    main_modes = MainModes{};
    core_reset_session();
}

void core_reset_session() {
    input_reset();
    map_free_all();
    map_state = MapState{};
    reg_clear_all();
    insm_reset_globals();
    re_reset();
    search_free_patterns();
    search_state = SearchState{};
    hist_clear_all();
    // Each owned string is freed before its struct is value-initialized: the assignment zeroes the
    // pointer, so freeing after it would free nothing and lose the old text; map_free_all and
    // search_free_patterns come before their resets for the same reason.
    mem_free(ex_state.colon_register_text);
    mem_free(ex_state.colon_register_pending);
    ex_state = ExState{};
    mem_free(ex_lines_state.last_replacement);
    mem_free(ex_lines_state.prev_shell_cmd);
    ex_lines_state = ExLinesState{};
    mouse_state = MouseState{};
    mem_free(help_state.saved_iskeyword);
    help_state = HelpState{};
    u_state = UndoState{};
    mark_reset();
    tag_reset();
    nm_state = NormalState{};
    vis_state = VisualState{};
    main_flags = MainFlags{};
    // Cleared last, so the sourced file's name and line start empty, as main_source_env expects
    // when it saves them.
    source_state = SourceState{};
}
