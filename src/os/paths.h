// Comparing file names and expanding lists of file-name patterns.
#pragma once

#include "core/types.h"

#define EXPAND_DIRS 1
#define EXPAND_FILES 2
#define EXPAND_KEEP_MISSING 4
#define EXPAND_ADD_SLASH 8
#define EXPAND_KEEP_ORDER 16

#define PATH_SAME 1
#define PATH_DIFF 2
#define PATH_NOT_FOUND 4
#define PATH_DIFF_ONE_MISSING 6
#define PATH_SAME_NAME 7

int path_expand_list(int pattern_count, char** patterns, int flags, int* name_count, char*** names);
void path_free_list(int count, char** list);
int path_has_suffix(const char* name);
int path_compare(const char* first, const char* second, int compare_names);
// TRUE when the first n bytes of two names are equal: names are matched
// exactly, with case, as the file system matches them.
int path_names_equal(const char* a, const char* b, int n);
int path_is_separator(int c);
const char* path_tail(const char* name);
