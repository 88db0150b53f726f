// Searching and the text motions built on it.
#pragma once

#include "util/types.h"

// The 'showmatch' flash for the bracket just typed in Insert mode.
void match_flash();
