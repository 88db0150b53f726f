// Stand-in until files are written: nothing records when a file was last
// written, so there is no change made outside the editor to find yet.
#include "fileio/fileio.h"
#include "startup/globals.h"

void fio_check_outside_changes(int focus) { timestamps_check_due = FALSE; }
