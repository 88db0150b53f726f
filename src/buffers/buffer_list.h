// The buffer list.
#pragma once

#include "core/types.h"

struct Buffer;
struct Window;

// The absolute form of a file name, into a NAME_BUFFER_SIZE buffer.
void bl_full_name(const char* name, char* full);
Buffer* bl_new(const char* full_name, const char* short_name, LineNr lnum, int reuse_current);
Buffer* bl_add(const char* name);
// The first buffer whose full name is the same file name (case and the kind
// of path separator do not count), or null.
Buffer* bl_find_by_name(const char* full_name);
// n 0: the current window's alternate file. Null when there is none.
Buffer* bl_find_by_number(int n);
// The buffer numbered n, or null: no alternate file for 0, no 'switchbuf'.
Buffer* bl_find_exact_number(int n);
// The number of the buffer a typed name pattern names, or below 0 after an
// error message ("%" and "#" are the current and the alternate file).
int bl_find_by_pattern(const char* pattern, const char* end);
// The buffer list's reset: frees every window and buffer with what they
// own, empties the lists and the name index, and restarts the numbering.
void bl_free_all();
int bl_set_name(const char* full_name, const char* short_name, int report);
// FALSE only when full_name names the buffer's own file.
int bl_is_other_file(Buffer* buf, const char* full_name);

// The cursor position each window last had in a buffer.
void bl_set_position(Buffer* buf, LineNr lnum, ColNr col);
Pos bl_get_position(Buffer* buf);
LineNr bl_get_line(Buffer* buf);
void bl_remember_current();
void bl_restore_position();
// A window that is freed leaves no position behind in any buffer.
void bl_forget_window(Window* win);
// The displayed name and remembered line of buffer n; FAIL without a name.
int bl_name_and_line(int n, const char** name, LineNr* lnum);
void bl_set_alternate(const char* full_name, const char* short_name, LineNr lnum);

#define GF_SET_MARK 1
#define GF_ALTERNATE 2
#define GF_SWITCHBUF 4
int bl_get_file(int n, LineNr lnum, int options, int force);

int buffer_open(int read_stdin);
void buffer_close(int unload, int del, Buffer* buf, Window* win);
void buffer_clear(Buffer* buf);
void buffer_free_contents(Buffer* buf);
void buffer_free(Buffer* buf);
void buffer_enter(Buffer* buf);
int buffer_can_abandon(Buffer* buf, int force);
int buffer_autowrite(Buffer* buf, int force);
const char* buffer_display_name(Buffer* buf);

// The engine of the buffer commands. action: BC_ values; start: BS_ values;
// direction 1 forward, else backward.
#define BC_GOTO 0
#define BC_SPLIT 1
#define BC_UNLOAD 2
#define BC_DELETE 3
#define BS_CURRENT 0
#define BS_FIRST 1
#define BS_LAST 2
#define BS_MODIFIED 3
int buffer_command(int action, int start, int direction, int count, int force);
// ":bunload"/":bdelete" with numbers, names or a range; an error message or null.
const char* buffer_delete_command(int action, int range_count, int first, int last, char* args, int force);
// The ":ls" listing.
void bl_list();
// The settings in the current buffer's modelines.
void modelines_apply();
