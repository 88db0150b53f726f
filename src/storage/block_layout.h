// The on-disk layout of the blocks of a swap file, and the small accessors
// every reader and writer of those blocks goes through.
//
// All numbers of data and pointer blocks are in the machine's byte order;
// the 4-byte numbers of the header (block 0) are least significant byte
// first.  Fields are read and written through memcpy: pointer entries are
// not aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- data blocks ----

#define DATA_BLOCK_ID 0x6461        // 'd' 'a'
#define DATA_HEADER_SIZE 12         // id, free, text_start, text_end, line_count
#define DATA_INDEX_MASK 0x7FFF      // offset of a line's text in its block
#define DATA_MARKED 0x8000          // the line's `marked` flag

// The header of a data block; its index of line offsets follows it, the
// text of the lines fills the block from its end backwards.
struct DataHeader {
    uint16_t id;
    uint16_t free;          // bytes between the end of the index and text_start
    uint16_t text_start;    // the text of the block's last line
    uint16_t text_end;      // page count * page size
    int32_t line_count;
};
static_assert(sizeof(DataHeader) == DATA_HEADER_SIZE, "data block header is 12 bytes");
static_assert(offsetof(DataHeader, text_end) == 6 && offsetof(DataHeader, line_count) == 8,
              "data block header fields at their offsets");

// ---- pointer blocks ----

#define POINTER_BLOCK_ID 0x7074     // 'p' 't'
#define POINTER_HEADER_SIZE 6       // id, count, capacity
#define POINTER_ENTRY_SIZE 14       // block_number, line_count, old_first_line, page_count
// Offsets within a pointer block and within one of its entries.
#define POINTER_COUNT_OFFSET 2
#define POINTER_CAPACITY_OFFSET 4
#define ENTRY_BLOCK_OFFSET 0
#define ENTRY_LINES_OFFSET 4
#define ENTRY_OLD_LINE_OFFSET 8
#define ENTRY_PAGES_OFFSET 12

// ---- the swap-file header (block 0) ----

#define HEADER_VERSION_OFFSET 2
#define HEADER_VERSION_SIZE 10
#define HEADER_PAGE_SIZE_OFFSET 12
#define HEADER_MTIME_OFFSET 16
#define HEADER_INODE_OFFSET 20
#define HEADER_PID_OFFSET 24
#define HEADER_USER_NAME_OFFSET 28
#define HEADER_USER_NAME_SIZE 40
#define HEADER_HOST_NAME_OFFSET 68
#define HEADER_HOST_NAME_SIZE 40
#define HEADER_FILE_NAME_OFFSET 108
#define HEADER_FILE_NAME_SIZE 900
#define HEADER_MODIFIED_OFFSET 1007  // last byte of the file-name field
#define HEADER_MODIFIED 0x55
#define HEADER_MAGIC_LONG_OFFSET 1008
#define HEADER_MAGIC_INT_OFFSET 1012
#define HEADER_MAGIC_SHORT_OFFSET 1014
#define HEADER_MAGIC_CHAR_OFFSET 1016
#define HEADER_SIZE 1017
#define HEADER_MAGIC_LONG 0x30313233
#define HEADER_MAGIC_INT 0x2223
#define HEADER_MAGIC_SHORT 0x1213
#define HEADER_MAGIC_CHAR 0x55
// After the header, in the rest of block 0: the first letter of the buffer's
// 'fileformat' ("u", "d", "m"), so that a recovered file keeps its line
// ends; 0 in a swap file that does not record it.
#define HEADER_FORMAT_OFFSET HEADER_SIZE

// ---- reading and writing the fields ----

inline uint16_t block_get16(const char* p) {
    uint16_t v;
    memcpy(&v, p, sizeof v);
    return v;
}
inline void block_put16(char* p, uint16_t v) { memcpy(p, &v, sizeof v); }
inline int32_t block_get32(const char* p) {
    int32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}
inline void block_put32(char* p, int32_t v) { memcpy(p, &v, sizeof v); }

// The id that starts every data and pointer block.
inline uint16_t block_id(const char* d) { return block_get16(d); }

// Data blocks: the header fields a reader of an old swap file checks, and
// the offset of line i's text (its `marked` flag masked off).
inline uint16_t data_text_end(const char* d) { return block_get16(d + offsetof(DataHeader, text_end)); }
inline int32_t data_line_count(const char* d) { return block_get32(d + offsetof(DataHeader, line_count)); }
inline uint16_t data_line_offset(const char* d, int i) {
    return block_get16(d + DATA_HEADER_SIZE + 2 * i) & DATA_INDEX_MASK;
}

// Pointer blocks: id, count and capacity, then the entries.
inline int pointer_count(const char* d) { return block_get16(d + POINTER_COUNT_OFFSET); }
inline void set_pointer_count(char* d, int n) { block_put16(d + POINTER_COUNT_OFFSET, (uint16_t)n); }
inline int pointer_capacity(const char* d) { return block_get16(d + POINTER_CAPACITY_OFFSET); }
// How many entries `bytes` bytes of pointer block hold.
inline int pointer_entries_fit(int32_t bytes) {
    return (int)((bytes - POINTER_HEADER_SIZE) / POINTER_ENTRY_SIZE);
}

// Entry i of a pointer block: the child block, the lines under it, the
// child's first line when the entry was set (for recovery), and the child's
// page count.
inline char* entry_at(char* d, int i) { return d + POINTER_HEADER_SIZE + POINTER_ENTRY_SIZE * i; }
inline const char* entry_at(const char* d, int i) {
    return d + POINTER_HEADER_SIZE + POINTER_ENTRY_SIZE * i;
}
inline int32_t entry_block(const char* d, int i) { return block_get32(entry_at(d, i) + ENTRY_BLOCK_OFFSET); }
inline int32_t entry_lines(const char* d, int i) { return block_get32(entry_at(d, i) + ENTRY_LINES_OFFSET); }
inline int32_t entry_old_line(const char* d, int i) {
    return block_get32(entry_at(d, i) + ENTRY_OLD_LINE_OFFSET);
}
// The page count as stored: a reader of an old file treats 0 as one page.
inline int16_t entry_pages(const char* d, int i) {
    return (int16_t)block_get16(entry_at(d, i) + ENTRY_PAGES_OFFSET);
}

inline void set_entry_block(char* d, int i, int32_t block) {
    block_put32(entry_at(d, i) + ENTRY_BLOCK_OFFSET, block);
}
inline void set_entry_lines(char* d, int i, int32_t lines) {
    block_put32(entry_at(d, i) + ENTRY_LINES_OFFSET, lines);
}
inline void set_entry(char* d, int i, int32_t block, int32_t lines, int32_t old_line, int pages) {
    char* e = entry_at(d, i);
    block_put32(e + ENTRY_BLOCK_OFFSET, block);
    block_put32(e + ENTRY_LINES_OFFSET, lines);
    block_put32(e + ENTRY_OLD_LINE_OFFSET, old_line);
    block_put16(e + ENTRY_PAGES_OFFSET, (uint16_t)pages);
}
