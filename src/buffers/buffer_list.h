// The buffer list.
#pragma once

#include "util/types.h"

struct Buffer;
struct Window;

Buffer* bl_new(const char* full_name, const char* short_name, LineNr lnum, int reuse_current);
Buffer* bl_add(const char* name);
// The first buffer whose full name is the same file name (case and the kind
// of path separator do not count), or null.
Buffer* bl_find_by_name(const char* full_name);
// The buffer list's reset: frees every window and buffer with what they
// own, empties the lists and the name index, and restarts the numbering.
void bl_free_all();
int bl_set_name(const char* full_name, const char* short_name, int report);
int buffer_open(int read_stdin);
int buffer_is_changed(Buffer* buf);
const char* buffer_display_name(Buffer* buf);

// A window stops showing buf (win: that window, or null); with unload the
// text is freed when no window shows it any more.
void buffer_close(int unload, int del, Buffer* buf, Window* win);
// Writes a changed buffer when 'autowrite' and 'write' are set: OK when
// written.
int buffer_autowrite(Buffer* buf, int force);
