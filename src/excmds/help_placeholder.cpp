// Placeholder for the help state the option code reads.
#include "excmds/help.h"

char* help_saved_iskeyword;
int32_t help_saved_tabstop;
