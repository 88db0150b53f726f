// Editing files and the argument list.
#pragma once

#include "util/types.h"

struct Buffer;

extern char** arg_list;     // owned names
extern int16_t arg_count;
#define ARG_COUNT_MAX 32767 // the most names arg_count can hold
extern int16_t arg_had_last;
extern int16_t quit_retry_count;

int arglist_more_files(int message, int force);
int buffers_find_changed(int hidden_only);
int buffer_check_changed(Buffer* buf, int try_autowrite, int count_windows, int force);

// Files dropped on the window: the argument list becomes `names` (count of
// them) and the first is edited.
void arglist_from_drop(int count, char** names);

// Writes the whole buffer to its own file (with force as "!"); OK or FAIL.
int buffer_write_all(Buffer* buf, int force);
// With 'autowrite' set: writes every changed buffer that has a file name.
void autowrite_all();
// edit_file flags.
#define EF_HIDE 0x01        // the buffer left stays loaded
#define EF_ADD_ONLY 0x02    // only add the name to the buffer list

// Edits the buffer numbered number (when not 0) or the named file (null
// name: a new empty buffer) in the current window. OK or FAIL.
int edit_file(int number, int flags, LineNr lnum, const char* command, const char* short_name,
              const char* full_name);
