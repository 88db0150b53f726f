// The Normal-mode command cycle.
#pragma once

#include "util/types.h"

// The pending operator with its count and register, kept by the main loop
// from one command to the next.
struct OperatorArgs {
    int16_t op_type;
    int16_t register_name;
    int32_t count;
};

void nm_clear_op(OperatorArgs* oap);
// Reads and executes one Normal-mode command.
void nm_command(OperatorArgs* oap, int to_script);
