// The buffers by full name (see name_index.cpp for its rules).
#pragma once

#include "core/types.h"

struct Buffer;

void bl_index_add(Buffer* buf);
void bl_index_remove(Buffer* buf);
// The buffer whose full name `same` finds equal to full_name, or null.
Buffer* bl_index_find(const char* full_name, int (*same)(const char* a, const char* b));
// False after the table could not be grown: the list must be walked.
int bl_index_usable();
// Empties the table (the buffer list is emptied with it).
void bl_index_clear();
