// Storage of the terminal-code option values until the option table defines
// it beside the other option variables.
#include "display/termcodes.h"

char* term_codes[TC_COUNT];
