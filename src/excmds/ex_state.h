// State of Ex command execution that other subsystems read.
#pragma once

#include "util/types.h"

// Set by ":global" while it executes its command on the marked lines; every
// error message increments it, which ends the ":global" loop.
extern int16_t global_running;
