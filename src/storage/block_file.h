// The block file: blocks of a buffer's text, cached in memory and paged
// through the swap file.
#pragma once

#include "util/types.h"

// Write unlocked blocks of every block file to their swap files and release
// their memory; TRUE when anything was released.
int bf_release_all();
