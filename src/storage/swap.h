// Swap files: names, listing, syncing and recovery.
#pragma once

#include "util/types.h"

struct Buffer;

// Creates the buffer's swap file if possible (once per load).
void sw_open_file(Buffer* buf);

// Writes every line store completely to its swap file.
void sw_sync_all(int check_file, int stop_on_key);
// Counts, lists or picks swap files; returns the count.
int sw_list(char** name, int list, int number);
void sw_info(const char* swap_name);
