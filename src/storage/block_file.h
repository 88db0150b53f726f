// The block file: blocks of a buffer's text, cached in memory and paged
// through the swap file.
//
// A block is one page or a run of consecutive pages; block n starts at byte
// n * page size of the file.  Blocks that have no place in the file yet get
// negative numbers; the first time such a block must be written it gets a
// place, and the old and new numbers are kept in a translation table until
// the line store corrects its references (bf_translate).
#pragma once

#include "core/types.h"

struct Buffer;

#define BF_PAGE_SIZE 4096    // page size of every block file the editor creates
#define BF_HASH_SIZE 64      // buckets of the block and translation tables
// Block numbers are 32-bit in the blocks that refer to them (the entries of
// pointer blocks): the file ends at this page, 8 TB with 4096-byte pages.
// A block that would reach past it is refused with BF_FULL_MESSAGE.
#define BF_MAX_PAGES INT32_MAX
#define BF_FULL_MESSAGE "Swap file full: block numbers end at 8 TB"

// Block flags.
#define BLOCK_CHANGED 1      // changed since it was last written
#define BLOCK_IN_USE 2       // handed out by bf_get/bf_new, not yet returned

// bf_sync flags.
#define SYNC_INCLUDE_UNPLACED 1  // also write blocks with negative numbers
#define SYNC_STOP_ON_KEY 2       // stop as soon as a typed key is waiting
#define SYNC_COMMIT 4            // make the system commit the file ('swapsync')
#define SYNC_HEADER_ONLY 8       // write only block 0

struct Block {
    Block* lru_next;        // used list (towards the least recently used), or free list
    Block* lru_prev;
    Block* hash_next;
    Block* hash_prev;
    int32_t number;
    char* data;             // page_count * page size bytes; null in the free list
    int16_t page_count;
    uint8_t flags;          // BLOCK_ bits
};

struct NumberTranslation {
    NumberTranslation* next;
    NumberTranslation* prev;
    int32_t old_number;     // the negative number
    int32_t new_number;     // its place in the file
};

// Pages of changed blocks that follow each other in the file written
// together when the oldest of them leaves memory.
#define BF_WRITE_RUN_PAGES 32

// Pages read from the swap file at once after a block that is not in
// memory, kept for the blocks that follow it.
#define BF_READ_AHEAD_PAGES 32

struct BlockFile {
    char* file_name;        // the swap file's name; null when there is no file
    char* full_name;        // its full path
    int16_t handle;         // -1 for none
    Block* free_list;       // runs of pages in the file no longer used, by place, touching runs joined
    Block* lru_first;       // used list: blocks in memory, most recently used first
    Block* lru_last;
    int32_t used_pages;     // pages held by the blocks in the used list
    int16_t max_used_pages; // 'maxmem' * 1024 / page size
    Block* hash[BF_HASH_SIZE];
    NumberTranslation* translations[BF_HASH_SIZE];
    // The last translation of each bucket: new ones go at the end, so that
    // translations used in the order they were made (the blocks of a file
    // read in, written out and then walked in line order) are found first.
    NumberTranslation* translation_tails[BF_HASH_SIZE];
    int32_t next_positive;  // number of the next block appended to the file
    int32_t next_negative;  // number of the next block without a place
    int32_t negative_count; // negative blocks whose translation is not consumed
    int32_t pages_in_file;  // pages actually present in the file
    int16_t page_size;
    int16_t dirty;          // some block may need writing
    int64_t position;       // the handle's file position, -1 when not known
    // The pages that followed the last block read from the file, read with
    // it (blocks are mostly read back in the order they were written):
    // pages ahead_first .. ahead_first + ahead_pages - 1 as they are in the
    // file.  A write to any of them, or another handle, drops them.
    char* ahead;            // BF_READ_AHEAD_PAGES pages of ahead_page_size, or null
    int32_t ahead_base;     // the page `ahead` starts with
    int32_t ahead_first;
    int32_t ahead_pages;    // 0 when nothing is read ahead
    int16_t ahead_page_size;
    // Called when memory must be released and there is no swap file yet: a
    // buffer's block file gets its swap file there (when the buffer may
    // have one). Set with `owner` by the line store; null for block files
    // of no buffer, which are never asked to release memory.
    void (*open_swap)(BlockFile* bf);
    void* owner;
    BlockFile* next_open;   // the open block files, oldest first
};

// What the block files share. `core_reset` does not reset it: the memory
// count follows the blocks alive, which the buffers' freeing gives back.
struct BlockFileState {
    // Bytes held in the used lists of all block files together (64-bit: with
    // a large 'maxmemtot' many buffers together may hold more than 2 GB).
    int64_t total_block_memory;
    int16_t release_blocked;      // while set no block is released (all lines are being read into memory)
    // "Write error in swap file" was given and is not repeated until a write
    // succeeds or keys are read again.
    int16_t swap_write_error_shown;
};

extern BlockFileState bf_state;

// A new block file; with a name the file is opened: created for reading and
// writing when `truncate` is set (it must not exist yet), else for reading
// only; a symbolic link at the name is not followed.
BlockFile* bf_open(const char* name, int truncate);
// Creates the file for a block file that has none.
int bf_open_file(BlockFile* bf, const char* name);
// Closes the file (removing it when asked) and frees everything.
void bf_close(BlockFile* bf, int delete_file);
// Closes and removes the buffer's swap file but keeps its blocks in memory;
// with load_lines every line is first read into memory.
void bf_close_file(Buffer* buf, int load_lines);

// A new block, locked, dirty and filled with zero bytes; null on failure.
Block* bf_new(BlockFile* bf, int negative, int page_count);
// The block with that number, locked; null when there is none or it cannot
// be read.
Block* bf_get(BlockFile* bf, int32_t number, int page_count);
// Unlocks a block; `dirty`: it was changed; `in_file`: give it a place in
// the file now.
void bf_put(BlockFile* bf, Block* block, int dirty, int in_file);
// Forgets a block; its pages in the file are reused later.
void bf_free(BlockFile* bf, Block* block);
// Writes changed blocks to the file (SYNC_ flags); OK or FAIL.
int bf_sync(BlockFile* bf, int flags);
// The block with that number when it is in memory (not locked by this).
Block* bf_lookup(BlockFile* bf, int32_t number);

// Write unlocked blocks of every block file to their swap files and release
// their memory; TRUE when anything was released.
int bf_release_all();

// The place a negative block got in the file (the translation is consumed),
// or the old number when there is none.
int32_t bf_translate(BlockFile* bf, int32_t old_number);
// TRUE when the block file has a file and negative blocks are pending.
int bf_need_translation(BlockFile* bf);

// The pages a file of `size` bytes takes, rounded up (at most BF_MAX_PAGES).
int32_t bf_pages_of_size(int64_t size, int page_size);

// full_name from file_name; file_name replaced by the full path.
void bf_set_full_name(BlockFile* bf);
void bf_use_full_name(BlockFile* bf);
