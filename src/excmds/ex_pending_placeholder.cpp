// Stand-in handler for the Ex commands whose handlers are not built yet:
// the command is parsed by its flags and then answers as a command this
// edition lacks. The entries of ex_cmd_table that name `ex_pending` are the
// list of such commands.
#include "display/message.h"
#include "excmds/ex_dispatch.h"

void ex_pending(ExCmdArgs* ea) { mp_error("Sorry, this command is not implemented"); }
