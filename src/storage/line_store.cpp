// Placeholder line store: no buffer holds text until the block tree exists,
// so every buffer reads as one that is not loaded.
#include "storage/line_store.h"

char* ml_get(Buffer* buf, LineNr lnum, int will_change) {
    static char empty_line[1];
    empty_line[0] = 0;
    return empty_line;
}
