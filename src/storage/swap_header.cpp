// The swap-file header (block 0): who wrote the swap file, for which file,
// and whether the buffer has unsaved changes.
#include <cstring>

#include "core/globals.h"
#include "core/records.h"
#include "core/report.h"
#include "os/os_services.h"
#include "platform/dos/dos_file.h"
#include "storage/block_file.h"
#include "storage/block_layout.h"
#include "storage/line_store.h"
#include "storage/store_editor.h"
#include "storage/swap.h"

// The header's 4-byte numbers are written least significant byte first,
// whatever the machine.
static void put_le32(char* p, int32_t value) {
    // Casting to unsigned keeps the shifts defined for negative values; 0x01020304 is stored as
    // the bytes 04 03 02 01.
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; ++i) p[i] = (char)((v >> (8 * i)) & 0xFF);
}

// Writes the file-name field and the file time, leaving the field's last byte alone; a name is cut
// to HEADER_FILE_NAME_SIZE - 2 bytes.
void ml_header_set_file(Buffer* buf, char* header) {
    char* name = header + HEADER_FILE_NAME_OFFSET;
    // The last byte of the field is the `modified` flag; the name always
    // keeps a NUL before it.
    memset(name, 0, HEADER_FILE_NAME_SIZE - 1);
    if (buf->full_name) {
        size_t len = strlen(buf->full_name);
        if (len > HEADER_FILE_NAME_SIZE - 2) len = HEADER_FILE_NAME_SIZE - 2;
        memcpy(name, buf->full_name, len);
    }
    // Re-reads the file's time and size, so the buffer's recorded stamp and the header's time
    // agree.
    ml_stamp_file(buf, buf->full_name);
    put_le32(header + HEADER_MTIME_OFFSET, buf->file_time);
}

void ml_stamp_file(Buffer* buf, const char* name) {
    int32_t mtime = 0, nsec = 0;
    int64_t size = 0;
    // A null name or a failed stat records zero for the time, nanoseconds and size.
    if (!name || !dos_stat_stamp(name, &mtime, &nsec, &size)) mtime = nsec = 0, size = 0;
    buf->file_time = buf->file_time_read = mtime;
    buf->file_time_nsec = buf->file_time_read_nsec = nsec;
    buf->file_size = buf->file_size_read = size;
}

// TRUE when the file cannot be stat'd, or its time, nanoseconds or size differ from the values
// last read.
int ml_file_differs(const Buffer* buf, const char* name) {
    int32_t mtime, nsec;
    int64_t size;
    if (!dos_stat_stamp(name, &mtime, &nsec, &size)) return TRUE;
    return mtime != buf->file_time_read || nsec != buf->file_time_read_nsec || size != buf->file_size_read;
}

// Only 'u', 'd' or 'm' is recorded; a null or other format gives 0.
static char format_letter(const Buffer* buf) {
    const char* ff = buf->p_fileformat;
    return ff && (*ff == 'u' || *ff == 'd' || *ff == 'm') ? *ff : 0;
}

// Builds the whole header in one pass. Most fields are written to fixed-size fields that end in a
// NUL. The magic numbers are written in the machine's own byte order.
void ml_header_fill(Buffer* buf, char* header) {
    header[0] = 'b';
    header[1] = '0';
    char* version = header + HEADER_VERSION_OFFSET;
    memset(version, 0, HEADER_VERSION_SIZE);
    strncpy(version, "KEZ ", HEADER_VERSION_SIZE);
    // The 4 characters of "KEZ " plus at most HEADER_VERSION_SIZE - 5 more, plus the NUL that
    // strncat adds, still fit in the field.
    strncat(version, version_short, HEADER_VERSION_SIZE - 5);
    put_le32(header + HEADER_PAGE_SIZE_OFFSET, BF_PAGE_SIZE);
    put_le32(header + HEADER_INODE_OFFSET, 0);
    put_le32(header + HEADER_PID_OFFSET, os_process_id());
    char* user = header + HEADER_USER_NAME_OFFSET;
    memset(user, 0, HEADER_USER_NAME_SIZE);
    os_user_name(user);
    // Forces a NUL in case the user name fills the whole field.
    user[HEADER_USER_NAME_SIZE - 1] = 0;
    char* host = header + HEADER_HOST_NAME_OFFSET;
    memset(host, 0, HEADER_HOST_NAME_SIZE);
    os_host_name(host, HEADER_HOST_NAME_SIZE);  // cut to 39 characters
    ml_header_set_file(buf, header);
    header[HEADER_MODIFIED_OFFSET] = buf->changed ? (char)HEADER_MODIFIED : 0;
    // These are copied in native order, unlike the little-endian numbers, so a reader with another
    // byte order or other integer sizes sees them differ in sw_header_is_foreign.
    int32_t magic_long = HEADER_MAGIC_LONG;
    int16_t magic_int = HEADER_MAGIC_INT;
    int16_t magic_short = HEADER_MAGIC_SHORT;
    memcpy(header + HEADER_MAGIC_LONG_OFFSET, &magic_long, 4);
    memcpy(header + HEADER_MAGIC_INT_OFFSET, &magic_int, 2);
    memcpy(header + HEADER_MAGIC_SHORT_OFFSET, &magic_short, 2);
    header[HEADER_MAGIC_CHAR_OFFSET] = (char)HEADER_MAGIC_CHAR;
    header[HEADER_FORMAT_OFFSET] = format_letter(buf);
}

// Marks block 0 changed only when the stored letter differs; the next sync writes it. This does
// nothing if block 0 is not in memory.
void ml_header_set_format(Buffer* buf) {
    BlockFile* bf = buf->store.block_file;
    if (!bf) return;
    Block* b = bf_lookup(bf, 0);
    if (!b || b->data[HEADER_FORMAT_OFFSET] == format_letter(buf)) return;
    b->data[HEADER_FORMAT_OFFSET] = format_letter(buf);
    b->flags |= BLOCK_CHANGED;
    bf->dirty = TRUE;
}

void ml_set_modified(Buffer* buf, int modified) {
    BlockFile* bf = buf->store.block_file;
    if (!bf) return;
    Block* b = bf_lookup(bf, 0);
    if (!b) return;
    b->data[HEADER_MODIFIED_OFFSET] = modified ? (char)HEADER_MODIFIED : 0;
    b->data[HEADER_FORMAT_OFFSET] = format_letter(buf);
    b->flags |= BLOCK_CHANGED;
    bf->dirty = TRUE;
    // The header goes to disk at once, so the swap file shows right away whether there are unsaved
    // changes.
    bf_sync(bf, SYNC_HEADER_ONLY);
}

void ml_timestamp(Buffer* buf) {
    BlockFile* bf = buf->store.block_file;
    if (!bf) return;
    // bf_get locks block 0; each path below releases it with bf_put.
    Block* b = bf_get(bf, 0, 1);
    if (!b) return;
    if (b->data[0] != 'b' || b->data[1] != '0') {
        report.error("ml_timestamp: Didn't get block 0??");
        bf_put(bf, b, FALSE, FALSE);
        return;
    }
    ml_header_set_file(buf, b->data);
    bf_put(bf, b, TRUE, FALSE);
    // Writes to disk only when the swap file is open; otherwise the changed block waits.
    if (bf->handle >= 0) bf_sync(bf, SYNC_HEADER_ONLY);
}

static int32_t get_le(const char* p, int n) {
    uint32_t v = 0;
    // Reads from the highest byte down: the bytes 04 03 02 01 give 0x01020304.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | (uint8_t)p[i];
    return (int32_t)v;
}

int sw_header_is_foreign(const char* header) {
    int32_t magic_long;
    int16_t magic_int, magic_short;
    memcpy(&magic_long, header + HEADER_MAGIC_LONG_OFFSET, 4);
    memcpy(&magic_int, header + HEADER_MAGIC_INT_OFFSET, 2);
    memcpy(&magic_short, header + HEADER_MAGIC_SHORT_OFFSET, 2);
    return magic_long != HEADER_MAGIC_LONG || magic_int != HEADER_MAGIC_INT ||
           magic_short != HEADER_MAGIC_SHORT || (uint8_t)header[HEADER_MAGIC_CHAR_OFFSET] != HEADER_MAGIC_CHAR;
}

int32_t sw_header_number(const char* header, int offset) { return get_le(header + offset, 4); }
