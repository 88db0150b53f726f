// Placeholder for the command-file state the option code needs.
#include "excmds/source.h"

int16_t secure_state;

int rc_put_line_end(FILE* file) { return fputs("\r\n", file) < 0 ? FAIL : OK; }
