// The line store of a buffer.
#include "storage/line_store.h"

#include "buffers/records.h"

// A buffer holds no block file until text storage is opened; closing then
// only forgets the store.
void ml_discard(Buffer* buf, int delete_swap) { buf->store.block_file = nullptr; }

void ml_discard_all(int delete_swap) {
    for (Buffer* b = first_buffer; b; b = b->next) ml_discard(b, delete_swap);
}
