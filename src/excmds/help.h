// Help windows.
#pragma once

#include "util/types.h"

// The current buffer's 'iskeyword' (owned, or null) and 'tabstop' just
// before the first help window was opened.
extern char* help_saved_iskeyword;
extern int32_t help_saved_tabstop;
