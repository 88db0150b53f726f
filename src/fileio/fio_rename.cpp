// Moving a file to another name; where the system cannot rename it (another
// drive), it is copied and the original removed.
#include <cstring>

#include "display/message.h"
#include "fileio/fileio.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "util/memory.h"

#define COPY_PIECE 8192

const char* fio_copy_file(const char* source, const char* target, int into_existing, const char** shown) {
    int in = dos_open(source, DOS_O_RDONLY | DOS_O_BINARY, 0);
    if (in < 0) return "";
    int mode = into_existing ? DOS_O_TRUNC : DOS_O_EXCL;
    // A new copy has the source's permission bits (and group) before the
    // first byte arrives: a private file's copy is never readable by others.
    int out = dos_open(target, DOS_O_WRONLY | DOS_O_CREAT | mode | DOS_O_BINARY,
                       dos_create_mode(dos_get_attributes(source)));
    if (out < 0) {
        dos_close(in);
        return "";
    }
    if (!into_existing) dos_copy_group(in, out);
    char* piece = (char*)mem_alloc_report(COPY_PIECE);
    const char* failed = piece ? nullptr : "";
    while (!failed) {
        int32_t n = dos_read(in, piece, COPY_PIECE);
        if (n < 0) {
            failed = "reading";
            *shown = source;
        }
        if (n <= 0) break;
        if (dos_write(out, piece, (uint32_t)n) != n) failed = "writing to";
    }
    mem_free(piece);
    dos_close(in);
    if (dos_close(out) != 0 && !failed) failed = "closing";
    return failed;
}

int fio_rename(const char* source, const char* target) {
    size_t n = strlen(source);
    if (n == strlen(target) && path_names_equal(source, target, (int)n)) return 0;
    DosStat st;
    if (!dos_stat(source, &st)) return -1;
    dos_remove(target);
    if (dos_rename(source, target) == 0) return 0;
    const char* shown = target;
    const char* failed = fio_copy_file(source, target, FALSE, &shown);
    if (failed) {
        int error = os_last_error();
        if (*failed) {
            char text[NAME_BUFFER_SIZE + 40];
            snprintf(text, sizeof text, "Error %s '%s'", failed, shown);
            fio_error_reason(text, error);
        }
        // A half copy is no copy.
        dos_remove(target);
        return -1;
    }
    dos_remove(source);
    return 0;
}
