// Ex handlers that hand the command to other parts of the editor.
#include <cstdio>
#include <cstring>

#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/commands_above.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "excmds/source.h"
#include "fileio/fileio.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "modes/operators.h"
#include "options/option.h"
#include "os/env.h"
#include "os/os_services.h"
#include "storage/swap.h"
#include "storage/undo.h"

void ex_set(ExCmdArgs* ea) { opt_set_command(ea->argument, FALSE); }

void ex_version(ExCmdArgs* ea) { commands_above.version(ea->argument); }

// ":source file" executes its command lines; ":source! file" reads it as
// typed keys (a script, at most 15 deep).
void ex_source(ExCmdArgs* ea) {
    if (*ea->argument == 0) {
        mp_error("Argument required");
        return;
    }
    if (ea->bang) {
        script_open(ea->argument);
        return;
    }
    if (source_file(ea->argument, FALSE, FALSE) == FAIL && source_state.source_depth < SOURCE_DEPTH_MAX) {
        int error = os_last_error();
        char text[NAME_BUFFER_SIZE + 20];
        snprintf(text, sizeof text, "Can't open file %s", ea->argument);
        fio_error_reason(text, error);
    }
}

// --- Writing files and swap files ---------------------------------------------

int ex_write_range(ExCmdArgs* ea) {
    if (ea->address_count == 0) {
        ea->first_line = 1;
        ea->last_line = cur_buffer->store.line_count;
    }
    return fio_write_command(ea->first_line, ea->last_line, ea->bang, ea->append_mode, ea->argument);
}

void ex_write(ExCmdArgs* ea) {
    // ":write !cmd" is a filter of the line-range commands.
    if (ea->filter_mode) ex_write_filter(ea);
    else ex_write_range(ea);
}

void ex_update(ExCmdArgs* ea) {
    if (buf_is_modified(cur_buffer)) ex_write(ea);
}

void ex_preserve(ExCmdArgs*) { sw_preserve(cur_buffer, TRUE); }

void ex_recover(ExCmdArgs* ea) {
    if (*ea->argument) {
        if (buf_is_modified(cur_buffer) && !ea->bang) {
            mp_error("No write since last change (use ! to override)");
            return;
        }
        char name[NAME_BUFFER_SIZE];
        env_expand(ea->argument, name, sizeof name);
        bl_set_name(name, name, FALSE);
    }
    sw_recover();
    scr_request_redraw(REDRAW_ALL_LINES);
}

// --- Mappings, abbreviations and highlight groups ----------------------------

// The defining map commands show what they define while a startup file runs
// under 'secure'.
static int defines_mapping(const char* name) {
    return strstr(name, "map") && !strstr(name, "unmap") && !strstr(name, "mapclear");
}

void ex_map(ExCmdArgs* ea) {
    const char* name = ea->command_name;
    if (defines_mapping(name) && source_state.secure_state) {
        source_state.secure_state = 2;
        mp_put_trans(ea->name_start);
        mp_putc('\n');
    }
    map_command(name, ea->bang, ea->argument);
}

void ex_mapclear(ExCmdArgs* ea) { map_clear_command(ea->command_name, ea->bang); }

void ex_highlight(ExCmdArgs* ea) { hlg_command(ea->argument, ea->bang, FALSE); }

void ex_messages(ExCmdArgs*) { mp_history_show(); }

void ex_intro(ExCmdArgs*) { scr_intro_command(); }

// ":put": below last_line, above it with "!"; line 0 puts above line 1.
void ex_put(ExCmdArgs* ea) {
    int direction = ea->bang ? BACKWARD : FORWARD;
    if (ea->last_line == 0) {
        ea->last_line = 1;
        direction = BACKWARD;
    }
    cur_window->cursor.lnum = ea->last_line;
    reg_put(ea->register_name, direction, 1, 0);
}

// ":undo" and ":redo" take no argument.
static int no_argument(ExCmdArgs* ea) {
    if (ea->arg && *ea->arg) {
        mp_error("Trailing characters");
        return FALSE;
    }
    return TRUE;
}

void ex_undo(ExCmdArgs* ea) {
    if (no_argument(ea)) u_undo_command(1);
}

void ex_redo(ExCmdArgs* ea) {
    if (no_argument(ea)) u_redo_command(1);
}
