// The calls that lower floors make into higher ones, tied together.
//
// A floor of the editor includes nothing of the floors above it; where it
// must reach one (the screen a mouse jump, the options a window resize, a
// buffer command the command line) it calls through a table it declares and
// the editor fills in here, at the top, where every floor is in sight. The
// few entries that are not a function of the floor above as it stands are
// small adapters beside the table.
#include "buffers/buffer_changed.h"
#include "buffers/buffer_list.h"
#include "buffers/editing_above.h"
#include "buffers/layout.h"
#include "display/terminal_above.h"
#include "excmds/cmdline.h"
#include "excmds/commands_above.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "excmds/help.h"
#include "excmds/history.h"
#include "fileio/files_above.h"
#include "gui/gui_above.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/marks.h"
#include "modes/mouse.h"
#include "modes/normal.h"
#include "modes/registers.h"
#include "modes/scroll.h"
#include "options/option.h"
#include "options/options_above.h"
#include "startup/exit.h"
#include "startup/startup.h"
#include "startup/version.h"

// --- The terminal floor (display and input) ---------------------------------

static void set_string_option(const char* name, const char* value, int free_old) {
    opt_set_string_direct(-1, name, value, free_old);
}
static void mouse_set_position() { mouse_jump(MJ_SET_POSITION, nullptr); }
static int insert_cursor_moved() { return insm_state.moved; }
static int insert_auto_indented() { return insm_state.auto_indent; }
static const char* last_command_line() { return ex_state.colon_register_text; }

const TerminalAboveCalls terminal_above = {
    set_string_option,
    opt_set_by_name,
    opt_term_defaults_from_current,
    opt_term_code_value,
    opt_default_of,
    layout_rows_changed,
    scroll_margin,
    scroll_cursor_to_top,
    scroll_cursor_to_middle,
    scroll_cursor_to_bottom,
    mouse_set_position,
    insert_cursor_moved,
    insert_auto_indented,
    insm_last_inserted_copy,
    last_command_line,
    reg_valid,
    reg_store_text,
    reg_lines_for_execute,
    nm_run_script_commands,
    version_highest_patch,
    app_input_failed,
};

// --- The options ------------------------------------------------------------

const OptionsAboveCalls options_above = {
    buffer_set_changed,
    buffer_set_unchanged,
    layout_equalize,
    layout_set_height,
    layout_check_minheight,
    layout_update_last_status,
    layout_cmdheight_changed,
    layout_min_rows,
};

// --- Reading and writing files ----------------------------------------------

static void shift_marks_below(LineNr after, int32_t count) {
    mark_shift_lines(after + 1, MARK_DELETED, count, 0);
}
static void cursor_to_first_nonblank() { ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL); }

const FilesAboveCalls files_above = {
    buffer_set_changed,
    buffer_set_unchanged,
    bl_set_name,
    shift_marks_below,
    cursor_to_first_nonblank,
};

// --- The editing floor (buffers, modes, search) -----------------------------

static void execute_typed_commands() { ex_execute_lines(nullptr, ex_getline_cmdline, nullptr, 0); }
static char* read_command_line(int first_char, int indent) { return cl_getline(first_char, indent); }
static void add_search_history(const char* pattern, int from_mapping) {
    hist_add(HISTORY_SEARCH, pattern, from_mapping);
}

const EditingAboveCalls editing_above = {
    ex_execute_lines,
    execute_typed_commands,
    read_command_line,
    ex_write_range,
    last_command_line,
    ex_char_code_message,
    add_search_history,
    help_rank,
    app_exit,
};

// --- The command line -------------------------------------------------------

const CommandsAboveCalls commands_above = {
    app_exit,
    version_command,
};

// --- The GUI ----------------------------------------------------------------

const GuiAboveCalls gui_above = {
    app_close_request,
    app_end_session,
    main_source_env,
};
