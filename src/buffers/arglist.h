// The argument list and the checks for unsaved changes.
#pragma once

#include "core/types.h"

struct Buffer;
struct Window;

#define ARG_COUNT_MAX 32767 // the most names arg_count can hold

struct ArgListState {
    char** arg_list;              // owned names
    int16_t arg_count;
    int16_t arg_had_last;         // the last file of the list was edited
    int16_t quit_retry_count;     // quitting was refused for files left to edit; the next try goes
};

extern ArgListState arglist_state;

// The argument list empty, its names freed, as before a start.
void arglist_reset();
// Replaces the argument list by the words of text, expanded; OK or FAIL.
int arglist_set(char* text);
// Edits argument index (with "!" as bang, a line and a "+command"); split:
// the "s" forms that want a new window.
int arglist_goto(int index, int bang, LineNr lnum, char* command, int split);
// Sets win->arg_index_invalid: its buffer is not the file at its index.
void arglist_check_index(Window* win);
int arglist_more_files(int message, int force);
int buffers_find_changed(int hidden_only);
// TRUE (after "No write since last change (use ! to override)") when buf
// must not be left.
int buffer_check_changed(Buffer* buf, int try_autowrite, int count_windows, int force);

// Files dropped on the window: the argument list becomes `names` (count of
// them) and the first is edited.
void arglist_from_drop(int count, char** names);

// Writes the whole buffer to its own file (with force as "!"); OK or FAIL.
int buffer_write_all(Buffer* buf, int force);
// With 'autowrite' and 'write' set: writes every changed buffer that has a
// file name and is not read-only.
void autowrite_all();
