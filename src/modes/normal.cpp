// Reading and executing Normal-mode commands. ":" starts a command line;
// other keys have no command yet and are ignored.
// Stand-in until the Normal-mode command cycle and command table replace it.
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
