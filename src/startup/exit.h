// Leaving the editor: the orderly exit, the emergency exit that preserves
// every buffer's text, and the end of the Windows session.
#pragma once

#include "core/types.h"

[[noreturn]] void app_exit(int code);
[[noreturn]] void app_preserve_exit();
void app_prepare_exit();
// Windows reports that the session really ends.
[[noreturn]] void app_end_session();
// The window is closed, or Windows asks whether the session may end:
// exits when no buffer is modified, otherwise reports it and goes on.
void app_close_request();
// Reading input failed: the emergency exit, or exit 0 in silent batch mode.
[[noreturn]] void app_input_failed();
