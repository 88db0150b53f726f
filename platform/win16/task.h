// The task services of the Windows 3.1 KERNEL that the editor uses.
#pragma once

#include <cstdint>

// The handle of the running task: on the host, the low 16 bits of the
// process id (never 0).
uint16_t GetCurrentTask();
