// The block file: a cache of blocks in memory in front of the swap file.
//
// Blocks in memory sit in the used list (most recently used first) and in a
// hash table by number.  A block handed out by bf_get or bf_new is locked
// (BLOCK_IN_USE) until bf_put: a locked block is never written away or
// moved.  When 'maxmem' or 'maxmemtot' is reached, the least recently used
// unlocked block is written (if changed) and its memory reused.
//
// The allocator may call bf_release_all from inside any allocation,
// including allocations made here; every allocation is therefore made while
// the lists are consistent, and a block being written or given its place
// in the file (which allocates a number translation) is locked for the
// time of it, also in bf_put, whose caller is returning the block.
#include "storage/block_file.h"

#include <cstring>

#include "core/checks.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/report.h"
#include "os/os_services.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "storage/block_layout.h"
#include "storage/line_store.h"
#include "storage/store_editor.h"
#include "util/memory.h"

BlockFileState bf_state;

// ---- lists ----

static int hash_of(int32_t number) { return (int)((uint32_t)number & (BF_HASH_SIZE - 1)); }

static void hash_insert(BlockFile* bf, Block* b) {
    // A number is in memory once.
    kez_assert(!bf_lookup(bf, b->number));
    Block** bucket = &bf->hash[hash_of(b->number)];
    b->hash_prev = nullptr;
    b->hash_next = *bucket;
    if (*bucket) (*bucket)->hash_prev = b;
    *bucket = b;
}

static void hash_remove(BlockFile* bf, Block* b) {
    kez_assert(b->hash_prev ? b->hash_prev->hash_next == b : bf->hash[hash_of(b->number)] == b);
    if (b->hash_prev) b->hash_prev->hash_next = b->hash_next;
    else bf->hash[hash_of(b->number)] = b->hash_next;
    if (b->hash_next) b->hash_next->hash_prev = b->hash_prev;
    b->hash_next = b->hash_prev = nullptr;
}

Block* bf_lookup(BlockFile* bf, int32_t number) {
    Block* b = bf->hash[hash_of(number)];
    while (b && b->number != number) b = b->hash_next;
    return b;
}

static int32_t block_bytes(BlockFile* bf, Block* b) { return (int32_t)b->page_count * bf->page_size; }

// Puts a block at the front of the used list.
static void lru_insert_front(BlockFile* bf, Block* b) {
    kez_assert(!b->lru_prev && !b->lru_next && bf->lru_first != b);
    b->lru_prev = nullptr;
    b->lru_next = bf->lru_first;
    if (bf->lru_first) bf->lru_first->lru_prev = b;
    else bf->lru_last = b;
    bf->lru_first = b;
    bf->used_pages += b->page_count;
    bf_state.total_block_memory += block_bytes(bf, b);
}

static void lru_remove(BlockFile* bf, Block* b) {
    kez_assert(b->lru_prev ? b->lru_prev->lru_next == b : bf->lru_first == b);
    kez_assert(bf->used_pages >= b->page_count && bf_state.total_block_memory >= block_bytes(bf, b));
    if (b->lru_prev) b->lru_prev->lru_next = b->lru_next;
    else bf->lru_first = b->lru_next;
    if (b->lru_next) b->lru_next->lru_prev = b->lru_prev;
    else bf->lru_last = b->lru_prev;
    b->lru_next = b->lru_prev = nullptr;
    bf->used_pages -= b->page_count;
    bf_state.total_block_memory -= block_bytes(bf, b);
}

static void free_block(Block* b) {
    mem_free(b->data);
    mem_free(b);
}

// Gives block record b new data for `page_count` pages; without the memory
// the record is freed as well and null given.
static Block* give_data(BlockFile* bf, Block* b, int page_count) {
    b->data = (char*)mem_alloc_report((int32_t)page_count * bf->page_size);
    if (!b->data) {
        mem_free(b);
        return nullptr;
    }
    b->page_count = (int16_t)page_count;
    return b;
}

// A block record with data for `page_count` pages, not in any list.
static Block* alloc_block(BlockFile* bf, int page_count) {
    Block* b = (Block*)mem_alloc_clear(sizeof(Block));
    if (!b) return nullptr;
    return give_data(bf, b, page_count);
}

// ---- opening and closing ----

int32_t bf_pages_of_size(int64_t size, int page_size) {
    if (size <= 0 || page_size <= 0) return 0;
    int64_t pages = (size + page_size - 1) / page_size;
    return pages > BF_MAX_PAGES ? BF_MAX_PAGES : (int32_t)pages;
}

static void free_names(BlockFile* bf) {
    mem_free(bf->file_name);
    mem_free(bf->full_name);
    bf->file_name = nullptr;
    bf->full_name = nullptr;
}

// Opens the file of a block file: created new for reading and writing, or
// for reading only.  A name already taken (by a file, or a link even to
// nothing) is never created over, and a link is not followed either way:
// another user may have planted it where the swap file goes.  On failure
// the block file has no file.
static int open_handle(BlockFile* bf, const char* name, int create) {
    // The names of a file the block file had before (its handle lost after
    // a failed rename) are replaced.
    char* copy = text_save(name);
    if (!copy) return FAIL;
    free_names(bf);
    bf->file_name = copy;
    bf_set_full_name(bf);
    bf_use_full_name(bf);
    int flags = create ? DOS_O_RDWR | DOS_O_CREAT | DOS_O_EXCL | DOS_O_NOFOLLOW | DOS_O_BINARY
                       : DOS_O_RDONLY | DOS_O_NOFOLLOW | DOS_O_BINARY;
    int handle = dos_open(bf->file_name, flags, 0600);
    if (handle < 0 || handle > INT16_MAX) {
        if (handle >= 0) dos_close(handle);
        free_names(bf);
        bf->handle = -1;
        return FAIL;
    }
    bf->handle = (int16_t)handle;
    bf->position = -1;
    bf->ahead_pages = 0;
    return OK;
}

void bf_set_full_name(BlockFile* bf) {
    if (!bf->file_name) return;
    char full[NAME_BUFFER_SIZE];
    os_absolute_name(bf->file_name, full, sizeof full, FALSE);
    char* copy = text_save(full);
    if (!copy) return;
    mem_free(bf->full_name);
    bf->full_name = copy;
}

void bf_use_full_name(BlockFile* bf) {
    if (!bf->full_name) return;
    char* copy = text_save(bf->full_name);
    if (!copy) return;
    mem_free(bf->file_name);
    bf->file_name = copy;
}

// The open block files, oldest first.
static BlockFile* first_open;

static void list_add(BlockFile* bf) {
    BlockFile** at = &first_open;
    while (*at) at = &(*at)->next_open;
    *at = bf;
}

static void list_remove(BlockFile* bf) {
    for (BlockFile** at = &first_open; *at; at = &(*at)->next_open)
        if (*at == bf) {
            *at = bf->next_open;
            return;
        }
}

BlockFile* bf_open(const char* name, int truncate) {
    BlockFile* bf = (BlockFile*)mem_alloc_clear(sizeof(BlockFile));
    if (!bf) return nullptr;
    bf->handle = -1;
    bf->page_size = BF_PAGE_SIZE;
    if (name && open_handle(bf, name, truncate) == FAIL) {
        mem_free(bf);
        return nullptr;
    }
    int64_t size = 0;
    bf->position = -1;
    if (bf->handle >= 0 && !truncate) size = dos_lseek(bf->handle, 0, DOS_SEEK_END);
    bf->next_positive = bf_pages_of_size(size, bf->page_size);
    bf->next_negative = -1;
    bf->negative_count = 0;
    bf->pages_in_file = bf->next_positive;
    int64_t pages = p_maxmem > 0 ? (int64_t)p_maxmem * 1024 / bf->page_size : 0;
    bf->max_used_pages = (int16_t)(pages > INT16_MAX ? INT16_MAX : pages);
    list_add(bf);
    return bf;
}

int bf_open_file(BlockFile* bf, const char* name) {
    bf->position = -1;
    if (open_handle(bf, name, TRUE) == FAIL) return FAIL;
    bf->dirty = TRUE;
    return OK;
}

static void close_handle(BlockFile* bf) {
    bf->ahead_pages = 0;
    if (bf->handle < 0) return;
    if (dos_close(bf->handle) != 0) report.error("Close error on swap file");
    bf->handle = -1;
}

void bf_close(BlockFile* bf, int delete_file) {
    if (!bf) return;
    list_remove(bf);
    close_handle(bf);
    if (delete_file && bf->file_name) dos_remove(bf->file_name);
    while (Block* b = bf->lru_first) {
        lru_remove(bf, b);
        free_block(b);
    }
    while (Block* f = bf->free_list) {
        bf->free_list = f->lru_next;
        mem_free(f);
    }
    for (int i = 0; i < BF_HASH_SIZE; ++i) {
        while (NumberTranslation* t = bf->translations[i]) {
            bf->translations[i] = t->next;
            mem_free(t);
        }
        bf->translation_tails[i] = nullptr;
    }
    free_names(bf);
    mem_free(bf->ahead);
    mem_free(bf);
}

void bf_close_file(Buffer* buf, int load_lines) {
    BlockFile* bf = buf->store.block_file;
    if (!bf || bf->handle < 0) return;
    if (load_lines) {
        // Every block must be in memory before the file goes away.
        bf_state.release_blocked = TRUE;
        for (LineNr lnum = 1; lnum <= buf->store.line_count; ++lnum) ml_get(buf, lnum, FALSE);
        bf_state.release_blocked = FALSE;
    }
    close_handle(bf);
    if (bf->file_name) {
        dos_remove(bf->file_name);
        free_names(bf);
    }
}

// ---- the free list ----

// Runs of pages of the file that no block uses any more, in the order of
// their places in the file, runs that touch joined into one (as long as
// the page count holds it).  Pages are taken from the first run large
// enough for them, so that freed pages are used again before the file
// grows, whatever the order they were freed in.

// The first page of `pages` pages taken from the first free run that has
// them, or -1 when none has.
static int32_t free_list_take(BlockFile* bf, int pages) {
    for (Block** at = &bf->free_list; *at; at = &(*at)->lru_next) {
        Block* f = *at;
        if (f->page_count < pages) continue;
        int32_t number = f->number;
        if (f->page_count == pages) {
            *at = f->lru_next;
            mem_free(f);
        } else {
            f->number += pages;
            f->page_count = (int16_t)(f->page_count - pages);
        }
        return number;
    }
    return -1;
}

static int runs_join(const Block* a, const Block* b) {
    return a->number + a->page_count == b->number && a->page_count + b->page_count <= INT16_MAX;
}

// Puts the pages of a freed block (its record, data already gone) into the
// free list at their place, joined with the runs before and after them.
static void free_list_add(BlockFile* bf, Block* b) {
    Block** at = &bf->free_list;
    Block* prev = nullptr;
    while (*at && (*at)->number < b->number) {
        prev = *at;
        at = &prev->lru_next;
    }
    Block* next = *at;
    if (prev && runs_join(prev, b)) {
        prev->page_count = (int16_t)(prev->page_count + b->page_count);
        mem_free(b);
        b = prev;
    } else {
        b->lru_next = next;
        b->lru_prev = nullptr;
        *at = b;
    }
    if (next && runs_join(b, next)) {
        b->page_count = (int16_t)(b->page_count + next->page_count);
        b->lru_next = next->lru_next;
        mem_free(next);
    }
}

// ---- writing ----

// TRUE, with the message, when no number is left for a new block of
// `pages` pages at the end of the file (or for a negative one): the 32-bit
// block numbers would wrap.
static int numbers_used_up(BlockFile* bf, int negative, int pages) {
    int used_up = negative ? bf->next_negative == INT32_MIN : bf->next_positive > BF_MAX_PAGES - pages;
    if (used_up) report.error(BF_FULL_MESSAGE);
    return used_up;
}

// Gives a negative block its place in the file: the first free run when it
// is large enough, else the end of the file.  The old number is kept for
// bf_translate.
static int assign_number(BlockFile* bf, Block* b) {
    if (b->number >= 0) return OK;
    NumberTranslation* t = (NumberTranslation*)mem_alloc_report(sizeof(NumberTranslation));
    if (!t) return FAIL;
    // Only now look at the free list: the allocation may have written other
    // blocks, which takes pages from it.
    int32_t number = free_list_take(bf, b->page_count);
    if (number < 0 && numbers_used_up(bf, FALSE, b->page_count)) {
        mem_free(t);
        return FAIL;
    }
    if (number < 0) {
        number = bf->next_positive;
        bf->next_positive += b->page_count;
    }
    t->old_number = b->number;
    t->new_number = number;
    int h = hash_of(t->old_number);
    t->next = nullptr;
    t->prev = bf->translation_tails[h];
    if (t->prev) t->prev->next = t;
    else bf->translations[h] = t;
    bf->translation_tails[h] = t;
    hash_remove(bf, b);
    b->number = number;
    hash_insert(bf, b);
    return OK;
}

// Moves the file position to `offset`; no seek when it is there already
// (blocks appended one after another are written without seeking).
static int seek_to(BlockFile* bf, int64_t offset) {
    if (offset == bf->position) return OK;
    bf->position = -1;
    if (dos_lseek(bf->handle, offset, DOS_SEEK_SET) != offset) return FAIL;
    bf->position = offset;
    return OK;
}

// Writes `pages` pages from `data` at page `number`.
static int write_pages(BlockFile* bf, int32_t number, const char* data, int pages) {
    int64_t offset = (int64_t)number * bf->page_size;
    if (seek_to(bf, offset) == FAIL) {
        report.error("Seek error in swap file write");
        return FAIL;
    }
    uint32_t size = (uint32_t)pages * (uint32_t)bf->page_size;
    bf->position = -1;
    if (number < bf->ahead_first + bf->ahead_pages && number + pages > bf->ahead_first) bf->ahead_pages = 0;
    if (dos_write(bf->handle, data, size) != (int32_t)size) {
        if (!bf_state.swap_write_error_shown) {
            bf_state.swap_write_error_shown = TRUE;
            report.error("Write error in swap file");
        }
        return FAIL;
    }
    bf->position = offset + size;
    bf_state.swap_write_error_shown = FALSE;
    if (number + pages > bf->pages_in_file) bf->pages_in_file = number + pages;
    return OK;
}

// Writes a block to the file, first giving it a place when it has none.
// Pages between the end of the file and the block are written first (from
// the blocks in memory, or as filler), so that the file has no holes.
static int write_block(BlockFile* bf, Block* b) {
    if (bf->handle < 0) return FAIL;
    // Locked while it is written: giving it a number allocates, and the
    // allocator may release blocks.
    uint8_t saved_in_use = b->flags & BLOCK_IN_USE;
    b->flags |= BLOCK_IN_USE;
    int result = OK;
    if (b->number < 0 && assign_number(bf, b) == FAIL) result = FAIL;
    while (result == OK) {
        Block* w = b;
        int32_t number = b->number;
        int pages = b->page_count;
        if (number > bf->pages_in_file) {
            number = bf->pages_in_file;
            w = bf_lookup(bf, number);
            pages = w ? w->page_count : 1;
        }
        if (write_pages(bf, number, w ? w->data : b->data, pages) == FAIL) {
            result = FAIL;
            break;
        }
        if (w) w->flags &= (uint8_t)~BLOCK_CHANGED;
        if (w == b) break;
    }
    b->flags = (uint8_t)((b->flags & ~BLOCK_IN_USE) | saved_in_use);
    return result;
}

// Writes `b` (changed and unlocked, the next to leave memory) together
// with the changed, unlocked blocks that follow it towards the front of the
// used list, as long as they go to the pages right after it: one write
// instead of many while a file being read in streams out to the swap file,
// or while the blocks of a command that changed lines one after another
// (":g/re/d") go back to their places.  The others stay in memory, no
// longer changed.
static int write_run(BlockFile* bf, Block* b) {
    static char run[BF_WRITE_RUN_PAGES * BF_PAGE_SIZE];
    if (bf->page_size != BF_PAGE_SIZE || b->page_count > BF_WRITE_RUN_PAGES) return write_block(bf, b);
    if (b->number < 0 && assign_number(bf, b) == FAIL) return FAIL;
    if (b->number > bf->pages_in_file) return write_block(bf, b);
    Block* members[BF_WRITE_RUN_PAGES];
    int count = 1;
    int pages = b->page_count;
    members[0] = b;
    memcpy(run, b->data, (size_t)pages * BF_PAGE_SIZE);
    for (Block* c = b->lru_prev; c; c = c->lru_prev) {
        if ((c->flags & BLOCK_IN_USE) || !(c->flags & BLOCK_CHANGED) ||
            pages + c->page_count > BF_WRITE_RUN_PAGES)
            break;
        // Locked while it belongs to the run: giving a number allocates,
        // and the allocator may release blocks.
        c->flags |= BLOCK_IN_USE;
        members[count++] = c;
        int32_t next = b->number + pages;
        // A block without a place gets the next one only when that is the
        // end of the file and no freed pages come first.
        if (c->number < 0 && !bf->free_list && bf->next_positive == next) assign_number(bf, c);
        if (c->number != next) {
            --count;
            c->flags &= (uint8_t)~BLOCK_IN_USE;
            break;
        }
        memcpy(run + (size_t)pages * BF_PAGE_SIZE, c->data, (size_t)c->page_count * BF_PAGE_SIZE);
        pages += c->page_count;
    }
    int result = write_pages(bf, b->number, run, pages);
    for (int i = 0; i < count; ++i) {
        if (result == OK) members[i]->flags &= (uint8_t)~BLOCK_CHANGED;
        if (i > 0) members[i]->flags &= (uint8_t)~BLOCK_IN_USE;
    }
    return result;
}

// ---- releasing ----

// When memory for blocks is used up, takes the least recently used unlocked
// block out of memory (writing it first when changed) and gives its record,
// with data for `page_count` pages, for reuse; null when nothing must or can
// be released.
static Block* release_one(BlockFile* bf, int page_count) {
    if (bf_state.release_blocked) return nullptr;
    int needed = bf->used_pages >= bf->max_used_pages ||
                 bf_state.total_block_memory / 1024 >= p_maxmemtot;
    if (needed && bf->handle < 0 && p_updatecount != 0 && bf->open_swap) bf->open_swap(bf);
    if (bf->handle < 0 || !needed) return nullptr;
    Block* b = bf->lru_last;
    while (b && (b->flags & BLOCK_IN_USE)) b = b->lru_prev;
    if (!b) return nullptr;
    if (b->flags & BLOCK_CHANGED) {
        b->flags |= BLOCK_IN_USE;  // not to be released while it is written
        int written = write_run(bf, b);
        b->flags &= (uint8_t)~BLOCK_IN_USE;
        if (written == FAIL) return nullptr;
    }
    // A locked block is never written away or reused.
    kez_assert(!(b->flags & BLOCK_IN_USE));
    lru_remove(bf, b);
    hash_remove(bf, b);
    if (b->page_count != page_count) {
        mem_free(b->data);
        return give_data(bf, b, page_count);
    }
    return b;
}

int bf_release_all() {
    if (bf_state.release_blocked) return FALSE;
    int released = FALSE;
    for (BlockFile* bf = first_open; bf; bf = bf->next_open) {
        if (!bf->open_swap) continue;
        if (bf->handle < 0) bf->open_swap(bf);
        if (bf->handle < 0) continue;
        Block* b = bf->lru_last;
        while (b) {
            if (!(b->flags & BLOCK_IN_USE) &&
                (!(b->flags & BLOCK_CHANGED) || write_block(bf, b) == OK)) {
                // Writing may have released others, never this one.
                kez_assert(bf_lookup(bf, b->number) == b);
                lru_remove(bf, b);
                hash_remove(bf, b);
                free_block(b);
                released = TRUE;
                b = bf->lru_last;
            } else {
                b = b->lru_prev;
            }
        }
    }
    return released;
}

// The allocator asks the block files for memory through this hook.
int (*mem_release_hook)(void) = bf_release_all;

// ---- getting and returning blocks ----

Block* bf_new(BlockFile* bf, int negative, int page_count) {
    Block* b = release_one(bf, page_count);
    if (!b) b = alloc_block(bf, page_count);
    if (!b) return nullptr;
    // The free list is looked at only after the allocations above, which
    // may have written blocks and so taken pages from it.
    int32_t reused = negative ? -1 : free_list_take(bf, page_count);
    if (reused >= 0) {
        b->number = reused;
    } else if (numbers_used_up(bf, negative, page_count)) {
        free_block(b);
        return nullptr;
    } else if (negative) {
        b->number = bf->next_negative--;
        ++bf->negative_count;
    } else {
        b->number = bf->next_positive;
        bf->next_positive += page_count;
    }
    b->flags = BLOCK_IN_USE | BLOCK_CHANGED;
    b->page_count = (int16_t)page_count;
    bf->dirty = TRUE;
    memset(b->data, 0, (size_t)page_count * (size_t)bf->page_size);
    lru_insert_front(bf, b);
    hash_insert(bf, b);
    return b;
}

// Reads `pages` pages at page `number` into `data`: from the pages read
// ahead when they are there, else from the file together with the pages
// that follow (up to BF_READ_AHEAD_PAGES in all), which are kept for the
// next blocks.  Null, or the error message.
static const char* read_pages(BlockFile* bf, int32_t number, char* data, int pages) {
    size_t size = (size_t)pages * (size_t)bf->page_size;
    if (bf->ahead_pages > 0 && bf->ahead_page_size == bf->page_size && number >= bf->ahead_first &&
        number + pages <= bf->ahead_first + bf->ahead_pages) {
        memcpy(data, bf->ahead + (size_t)(number - bf->ahead_base) * bf->page_size, size);
        return nullptr;
    }
    // The pages after the block, as far as the file has them.  The buffer
    // for them is allocated before the seek: an allocation may write blocks
    // and so move the file position.
    int64_t after = (int64_t)bf->pages_in_file - number - pages;
    int extra = after <= 0 ? 0 : after < BF_READ_AHEAD_PAGES - pages ? (int)after : BF_READ_AHEAD_PAGES - pages;
    if (extra > 0 && !bf->ahead) {
        bf->ahead = (char*)mem_alloc((int32_t)BF_READ_AHEAD_PAGES * bf->page_size, FALSE);
        bf->ahead_page_size = bf->page_size;
    }
    int64_t offset = (int64_t)number * bf->page_size;
    if (bf->handle < 0 || seek_to(bf, offset) == FAIL) return "Seek error in swap file read";
    bf->position = -1;
    bf->ahead_pages = 0;
    if (extra <= 0 || !bf->ahead || bf->ahead_page_size != bf->page_size) {
        if (dos_read(bf->handle, data, (uint32_t)size) != (int32_t)size) return "Read error in swap file";
        bf->position = offset + (int64_t)size;
        return nullptr;
    }
    uint32_t want = (uint32_t)(pages + extra) * (uint32_t)bf->page_size;
    int32_t got = dos_read(bf->handle, bf->ahead, want);
    if (got < (int32_t)size) return "Read error in swap file";
    bf->position = offset + got;
    memcpy(data, bf->ahead, size);
    // The block itself is in memory now: the pages after it are kept.
    bf->ahead_base = number;
    bf->ahead_first = number + pages;
    bf->ahead_pages = (int32_t)((got - (int32_t)size) / bf->page_size);
    return nullptr;
}

Block* bf_get(BlockFile* bf, int32_t number, int page_count) {
    if (number >= bf->next_positive || number <= bf->next_negative) return nullptr;
    Block* b = bf_lookup(bf, number);
    if (b) {
        lru_remove(bf, b);
        hash_remove(bf, b);
    } else {
        // Not in memory: it can only be read when it was written.
        if (number < 0 || number >= bf->pages_in_file) return nullptr;
        b = release_one(bf, page_count);
        if (!b) b = alloc_block(bf, page_count);
        if (!b) return nullptr;
        b->number = number;
        b->page_count = (int16_t)page_count;
        b->flags = 0;
        const char* error = read_pages(bf, number, b->data, page_count);
        if (error) {
            report.error(error);
            free_block(b);
            return nullptr;
        }
    }
    b->flags |= BLOCK_IN_USE;
    lru_insert_front(bf, b);
    hash_insert(bf, b);
    return b;
}

void bf_put(BlockFile* bf, Block* b, int dirty, int in_file) {
    if (!(b->flags & BLOCK_IN_USE)) report.error("block was not locked");
    if (dirty) {
        b->flags |= BLOCK_CHANGED;
        bf->dirty = TRUE;
    }
    // Still locked while it gets its place: that allocates, and the
    // allocator may write and release every unlocked block.
    b->flags |= BLOCK_IN_USE;
    if (in_file) assign_number(bf, b);
    b->flags &= (uint8_t)~BLOCK_IN_USE;
}

void bf_free(BlockFile* bf, Block* b) {
    // Only a block its caller holds is freed.
    kez_assert(b->flags & BLOCK_IN_USE);
    mem_free(b->data);
    b->data = nullptr;
    hash_remove(bf, b);
    lru_remove(bf, b);
    if (b->number < 0) {
        mem_free(b);
        --bf->negative_count;
    } else {
        // Its pages in the file wait in the free list for reuse.
        b->flags = 0;
        free_list_add(bf, b);
    }
}

// ---- syncing ----

// The order in which a sync writes blocks, so that a run killed halfway
// through a sync leaves a swap file from which no line of the previous sync
// is lost: first the blocks that go to new pages (nothing on disk refers to
// them yet), then the blocks without a place, then the header and the
// pointer blocks (root first), and the data blocks that replace their old
// contents in place last.  A pointer block written before its data block
// still lists the lines of the old block, which recovery reads with a
// warning; a data block written before its parent could lose the lines
// that a split moved to a new block.
#define SYNC_PHASES 4

static int sync_phase(const Block* b, int32_t pages_at_start) {
    if (b->number >= pages_at_start) return 0;
    if (b->number < 0) return 1;
    if (b->number <= 1) return 2;
    return block_id(b->data) == POINTER_BLOCK_ID ? 2 : 3;
}

int bf_sync(BlockFile* bf, int flags) {
    if (bf->handle < 0) {
        bf->dirty = FALSE;
        return FAIL;
    }
    int failed = FALSE;
    int stopped = FALSE;
    int32_t pages_at_start = bf->pages_in_file;
    for (int phase = 0; phase < SYNC_PHASES && !stopped; ++phase) {
        Block* b = bf->lru_last;
        while (b) {
            int write = (b->flags & BLOCK_CHANGED) &&
                        (b->number >= 0 || (flags & SYNC_INCLUDE_UNPLACED)) &&
                        (!(flags & SYNC_HEADER_ONLY) || b->number == 0) &&
                        (!failed || (b->number >= 0 && b->number < bf->pages_in_file)) &&
                        sync_phase(b, pages_at_start) == phase;
            // Within the pointer blocks the root goes first.
            if (write && phase == 2 && b->number > 1) {
                Block* root = bf_lookup(bf, 1);
                if (root && (root->flags & BLOCK_CHANGED) && !failed && write_block(bf, root) == FAIL)
                    failed = TRUE;
            }
            if (write) {
                if (write_block(bf, b) == FAIL) {
                    if (failed) {
                        stopped = TRUE;
                        break;
                    }
                    failed = TRUE;
                }
                if ((flags & SYNC_STOP_ON_KEY) && store_editor.key_available()) {
                    stopped = TRUE;
                    break;
                }
            }
            b = b->lru_prev;
        }
    }
    // A walk over the whole list leaves nothing to write; after a failure
    // the next sync does not retry at once.  Writing the header alone says
    // nothing about the other blocks.
    if (failed || (!stopped && !(flags & SYNC_HEADER_ONLY))) bf->dirty = FALSE;

    // A commit the system cannot make is a write that failed.
    if ((flags & SYNC_COMMIT) && p_swapsync && *p_swapsync) {
        int dup = dos_dup(bf->handle);
        if (dup >= 0 && dos_close(dup) != 0) {
            if (!failed && !bf_state.swap_write_error_shown) {
                bf_state.swap_write_error_shown = TRUE;
                report.error("Write error in swap file");
            }
            failed = TRUE;
        }
    }
    return failed ? FAIL : OK;
}

// ---- number translations ----

int32_t bf_translate(BlockFile* bf, int32_t old_number) {
    // A block that still has this number in memory has not been given a
    // place (negative numbers are never used twice): no need to search.
    if (bf_lookup(bf, old_number)) return old_number;
    int h = hash_of(old_number);
    NumberTranslation* t = bf->translations[h];
    while (t && t->old_number != old_number) t = t->next;
    if (!t) return old_number;
    --bf->negative_count;
    if (t->prev) t->prev->next = t->next;
    else bf->translations[h] = t->next;
    if (t->next) t->next->prev = t->prev;
    else bf->translation_tails[h] = t->prev;
    int32_t number = t->new_number;
    mem_free(t);
    return number;
}

int bf_need_translation(BlockFile* bf) {
    return bf->file_name != nullptr && bf->negative_count > 0 ? TRUE : FALSE;
}
