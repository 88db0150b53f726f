// Swap files: names, listing, syncing and recovery.
#pragma once

#include "util/types.h"

struct Buffer;

// Creates the buffer's swap file if possible (once per load).
void sw_open_file(Buffer* buf);

// Writes the changed blocks of every line store to its swap file, the
// locked block and the cached line included.  With check_file, a modified
// buffer whose edited file changed is preserved; a modified buffer without
// a file name always is (its text is nowhere else).  With stop_on_key the
// writing ends as soon as a typed key is waiting.
void sw_sync_all(int check_file, int stop_on_key);
// Makes the buffer's swap file complete: every block written, blocks
// without a place given one.  With message: "File preserved" or the error.
int sw_preserve(Buffer* buf, int message);
// Counts, lists or picks swap files; returns the count.
int sw_list(char** name, int list, int number);
void sw_info(const char* swap_name);
