// Reading and executing Normal-mode commands. ":" starts a command line;
// other keys have no command yet and are ignored.
#include "modes/normal.h"

#include <cstring>

#include "display/message.h"
#include "excmds/cmdline.h"
#include "excmds/ex_dispatch.h"
#include "input/typeahead.h"
#include "util/memory.h"

void nm_clear_op(OperatorArgs* oap) { memset(oap, 0, sizeof *oap); }

void nm_command(OperatorArgs* oap, int to_script) {
    int c = key_get();
    if (c != ':') return;
    char* line = cl_getline(':');
    if (!line) return;
    ex_execute_lines(line, nullptr, nullptr, 0);
    mem_free(line);
}

int nm_op_from_keys(int c1, int c2) { return OPR_NONE; }
int nm_op_key1(int op) { return 0; }
int nm_op_key2(int op) { return 0; }
int nm_op_is_linewise(int op) { return FALSE; }
void nm_do_operator(CommandArgs* cap, const char* search_text, int* command_busy_out, ColNr old_col,
                    int gui_yank, int dont_adjust_end) {}
void nm_cancel_op(OperatorArgs* oap) { oap->op_kind = OPR_NONE; oap->reg_name = 0; }
void nm_cancel_op_beep(OperatorArgs* oap) { nm_cancel_op(oap); mp_beep(); }
int nm_refuse_op(OperatorArgs* oap) { return FALSE; }
int nm_refuse_op_or_visual(OperatorArgs* oap) { return FALSE; }
void nm_end_visual() {}
void nm_start_visual(int mode) {}
void nm_set_redo(int reg_name, long count, int cmd1, int cmd2, int cmd3, int cmd4) {}
void nm_op_to_ex(OperatorArgs* oap) {}
