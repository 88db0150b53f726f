// Stand-in for writing buffers from the argument-list commands until that
// Part is built: the whole buffer goes to its own file.
#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/records.h"
#include "fileio/fileio.h"
#include "options/option_vars.h"

int buffer_write_all(Buffer* buf, int force) {
    const char* shown = buf->short_name ? buf->short_name : buf->full_name;
    return fio_write_file(buf, buf->full_name, shown, 1, buf->store.line_count, FALSE, force, TRUE, FALSE);
}

void autowrite_all() {
    if (!p_autowrite) return;
    for (Buffer* buf = first_buffer; buf; buf = buf->next)
        if (buffer_is_changed(buf) && buf->full_name && !buf->p_readonly) buffer_write_all(buf, FALSE);
}
