// Swap files: names, listing, syncing and recovery.
#pragma once

#include "core/types.h"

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
// The swap-file name for buf in the 'directory' entry `entry`; owned.
char* sw_make_name(Buffer* buf, const char* entry);
// A swap-file name not yet taken in the next entry of the 'directory' list
// (*dirs advances past it); `accept` is a name that may be taken (the
// buffer's own swap file).  Gives the existing-swap warning.  Owned, or null.
char* sw_find_name(Buffer* buf, const char** dirs, const char* accept);
// Opens swap files for the buffers that are modified or not 'readonly'.
void sw_open_all();
// Renames the current buffer's swap file after its file name changed.
void sw_rename();
// Rewrites the header's file name and time (after writing the file).
void ml_timestamp(Buffer* buf);
// TRUE when one of the header's magic numbers is not this machine's.
int sw_header_is_foreign(const char* header);
// A 4-byte number of the header (least significant byte first).
int32_t sw_header_number(const char* header, int offset);
// Recovers the current buffer from a swap file.
void sw_recover();
// Counts, lists or picks swap files; returns the count.
int sw_list(char** name, int list, int number);
void sw_info(const char* swap_name);
