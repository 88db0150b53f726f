// Who and where the editor runs: the host and user names and the process
// id, as the swap-file header records them.
#include <cstdio>

#include "gui/os_services.h"
#include "platform/win16/kernel.h"

void os_host_name(char* buf, int len) {
    if (len > 0) snprintf(buf, (size_t)len, "%s", "PC (16 bits Kez)");
}

// The platform has no user names.
void os_user_name(char* buf) { buf[0] = 0; }

int32_t os_process_id() { return (int32_t)GetCurrentTask(); }
