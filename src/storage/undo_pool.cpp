// The undo pool: each buffer's private allocator for its undo history.
//
// Saving a change copies lines one by one; the pool keeps those copies, the
// entries and the steps in chunks taken from the editor's allocator, so that
// a saved line does not cost a system allocation, and the whole history goes
// back at once when it is cleared.
//
// Layout.  A chunk is a header, its pieces one after the other, and an end
// marker (a piece header of size 0).  Every piece starts with a PieceHead
// giving its own size and the size of the piece just before it in the
// chunk, so both neighbours of a piece are found without a search; the data
// that callers get follows the header, aligned for pointers.  Sizes are
// multiples of PIECE_ALIGN, which leaves bit 0 free for the "free" flag.
//
// Free pieces.  A piece given back is merged at once with a free neighbour
// on either side.  Free pieces up to SMALL_MAX bytes are kept in one list
// per size, larger ones in one list per power of two; a request takes the
// first piece of the smallest non-empty list whose pieces are all large
// enough (a bit per list tells which lists have pieces), after looking at a
// few pieces of the list of its own power of two, and a piece is split when
// enough would remain for another piece.  So the cost of a request does not
// grow with the number of holes that saving and undoing many lines leave
// between the pieces still in use.  When nothing fits, a new chunk is added
// (CHUNK_SIZE bytes, or the request alone when it is large) and put on the
// lists through the ordinary free operation.
//
// Taking a chunk from the allocator may make the block files write and
// release blocks; nothing here points into a block, so the pool is
// consistent at every allocation.
#include <cstring>

#include "core/checks.h"
#include "core/records.h"
#include "storage/line_store.h"
#include "storage/undo_private.h"
#include "util/memory.h"

#define PIECE_ALIGN 8
#define PIECE_FREE 1u
#define CHUNK_SIZE 2048     // bytes of pieces in an ordinary chunk
#define CHUNK_OWN_SIZE 512  // a request this large gets a chunk of its own
#define SMALL_MAX 512       // the largest piece kept in a list of its own size

struct PieceHead {
    uint32_t size;          // bytes of the piece, header included; bit 0: free
    uint32_t prev_size;     // size of the piece just before it in the chunk; 0 for the first
};

// A free piece.
struct UndoPiece {
    PieceHead head;
    UndoPiece* next;        // the list of its size
    UndoPiece* prev;
};

struct UndoChunk {
    UndoChunk* next;        // the pool's next chunk
    UndoChunk* prev;        // the pool's chunk before it; null for the first
    int64_t size;           // bytes of pieces, without the end marker
};

#define MIN_PIECE ((uint32_t)sizeof(UndoPiece))
#define SMALL_LISTS ((SMALL_MAX - MIN_PIECE) / PIECE_ALIGN + 1)
#define LARGE_LISTS 32      // list k: pieces of 2^k to 2^(k+1) - 1 bytes
#define LARGE_LOOK 8        // pieces of a request's own large list looked at

struct UndoPool {
    UndoChunk* chunks;
    uint64_t small_non_empty;               // bit i: small_lists[i] has pieces
    uint32_t large_non_empty;               // bit k: large_lists[k] has pieces
    UndoPiece* small_lists[SMALL_LISTS];    // one size each, up to SMALL_MAX
    UndoPiece* large_lists[LARGE_LISTS];    // one power of two each
};

static_assert(sizeof(PieceHead) == PIECE_ALIGN, "data must follow the header aligned");
static_assert(sizeof(UndoChunk) % PIECE_ALIGN == 0, "pieces must start aligned");
static_assert(MIN_PIECE % PIECE_ALIGN == 0, "the smallest piece is a whole number of units");
static_assert(SMALL_LISTS <= 64, "one bit per list");

static uint32_t size_of(const PieceHead* h) { return h->size & ~PIECE_FREE; }
static int is_free(const PieceHead* h) { return (h->size & PIECE_FREE) != 0; }
static PieceHead* head_of(void* data) { return (PieceHead*)((char*)data - sizeof(PieceHead)); }
static void* data_of(PieceHead* h) { return (char*)h + sizeof(PieceHead); }
static PieceHead* next_piece(PieceHead* h) { return (PieceHead*)((char*)h + size_of(h)); }
static PieceHead* prev_piece(PieceHead* h) {
    return h->prev_size ? (PieceHead*)((char*)h - h->prev_size) : nullptr;
}

static unsigned small_list_of(uint32_t size) { return (size - MIN_PIECE) / PIECE_ALIGN; }
static unsigned large_list_of(uint32_t size) { return 31u - (unsigned)__builtin_clz(size); }

// ---- the free lists ----

// The list a free piece of `size` bytes is kept in.
static UndoPiece** list_for(UndoPool* pool, uint32_t size) {
    return size <= SMALL_MAX ? &pool->small_lists[small_list_of(size)] : &pool->large_lists[large_list_of(size)];
}

// The bit of that list: set when it has pieces.
static void note_list(UndoPool* pool, uint32_t size, int has_pieces) {
    if (size <= SMALL_MAX) {
        uint64_t bit = 1ull << small_list_of(size);
        pool->small_non_empty = has_pieces ? pool->small_non_empty | bit : pool->small_non_empty & ~bit;
    } else {
        uint32_t bit = 1u << large_list_of(size);
        pool->large_non_empty = has_pieces ? pool->large_non_empty | bit : pool->large_non_empty & ~bit;
    }
}

static void unlink_free(UndoPool* pool, UndoPiece* p) {
    uint32_t size = size_of(&p->head);
    UndoPiece** list = list_for(pool, size);
    kez_assert(is_free(&p->head) && (p->prev ? p->prev->next == p : *list == p));
    if (p->prev) p->prev->next = p->next;
    else *list = p->next;
    if (p->next) p->next->prev = p->prev;
    if (!*list) note_list(pool, size, FALSE);
}

// Marks a piece free with its size and puts it first in its list.
static void link_free(UndoPool* pool, PieceHead* h, uint32_t size) {
    kez_assert(size >= MIN_PIECE && size % PIECE_ALIGN == 0);
    h->size = size | PIECE_FREE;
    next_piece(h)->prev_size = size;
    UndoPiece** list = list_for(pool, size);
    UndoPiece* p = (UndoPiece*)h;
    p->prev = nullptr;
    p->next = *list;
    if (p->next) p->next->prev = p;
    *list = p;
    note_list(pool, size, TRUE);
}

// ---- giving back ----

void u_pool_free(Buffer* buf, void* data) {
    if (!data) return;
    UndoPool* pool = buf->undo_pool;
    PieceHead* h = head_of(data);
    // A piece in use, given back once; its neighbours know its size.
    kez_assert(!is_free(h) && h->size != 0 && next_piece(h)->prev_size == size_of(h));
    uint32_t size = size_of(h);
    PieceHead* after = next_piece(h);
    if (is_free(after)) {
        unlink_free(pool, (UndoPiece*)after);
        size += size_of(after);
    }
    PieceHead* before = prev_piece(h);
    if (before && is_free(before)) {
        unlink_free(pool, (UndoPiece*)before);
        size += size_of(before);
        h = before;
    }
    // A chunk made for one large piece goes back to the allocator when the
    // piece is given back: such pieces (the texts of many saved lines) are
    // seldom the size of the next large request, and kept they would only
    // make the pool grow.
    UndoChunk* chunk = (UndoChunk*)h - 1;
    if (h->prev_size == 0 && next_piece(h)->size == 0 && size > CHUNK_SIZE &&
        (int64_t)size == chunk->size && pool->chunks) {
        if (chunk->prev) chunk->prev->next = chunk->next;
        else pool->chunks = chunk->next;
        if (chunk->next) chunk->next->prev = chunk->prev;
        mem_free(chunk);
        return;
    }
    link_free(pool, h, size);
}

// ---- handing out ----

// Adds a chunk with room for a piece of `need` bytes; FAIL without memory.
static int add_chunk(Buffer* buf, uint32_t need) {
    uint32_t size = need >= CHUNK_OWN_SIZE ? need : CHUNK_SIZE;
    UndoChunk* chunk =
        (UndoChunk*)mem_alloc((int32_t)(sizeof(UndoChunk) + size + sizeof(PieceHead)), FALSE);
    if (!chunk) return FAIL;
    UndoPool* pool = buf->undo_pool;
    chunk->size = size;
    chunk->next = pool->chunks;
    chunk->prev = nullptr;
    if (pool->chunks) pool->chunks->prev = chunk;
    pool->chunks = chunk;
    PieceHead* first = (PieceHead*)(chunk + 1);
    PieceHead* end = (PieceHead*)((char*)first + size);
    end->size = 0;  // the end marker: never free
    end->prev_size = size;
    first->size = size;
    first->prev_size = 0;
    link_free(pool, first, size);
    return OK;
}

// A piece of at least `need` bytes: the first of the smallest list of
// pieces that are all large enough; for a large request a piece of its own
// power of two's list when one of the first LARGE_LOOK fits. Null when no
// piece is found (the request gets a chunk).
static UndoPiece* find_free(UndoPool* pool, uint32_t need) {
    if (need <= SMALL_MAX) {
        uint64_t lists = pool->small_non_empty >> small_list_of(need) << small_list_of(need);
        if (lists) return pool->small_lists[__builtin_ctzll(lists)];
        // Every large piece is large enough.
        if (pool->large_non_empty) return pool->large_lists[__builtin_ctz(pool->large_non_empty)];
        return nullptr;
    }
    unsigned k = large_list_of(need);
    int looked = 0;
    for (UndoPiece* p = pool->large_lists[k]; p && looked < LARGE_LOOK; p = p->next, ++looked)
        if (size_of(&p->head) >= need) return p;
    // Every piece of a larger power of two is large enough.
    uint32_t larger = k + 1 < LARGE_LISTS ? pool->large_non_empty >> (k + 1) << (k + 1) : 0;
    return larger ? pool->large_lists[__builtin_ctz(larger)] : nullptr;
}

// Takes `need` bytes from the front of a free piece; the rest stays free
// when it is big enough to be a piece.
static PieceHead* take_piece(UndoPool* pool, UndoPiece* p, uint32_t need) {
    uint32_t size = size_of(&p->head);
    kez_assert(size >= need);
    unlink_free(pool, p);
    PieceHead* h = &p->head;
    if (size - need < MIN_PIECE) need = size;
    h->size = need;
    next_piece(h)->prev_size = need;
    if (size > need) link_free(pool, next_piece(h), size - need);
    return h;
}

void* u_pool_alloc(Buffer* buf, int32_t n) {
    if (n < 0) return nullptr;
    if (!buf->undo_pool) {
        buf->undo_pool = (UndoPool*)mem_alloc((int32_t)sizeof(UndoPool), FALSE);
        if (!buf->undo_pool) return nullptr;
        memset(buf->undo_pool, 0, sizeof(UndoPool));
    }
    UndoPool* pool = buf->undo_pool;
    uint32_t need = ((uint32_t)n + sizeof(PieceHead) + PIECE_ALIGN - 1) & ~(uint32_t)(PIECE_ALIGN - 1);
    if (need < MIN_PIECE) need = MIN_PIECE;
    UndoPiece* p = find_free(pool, need);
    if (!p) {
        if (add_chunk(buf, need) == FAIL) return nullptr;
        p = find_free(pool, need);
        if (!p) return nullptr;
    }
    char* data = (char*)data_of(take_piece(pool, p, need));
    *data = 0;
    return data;
}

int32_t u_pool_room(void* data) {
    return (int32_t)(size_of(head_of(data)) - sizeof(PieceHead));
}

void u_pool_release(Buffer* buf) {
    UndoPool* pool = buf->undo_pool;
    if (!pool) return;
    while (UndoChunk* c = pool->chunks) {
        pool->chunks = c->next;
        mem_free(c);
    }
    mem_free(pool);
    buf->undo_pool = nullptr;
}

int64_t u_pool_bytes(Buffer* buf) {
    int64_t total = 0;
    if (buf->undo_pool)
        for (UndoChunk* c = buf->undo_pool->chunks; c; c = c->next) total += c->size;
    return total;
}

char* u_copy_line(LineNr lnum) {
    // The copy is taken after the allocation: making a chunk may release
    // blocks, and the text from ml_get lives in a block.
    int32_t len = (int32_t)strlen(ml_get_line(lnum));
    char* copy = (char*)u_pool_alloc(cur_buffer, len + 1);
    if (copy) memcpy(copy, ml_get_line(lnum), (size_t)len + 1);
    return copy;
}

// Calls `take(text, len)` for lines first .. last in order, a data block
// at a time (the lengths come from the block's index, without measuring).
template <typename F>
static void each_line(LineNr first, LineNr last, F take) {
    LineRun run;
    for (LineNr lnum = first; lnum <= last;) {
        int n = ml_get_run(cur_buffer, lnum, last, &run);
        if (n == 0) {
            // Not readable: what ml_get gives in its place.
            const char* text = ml_get_line(lnum++);
            take(text, (int32_t)strlen(text));
            continue;
        }
        for (int i = 0; i < n; ++i) take(run.text[i], run.len[i]);
        lnum += n;
    }
}

char** u_copy_lines(LineNr top, int32_t count, UndoTexts** texts) {
    // The pieces are had before the texts are copied: making a chunk may
    // release blocks, and the texts of the line store live in blocks.
    int64_t bytes = sizeof(UndoTexts);
    each_line(top + 1, top + count, [&bytes](const char*, int32_t len) { bytes += len + 1; });
    if (bytes > INT32_MAX) return nullptr;
    char** lines = (char**)u_pool_alloc(cur_buffer, count * (int32_t)sizeof(char*));
    if (!lines) return nullptr;
    UndoTexts* piece = (UndoTexts*)u_pool_alloc(cur_buffer, (int32_t)bytes);
    if (!piece) {
        u_pool_free(cur_buffer, lines);
        return nullptr;
    }
    char* p = (char*)(piece + 1);
    int32_t i = 0;
    each_line(top + 1, top + count, [&](const char* text, int32_t len) {
        memcpy(p, text, (size_t)len);
        p[len] = 0;
        lines[i++] = p;
        p += len + 1;
    });
    piece->next = *texts;
    *texts = piece;
    return lines;
}

void u_free_lines(Buffer* buf, UndoEntry* entry) {
    while (UndoTexts* t = entry->texts) {
        entry->texts = t->next;
        u_pool_free(buf, t);
    }
    u_pool_free(buf, entry->lines);
    entry->lines = nullptr;
}
