// Help windows.
#pragma once

#include "util/types.h"

// The current buffer's 'iskeyword' (owned, or null) and 'tabstop' just
// before the first help window was opened.
extern char* help_saved_iskeyword;
extern int32_t help_saved_tabstop;

// The help tags for a subject, best first: *count owned strings in
// *matches (free with path_free_list). OK, or FAIL when none matched.
int help_lookup_tags(const char* subject, int* count, char*** matches);
