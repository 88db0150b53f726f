// The task services of the KERNEL on the host.
#include "platform/win16/task.h"

#include <unistd.h>

uint16_t GetCurrentTask() {
    uint16_t task = (uint16_t)(getpid() & 0xFFFF);
    return task ? task : 1;
}
