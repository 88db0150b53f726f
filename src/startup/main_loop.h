// The main loop.
#pragma once

struct OperatorArgs;

[[noreturn]] void run_command_loop();
// One pass of the main loop: the screen brought up to date, then one
// Normal-mode command (or in Ex mode, Ex command lines).
void main_loop_step();
extern OperatorArgs loop_operator;
