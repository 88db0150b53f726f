// Ex handlers that hand the command to other parts of the editor.
#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "excmds/source.h"
#include "fileio/fileio.h"
#include "modes/operators.h"
#include "options/option.h"
#include "startup/version.h"

void ex_set(ExCmdArgs* ea) { opt_set_command(ea->argument, FALSE); }

void ex_version(ExCmdArgs* ea) { version_command(ea->argument); }

void ex_source(ExCmdArgs* ea) {
    if (source_file(ea->argument, FALSE, FALSE) == FAIL) mp_error_str("Can't open file %s", ea->argument);
}

void ex_write(ExCmdArgs* ea) {
    // ":write !cmd" is a filter of the line-range commands.
    if (ea->filter_mode) ex_pending(ea);
    else fio_write_command(ea);
}

void ex_messages(ExCmdArgs* ea) { mp_history_show(); }

void ex_intro(ExCmdArgs* ea) { scr_intro_command(); }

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
