// A clipboard kept in the process's memory, for hosts without a system
// clipboard: each format (plain text, or a registered name) holds one copy.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

struct MemoryClipboard;

MemoryClipboard* memory_clipboard_new();
// Replaces the contents with the given formats.
void memory_clipboard_put(MemoryClipboard* clip, const HostClipItem* items, int32_t count);
// The data of a format (null name: plain text) in a malloc'ed copy with a
// NUL after it; 0 when the format is not there.
int memory_clipboard_get(MemoryClipboard* clip, const char* name, char** data, int32_t* len);
int memory_clipboard_has(MemoryClipboard* clip, const char* name);
void memory_clipboard_clear(MemoryClipboard* clip);
