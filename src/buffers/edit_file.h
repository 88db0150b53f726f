// Editing another file in the current window, and the checks for unsaved
// changes made before a buffer or the editor is left.
#pragma once

#include "core/types.h"

struct Buffer;

#define EF_HIDE 1        // keep the old buffer loaded
#define EF_SET_HELP 2    // the new buffer is a help buffer
#define EF_OLD_BUFFER 4  // use the loaded text, do not read the file again
#define EF_FORCE 8       // discard changes ("!")
#define EF_ADD_ONLY 16   // only add the file to the buffer list

// Edits buffer number (not 0) or the named file (null: a new empty buffer;
// "": the current buffer's file); lnum 0: the remembered position, -1: the
// remembered line. command: a "+command" to run afterwards. OK or FAIL.
int edit_file(int number, int flags, LineNr lnum, char* command, char* short_name, char* full_name);
// 0: the same file (only the cursor moved); -1: another file is now edited;
// 1: editing failed; 2: the current buffer has unsaved changes.
int get_file(int number, char* full_name, char* short_name, int set_mark, LineNr lnum, int force);
