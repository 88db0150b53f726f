// Who and where the editor runs: the host and user names and the process
// id, as the swap-file header records them.
#include <cstdio>

#include "os/os_services.h"
#include "platform/dos/dos.h"
#include "platform/win16/kernel.h"

void os_host_name(char* buf, int len) {
    if (len > 0 && !dos_host_name(buf, (size_t)len)) buf[0] = 0;
}

// The user name fills at most 40 bytes, the room the swap-file header has
// for it.
void os_user_name(char* buf) { dos_user_name(buf, 40); }

int32_t os_process_id() { return (int32_t)GetCurrentTask(); }
