#include "storage/block_file.h"

// No block file keeps memory yet, so there is nothing to release.
int bf_release_all() { return FALSE; }
