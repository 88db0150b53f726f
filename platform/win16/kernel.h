// KERNEL services of Windows 3.1 as the editor uses them, on the host.
#pragma once

#include <cstdint>

// Bytes of free global memory: what the host can still give the process.
// The flags are accepted and ignored (there is only one kind of memory).
uint32_t GetFreeSpace(uint16_t flags);

// Replaces the free-memory query, so that tests can simulate a machine with
// almost no free memory; null restores the real query.  Either way a value
// remembered from an earlier real query is dropped.
void kernel_set_free_space_hook(uint32_t (*hook)(void));
