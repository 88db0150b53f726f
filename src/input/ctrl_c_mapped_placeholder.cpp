// Stand-in until the mapping table exists: no mapping starts with CTRL-C,
// so a typed CTRL-C interrupts.
#include "input/mappings.h"

int16_t ctrl_c_mapped;
