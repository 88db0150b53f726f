// The line store of a buffer. No buffer holds text until the block tree
// exists, so every buffer reads as one empty line.
#include "storage/line_store.h"

#include "buffers/records.h"

char* ml_get(Buffer* buf, LineNr lnum, int will_change) {
    static char empty_line[1];
    empty_line[0] = 0;
    return empty_line;
}

// Closing a store only forgets its (absent) block file.
void ml_discard(Buffer* buf, int delete_swap) { buf->store.block_file = nullptr; }

void ml_discard_all(int delete_swap) {
    for (Buffer* b = first_buffer; b; b = b->next) ml_discard(b, delete_swap);
}
