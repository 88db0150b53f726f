// The line store of a buffer: its lines in a tree of blocks of the block file.
#pragma once

#include "util/types.h"

struct BlockFile;
struct Buffer;
struct Block;

#define LS_EMPTY_BUFFER 1
#define LS_COPY_CHANGED 2
#define LS_BLOCK_CHANGED 4
#define LS_BLOCK_NEEDS_PLACE 8

struct PathEntry {
    int32_t block_number;
    LineNr low;
    LineNr high;
    int16_t index;
};

struct LineStore {
    LineNr line_count;          // an empty buffer has 1 (empty) line
    BlockFile* block_file;      // null: the buffer is not loaded
    int16_t flags;              // LS_ bits
    PathEntry* path;            // pointer blocks from the root to the locked data block
    int16_t path_top;
    int16_t path_size;
    LineNr cached_lnum;         // 0: no cached line
    char* cached_line;
    Block* locked_block;
    LineNr locked_first_line;
    LineNr locked_last_line;
    int16_t locked_uncounted;
};

struct Buffer;

// Closes a buffer's block file, deleting its swap file when asked.
void ml_discard(Buffer* buf, int delete_swap);
// Closes the line stores of all buffers.
void ml_discard_all(int delete_swap);

// The text of line lnum of buf; valid until the next line-store call for buf.
char* ml_get(Buffer* buf, LineNr lnum, int will_change);
