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
// per size, larger ones in one list searched first fit; a request takes the
// first piece of the smallest non-empty list that is large enough (a bit per
// list tells which lists have pieces), and a piece is split when enough
// would remain for another piece.  So the cost of a request does not grow
// with the number of small holes that saving and undoing many lines leave
// between the pieces still in use.  When nothing fits, a new chunk is added
// (CHUNK_SIZE bytes, or the request alone when it is large) and put on the
// lists through the ordinary free operation.
//
// Taking a chunk from the allocator may make the block files write and
// release blocks; nothing here points into a block, so the pool is
// consistent at every allocation.
#include <cstring>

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
#define LARGE_LIST SMALL_LISTS
#define POOL_LISTS (SMALL_LISTS + 1)

struct UndoPool {
    UndoChunk* chunks;
    uint64_t non_empty;               // bit i: free_lists[i] has pieces
    UndoPiece* free_lists[POOL_LISTS]; // by size up to SMALL_MAX, then all larger ones
};

static_assert(sizeof(PieceHead) == PIECE_ALIGN, "data must follow the header aligned");
static_assert(sizeof(UndoChunk) % PIECE_ALIGN == 0, "pieces must start aligned");
static_assert(MIN_PIECE % PIECE_ALIGN == 0, "the smallest piece is a whole number of units");
static_assert(POOL_LISTS <= 64, "one bit per list");

static uint32_t size_of(const PieceHead* h) { return h->size & ~PIECE_FREE; }
static int is_free(const PieceHead* h) { return (h->size & PIECE_FREE) != 0; }
static PieceHead* head_of(void* data) { return (PieceHead*)((char*)data - sizeof(PieceHead)); }
static void* data_of(PieceHead* h) { return (char*)h + sizeof(PieceHead); }
static PieceHead* next_piece(PieceHead* h) { return (PieceHead*)((char*)h + size_of(h)); }
static PieceHead* prev_piece(PieceHead* h) {
    return h->prev_size ? (PieceHead*)((char*)h - h->prev_size) : nullptr;
}

static unsigned list_of(uint32_t size) {
    return size <= SMALL_MAX ? (size - MIN_PIECE) / PIECE_ALIGN : LARGE_LIST;
}

// ---- the free lists ----

static void unlink_free(UndoPool* pool, UndoPiece* p) {
    unsigned i = list_of(size_of(&p->head));
    if (p->prev) p->prev->next = p->next;
    else pool->free_lists[i] = p->next;
    if (p->next) p->next->prev = p->prev;
    if (!pool->free_lists[i]) pool->non_empty &= ~(1ull << i);
}

// Marks a piece free with its size and puts it first in its list.
static void link_free(UndoPool* pool, PieceHead* h, uint32_t size) {
    h->size = size | PIECE_FREE;
    next_piece(h)->prev_size = size;
    unsigned i = list_of(size);
    UndoPiece* p = (UndoPiece*)h;
    p->prev = nullptr;
    p->next = pool->free_lists[i];
    if (p->next) p->next->prev = p;
    pool->free_lists[i] = p;
    pool->non_empty |= 1ull << i;
}

// ---- giving back ----

void u_pool_free(Buffer* buf, void* data) {
    if (!data) return;
    UndoPool* pool = buf->undo_pool;
    PieceHead* h = head_of(data);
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

// The first piece of at least `need` bytes: from the smallest list of
// pieces that are all large enough, else first fit among the large ones.
static UndoPiece* find_free(UndoPool* pool, uint32_t need) {
    if (need <= SMALL_MAX) {
        uint64_t lists = pool->non_empty >> list_of(need) << list_of(need);
        lists &= ~(1ull << LARGE_LIST);
        if (lists) return pool->free_lists[__builtin_ctzll(lists)];
    }
    for (UndoPiece* p = pool->free_lists[LARGE_LIST]; p; p = p->next)
        if (size_of(&p->head) >= need) return p;
    return nullptr;
}

// Takes `need` bytes from the front of a free piece; the rest stays free
// when it is big enough to be a piece.
static PieceHead* take_piece(UndoPool* pool, UndoPiece* p, uint32_t need) {
    uint32_t size = size_of(&p->head);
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

char** u_copy_lines(LineNr top, int32_t count, UndoTexts** texts) {
    // The pieces are had before the texts are copied: making a chunk may
    // release blocks, and the texts from ml_get live in blocks.
    int64_t bytes = sizeof(UndoTexts);
    for (int32_t i = 0; i < count; ++i) bytes += (int64_t)strlen(ml_get_line(top + 1 + i)) + 1;
    if (bytes > INT32_MAX) return nullptr;
    char** lines = (char**)u_pool_alloc(cur_buffer, count * (int32_t)sizeof(char*));
    if (!lines) return nullptr;
    UndoTexts* piece = (UndoTexts*)u_pool_alloc(cur_buffer, (int32_t)bytes);
    if (!piece) {
        u_pool_free(cur_buffer, lines);
        return nullptr;
    }
    char* p = (char*)(piece + 1);
    for (int32_t i = 0; i < count; ++i) {
        const char* text = ml_get_line(top + 1 + i);
        size_t len = strlen(text) + 1;
        memcpy(p, text, len);
        lines[i] = p;
        p += len;
    }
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
