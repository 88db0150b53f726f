// The block file: blocks in memory, written to and read back from the swap
// file, numbers for blocks without a place, releasing under 'maxmem'.
#include <gtest/gtest.h>

#include "read_file.h"

#include "messages_of.h"
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "platform/win16/kernel.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "util/memory.h"

namespace {

std::string host_path(const char* dos_name) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(dos_name, host, sizeof host)) return "";
    return host;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class BlockFileTest : public ::testing::Test {
  protected:
    BlockFile* bf = nullptr;
    char name[DOS_PATH_MAX] = "";
    char* saved_swapsync = nullptr;  // the option's own text, put back
    int64_t memory_before = 0;
    Buffer* owner = nullptr;  // the buffer whose block file is tested
    Buffer* saved_first = nullptr;

    void SetUp() override {
        owner = (Buffer*)calloc(1, sizeof(Buffer));
        saved_first = first_buffer;
        first_buffer = owner;
        // The options are at their defaults ('maxmem' 256, 'maxmemtot'
        // 5120, 'updatecount' 200), from the editor's reset before every
        // test.
        saved_swapsync = p_swapsync;
        p_swapsync = nullptr;
        bf_state.swap_write_error_shown = FALSE;
        bf_state.release_blocked = FALSE;
        memory_before = bf_state.total_block_memory;
    }
    void TearDown() override {
        lift_file_size_limit();
        if (bf) bf_close(bf, TRUE);
        first_buffer = saved_first;
        free(owner);
        EXPECT_EQ(bf_state.total_block_memory, memory_before);
        if (name[0]) unlink(name);
        p_swapsync = saved_swapsync;
    }

    // Files this process writes may not grow past `bytes` (a write past it
    // fails, as on a full disk) until the limit is lifted.
    struct rlimit saved_limit = {};
    void (*saved_xfsz)(int) = nullptr;
    bool limited = false;
    void limit_file_size(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_limit);
        saved_xfsz = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_limit;
        small.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        limited = true;
    }
    void lift_file_size_limit() {
        if (!limited) return;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        signal(SIGXFSZ, saved_xfsz);
        limited = false;
    }

    // A block file with a swap file of its own.
    void open_with_file() {
        // A swap file is made only where nothing has the name yet.
        ASSERT_TRUE(dos_temp_name(name, sizeof name));
        ASSERT_EQ(unlink(name), 0);
        bf = bf_open(nullptr, FALSE);
        ASSERT_NE(bf, nullptr);
        ml_attach_block_file(owner, bf);
        ASSERT_EQ(bf_open_file(bf, name), OK);
    }

    // A new block whose pages are filled with `fill`, returned dirty.
    int32_t make_block(int fill, int pages = 1, int negative = FALSE) {
        Block* b = bf_new(bf, negative, pages);
        EXPECT_NE(b, nullptr);
        if (!b) return 0;
        memset(b->data, fill, (size_t)pages * BF_PAGE_SIZE);
        int32_t n = b->number;
        bf_put(bf, b, TRUE, FALSE);
        return n;
    }

    // The page at `page` of the swap file as it is on disk.
    std::string page_on_disk(int32_t page) {
        std::string all = read_file(host_path(bf->file_name));
        if ((size_t)(page + 1) * BF_PAGE_SIZE > all.size()) return "";
        return all.substr((size_t)page * BF_PAGE_SIZE, BF_PAGE_SIZE);
    }
};

TEST_F(BlockFileTest, WithoutAFileBlocksStayUntilTheSwapFileIsMade) {
    // The buffer may swap; 'maxmem' allows one page.
    Buffer* buf = owner;
    buf->p_swapfile = TRUE;
    buf->swap_allowed = TRUE;
    p_maxmem = 4;
    p_updatecount = 0;
    bf = bf_open(nullptr, FALSE);
    ASSERT_NE(bf, nullptr);
    ml_attach_block_file(buf, bf);

    for (int i = 0; i < 10; ++i) EXPECT_EQ(make_block('a' + i), i);
    EXPECT_EQ(bf->handle, -1);
    EXPECT_EQ(bf->used_pages, 10);
    for (int i = 0; i < 10; ++i) EXPECT_NE(bf_lookup(bf, i), nullptr);

    // With 'updatecount' set the first release makes the swap file, and the
    // least recently used block leaves memory through it.
    p_updatecount = 200;
    EXPECT_EQ(make_block('z'), 10);
    ASSERT_GE(bf->handle, 0);
    ASSERT_NE(bf->file_name, nullptr);
    std::string swap = host_path(bf->file_name);
    EXPECT_TRUE(file_exists(swap));
    EXPECT_FALSE(buf->swap_allowed);
    EXPECT_EQ(bf_lookup(bf, 0), nullptr);
    Block* b = bf_get(bf, 0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[0], 'a');
    EXPECT_EQ(b->data[BF_PAGE_SIZE - 1], 'a');
    bf_put(bf, b, FALSE, FALSE);

    bf_close(bf, TRUE);
    bf = nullptr;
    EXPECT_FALSE(file_exists(swap));
}

TEST_F(BlockFileTest, WritingBeyondTheEndFillsTheHolesFirst) {
    open_with_file();
    make_block('A');
    make_block('B');
    ASSERT_EQ(bf_sync(bf, 0), OK);
    ASSERT_EQ(bf->pages_in_file, 2);
    for (int fill : {'C', 'D', 'E', 'F'}) make_block(fill);  // blocks 2 .. 5
    Block* three = bf_get(bf, 3, 1);
    ASSERT_NE(three, nullptr);
    bf_free(bf, three);
    // Block 5 becomes the least recently used one.
    for (int32_t n : {0, 1, 2, 4}) {
        Block* b = bf_get(bf, n, 1);
        ASSERT_NE(b, nullptr);
        bf_put(bf, b, FALSE, FALSE);
    }
    bf->max_used_pages = 0;

    // The next block pushes block 5 out; it gets the freed number 3.
    Block* b = bf_new(bf, FALSE, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->number, 3);
    bf_put(bf, b, FALSE, FALSE);

    EXPECT_EQ(bf->pages_in_file, 6);
    EXPECT_EQ(page_on_disk(2), std::string(BF_PAGE_SIZE, 'C'));
    EXPECT_EQ(page_on_disk(3), std::string(BF_PAGE_SIZE, 'F'));  // filler
    EXPECT_EQ(page_on_disk(4), std::string(BF_PAGE_SIZE, 'E'));
    EXPECT_EQ(page_on_disk(5), std::string(BF_PAGE_SIZE, 'F'));
    EXPECT_EQ(bf_lookup(bf, 5), nullptr);
    EXPECT_FALSE(bf_lookup(bf, 2)->flags & BLOCK_CHANGED);
    EXPECT_FALSE(bf_lookup(bf, 4)->flags & BLOCK_CHANGED);
}

// Blocks read in one after another leave memory in one write: the oldest
// ones, in the order they were made, to the pages at the end of the file.
TEST_F(BlockFileTest, AReleaseWritesTheOldestBlocksTogether) {
    open_with_file();
    const int blocks = BF_WRITE_RUN_PAGES + 4;
    for (int i = 0; i < blocks; ++i) make_block('!' + i, 1, TRUE);
    bf->max_used_pages = blocks;
    Block* b = bf_new(bf, TRUE, 1);
    ASSERT_NE(b, nullptr);
    bf_put(bf, b, FALSE, FALSE);
    EXPECT_EQ(bf->pages_in_file, BF_WRITE_RUN_PAGES);
    EXPECT_EQ(bf->used_pages, blocks);
    for (int32_t n = 0; n < BF_WRITE_RUN_PAGES; ++n) {
        EXPECT_EQ(bf_translate(bf, -1 - n), n);
        EXPECT_EQ(page_on_disk(n), std::string(BF_PAGE_SIZE, '!' + n));
        if (n > 0) {
            ASSERT_NE(bf_lookup(bf, n), nullptr);  // still in memory, written
            EXPECT_FALSE(bf_lookup(bf, n)->flags & BLOCK_CHANGED);
        }
    }
    EXPECT_EQ(bf_lookup(bf, 0), nullptr);  // the one released
    EXPECT_NE(bf_lookup(bf, -BF_WRITE_RUN_PAGES - 1), nullptr);
}

// Freed runs are kept in file order, runs that touch joined: pages freed
// one at a time in any order make one run a larger block fits in, and a
// block takes the first run large enough, not only the newest one.
TEST_F(BlockFileTest, FreedRunsAreJoinedAndTakenFirstFit) {
    open_with_file();
    int32_t n[6];
    for (int i = 0; i < 6; ++i) n[i] = make_block('a' + i);
    ASSERT_EQ(bf->next_positive, 6);
    for (int i : {2, 0, 1, 4}) bf_free(bf, bf_get(bf, n[i], 1));
    // Runs: pages 0-2 (joined from three) and page 4.
    ASSERT_NE(bf->free_list, nullptr);
    EXPECT_EQ(bf->free_list->number, 0);
    EXPECT_EQ(bf->free_list->page_count, 3);
    ASSERT_NE(bf->free_list->lru_next, nullptr);
    EXPECT_EQ(bf->free_list->lru_next->number, 4);
    EXPECT_EQ(bf->free_list->lru_next->lru_next, nullptr);
    struct {
        int pages;
        int32_t want;
    } cases[] = {{3, 0}, {2, 6}, {1, 4}, {1, 8}};
    for (auto& c : cases) {
        Block* b = bf_new(bf, FALSE, c.pages);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->number, c.want) << c.pages;
        bf_put(bf, b, FALSE, FALSE);
    }
    EXPECT_EQ(bf->free_list, nullptr);
}

TEST_F(BlockFileTest, FreedPagesAreReusedOnlyByPlacedBlocks) {
    open_with_file();
    int32_t one = make_block('a');
    int32_t two = make_block('b', 2);
    make_block('c');
    ASSERT_EQ(bf->next_positive, 4);

    Block* b = bf_get(bf, one, 1);
    bf_free(bf, b);
    b = bf_new(bf, TRUE, 1);  // a negative block never takes freed pages
    EXPECT_EQ(b->number, -1);
    bf_put(bf, b, FALSE, FALSE);
    b = bf_new(bf, FALSE, 1);
    EXPECT_EQ(b->number, one);
    bf_put(bf, b, FALSE, FALSE);

    // A run of two pages is taken one page at a time.
    b = bf_get(bf, two, 2);
    bf_free(bf, b);
    struct {
        int pages;
        int32_t want;
    } cases[] = {{1, two}, {2, 4}, {1, two + 1}, {1, 6}};
    for (auto& c : cases) {
        b = bf_new(bf, FALSE, c.pages);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->number, c.want) << c.pages << " pages";
        bf_put(bf, b, FALSE, FALSE);
    }
    EXPECT_EQ(bf->free_list, nullptr);
}

TEST_F(BlockFileTest, BlocksWithoutAPlaceGetOneWhenWritten) {
    open_with_file();
    make_block('0');
    int32_t neg = make_block('n', 1, TRUE);
    EXPECT_EQ(neg, -1);
    EXPECT_EQ(bf->negative_count, 1);
    EXPECT_TRUE(bf_need_translation(bf));

    // Blocks that do not exist, or were never written, cannot be got.
    EXPECT_EQ(bf_get(bf, bf->next_positive, 1), nullptr);
    EXPECT_EQ(bf_get(bf, bf->next_negative, 1), nullptr);
    EXPECT_EQ(bf_get(bf, 5, 1), nullptr);

    // An ordinary sync leaves the negative block alone.
    ASSERT_EQ(bf_sync(bf, 0), OK);
    EXPECT_EQ(bf->pages_in_file, 1);
    EXPECT_NE(bf_lookup(bf, -1), nullptr);
    EXPECT_EQ(bf_translate(bf, -1), -1);

    ASSERT_EQ(bf_sync(bf, SYNC_INCLUDE_UNPLACED), OK);
    EXPECT_EQ(bf_lookup(bf, -1), nullptr);
    ASSERT_NE(bf_lookup(bf, 1), nullptr);
    EXPECT_EQ(page_on_disk(1), std::string(BF_PAGE_SIZE, 'n'));
    EXPECT_EQ(bf->negative_count, 1);  // until the reference is corrected
    EXPECT_EQ(bf_translate(bf, -1), 1);
    EXPECT_EQ(bf->negative_count, 0);
    EXPECT_FALSE(bf_need_translation(bf));
    EXPECT_EQ(bf_translate(bf, -1), -1);

    // Released, it comes back from its place; its old number is gone.
    bf_release_all();
    EXPECT_EQ(bf_get(bf, -1, 1), nullptr);
    Block* b = bf_get(bf, 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[100], 'n');
    bf_put(bf, b, FALSE, FALSE);
}

// Many blocks share each bucket of the translations: they are found in any
// order, also after some were used and more were added behind them.
TEST_F(BlockFileTest, TranslationsAreFoundInAnyOrderAmongMany) {
    open_with_file();
    make_block('0');
    std::vector<int32_t> old_numbers;
    std::vector<char> fills;
    auto add_blocks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            char fill = (char)('A' + old_numbers.size() % 50);
            old_numbers.push_back(make_block(fill, 1, TRUE));
            fills.push_back(fill);
        }
        ASSERT_EQ(bf_sync(bf, SYNC_INCLUDE_UNPLACED), OK);
    };
    std::vector<bool> used(500, false);
    auto check = [&](size_t i) {
        used[i] = true;
        int32_t placed = bf_translate(bf, old_numbers[i]);
        ASSERT_GT(placed, 0) << i;
        Block* b = bf_get(bf, placed, 1);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->data[7], fills[i]) << i;
        bf_put(bf, b, FALSE, FALSE);
        EXPECT_EQ(bf_translate(bf, old_numbers[i]), old_numbers[i]) << "used once: " << i;
    };
    add_blocks(300);
    // The newest and the oldest of the buckets first, then every third.
    for (size_t i = 299; i >= 240; --i) check(i);
    for (size_t i = 0; i < 40; ++i) check(i);
    for (size_t i = 40; i < 240; i += 3) check(i);
    add_blocks(200);
    for (size_t i = 499; i >= 300; i -= 2) check(i);
    for (size_t i = 0; i < 500; ++i)
        if (!used[i]) check(i);
    EXPECT_EQ(bf->negative_count, 0);
}

TEST_F(BlockFileTest, PuttingAPlacedBlockInTheFileTranslatesItAtOnce) {
    open_with_file();
    Block* b = bf_new(bf, TRUE, 2);
    ASSERT_EQ(b->number, -1);
    bf_put(bf, b, TRUE, TRUE);
    EXPECT_EQ(b->number, 0);
    EXPECT_EQ(bf->next_positive, 2);
    EXPECT_EQ(bf_lookup(bf, 0), b);
    EXPECT_EQ(bf_translate(bf, -1), 0);
}

TEST_F(BlockFileTest, ReleasedBlocksComeBackFromTheFile) {
    open_with_file();
    make_block('h');
    int32_t big = make_block('m', 3);
    Block* locked = bf_new(bf, FALSE, 1);
    memset(locked->data, 'L', BF_PAGE_SIZE);

    EXPECT_TRUE(bf_release_all());
    EXPECT_EQ(bf->used_pages, 1);  // only the locked block
    EXPECT_EQ(bf->lru_first, locked);
    EXPECT_EQ(bf_state.total_block_memory, memory_before + BF_PAGE_SIZE);
    EXPECT_FALSE(bf_release_all());

    Block* b = bf_get(bf, big, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b->data, 3 * BF_PAGE_SIZE), std::string(3 * BF_PAGE_SIZE, 'm'));
    EXPECT_FALSE(b->flags & BLOCK_CHANGED);
    bf_put(bf, b, FALSE, FALSE);
    bf_put(bf, locked, TRUE, FALSE);

    // A file cut short behind our back: the read fails.
    bf_release_all();
    ASSERT_EQ(truncate(host_path(bf->file_name).c_str(), BF_PAGE_SIZE), 0);
    std::string msg = messages_of([&] { EXPECT_EQ(bf_get(bf, big, 3), nullptr); });
    EXPECT_EQ(msg, "Read error in swap file\n");
    EXPECT_EQ(bf->used_pages, 0);
}

TEST_F(BlockFileTest, TheAllocatorReleasesBlocksWhenMemoryRunsShort) {
    open_with_file();
    for (int i = 0; i < 5; ++i) make_block('a' + i);
    Block* locked = bf_new(bf, FALSE, 1);
    ASSERT_EQ(bf->used_pages, 6);

    kernel_set_free_space_hook([]() -> uint32_t { return 0; });
    mem_state.alloc_running_total = 8191;  // the next allocation asks for free memory
    void* p = mem_alloc(100, TRUE);
    kernel_set_free_space_hook(nullptr);
    ASSERT_NE(p, nullptr);
    mem_free(p);
    EXPECT_EQ(bf->used_pages, 1);
    EXPECT_EQ(bf->lru_first, locked);
    Block* b = bf_get(bf, 3, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[7], 'd');
    bf_put(bf, b, FALSE, FALSE);
    bf_put(bf, locked, FALSE, FALSE);

    // Nothing is released while every line is being loaded.
    bf_state.release_blocked = TRUE;
    EXPECT_FALSE(bf_release_all());
    bf_state.release_blocked = FALSE;
}

TEST_F(BlockFileTest, HeaderOnlySyncWritesBlockZero) {
    open_with_file();
    for (int i = 0; i < 3; ++i) make_block('0' + i);
    ASSERT_EQ(bf_sync(bf, SYNC_HEADER_ONLY), OK);
    EXPECT_EQ(bf->pages_in_file, 1);
    EXPECT_EQ(read_file(host_path(bf->file_name)), std::string(BF_PAGE_SIZE, '0'));
    EXPECT_TRUE(bf_lookup(bf, 1)->flags & BLOCK_CHANGED);
    EXPECT_TRUE(bf->dirty);  // the other blocks still wait

    static char sync_on[] = "fsync";
    p_swapsync = sync_on;
    ASSERT_EQ(bf_sync(bf, SYNC_COMMIT), OK);
    EXPECT_EQ(bf->pages_in_file, 3);
    EXPECT_FALSE(bf->dirty);
}

TEST_F(BlockFileTest, DiskFullGivesTheWriteErrorOnce) {
    open_with_file();
    for (int i = 0; i < 4; ++i) make_block('a' + i);
    limit_file_size(2 * BF_PAGE_SIZE);

    int result = OK;
    std::string first = messages_of([&] { result = bf_sync(bf, 0); });
    EXPECT_EQ(result, FAIL);
    EXPECT_EQ(first, "Write error in swap file\n");
    EXPECT_FALSE(bf->dirty);
    EXPECT_EQ(bf->pages_in_file, 2);
    // The blocks that did not fit stay in memory, changed.
    for (int32_t n : {2, 3}) {
        ASSERT_NE(bf_lookup(bf, n), nullptr);
        EXPECT_TRUE(bf_lookup(bf, n)->flags & BLOCK_CHANGED);
    }
    std::string second = messages_of([&] { result = bf_sync(bf, 0); });
    EXPECT_EQ(result, FAIL);
    EXPECT_EQ(second, "");

    lift_file_size_limit();
    EXPECT_EQ(bf_sync(bf, 0), OK);
    EXPECT_FALSE(bf_state.swap_write_error_shown);
    EXPECT_EQ(page_on_disk(3), std::string(BF_PAGE_SIZE, 'd'));
}

TEST_F(BlockFileTest, ReturningABlockThatIsNotLockedIsAnError) {
    open_with_file();
    Block* b = bf_new(bf, FALSE, 1);
    bf_put(bf, b, FALSE, FALSE);
    std::string msg = messages_of([&] { bf_put(bf, b, FALSE, FALSE); });
    EXPECT_EQ(msg, "block was not locked\n");
}

// The bytes of the swap file at a byte offset, read without reading the
// (sparse) file before it.
std::string bytes_at(const char* dos_name, int64_t offset, size_t n) {
    std::string out(n, '\0');
    int fd = open(host_path(dos_name).c_str(), O_RDONLY);
    if (fd < 0) return "";
    ssize_t got = pread(fd, &out[0], n, (off_t)offset);
    close(fd);
    return got == (ssize_t)n ? out : "";
}

// Reading a block from the file reads the pages after it as well: the
// next blocks in file order come from memory.  A write to such a page
// drops what was read ahead, so a block read later is never stale.
TEST_F(BlockFileTest, PagesReadAheadServeTheNextBlocksUntilWritten) {
    open_with_file();
    for (int fill : {'a', 'b', 'c', 'd'}) make_block(fill);
    EXPECT_TRUE(bf_release_all());
    Block* b = bf_get(bf, 0, 1);
    ASSERT_NE(b, nullptr);
    bf_put(bf, b, FALSE, FALSE);
    EXPECT_EQ(bf->ahead_first, 1);
    EXPECT_EQ(bf->ahead_pages, 3);
    // Gone from the file, still read: they come from the pages read ahead.
    ASSERT_EQ(truncate(host_path(bf->file_name).c_str(), BF_PAGE_SIZE), 0);
    b = bf_get(bf, 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[0], 'b');
    memset(b->data, 'B', BF_PAGE_SIZE);
    bf_put(bf, b, TRUE, FALSE);
    EXPECT_TRUE(bf_release_all());  // page 1 written: what was read ahead goes
    EXPECT_EQ(bf->ahead_pages, 0);
    b = bf_get(bf, 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[0], 'B');
    bf_put(bf, b, FALSE, FALSE);
    std::string msg = messages_of([&] { EXPECT_EQ(bf_get(bf, 3, 1), nullptr); });
    EXPECT_EQ(msg, "Read error in swap file\n");
}

// A swap file that has grown past 2 GB and 4 GB: blocks that cross those
// places are written at the right offsets and read back.  The pages below
// them are a hole of a sparse file, counted as written.
TEST_F(BlockFileTest, BlocksPastFourGigabytesAreWrittenAndReadBack) {
    open_with_file();
    make_block('0');
    const int64_t gb = 1024LL * 1024 * 1024;
    struct Case {
        int64_t boundary;  // the block's two pages lie on both sides of it
        int fill;
    } cases[] = {{2 * gb, 'x'}, {4 * gb, 'y'}, {9 * gb, 'z'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boundary);
        int32_t first_page = (int32_t)(c.boundary / BF_PAGE_SIZE - 1);
        ASSERT_EQ(bf_sync(bf, 0), OK);
        ASSERT_EQ(truncate(host_path(bf->file_name).c_str(), (off_t)first_page * BF_PAGE_SIZE), 0);
        bf->pages_in_file = bf->next_positive = first_page;
        int32_t n = make_block(c.fill, 2);
        EXPECT_EQ(n, first_page);
        EXPECT_TRUE(bf_release_all());
        EXPECT_EQ(bf_lookup(bf, n), nullptr);
        EXPECT_EQ(bf->pages_in_file, first_page + 2);
        EXPECT_EQ(bytes_at(bf->file_name, c.boundary - BF_PAGE_SIZE, 2 * BF_PAGE_SIZE),
                  std::string(2 * BF_PAGE_SIZE, (char)c.fill));
        Block* b = bf_get(bf, n, 2);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string(b->data, 2 * BF_PAGE_SIZE), std::string(2 * BF_PAGE_SIZE, (char)c.fill));
        bf_put(bf, b, FALSE, FALSE);
    }
    // Opened again (as recovery does), the file's pages are counted from
    // its 64-bit size.
    BlockFile* again = bf_open(bf->file_name, FALSE);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pages_in_file, (int32_t)(9 * gb / BF_PAGE_SIZE + 1));
    Block* b = bf_get(again, (int32_t)(4 * gb / BF_PAGE_SIZE - 1), 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[0], 'y');
    bf_put(again, b, FALSE, FALSE);
    bf_close(again, FALSE);
}

// Block numbers are 32-bit where pointer blocks keep them: a block that
// would pass the last number is refused with a message, not wrapped.
TEST_F(BlockFileTest, BlockNumbersThatWouldWrapAreRefused) {
    open_with_file();
    // A block this far out would be written after filler pages for all the
    // pages before it: the file may not grow here, should anything write.
    limit_file_size(16 * BF_PAGE_SIZE);
    bf->next_positive = BF_MAX_PAGES - 1;
    Block* b = nullptr;
    std::string msg = messages_of([&] { b = bf_new(bf, FALSE, 2); });
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(msg, std::string(BF_FULL_MESSAGE) + "\n");
    EXPECT_EQ(bf->next_positive, BF_MAX_PAGES - 1);
    b = bf_new(bf, FALSE, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->number, BF_MAX_PAGES - 1);
    b->flags &= (uint8_t)~BLOCK_CHANGED;  // not to be written
    bf_put(bf, b, FALSE, FALSE);

    // A block without a place that can get none at the end of the file
    // cannot be written; nor is a negative number used twice.
    int32_t placeless = make_block('n', 1, TRUE);
    msg = messages_of([&] { EXPECT_EQ(bf_sync(bf, SYNC_INCLUDE_UNPLACED), FAIL); });
    EXPECT_NE(msg.find(BF_FULL_MESSAGE), std::string::npos);
    EXPECT_EQ(bf_lookup(bf, placeless)->number, placeless);
    bf->next_negative = INT32_MIN;
    msg = messages_of([&] { b = bf_new(bf, TRUE, 1); });
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(msg, std::string(BF_FULL_MESSAGE) + "\n");
    EXPECT_EQ(bf->pages_in_file, 0);
}

}  // namespace

// A block file whose handle was lost (a swap file that could not be opened
// again after a rename) keeps its names; opening a new file replaces them
// without losing the old ones (the sanitizer build checks the leak).
TEST_F(BlockFileTest, OpeningAgainAfterALostHandleReplacesTheNames) {
    open_with_file();
    dos_close(bf->handle);
    bf->handle = -1;
    unlink(name);
    char second[DOS_PATH_MAX];
    ASSERT_TRUE(dos_temp_name(second, sizeof second));
    ASSERT_EQ(unlink(second), 0);
    ASSERT_EQ(bf_open_file(bf, second), OK);
    EXPECT_EQ(host_path(bf->file_name), host_path(second));
    bf_close(bf, TRUE);
    bf = nullptr;
    EXPECT_FALSE(file_exists(host_path(second)));
}
