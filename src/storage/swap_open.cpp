// Creating a buffer's swap file.
// Stand-in until swap-file naming with the existing-swap warning replaces it:
// the swap file gets a fresh temporary name for now instead of a name made
// from the edited file's name in the 'directory' entries.
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "storage/block_file.h"
#include "storage/swap.h"

void sw_open_file(Buffer* buf) {
    BlockFile* bf = buf->store.block_file;
    if (!bf || bf->handle >= 0 || !buf->p_swapfile) return;
    char name[DOS_PATH_MAX];
    int opened = FALSE;
    if (dos_temp_name(name, sizeof name)) {
        if (bf_open_file(bf, name) == OK) {
            // Block 0 goes out at once, so that the header can be read.
            if (bf_sync(bf, SYNC_HEADER_ONLY) == OK) opened = TRUE;
            else bf_close_file(buf, FALSE);
        } else {
            dos_remove(name);
        }
    }
    if (!opened)
        mp_error_str("Unable to open swap file for \"%s\", recovery impossible",
                     buf->name ? buf->name : "No File");
    buf->swap_allowed = FALSE;
}
