// The main loop.
#pragma once

struct OperatorArgs;

[[noreturn]] void run_command_loop();
extern OperatorArgs loop_operator;
