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
// Free pieces are on one doubly linked list (undo_free).  A search is first
// fit, starting at the piece where the previous search ended (undo_search)
// and wrapping around once; a found piece is split when enough would remain
// for another piece.  When a full circle finds nothing, a new chunk is
// added (CHUNK_SIZE bytes, or the request alone when it is large) and put
// on the list through the ordinary free operation.  Freeing merges a piece
// with a free neighbour on either side at once; a piece without free
// neighbours goes in where the next search starts, so memory just given
// back is the first reused.
//
// Taking a chunk from the allocator may make the block files write and
// release blocks; nothing here points into a block, so the pool is
// consistent at every allocation.
#include <cstring>

#include "buffers/records.h"
#include "storage/line_store.h"
#include "storage/undo_private.h"
#include "util/memory.h"

#define PIECE_ALIGN 8
#define PIECE_FREE 1u
#define CHUNK_SIZE 2048     // bytes of pieces in an ordinary chunk
#define CHUNK_OWN_SIZE 512  // a request this large gets a chunk of its own

struct PieceHead {
    uint32_t size;          // bytes of the piece, header included; bit 0: free
    uint32_t prev_size;     // size of the piece just before it in the chunk; 0 for the first
};

// A free piece.
struct UndoPiece {
    PieceHead head;
    UndoPiece* next;        // free list
    UndoPiece* prev;
};

struct UndoChunk {
    UndoChunk* next;        // the buffer's next chunk
    int64_t size;           // bytes of pieces, without the end marker
};

static_assert(sizeof(PieceHead) == PIECE_ALIGN, "data must follow the header aligned");
static_assert(sizeof(UndoChunk) % PIECE_ALIGN == 0, "pieces must start aligned");

#define MIN_PIECE ((uint32_t)sizeof(UndoPiece))

static uint32_t size_of(const PieceHead* h) { return h->size & ~PIECE_FREE; }
static int is_free(const PieceHead* h) { return (h->size & PIECE_FREE) != 0; }
static PieceHead* head_of(void* data) { return (PieceHead*)((char*)data - sizeof(PieceHead)); }
static void* data_of(PieceHead* h) { return (char*)h + sizeof(PieceHead); }
static PieceHead* next_piece(PieceHead* h) { return (PieceHead*)((char*)h + size_of(h)); }
static PieceHead* prev_piece(PieceHead* h) {
    return h->prev_size ? (PieceHead*)((char*)h - h->prev_size) : nullptr;
}

// ---- the free list ----

static void unlink_free(Buffer* buf, UndoPiece* p) {
    if (buf->undo_search == p) buf->undo_search = p->next;  // null: from the front
    if (p->prev) p->prev->next = p->next;
    else buf->undo_free = p->next;
    if (p->next) p->next->prev = p->prev;
}

// Puts p on the list just where the next search starts.
static void link_free(Buffer* buf, UndoPiece* p) {
    UndoPiece* at = buf->undo_search ? buf->undo_search : buf->undo_free;
    if (at) {
        p->next = at;
        p->prev = at->prev;
        if (at->prev) at->prev->next = p;
        else buf->undo_free = p;
        at->prev = p;
    } else {
        p->next = p->prev = nullptr;
        buf->undo_free = p;
    }
    buf->undo_search = p;
}

// Sets the size of a piece and tells the piece after it.
static void set_size(PieceHead* h, uint32_t size, int free) {
    h->size = size | (free ? PIECE_FREE : 0);
    next_piece(h)->prev_size = size;
}

// ---- giving back ----

void u_pool_free(Buffer* buf, void* data) {
    if (!data) return;
    PieceHead* h = head_of(data);
    uint32_t size = size_of(h);
    PieceHead* after = next_piece(h);
    if (is_free(after)) {
        unlink_free(buf, (UndoPiece*)after);
        size += size_of(after);
    }
    PieceHead* before = prev_piece(h);
    if (before && is_free(before)) {
        // The free piece before grows over this one; it keeps its place in
        // the list.
        set_size(before, size_of(before) + size, TRUE);
        return;
    }
    set_size(h, size, TRUE);
    link_free(buf, (UndoPiece*)h);
}

// ---- handing out ----

// Adds a chunk with room for a piece of `need` bytes; FAIL without memory.
static int add_chunk(Buffer* buf, uint32_t need) {
    uint32_t size = need >= CHUNK_OWN_SIZE ? need : CHUNK_SIZE;
    UndoChunk* chunk =
        (UndoChunk*)mem_alloc((int32_t)(sizeof(UndoChunk) + size + sizeof(PieceHead)), FALSE);
    if (!chunk) return FAIL;
    chunk->size = size;
    chunk->next = buf->undo_chunks;
    buf->undo_chunks = chunk;
    PieceHead* first = (PieceHead*)(chunk + 1);
    PieceHead* end = (PieceHead*)((char*)first + size);
    end->size = 0;  // the end marker: never free
    end->prev_size = size;
    first->size = size;
    first->prev_size = 0;
    u_pool_free(buf, data_of(first));
    return OK;
}

// First fit from the search position, once around the list.
static UndoPiece* find_free(Buffer* buf, uint32_t need) {
    UndoPiece* start = buf->undo_search ? buf->undo_search : buf->undo_free;
    if (!start) return nullptr;
    UndoPiece* p = start;
    do {
        if (size_of(&p->head) >= need) return p;
        p = p->next ? p->next : buf->undo_free;
    } while (p != start);
    return nullptr;
}

// Takes `need` bytes from the front of a free piece; the rest stays free
// when it is big enough to be a piece, and the next search starts there.
static PieceHead* take_piece(Buffer* buf, UndoPiece* p, uint32_t need) {
    uint32_t size = size_of(&p->head);
    UndoPiece* resume = p->next;
    unlink_free(buf, p);
    PieceHead* h = &p->head;
    if (size - need >= MIN_PIECE) {
        set_size(h, need, FALSE);
        PieceHead* rest = next_piece(h);
        rest->prev_size = need;
        set_size(rest, size - need, TRUE);
        buf->undo_search = resume;  // the rest goes in where the search resumes
        link_free(buf, (UndoPiece*)rest);
    } else {
        set_size(h, size, FALSE);
        buf->undo_search = resume;
    }
    return h;
}

void* u_pool_alloc(Buffer* buf, int32_t n) {
    if (n < 0) return nullptr;
    uint32_t need = ((uint32_t)n + sizeof(PieceHead) + PIECE_ALIGN - 1) & ~(uint32_t)(PIECE_ALIGN - 1);
    if (need < MIN_PIECE) need = MIN_PIECE;
    UndoPiece* p = find_free(buf, need);
    if (!p) {
        if (add_chunk(buf, need) == FAIL) return nullptr;
        p = find_free(buf, need);
        if (!p) return nullptr;
    }
    char* data = (char*)data_of(take_piece(buf, p, need));
    *data = 0;
    return data;
}

void u_pool_release(Buffer* buf) {
    while (UndoChunk* c = buf->undo_chunks) {
        buf->undo_chunks = c->next;
        mem_free(c);
    }
    buf->undo_free = nullptr;
    buf->undo_search = nullptr;
}

char* u_copy_line(LineNr lnum) {
    // The copy is taken after the allocation: making a chunk may release
    // blocks, and the text from ml_get lives in a block.
    int32_t len = (int32_t)strlen(ml_get_line(lnum));
    char* copy = (char*)u_pool_alloc(cur_buffer, len + 1);
    if (copy) memcpy(copy, ml_get_line(lnum), (size_t)len + 1);
    return copy;
}
