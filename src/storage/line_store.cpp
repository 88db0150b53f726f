// The line store: a buffer's lines in a tree of blocks of its block file.
//
// Block 1 is the root pointer block; pointer blocks hold entries (child
// block, lines under it, the child's first line when the entry was set, the
// child's pages); data blocks hold the lines, the text from the end of the
// block backwards and an index of offsets from the front.
//
// Between calls one data block stays locked (`locked_block`, with the path
// of pointer blocks that leads to it) and one line may be cached as an
// owned copy.  Lines inserted into or removed from the locked block are
// only counted in `locked_uncounted`; the pointer blocks get the count when
// another block is needed.  That keeps reading consecutive lines and
// appending lines one after another cheap.
#include "storage/line_store.h"

#include <cstring>

#include "core/checks.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/report.h"
#include "storage/block_file.h"
#include "storage/block_layout.h"
#include "storage/store_editor.h"
#include "storage/swap.h"
#include "util/memory.h"

LineNr first_marked_hint;

// ---- block layout ----

static DataHeader* data_header(char* d) { return (DataHeader*)d; }
static uint16_t* data_index(char* d) { return (uint16_t*)(d + DATA_HEADER_SIZE); }

static void init_pointer_block(BlockFile* bf, char* d) {
    block_put16(d, POINTER_BLOCK_ID);
    set_pointer_count(d, 0);
    block_put16(d + POINTER_CAPACITY_OFFSET, (uint16_t)pointer_entries_fit(bf->page_size));
}

static void init_data_block(char* d, int pages, int page_size) {
    DataHeader* h = data_header(d);
    h->id = DATA_BLOCK_ID;
    h->text_end = h->text_start = (uint16_t)(pages * page_size);
    h->free = (uint16_t)(h->text_start - DATA_HEADER_SIZE);
    h->line_count = 0;
}

// Start and end (exclusive) of line i of a data block.
static uint16_t line_start(char* d, int i) { return data_index(d)[i] & DATA_INDEX_MASK; }
static uint16_t line_end(char* d, int i) {
    return i == 0 ? data_header(d)->text_end : line_start(d, i - 1);
}

// The layout of a data block: the header, the index of its lines and the
// free bytes end where the text starts; the last line's text starts there,
// the first line's ends at text_end, which is the end of the block.
[[maybe_unused]] static bool data_block_sound(char* d, const Block* b, int page_size) {
    DataHeader* h = data_header(d);
    int32_t count = h->line_count;
    return h->id == DATA_BLOCK_ID && count >= 0 &&
           DATA_HEADER_SIZE + 2 * count + h->free == h->text_start && h->text_start <= h->text_end &&
           h->text_end == b->page_count * page_size &&
           (count == 0 || (line_start(d, count - 1) == h->text_start && line_start(d, 0) < h->text_end));
}

// The locked block holds the lines locked_first_line .. locked_last_line.
[[maybe_unused]] static bool locked_range_sound(const LineStore* ls) {
    return !ls->locked_block ||
           data_header(ls->locked_block->data)->line_count == ls->locked_last_line - ls->locked_first_line + 1;
}

// Between calls: lines are counted in the pointer blocks, or in
// locked_uncounted while a block is locked; a store has at least one line
// and the cached line is one of them.
[[maybe_unused]] static bool store_sound(const LineStore* ls) {
    return (ls->locked_block || ls->locked_uncounted == 0) && ls->path_top <= ls->path_size &&
           (!ls->block_file || ls->line_count >= 1) && ls->cached_lnum >= 0 &&
           ls->cached_lnum <= ls->line_count && locked_range_sound(ls);
}

// Adds a line after the last line of a data block that has room for it.
static void append_to_block(char* d, const char* text, int32_t len, int marked) {
    DataHeader* h = data_header(d);
    h->text_start = (uint16_t)(h->text_start - len);
    h->free = (uint16_t)(h->free - (len + 2));
    data_index(d)[h->line_count] = (uint16_t)(h->text_start | (marked ? DATA_MARKED : 0));
    memcpy(d + h->text_start, text, (size_t)len - 1);
    d[h->text_start + len - 1] = 0;
    ++h->line_count;
}

// ---- the path and the locked block ----

static int path_push(LineStore* ls, int32_t block, LineNr low, LineNr high) {
    if (ls->path_top >= ls->path_size) {
        int size = ls->path_size + 5;
        PathEntry* p = (PathEntry*)mem_alloc_report(size * (int32_t)sizeof(PathEntry));
        if (!p) return FAIL;
        if (ls->path_top) memcpy(p, ls->path, (size_t)ls->path_top * sizeof(PathEntry));
        mem_free(ls->path);
        ls->path = p;
        ls->path_size = (int16_t)size;
    }
    PathEntry* e = &ls->path[ls->path_top++];
    e->block_number = block;
    e->low = low;
    e->high = high;
    e->index = -1;
    return OK;
}

// Adds `amount` to the line counts of the entries along the path, from the
// top down to the root.
static void adjust_counts(Buffer* buf, int32_t amount) {
    LineStore* ls = &buf->store;
    BlockFile* bf = ls->block_file;
    for (int i = ls->path_top - 1; i >= 0; --i) {
        PathEntry* e = &ls->path[i];
        if (e->index < 0) continue;  // no entry chosen in that block
        Block* b = bf_get(bf, e->block_number, 1);
        if (!b) break;
        if (block_id(b->data) != POINTER_BLOCK_ID) {
            report.error("pointer block id wrong 2");
            bf_put(bf, b, FALSE, FALSE);
            break;
        }
        // A count never goes below the lines left under the entry.
        kez_assert(e->index < pointer_count(b->data) && entry_lines(b->data, e->index) + amount >= 0);
        set_entry_lines(b->data, e->index, entry_lines(b->data, e->index) + amount);
        e->high += amount;
        bf_put(bf, b, TRUE, FALSE);
    }
}

// Returns the locked block to the block file and enters its uncounted
// lines into the pointer blocks.
static void release_locked(Buffer* buf) {
    LineStore* ls = &buf->store;
    Block* b = ls->locked_block;
    int16_t flags = ls->flags;
    ls->locked_block = nullptr;
    ls->flags &= (int16_t)~(LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE);
    // A cached line that points into the block goes with it.
    if (!(flags & LS_COPY_CHANGED)) ls->cached_lnum = 0;
    kez_assert(data_block_sound(b->data, b, ls->block_file->page_size));
    bf_put(ls->block_file, b, (flags & LS_BLOCK_CHANGED) != 0, (flags & LS_BLOCK_NEEDS_PLACE) != 0);
    if (ls->locked_uncounted) {
        int32_t amount = ls->locked_uncounted;
        ls->locked_uncounted = 0;
        adjust_counts(buf, amount);
    }
}

// ---- finding a line's block ----

// Where the walk down the tree to a line's block is: the block to get next,
// its pages, and the lines under it.
struct Descent {
    int32_t block;
    int pages;
    LineNr low, high;
};

// Phase: the line is in the locked block. An insert or a remove is only
// counted in locked_uncounted; the pointer blocks get the count when the
// block is released.
static inline Block* use_locked_block(LineStore* ls, int action) {
    kez_assert(locked_range_sound(ls));
    if (action == ML_INSERT) {
        ++ls->locked_uncounted;
        ++ls->locked_last_line;
    } else if (action == ML_REMOVE) {
        --ls->locked_uncounted;
        --ls->locked_last_line;
    }
    return ls->locked_block;
}

// Phase: where the walk starts: for a find, the lowest pointer block of the
// path that holds the line; else (or when none does) the root, with the
// path emptied.
static inline void start_descent(LineStore* ls, LineNr lnum, int action, Descent* at) {
    at->block = 1;
    at->pages = 1;
    at->low = 1;
    at->high = ls->line_count;
    int top = -1;
    if (action == ML_FIND) {
        for (top = ls->path_top - 1; top >= 0; --top)
            if (ls->path[top].low <= lnum && lnum <= ls->path[top].high) break;
    }
    if (top >= 0) {
        at->block = ls->path[top].block_number;
        at->low = ls->path[top].low;
        at->high = ls->path[top].high;
        ls->path_top = (int16_t)top;
    } else {
        ls->path_top = 0;
    }
}

// Phase: the data block reached becomes the locked block, holding the
// lines at->low .. at->high.
static inline Block* lock_data_block(LineStore* ls, Block* b, const Descent* at, int action) {
    // The counts of the pointer blocks above agree with the block's.
    kez_assert(data_block_sound(b->data, b, ls->block_file->page_size));
    kez_assert(data_header(b->data)->line_count ==
               at->high - at->low + 1 - (action == ML_INSERT) + (action == ML_REMOVE));
    ls->locked_block = b;
    ls->locked_first_line = at->low;
    ls->locked_last_line = at->high;
    ls->locked_uncounted = 0;
    ls->flags &= (int16_t)~(LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE);
    return b;
}

// The entry of pointer block `d` whose lines hold lnum, the lines under
// the entries before it added to *first; `count` when none does.
static inline int entry_holding(char* d, int count, LineNr lnum, LineNr* first) {
    int idx;
    for (idx = 0; idx < count; ++idx) {
        int32_t lines = entry_lines(d, idx);
        if ((int64_t)lnum < (int64_t)*first + lines) break;
        *first += lines;
    }
    return idx;
}

// Phase: one pointer block on the way down: it goes on the path, the entry
// holding the line is chosen (its child placed in the file, its count
// changed for an insert or a remove) and the walk goes on to the child.
// FAIL (the block returned) when the tree is broken or memory runs short.
static inline int descend_pointer_block(LineStore* ls, Block* b, LineNr lnum, int action, Descent* at) {
    BlockFile* bf = ls->block_file;
    char* d = b->data;
    if (block_id(d) != POINTER_BLOCK_ID) {
        report.error("pointer block id wrong");
        bf_put(bf, b, FALSE, FALSE);
        return FAIL;
    }
    if (path_push(ls, at->block, at->low, at->high) == FAIL) {
        bf_put(bf, b, FALSE, FALSE);
        return FAIL;
    }
    int count = pointer_count(d);
    kez_assert(count <= pointer_capacity(d));
    LineNr first = at->low;
    int idx = entry_holding(d, count, lnum, &first);
    if (idx >= count) {
        if (lnum > ls->line_count)
            report.error_num("line number out of range: %ld past the end", lnum - ls->line_count);
        else
            report.error_num("line count wrong in block %ld", at->block);
        bf_put(bf, b, FALSE, FALSE);
        return FAIL;
    }
    ls->path[ls->path_top - 1].index = (int16_t)idx;
    int dirty = FALSE;
    int32_t child = entry_block(d, idx);
    int32_t lines = entry_lines(d, idx);
    if (child < 0) {
        int32_t placed = bf_translate(bf, child);
        if (placed != child) {
            set_entry_block(d, idx, placed);
            child = placed;
            dirty = TRUE;
        }
    }
    if (action == ML_INSERT) {
        set_entry_lines(d, idx, lines + 1);
        dirty = TRUE;
    } else if (action == ML_REMOVE) {
        set_entry_lines(d, idx, lines - 1);
        dirty = TRUE;
    }
    at->low = first;
    at->high = first + lines - 1;
    at->pages = entry_pages(d, idx);
    if (at->pages < 1) at->pages = 1;
    at->block = child;
    bf_put(bf, b, dirty, FALSE);
    return OK;
}

Block* ml_find_block(Buffer* buf, LineNr lnum, int action) {
    LineStore* ls = &buf->store;
    BlockFile* bf = ls->block_file;
    if (!bf) return nullptr;
    kez_assert(ls->locked_block || ls->locked_uncounted == 0);
    if (ls->locked_block) {
        if (action != ML_FLUSH && lnum >= ls->locked_first_line && lnum <= ls->locked_last_line)
            return use_locked_block(ls, action);
        release_locked(buf);
    }
    if (action == ML_FLUSH) return nullptr;

    // Down the tree from the start to the data block, counting the line in
    // or out of each entry on the way for an insert or a remove.
    Descent at;
    start_descent(ls, lnum, action, &at);
    for (;;) {
        Block* b = bf_get(bf, at.block, at.pages);
        if (!b) break;
        if (action == ML_INSERT) ++at.high;
        else if (action == ML_REMOVE) --at.high;
        if (block_id(b->data) == DATA_BLOCK_ID) return lock_data_block(ls, b, &at, action);
        if (descend_pointer_block(ls, b, lnum, action, &at) == FAIL) break;
    }

    // Failed: undo the counts changed on the way down.
    if (action == ML_REMOVE) adjust_counts(buf, 1);
    else if (action == ML_INSERT) adjust_counts(buf, -1);
    ls->path_top = 0;
    return nullptr;
}

// ---- reading ----

// The text given for a line that cannot be read: the store's own, so that
// no other user of a shared buffer finds it overwritten.
static char* error_line() {
    static char text[4];
    strcpy(text, "???");
    return text;
}

char* ml_get(Buffer* buf, LineNr lnum, int will_change) {
    static char empty_line[1];
    LineStore* ls = &buf->store;
    if (lnum > ls->line_count) {
        report.error_num("ml_get: invalid lnum: %ld", lnum);
        return error_line();
    }
    if (lnum <= 0) lnum = 1;
    if (!ls->block_file) {
        empty_line[0] = 0;
        return empty_line;
    }
    if (ls->cached_lnum != lnum) {
        ml_flush_cached(buf);
        Block* b = ml_find_block(buf, lnum, ML_FIND);
        if (!b) {
            report.error_num("ml_get: cannot find line %ld", lnum);
            return error_line();
        }
        kez_assert(lnum - ls->locked_first_line < data_header(b->data)->line_count);
        ls->cached_line = b->data + line_start(b->data, lnum - ls->locked_first_line);
        ls->cached_lnum = lnum;
        ls->flags &= (int16_t)~LS_COPY_CHANGED;
    }
    if (will_change) ls->flags |= LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE;
    return ls->cached_line;
}

char* ml_get_line(LineNr lnum) { return ml_get(cur_buffer, lnum, FALSE); }

int ml_get_run(Buffer* buf, LineNr lnum, LineNr last, LineRun* run) {
    LineStore* ls = &buf->store;
    run->count = 0;
    if (lnum > ls->line_count) {
        ml_get(buf, lnum, FALSE);  // gives the error
        return 0;
    }
    if (last > ls->line_count) last = ls->line_count;
    if (lnum > last) return 0;
    if (!ls->block_file) {
        // A buffer that is not loaded has its one empty line.
        const char* text = ml_get(buf, lnum, FALSE);
        run->text[0] = run->bytes = text;
        run->len[0] = (int32_t)strlen(text);
        run->byte_count = run->len[0] + 1;
        return run->count = 1;
    }
    if (lnum <= 0) lnum = 1;
    // A changed copy of a line goes into its block first.
    ml_flush_cached(buf);
    Block* b = ml_find_block(buf, lnum, ML_FIND);
    if (!b) {
        report.error_num("ml_get: cannot find line %ld", lnum);
        return 0;
    }
    char* d = b->data;
    int first = lnum - ls->locked_first_line;
    int stop = ls->locked_last_line - ls->locked_first_line;
    if (last - ls->locked_first_line < stop) stop = last - ls->locked_first_line;
    if (stop - first >= LINE_RUN_MAX) stop = first + LINE_RUN_MAX - 1;
    kez_assert(first >= 0 && stop < data_header(d)->line_count);
    // Line i ends where line i - 1 starts: the texts lie back to front.
    uint16_t end = line_end(d, first);
    for (int i = first; i <= stop; ++i) {
        uint16_t start = line_start(d, i);
        run->text[run->count] = d + start;
        run->len[run->count] = end - start - 1;
        ++run->count;
        end = start;
    }
    run->bytes = d + end;
    run->byte_count = line_end(d, first) - end;
    return run->count;
}

char* ml_get_pos(const Pos* pos) { return ml_get(cur_buffer, pos->lnum, FALSE) + pos->col; }

char* ml_get_curline() { return ml_get(cur_buffer, cur_window->cursor.lnum, FALSE); }

char* ml_get_cursor() { return ml_get_curline() + cur_window->cursor.col; }

// ---- inserting ----

static int insert_line(Buffer* buf, LineNr lnum, const char* text, int32_t len, int for_reading,
                       int marked);
static int remove_line(Buffer* buf, LineNr lnum, int message);
static int change_line(Buffer* buf, LineNr lnum, char* text, int copy);

#define MAX_SPARE_POINTERS 40

// Where a split puts the new line and which lines move to the new block.
struct SplitPlan {
    int new_left;           // the new block goes in front of the old one
    int line_left;          // the new line goes at the end of the left block
    int line_right;         // the new line goes first in the right block
    int moved_lines;        // lines after the insertion point that move
    int32_t moved_bytes;    // their text
    int32_t moved_total;    // their text and their index entries
    int pages;              // the size of the new block
};

// The two blocks a split leaves, as their parent is to enter them.
struct SplitHalves {
    int32_t left_block, right_block;
    int left_pages, right_pages;
    int32_t left_lines, right_lines;
    // The first line numbers of new blocks, for recovery; 0: the number the
    // old entry had.
    int32_t old_left, old_right;
};

// Decides where the new line goes.  A new block in front takes just the
// new line; a new block after the old one takes the lines after the
// insertion point and, when it does not fit in the old block, the new line
// in front of them.  When neither fits with the lines, the lines move now
// and the new line follows in a block of its own.
static SplitPlan plan_split(BlockFile* bf, char* d, int slot, int32_t len) {
    DataHeader* h = data_header(d);
    int count = h->line_count;
    SplitPlan plan = {};
    plan.new_left = slot < 0;
    int32_t room = len + 2;
    if (plan.new_left) {
        plan.line_left = TRUE;
    } else {
        plan.moved_lines = count - slot - 1;
        if (plan.moved_lines == 0) {
            plan.line_right = TRUE;
        } else {
            plan.moved_bytes = line_start(d, slot) - h->text_start;
            plan.moved_total = plan.moved_bytes + 2 * plan.moved_lines;
            if (h->free + plan.moved_total >= room) {
                plan.line_left = TRUE;
                room = plan.moved_total;
            } else if (room + plan.moved_total <= DATA_MAX_PAGES * bf->page_size - DATA_HEADER_SIZE) {
                plan.line_right = TRUE;
                room += plan.moved_total;
            } else {
                room = plan.moved_total;
            }
        }
    }
    plan.pages = (room + DATA_HEADER_SIZE + bf->page_size - 1) / bf->page_size;
    return plan;
}

// Makes every block a split needs before anything changes, so that running
// out of memory leaves the tree as it was: the new data block, and a spare
// block for every full pointer block on the path, which splits as well
// (block 1 needs two).
static int make_split_blocks(LineStore* ls, int for_reading, int pages, Block** nb, Block** spare,
                             int* spare_needed) {
    BlockFile* bf = ls->block_file;
    int needed = 0;
    for (int si = ls->path_top - 1; si >= 0; --si) {
        Block* pb = bf_get(bf, ls->path[si].block_number, 1);
        if (!pb) return FAIL;
        int full = block_id(pb->data) == POINTER_BLOCK_ID &&
                   pointer_count(pb->data) >= pointer_capacity(pb->data);
        bf_put(bf, pb, FALSE, FALSE);
        if (!full) break;
        needed += ls->path[si].block_number == 1 ? 2 : 1;
    }
    if (needed > MAX_SPARE_POINTERS) {
        report.error("Updated too many blocks?");
        return FAIL;
    }
    *nb = bf_new(bf, for_reading, pages);
    if (!*nb) return FAIL;
    for (int i = 0; i < needed; ++i) {
        spare[i] = bf_new(bf, FALSE, 1);
        if (!spare[i]) {
            while (--i >= 0) bf_free(bf, spare[i]);
            bf_free(bf, *nb);
            return FAIL;
        }
    }
    *spare_needed = needed;
    return OK;
}

// Moves the lines after the insertion point from the old block `b` to the
// new block `nb` and puts the new line where the plan says.  Returns the
// two halves in their order.
static SplitHalves move_to_new_block(LineStore* ls, Block* b, Block* nb, const SplitPlan* plan,
                                     LineNr lnum, int slot, const char* text, int32_t len,
                                     int for_reading, int marked) {
    char* d = b->data;
    DataHeader* h = data_header(d);
    uint16_t* index = data_index(d);
    char* nd = nb->data;
    DataHeader* nh = data_header(nd);
    init_data_block(nd, plan->pages, ls->block_file->page_size);
    if (plan->line_right || plan->new_left) append_to_block(nd, text, len, marked);
    if (plan->moved_lines) {
        int32_t moved_lines = plan->moved_lines;
        int32_t moved_bytes = plan->moved_bytes;
        uint16_t old_start = h->text_start;
        uint16_t new_start = (uint16_t)(nh->text_start - moved_bytes);
        memcpy(nd + new_start, d + old_start, (size_t)moved_bytes);
        int delta = (int)new_start - (int)old_start;
        uint16_t* nindex = data_index(nd);
        for (int j = 0; j < moved_lines; ++j) {
            uint16_t v = index[slot + 1 + j];
            nindex[nh->line_count + j] =
                (uint16_t)((v & DATA_MARKED) | ((v & DATA_INDEX_MASK) + delta));
        }
        nh->line_count += moved_lines;
        nh->text_start = new_start;
        nh->free = (uint16_t)(nh->free - plan->moved_total);
        h->text_start = (uint16_t)(h->text_start + moved_bytes);
        h->free = (uint16_t)(h->free + plan->moved_total);
        h->line_count -= moved_lines;
    }
    if (plan->line_left && !plan->new_left) append_to_block(d, text, len, marked);
    kez_assert(data_block_sound(d, b, ls->block_file->page_size));
    kez_assert(data_block_sound(nd, nb, ls->block_file->page_size));

    if (plan->moved_lines || plan->line_left) ls->flags |= LS_BLOCK_CHANGED;
    if (!for_reading && !plan->new_left && plan->line_left) ls->flags |= LS_BLOCK_NEEDS_PLACE;

    SplitHalves halves;
    halves.old_left = 0;
    halves.old_right = 0;
    if (plan->new_left) halves.old_left = lnum + 1;
    else halves.old_right = plan->line_left ? lnum + 2 : lnum + 1;
    Block* left = plan->new_left ? nb : b;
    Block* right = plan->new_left ? b : nb;
    halves.left_block = left->number;
    halves.right_block = right->number;
    halves.left_pages = left->page_count;
    halves.right_pages = right->page_count;
    halves.left_lines = data_header(left->data)->line_count;
    halves.right_lines = data_header(right->data)->line_count;
    return halves;
}

// Enters the two halves in the parent pointer block in place of the old
// block's entry, with the lines not yet counted along the path.  A full
// parent splits in turn and its halves go one level up; a full block 1
// stays the root: its entries move to a new block, which is split instead,
// and the tree grows by a level.  The spare blocks left over are freed.
static int enter_in_parents(Buffer* buf, SplitHalves* s, Block** spare, int spare_needed,
                            int32_t uncounted) {
    LineStore* ls = &buf->store;
    BlockFile* bf = ls->block_file;
    int next_spare = 0;
    for (int si = ls->path_top - 1; si >= 0; --si) {
        PathEntry* ip = &ls->path[si];
        int pb_idx = ip->index;
        Block* pb = bf_get(bf, ip->block_number, 1);
        if (!pb) break;
        char* pd = pb->data;
        if (block_id(pd) != POINTER_BLOCK_ID) {
            report.error("pointer block id wrong 3");
            bf_put(bf, pb, FALSE, FALSE);
            break;
        }
        int pcount = pointer_count(pd);
        kez_assert(pb_idx >= 0 && pb_idx < pcount && pcount <= pointer_capacity(pd));
        int32_t entry_old = entry_old_line(pd, pb_idx);
        if (pcount < pointer_capacity(pd)) {
            if (pb_idx + 1 < pcount)
                memmove(entry_at(pd, pb_idx + 2), entry_at(pd, pb_idx + 1),
                        (size_t)(pcount - pb_idx - 1) * POINTER_ENTRY_SIZE);
            set_pointer_count(pd, pcount + 1);
            set_entry(pd, pb_idx, s->left_block, s->left_lines, s->old_left ? s->old_left : entry_old,
                      s->left_pages);
            set_entry(pd, pb_idx + 1, s->right_block, s->right_lines,
                      s->old_right ? s->old_right : entry_old, s->right_pages);
            bf_put(bf, pb, TRUE, FALSE);
            // The blocks above this one still lack the uncounted lines.
            ls->path_top = (int16_t)si;
            if (uncounted) adjust_counts(buf, uncounted);
            ls->path_top = (int16_t)(si + 1);
            ls->path[si].high += uncounted;
            while (next_spare < spare_needed) bf_free(bf, spare[next_spare++]);
            return OK;
        }
        Block* pn = next_spare < spare_needed ? spare[next_spare++] : bf_new(bf, FALSE, 1);
        if (!pn) {
            bf_put(bf, pb, FALSE, FALSE);
            break;
        }
        init_pointer_block(bf, pn->data);
        if (ip->block_number == 1) {
            memcpy(pn->data, pd, (size_t)bf->page_size);
            set_pointer_count(pd, 1);
            set_entry(pd, 0, pn->number, ls->line_count, 1, 1);
            bf_put(bf, pb, TRUE, FALSE);
            pb = pn;
            pd = pb->data;
            pn = next_spare < spare_needed ? spare[next_spare++] : bf_new(bf, FALSE, 1);
            if (!pn) {
                bf_put(bf, pb, TRUE, FALSE);
                break;
            }
            init_pointer_block(bf, pn->data);
            ip->index = 0;
            ++si;  // block 1 gets the two halves next
        }
        int moved = pcount - pb_idx - 1;
        char* qd = pn->data;
        if (moved > 0) {
            memcpy(entry_at(qd, 0), entry_at(pd, pb_idx + 1), (size_t)moved * POINTER_ENTRY_SIZE);
            set_pointer_count(qd, moved);
            set_pointer_count(pd, pb_idx + 2);
            set_entry(pd, pb_idx + 1, s->right_block, s->right_lines,
                      s->old_right ? s->old_right : entry_old, s->right_pages);
        } else {
            set_pointer_count(qd, 1);
            set_entry(qd, 0, s->right_block, s->right_lines, s->old_right ? s->old_right : entry_old,
                      s->right_pages);
        }
        set_entry(pd, pb_idx, s->left_block, s->left_lines, s->old_left ? s->old_left : entry_old,
                  s->left_pages);
        s->left_lines = 0;
        for (int i = 0; i < pointer_count(pd); ++i) s->left_lines += entry_lines(pd, i);
        s->right_lines = 0;
        for (int i = 0; i < pointer_count(qd); ++i) s->right_lines += entry_lines(qd, i);
        s->left_block = pb->number;
        s->right_block = pn->number;
        s->left_pages = s->right_pages = 1;
        s->old_left = s->old_right = 0;
        bf_put(bf, pb, TRUE, FALSE);
        bf_put(bf, pn, TRUE, FALSE);
    }
    while (next_spare < spare_needed) bf_free(bf, spare[next_spare++]);
    report.error("Updated too many blocks?");
    ls->path_top = 0;
    return FAIL;
}

// The line being inserted is taken off the counts of the store and the
// locked block again.
static void uncount_new_line(LineStore* ls) {
    --ls->locked_uncounted;
    --ls->locked_last_line;
    --ls->line_count;
}

// Splits the locked data block `b` for a line that does not fit; see
// insert_line for the arguments.  `slot` is the line after which the new
// line goes (-1: in front of the first).
static int split_block(Buffer* buf, Block* b, LineNr lnum, int slot, const char* text, int32_t len,
                       int for_reading, int marked) {
    LineStore* ls = &buf->store;
    BlockFile* bf = ls->block_file;
    SplitPlan plan = plan_split(bf, b->data, slot, len);
    // A line that goes into neither half is counted out now and inserted
    // anew, into a block of its own, once the halves are entered.
    int with_line = plan.line_left || plan.line_right;
    if (!with_line) uncount_new_line(ls);

    Block* nb = nullptr;
    Block* spare[MAX_SPARE_POINTERS];
    int spare_needed = 0;
    if (make_split_blocks(ls, for_reading, plan.pages, &nb, spare, &spare_needed) == FAIL) {
        if (with_line) uncount_new_line(ls);
        return FAIL;
    }

    SplitHalves halves = move_to_new_block(ls, b, nb, &plan, lnum, slot, text, len, for_reading, marked);
    // Both halves go back to the block file; the lines the locked block
    // gained or lost meanwhile are counted along the path with the halves.
    bf_put(bf, nb, TRUE, FALSE);
    int32_t uncounted = ls->locked_uncounted;
    ls->locked_uncounted = 0;
    ml_find_block(buf, 0, ML_FLUSH);

    if (enter_in_parents(buf, &halves, spare, spare_needed, uncounted) == FAIL) return FAIL;
    if (!with_line) return insert_line(buf, lnum, text, len, for_reading, marked);
    return OK;
}

// Inserts a line after line lnum; `marked` gives it the marked flag.
static int insert_line(Buffer* buf, LineNr lnum, const char* text, int32_t len, int for_reading,
                       int marked) {
    LineStore* ls = &buf->store;
    if (lnum < 0 || lnum > ls->line_count || !ls->block_file) return FAIL;
    if (len <= 0) len = (int32_t)strlen(text) + 1;
    if (len > ML_MAX_LINE_BYTES) {
        report.error("Line is becoming too long");
        return FAIL;
    }
    if (first_marked_hint && first_marked_hint > lnum) first_marked_hint = lnum + 1;
    int32_t room_needed = len + 2;

    LineNr find = lnum == 0 ? 1 : lnum;
    Block* b;
    if (ls->locked_block && find >= ls->locked_first_line && find <= ls->locked_last_line) {
        // The common case of lines inserted one after another.
        b = ls->locked_block;
        ++ls->locked_uncounted;
        ++ls->locked_last_line;
    } else {
        b = ml_find_block(buf, find, ML_INSERT);
        if (!b) return FAIL;
    }
    ls->flags &= (int16_t)~LS_EMPTY_BUFFER;
    int slot = lnum - ls->locked_first_line;
    int lines_in_block = ls->locked_last_line - ls->locked_first_line;
    if (data_header(b->data)->free < room_needed && slot == lines_in_block - 1 &&
        lnum < ls->line_count) {
        // It would be the last line of a full block: put it in front of the
        // next block instead.
        --ls->locked_uncounted;
        --ls->locked_last_line;
        b = ml_find_block(buf, lnum + 1, ML_INSERT);
        if (!b) return FAIL;
        slot = -1;
    }
    ++ls->line_count;

    char* d = b->data;
    DataHeader* h = data_header(d);
    if (h->free < room_needed) return split_block(buf, b, lnum, slot, text, len, for_reading, marked);

    uint16_t* index = data_index(d);
    int count = h->line_count;
    h->text_start = (uint16_t)(h->text_start - len);
    h->free = (uint16_t)(h->free - room_needed);
    uint16_t start;
    if (slot < count - 1) {
        // The text of the following lines moves to make room.
        uint16_t end = slot < 0 ? h->text_end : line_start(d, slot);
        uint16_t old_start = (uint16_t)(h->text_start + len);
        memmove(d + h->text_start, d + old_start, (size_t)(end - old_start));
        for (int i = count - 1; i > slot; --i) index[i + 1] = (uint16_t)(index[i] - len);
        start = (uint16_t)(end - len);
    } else {
        start = h->text_start;
    }
    index[slot + 1] = (uint16_t)(start | (marked ? DATA_MARKED : 0));
    memcpy(d + start, text, (size_t)len - 1);
    d[start + len - 1] = 0;
    h->line_count = count + 1;
    ls->flags |= LS_BLOCK_CHANGED;
    if (!for_reading) ls->flags |= LS_BLOCK_NEEDS_PLACE;
    kez_assert(data_block_sound(d, b, ls->block_file->page_size));
    kez_assert(locked_range_sound(ls));
    return OK;
}

// Loads the current buffer when it is not loaded; FAIL when that fails.
static int load_current() {
    if (cur_buffer->store.block_file) return OK;
    store_editor.load_buffer();
    return cur_buffer->store.block_file ? OK : FAIL;
}

// Inserts a line after line lnum when lnum lies in the locked block and the
// line fits there: what insert_line does for lines inserted one after the
// other (a file being read in), without its searching.  FALSE when the
// general way must be taken.
static int insert_into_locked(LineStore* ls, LineNr lnum, const char* text, int32_t len,
                              int for_reading) {
    Block* b = ls->locked_block;
    if (!b || lnum < ls->locked_first_line || lnum > ls->locked_last_line || ls->cached_lnum ||
        len <= 0 || (first_marked_hint && first_marked_hint > lnum))
        return FALSE;
    char* d = b->data;
    DataHeader* h = data_header(d);
    if ((int32_t)h->free < len + 2) return FALSE;
    // Text inside the block itself moves while it is inserted.
    if (text >= d && text < d + (size_t)b->page_count * ls->block_file->page_size) return FALSE;
    int slot = lnum - ls->locked_first_line;
    int count = h->line_count;
    if (slot == count - 1) {
        append_to_block(d, text, len, FALSE);
    } else {
        // The text of the following lines moves to make room.
        uint16_t* index = data_index(d);
        uint16_t end = line_start(d, slot);
        uint16_t old_start = h->text_start;
        h->text_start = (uint16_t)(h->text_start - len);
        h->free = (uint16_t)(h->free - (len + 2));
        // Mostly a single empty line follows (the placeholder line of a
        // buffer being loaded): one byte, not worth a call.
        if (end - old_start == 1) d[h->text_start] = d[old_start];
        else memmove(d + h->text_start, d + old_start, (size_t)(end - old_start));
        for (int i = count - 1; i > slot; --i) index[i + 1] = (uint16_t)(index[i] - len);
        uint16_t start = (uint16_t)(end - len);
        index[slot + 1] = start;
        memcpy(d + start, text, (size_t)len - 1);
        d[start + len - 1] = 0;
        h->line_count = count + 1;
    }
    ++ls->locked_uncounted;
    ++ls->locked_last_line;
    ++ls->line_count;
    ls->flags = (int16_t)((ls->flags & ~LS_EMPTY_BUFFER) | LS_BLOCK_CHANGED |
                          (for_reading ? 0 : LS_BLOCK_NEEDS_PLACE));
    kez_assert(data_block_sound(d, b, ls->block_file->page_size));
    kez_assert(locked_range_sound(ls));
    return TRUE;
}

// Copies n bytes, at least one T and at most two: the first and the last
// T's worth, overlapping in the middle where n is less than two.
template <typename T>
static inline void copy_both_ends(char* to, const char* from, size_t n) {
    T a, b;
    memcpy(&a, from, sizeof a);
    memcpy(&b, from + n - sizeof b, sizeof b);
    memcpy(to, &a, sizeof a);
    memcpy(to + n - sizeof b, &b, sizeof b);
}

// Copies n bytes of a short line: a few fixed-size moves (overlapping where
// n is no multiple of their size) cost less than a library call per line.
static inline void copy_line_bytes(char* to, const char* from, size_t n) {
    if (n >= 16) {
        size_t i = 0;
        for (; i + 16 < n; i += 16) memcpy(to + i, from + i, 16);
        memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        copy_both_ends<uint64_t>(to, from, n);
    } else if (n >= 4) {
        copy_both_ends<uint32_t>(to, from, n);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Inserts the first lines of `text` (lengths with their NULs in `len`) one
// after another after line lnum, as many as fit into the locked block when
// lnum lies there: the lines that follow in the block move once for all of
// them.  The block's bytes, index and counts end as after one
// insert_into_locked per line.  Returns the number of lines inserted (0: the
// general way must take the first).
static int insert_run_into_locked(LineStore* ls, LineNr lnum, const char* const* text,
                                  const int32_t* len, int count, int for_reading) {
    Block* b = ls->locked_block;
    if (!b || lnum < ls->locked_first_line || lnum > ls->locked_last_line || ls->cached_lnum ||
        (first_marked_hint && first_marked_hint > lnum))
        return 0;
    char* d = b->data;
    const char* block_end = d + (size_t)b->page_count * ls->block_file->page_size;
    DataHeader* h = data_header(d);
    // How many fit, each taking its text and an index entry.
    int32_t room = h->free;
    int32_t bytes = 0;
    int n = 0;
    for (; n < count; ++n) {
        int32_t l = len[n];
        if (l <= 0 || room < l + 2) break;
        // Text inside the block itself moves while it is inserted.
        if (text[n] >= d && text[n] < block_end) break;
        room -= l + 2;
        bytes += l;
    }
    if (n == 0) return 0;

    uint16_t* index = data_index(d);
    int slot = lnum - ls->locked_first_line;
    int lines = h->line_count;
    int following = lines - 1 - slot;
    uint16_t end = slot < 0 ? h->text_end : line_start(d, slot);
    if (following > 0) {
        // The lines after the insertion point move down by all the new
        // text, their index entries up by the new lines.
        uint16_t old_start = h->text_start;
        memmove(d + old_start - bytes, d + old_start, (size_t)(end - old_start));
        for (int i = lines - 1; i > slot; --i) index[i + n] = (uint16_t)(index[i] - bytes);
    }
    for (int i = 0; i < n; ++i) {
        int32_t l = len[i];
        end = (uint16_t)(end - l);
        index[slot + 1 + i] = end;
        copy_line_bytes(d + end, text[i], (size_t)l - 1);
        d[end + l - 1] = 0;
    }
    h->text_start = (uint16_t)(h->text_start - bytes);
    h->free = (uint16_t)room;
    h->line_count = lines + n;
    ls->locked_uncounted = (int16_t)(ls->locked_uncounted + n);
    ls->locked_last_line += n;
    ls->line_count += n;
    ls->flags = (int16_t)((ls->flags & ~LS_EMPTY_BUFFER) | LS_BLOCK_CHANGED |
                          (for_reading ? 0 : LS_BLOCK_NEEDS_PLACE));
    kez_assert(data_block_sound(d, b, ls->block_file->page_size));
    kez_assert(locked_range_sound(ls));
    return n;
}

// TRUE, with the message, when the buffer has no room for `count` more
// lines: line numbers and the line counts the blocks keep would wrap.
static int lines_used_up(const LineStore* ls, int64_t count) {
    if (ls->line_count <= ML_MAX_LINES - count) return FALSE;
    report.error(ML_FULL_MESSAGE);
    return TRUE;
}

int ml_insert_lines(LineNr lnum, const char* const* text, const int32_t* len, int count,
                    int for_reading) {
    if (lines_used_up(&cur_buffer->store, count)) {
        LineNr room = ML_MAX_LINES - cur_buffer->store.line_count;
        count = room > 0 ? (int)room : 0;
    }
    int done = 0;
    while (done < count) {
        int n = insert_run_into_locked(&cur_buffer->store, lnum + done, text + done, len + done,
                                       count - done, for_reading);
        if (n == 0) {
            // The line does not fit (or the block is not at hand): the
            // one-line way, which starts the next block.
            if (ml_insert_line(lnum + done, text[done], len[done], for_reading) == FAIL) break;
            n = 1;
        }
        done += n;
    }
    return done;
}

int ml_insert_line(LineNr lnum, const char* text, int32_t len, int for_reading) {
    if (!text || lines_used_up(&cur_buffer->store, 1)) return FAIL;
    if (insert_into_locked(&cur_buffer->store, lnum, text, len, for_reading)) return OK;
    if (load_current() == FAIL) return FAIL;
    Buffer* buf = cur_buffer;
    LineStore* ls = &buf->store;
    // Text that belongs to the store (the cached copy, or a line in the
    // locked block) may move or go away while the line is inserted.
    char* copy = nullptr;
    Block* locked = ls->locked_block;
    uintptr_t at = (uintptr_t)text;
    if ((ls->cached_lnum && text == ls->cached_line) ||
        (locked && at >= (uintptr_t)locked->data &&
         at < (uintptr_t)locked->data + (size_t)locked->page_count * ls->block_file->page_size)) {
        copy = len > 0 ? text_save_n(text, len - 1) : text_save(text);
        if (!copy) return FAIL;
        text = copy;
    }
    if (ls->cached_lnum) ml_flush_cached(buf);
    int result = insert_line(buf, lnum, text, len, for_reading, FALSE);
    mem_free(copy);
    kez_assert(store_sound(ls));
    return result;
}

// ---- removing ----

static int remove_line(Buffer* buf, LineNr lnum, int message) {
    LineStore* ls = &buf->store;
    BlockFile* bf = ls->block_file;
    if (!bf || lnum < 1 || lnum > ls->line_count) return FAIL;
    if (first_marked_hint > lnum) --first_marked_hint;

    if (ls->line_count == 1) {
        if (message) {
            report.keep_message("--No lines in buffer--");
        }
        char empty[1] = {0};
        if (change_line(buf, lnum, empty, TRUE) == FAIL) return FAIL;
        ls->flags |= LS_EMPTY_BUFFER;
        return OK;
    }

    Block* b = ml_find_block(buf, lnum, ML_REMOVE);
    if (!b) return FAIL;
    --ls->line_count;
    char* d = b->data;
    DataHeader* h = data_header(d);
    int i = lnum - ls->locked_first_line;
    int count = h->line_count;

    if (count == 1) {
        // The block's only line: the block goes, and its entry in the parent
        // (and every pointer block that becomes empty).
        bf_free(bf, b);
        ls->locked_block = nullptr;
        ls->flags &= (int16_t)~(LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE);
        if (!(ls->flags & LS_COPY_CHANGED)) ls->cached_lnum = 0;
        int32_t uncounted = ls->locked_uncounted;
        ls->locked_uncounted = 0;
        for (int si = ls->path_top - 1; si >= 0; --si) {
            PathEntry* ip = &ls->path[si];
            Block* pb = bf_get(bf, ip->block_number, 1);
            if (!pb) return FAIL;
            char* pd = pb->data;
            if (block_id(pd) != POINTER_BLOCK_ID) {
                report.error("pointer block id wrong 4");
                bf_put(bf, pb, FALSE, FALSE);
                return FAIL;
            }
            int pcount = pointer_count(pd) - 1;
            set_pointer_count(pd, pcount);
            if (pcount == 0 && ip->block_number != 1) {
                bf_free(bf, pb);
                continue;
            }
            if (ip->index < pcount)
                memmove(entry_at(pd, ip->index), entry_at(pd, ip->index + 1),
                        (size_t)(pcount - ip->index) * POINTER_ENTRY_SIZE);
            bf_put(bf, pb, TRUE, FALSE);
            ls->path_top = (int16_t)si;
            if (uncounted) adjust_counts(buf, uncounted);
            ls->path_top = (int16_t)(si + 1);
            ip->high += uncounted;
            break;
        }
        return OK;
    }

    uint16_t* index = data_index(d);
    uint16_t start = line_start(d, i);
    uint16_t size = (uint16_t)(line_end(d, i) - start);
    // The text in front of the line moves back over it.
    memmove(d + h->text_start + size, d + h->text_start, (size_t)(start - h->text_start));
    for (int j = i + 1; j < count; ++j) index[j - 1] = (uint16_t)(index[j] + size);
    h->free = (uint16_t)(h->free + size + 2);
    h->text_start = (uint16_t)(h->text_start + size);
    h->line_count = count - 1;
    ls->flags |= LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE;
    kez_assert(data_block_sound(d, b, bf->page_size));
    kez_assert(locked_range_sound(ls));
    return OK;
}

int ml_remove_line(LineNr lnum, int message) {
    if (load_current() == FAIL) return FAIL;
    if (cur_buffer->store.cached_lnum) ml_flush_cached(cur_buffer);
    int result = remove_line(cur_buffer, lnum, message);
    kez_assert(store_sound(&cur_buffer->store));
    return result;
}

// Removes up to `count` lines from lnum on that lie in the locked block,
// all in one move of the text in front of them; the block keeps at least
// one line (its last one goes through remove_line).  The number removed.
static LineNr remove_run_in_locked(LineStore* ls, LineNr lnum, LineNr count) {
    Block* b = ls->locked_block;
    if (!b || lnum < ls->locked_first_line || lnum > ls->locked_last_line) return 0;
    char* d = b->data;
    DataHeader* h = data_header(d);
    int lines = h->line_count;
    int i = lnum - ls->locked_first_line;
    int k = lines - i < count ? lines - i : (int)count;
    if (k >= lines) k = lines - 1;
    if (k <= 0) return 0;
    uint16_t* index = data_index(d);
    uint16_t start = line_start(d, i + k - 1);
    uint16_t size = (uint16_t)(line_end(d, i) - start);
    memmove(d + h->text_start + size, d + h->text_start, (size_t)(start - h->text_start));
    for (int j = i + k; j < lines; ++j) index[j - k] = (uint16_t)(index[j] + size);
    h->free = (uint16_t)(h->free + size + 2 * k);
    h->text_start = (uint16_t)(h->text_start + size);
    h->line_count = lines - k;
    ls->locked_uncounted = (int16_t)(ls->locked_uncounted - k);
    ls->locked_last_line -= k;
    ls->line_count -= k;
    if (first_marked_hint > lnum) first_marked_hint = first_marked_hint - k > lnum ? first_marked_hint - k : lnum;
    ls->flags |= LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE;
    return k;
}

LineNr ml_remove_lines(LineNr lnum, LineNr count, int message) {
    if (load_current() == FAIL) return 0;
    Buffer* buf = cur_buffer;
    LineStore* ls = &buf->store;
    if (ls->cached_lnum) ml_flush_cached(buf);
    LineNr done = 0;
    while (done < count && !(ls->flags & LS_EMPTY_BUFFER) && lnum <= ls->line_count) {
        // The first line of each block finds and locks it; the lines after
        // it in the same block go together.
        LineNr n = remove_run_in_locked(ls, lnum, count - done);
        if (n == 0) {
            if (remove_line(buf, lnum, message) == FAIL) break;
            n = 1;
        }
        done += n;
    }
    return done;
}

// ---- changing ----

// Makes `text` the cached line of lnum; see ml_change_line.
static int change_line(Buffer* buf, LineNr lnum, char* text, int copy) {
    LineStore* ls = &buf->store;
    if (lnum < 1 || lnum > ls->line_count || (int32_t)strlen(text) + 1 > ML_MAX_LINE_BYTES) {
        if (lnum >= 1 && lnum <= ls->line_count) report.error("Line is becoming too long");
        if (!copy) mem_free(text);
        return FAIL;
    }
    // Copied first: the text may be the cached line itself.
    char* line = copy ? text_save(text) : text;
    if (!line) return FAIL;
    if (ls->cached_lnum != lnum) ml_flush_cached(buf);
    else if ((ls->flags & LS_COPY_CHANGED) && ls->cached_line != line) mem_free(ls->cached_line);
    ls->cached_line = line;
    ls->cached_lnum = lnum;
    ls->flags |= LS_COPY_CHANGED;
    ls->flags &= (int16_t)~LS_EMPTY_BUFFER;
    return OK;
}

int ml_change_line(LineNr lnum, char* text, int copy) {
    if (!text) return FAIL;
    if (load_current() == FAIL) {
        if (!copy) mem_free(text);
        return FAIL;
    }
    return change_line(cur_buffer, lnum, text, copy);
}

void ml_flush_cached(Buffer* buf) {
    LineStore* ls = &buf->store;
    if (!ls->cached_lnum || !ls->block_file || !(ls->flags & LS_COPY_CHANGED)) {
        ls->cached_lnum = 0;
        return;
    }
    LineNr lnum = ls->cached_lnum;
    char* text = ls->cached_line;
    ls->flags &= (int16_t)~LS_COPY_CHANGED;
    ls->cached_lnum = 0;

    Block* b = ml_find_block(buf, lnum, ML_FIND);
    if (!b) {
        report.error_num("Cannot find line %ld", lnum);
        mem_free(text);
        return;
    }
    char* d = b->data;
    DataHeader* h = data_header(d);
    uint16_t* index = data_index(d);
    int i = lnum - ls->locked_first_line;
    int count = h->line_count;
    uint16_t start = line_start(d, i);
    int32_t old_len = line_end(d, i) - start;
    int32_t new_len = (int32_t)strlen(text) + 1;
    int32_t growth = new_len - old_len;
    if ((int32_t)h->free >= growth) {
        if (growth != 0) {
            if (i < count - 1) {
                memmove(d + h->text_start - growth, d + h->text_start, (size_t)(start - h->text_start));
                for (int j = i + 1; j < count; ++j) index[j] = (uint16_t)(index[j] - growth);
            }
            index[i] = (uint16_t)(index[i] - growth);
            h->free = (uint16_t)(h->free - growth);
            h->text_start = (uint16_t)(h->text_start - growth);
        }
        memcpy(d + (index[i] & DATA_INDEX_MASK), text, (size_t)new_len);
        ls->flags |= LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE;
        kez_assert(data_block_sound(d, b, ls->block_file->page_size));
    } else {
        // No room in its block: the new text goes in as a new line after the
        // old one, which is then removed.
        int marked = (index[i] & DATA_MARKED) != 0;
        if (insert_line(buf, lnum, text, new_len, FALSE, marked) == OK) remove_line(buf, lnum, FALSE);
    }
    mem_free(text);
    kez_assert(store_sound(ls));
}

// ---- marks for ":global" ----

void ml_mark_line(LineNr lnum) {
    Buffer* buf = cur_buffer;
    LineStore* ls = &buf->store;
    if (lnum <= 0 || lnum > ls->line_count || !ls->block_file) return;
    if (first_marked_hint == 0 || first_marked_hint > lnum) first_marked_hint = lnum;
    Block* b = ml_find_block(buf, lnum, ML_FIND);
    if (!b) return;
    data_index(b->data)[lnum - ls->locked_first_line] |= DATA_MARKED;
    ls->flags |= LS_BLOCK_CHANGED;
}

// Takes the marks off the lines from the first that may have one on, block
// by block; with `first_only` up to the first marked line, which it gives.
// 0: no line was marked; -1: a block could not be read.
static LineNr unmark_lines(Buffer* buf, int first_only) {
    LineStore* ls = &buf->store;
    for (LineNr lnum = first_marked_hint; lnum <= ls->line_count;) {
        Block* b = ml_find_block(buf, lnum, ML_FIND);
        if (!b) return -1;
        uint16_t* index = data_index(b->data);
        int count = data_header(b->data)->line_count;
        for (int i = lnum - ls->locked_first_line; i < count; ++i) {
            if (index[i] & DATA_MARKED) {
                index[i] &= (uint16_t)~DATA_MARKED;
                ls->flags |= LS_BLOCK_CHANGED;
                if (first_only) return ls->locked_first_line + i;
            }
        }
        lnum = ls->locked_last_line + 1;
    }
    return 0;
}

LineNr ml_take_marked() {
    Buffer* buf = cur_buffer;
    if (!buf->store.block_file || first_marked_hint <= 0) return 0;
    LineNr found = unmark_lines(buf, TRUE);
    if (found < 0) return 0;   // the lines from the hint on stay to be looked at
    first_marked_hint = found ? found + 1 : 0;
    return found;
}

LineNr ml_take_marked_run(LineNr* count, LineNr max) {
    Buffer* buf = cur_buffer;
    LineStore* ls = &buf->store;
    *count = 0;
    LineNr first = ml_take_marked();
    if (first == 0) return 0;
    LineNr n = 1;
    for (LineNr lnum = first + 1; n < max && lnum <= ls->line_count;) {
        Block* b = ml_find_block(buf, lnum, ML_FIND);
        if (!b) break;
        uint16_t* index = data_index(b->data);
        int lines = data_header(b->data)->line_count;
        int i = lnum - ls->locked_first_line;
        for (; i < lines && n < max && (index[i] & DATA_MARKED); ++i, ++n) {
            index[i] &= (uint16_t)~DATA_MARKED;
            ls->flags |= LS_BLOCK_CHANGED;
        }
        if (i < lines) break;  // an unmarked line ends the run (or max did)
        lnum = ls->locked_last_line + 1;
    }
    first_marked_hint = first + n;
    *count = n;
    return first;
}

void ml_clear_marks() {
    Buffer* buf = cur_buffer;
    if (buf->store.block_file && first_marked_hint > 0) unmark_lines(buf, FALSE);
    first_marked_hint = 0;
}

// ---- creating and closing ----

// A buffer's block file gets its swap file when memory must be released,
// if the buffer may have one.
static void open_swap_of_buffer(BlockFile* bf) {
    Buffer* buf = (Buffer*)bf->owner;
    if (buf->swap_allowed) sw_open_file(buf);
}

void ml_attach_block_file(Buffer* buf, BlockFile* bf) {
    bf->open_swap = open_swap_of_buffer;
    bf->owner = buf;
    buf->store.block_file = bf;
}

int ml_new_store() {
    Buffer* buf = cur_buffer;
    LineStore* ls = &buf->store;
    mem_free(ls->path);
    ls->path = nullptr;
    ls->path_top = ls->path_size = 0;
    ls->locked_block = nullptr;
    ls->locked_uncounted = 0;
    ls->cached_lnum = 0;
    ls->cached_line = nullptr;
    // Only then may a swap file be made for it later.
    buf->swap_allowed = p_updatecount != 0 && buf->p_swapfile ? TRUE : FALSE;

    BlockFile* bf = bf_open(nullptr, FALSE);
    if (!bf) return FAIL;
    ml_attach_block_file(buf, bf);
    ls->flags = LS_EMPTY_BUFFER;
    ls->line_count = 1;

    Block* b = bf_new(bf, FALSE, 1);
    if (!b) goto error;
    if (b->number != 0) {
        report.error("didn't get block nr 0?");
        goto error;
    }
    ml_header_fill(buf, b->data);
    bf_put(bf, b, TRUE, FALSE);
    if (!buf->is_help) bf_sync(bf, SYNC_HEADER_ONLY);

    b = bf_new(bf, FALSE, 1);
    if (!b) goto error;
    if (b->number != 1) {
        report.error("didn't get block nr 1?");
        goto error;
    }
    init_pointer_block(bf, b->data);
    set_pointer_count(b->data, 1);
    set_entry(b->data, 0, 2, 1, 1, 1);
    bf_put(bf, b, TRUE, FALSE);

    b = bf_new(bf, FALSE, 1);
    if (!b) goto error;
    if (b->number != 2) {
        report.error("didn't get block nr 2?");
        goto error;
    }
    init_data_block(b->data, 1, bf->page_size);
    append_to_block(b->data, "", 1, FALSE);
    kez_assert(data_block_sound(b->data, b, bf->page_size));
    bf_put(bf, b, TRUE, FALSE);
    return OK;

error:
    if (b) bf_put(bf, b, FALSE, FALSE);
    bf_close(bf, TRUE);
    ls->block_file = nullptr;
    return FAIL;
}

void ml_discard(Buffer* buf, int delete_swap) {
    LineStore* ls = &buf->store;
    if (!ls->block_file) return;
    bf_close(ls->block_file, delete_swap);
    ls->block_file = nullptr;
    if (ls->cached_lnum && (ls->flags & LS_COPY_CHANGED)) mem_free(ls->cached_line);
    ls->cached_line = nullptr;
    ls->cached_lnum = 0;
    ls->flags &= (int16_t)~(LS_COPY_CHANGED | LS_BLOCK_CHANGED | LS_BLOCK_NEEDS_PLACE);
    mem_free(ls->path);
    ls->path = nullptr;
    ls->path_top = ls->path_size = 0;
    ls->locked_block = nullptr;
    ls->locked_uncounted = 0;
}

void ml_discard_all(int delete_swap) {
    for (Buffer* b = first_buffer; b; b = b->next) ml_discard(b, delete_swap);
}
