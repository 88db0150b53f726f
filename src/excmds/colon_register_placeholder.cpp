// Stand-in for the remembered command line until the dispatcher keeps it:
// no command line was executed yet.
#include "excmds/ex_dispatch.h"

char* colon_register_text;
