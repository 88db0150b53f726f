// Stand-in until the Ex command dispatcher defines its state.
#include "excmds/ex_state.h"

int16_t global_running;
