// The line store: lines in a tree of blocks paged through the swap file.
//
// The swap file is checked by reading it back here, from its on-disk
// layout, without the line store's code.
#include <gtest/gtest.h>

#include "read_file.h"
#include "swap_image.h"

#include "messages_of.h"
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "platform/dos/dos.h"
#include "platform/win16/kernel.h"
#include "platform/win16/kernel.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "util/memory.h"

namespace {

// ---- the buffer under test ----

class LineStoreTest : public ::testing::Test {
  protected:
    Buffer* buf = nullptr;
    Window* win = nullptr;
    Buffer* saved_first = nullptr;
    Buffer* saved_last = nullptr;
    Buffer* saved_cur = nullptr;
    Window* saved_win = nullptr;
    int64_t memory_before = 0;
    int (*saved_release)(void) = nullptr;

    void SetUp() override {
        saved_release = mem_release_hook;
        // 'maxmem' 256, 'maxmemtot' 5120 and 'updatecount' 200 are the
        // defaults the editor's reset gives before every test.
        memory_before = bf_state.total_block_memory;
        buf = (Buffer*)calloc(1, sizeof(Buffer));
        win = (Window*)calloc(1, sizeof(Window));
        buf->p_swapfile = TRUE;
        win->buffer = buf;
        win->cursor.lnum = 1;
        saved_first = first_buffer;
        saved_last = last_buffer;
        saved_cur = cur_buffer;
        saved_win = cur_window;
        first_buffer = last_buffer = cur_buffer = buf;
        cur_window = win;
        first_marked_hint = 0;
        mp_state.kept_message = nullptr;
        bf_state.swap_write_error_shown = FALSE;
        ASSERT_EQ(ml_new_store(), OK);
    }
    void TearDown() override {
        kernel_set_free_space_hook(nullptr);
        mem_release_hook = saved_release;
        mem_state.alloc_running_total = 0;
        mem_state.out_of_memory_shown = FALSE;
        ml_discard(buf, TRUE);
        first_buffer = saved_first;
        last_buffer = saved_last;
        cur_buffer = saved_cur;
        cur_window = saved_win;
        free(buf->full_name);
        free(buf);
        free(win);
        EXPECT_EQ(bf_state.total_block_memory, memory_before);
        first_marked_hint = 0;
        mp_state.kept_message = nullptr;
    }

    BlockFile* bf() { return buf->store.block_file; }
    LineNr count() { return buf->store.line_count; }

    std::vector<std::string> all_lines() {
        std::vector<std::string> v;
        for (LineNr l = 1; l <= count(); ++l) v.push_back(ml_get(buf, l, FALSE));
        return v;
    }

    std::string swap_host_name() {
        if (!bf()->file_name) return "";
        char host[DOS_PATH_MAX];
        EXPECT_TRUE(dos_host_path(bf()->file_name, host, sizeof host));
        return host;
    }

    // Makes the swap file complete: every block written and every
    // reference to a block without a place corrected.
    void preserve() {
        if (bf()->handle < 0) sw_open_file(buf);
        ASSERT_GE(bf()->handle, 0);
        ASSERT_EQ(sw_preserve(buf, FALSE), OK);
        EXPECT_FALSE(bf_need_translation(bf()));
    }

    SwapImage preserved_image() {
        preserve();
        return read_swap(swap_host_name(), count());
    }

    void expect_image_matches(const std::vector<std::string>& want) {
        SwapImage img = preserved_image();
        EXPECT_TRUE(img.errors.empty()) << img.errors.front();
        EXPECT_EQ(img.lines, want);
    }

    void append(const std::string& text, int for_reading = FALSE) {
        ASSERT_EQ(ml_insert_line(count(), text.c_str(), 0, for_reading), OK);
    }
};

std::string text_of(std::mt19937& rng, int len) {
    std::string s(len, ' ');
    for (auto& c : s) c = (char)(rng() % 5 == 0 ? ' ' : 'a' + rng() % 26);
    return s;
}

// Long random runs of inserts, changes and removals, compared line by line
// with a plain vector, with so little memory that blocks keep going out to
// the swap file and coming back; then the swap file itself is compared.
// The allocator of a machine always short of memory: every allocation
// finds too little free memory and makes the block files release all they
// can before it succeeds.
uint32_t free_space_every_other_query() {
    static int queries;
    mem_state.alloc_running_total = 8192;  // the next allocation asks again
    return ++queries % 2 ? 0 : 1u << 30;
}
int release_and_retry() {
    bf_release_all();
    return TRUE;
}

TEST_F(LineStoreTest, RandomEditsMatchAModelInMemoryAndInTheSwapFile) {
    struct Run {
        int32_t maxmem;
        unsigned seed;
        int steps;
        int wide;     // mostly long lines: pointer blocks below the root
        int starved;  // every allocation releases blocks first
    } runs[] = {{0, 1, 20000, FALSE, FALSE},  {16, 2, 20000, FALSE, FALSE},
                {256, 3, 8000, FALSE, FALSE}, {16, 4, 6000, TRUE, FALSE},
                {100000, 5, 4000, FALSE, TRUE}, {100000, 6, 2000, TRUE, TRUE}};
    for (const Run& run : runs) {
        SCOPED_TRACE("maxmem " + std::to_string(run.maxmem) + (run.starved ? " starved" : ""));
        kernel_set_free_space_hook(nullptr);
        mem_release_hook = saved_release;
        ml_discard(buf, TRUE);
        p_maxmem = run.maxmem;
        ASSERT_EQ(ml_new_store(), OK);
        std::mt19937 rng(run.seed);
        auto random_text = [&] {
            int r = (int)(rng() % 100);
            if (run.wide) return text_of(rng, r < 10 ? (int)(rng() % 20) : 1300 + (int)(rng() % 700));
            int len = r < 85 ? (int)(rng() % 60) : r < 98 ? 100 + (int)(rng() % 900)
                                                          : 3000 + (int)(rng() % 9000);
            return text_of(rng, len);
        };
        std::vector<std::string> model{""};
        if (run.starved) {
            // A file read in while memory was plenty: its blocks have no
            // place in the swap file yet.  Then memory runs short.
            for (int i = 0; i < 1000; ++i) {
                std::string t = random_text();
                ASSERT_EQ(ml_insert_line((LineNr)model.size(), t.c_str(), 0, TRUE), OK);
                model.push_back(t);
            }
            sw_open_file(buf);
            kernel_set_free_space_hook(free_space_every_other_query);
            mem_release_hook = release_and_retry;
        }
        for (int step = 0; step < run.steps; ++step) {
            int op = (int)(rng() % 100);
            LineNr lnum = 1 + (LineNr)(rng() % model.size());
            if (op < (run.wide ? 65 : 45)) {
                LineNr after = (LineNr)(rng() % (model.size() + 1));
                std::string t = random_text();
                ASSERT_EQ(ml_insert_line(after, t.c_str(), 0, rng() % 4 == 0), OK);
                model.insert(model.begin() + after, t);
            } else if (op < 65) {
                std::string t = random_text();
                if (rng() % 2) {
                    ASSERT_EQ(ml_change_line(lnum, (char*)t.c_str(), TRUE), OK);
                } else {
                    ASSERT_EQ(ml_change_line(lnum, text_save(t.c_str()), FALSE), OK);
                }
                model[lnum - 1] = t;
            } else if (op < 80) {
                ASSERT_EQ(ml_remove_line(lnum, FALSE), OK);
                if (model.size() == 1) model[0] = "";
                else model.erase(model.begin() + (lnum - 1));
            } else if (op < 88) {
                // A run of lines, often across blocks, sometimes to the end
                // (short ones where the tree must stay two levels deep).
                LineNr want = 1 + (LineNr)(rng() % (run.wide ? 4 : 300));
                LineNr there = (LineNr)model.size() - lnum + 1;
                LineNr gone = want < there ? want : there;
                if (buf->store.flags & LS_EMPTY_BUFFER) gone = 0;  // nothing to remove
                ASSERT_EQ(ml_remove_lines(lnum, want, FALSE), gone) << "step " << step;
                model.erase(model.begin() + (lnum - 1), model.begin() + (lnum - 1 + gone));
                if (model.empty()) model.push_back("");
            } else if (op < 95) {
                ASSERT_EQ(std::string(ml_get(buf, lnum, FALSE)), model[lnum - 1]) << "step " << step;
            } else {
                // Changed in place, without changing the length.
                char* p = ml_get(buf, lnum, TRUE);
                if (*p) {
                    *p = 'X';
                    model[lnum - 1][0] = 'X';
                }
            }
            ASSERT_EQ(count(), (LineNr)model.size()) << "step " << step;
            if (step % 2000 == 0) {
                ASSERT_EQ(all_lines(), model) << "step " << step;
            }
        }
        EXPECT_EQ(all_lines(), model);
        kernel_set_free_space_hook(nullptr);
        mem_release_hook = saved_release;
        mem_state.alloc_running_total = 0;
        if (run.maxmem < 256) {
            EXPECT_GT(bf()->pages_in_file, bf()->used_pages);
        }
        SwapImage img = preserved_image();
        ASSERT_TRUE(img.errors.empty()) << img.errors.front();
        EXPECT_EQ(img.lines, model);
        if (run.wide) {
            EXPECT_EQ(img.depth, 2);
        }
        EXPECT_EQ(all_lines(), model);
    }
}

// A sync brings the swap file up to the buffer: the locked data block, the
// cached line and the line counts of the pointer blocks all reach the disk.
TEST_F(LineStoreTest, ASyncWritesTheLockedBlockTheCachedLineAndTheCounts) {
    sw_open_file(buf);
    std::vector<std::string> want{""};
    for (int i = 1; i <= 5; ++i) {
        want.push_back("line " + std::to_string(i));
        append(want.back());
    }
    sw_sync_all(FALSE, FALSE);
    SwapImage img = read_swap(swap_host_name(), count());
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    EXPECT_EQ(img.lines, want);

    for (int i = 6; i <= 10; ++i) {
        want.push_back("line " + std::to_string(i));
        append(want.back());
    }
    ASSERT_EQ(ml_change_line(2, (char*)"changed", TRUE), OK);
    want[1] = "changed";
    sw_sync_all(FALSE, FALSE);
    img = read_swap(swap_host_name(), count());
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    EXPECT_EQ(img.lines, want);
    EXPECT_EQ(all_lines(), want);
}

TEST_F(LineStoreTest, ANewStoreHasOneEmptyLineInBlocksZeroOneAndTwo) {
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(buf->store.flags, LS_EMPTY_BUFFER);
    EXPECT_STREQ(ml_get(buf, 1, FALSE), "");
    EXPECT_EQ(bf()->next_positive, 3);
    EXPECT_TRUE(buf->swap_allowed);

    sw_open_file(buf);
    SwapImage img = preserved_image();
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    const std::string& f = img.file;
    ASSERT_EQ(f.size(), 3u * PAGE);
    EXPECT_EQ(f.substr(2, 10), std::string("KEZ 5.6\0\0\0", 10));
    EXPECT_EQ(le32(f, 12), PAGE);
    EXPECT_EQ(le32(f, 16), 0);  // no file name, no time
    EXPECT_EQ(le32(f, 20), 0);
    EXPECT_EQ(le32(f, 24), (int32_t)GetCurrentTask());
    // The real user and host names.
    char user[64], host[256];
    dos_user_name(user, sizeof user);
    dos_host_name(host, sizeof host);
    EXPECT_EQ(std::string(f.c_str() + 28), std::string(user).substr(0, 39));
    EXPECT_EQ(std::string(f.c_str() + 68), std::string(host).substr(0, 39));
    EXPECT_EQ(f.substr(108, 900), std::string(900, '\0'));
    EXPECT_EQ(le32(f, 1008), 0x30313233);
    EXPECT_EQ(le16(f, 1012), 0x2223u);
    EXPECT_EQ(le16(f, 1014), 0x1213u);
    EXPECT_EQ((uint8_t)f[1016], 0x55);
    EXPECT_EQ(f[1017], buf->p_fileformat ? buf->p_fileformat[0] : 0);  // the buffer's 'fileformat'
    EXPECT_EQ(f.substr(1018, PAGE - 1018), std::string(PAGE - 1018, '\0'));
    // Block 1: one entry for block 2 with 1 line from line 1, 1 page.
    EXPECT_EQ(le16(f, PAGE), 0x7074u);
    EXPECT_EQ(le16(f, PAGE + 2), 1u);
    EXPECT_EQ(le32(f, PAGE + 6), 2);
    EXPECT_EQ(le32(f, PAGE + 10), 1);
    EXPECT_EQ(le32(f, PAGE + 14), 1);
    EXPECT_EQ(le16(f, PAGE + 18), 1u);
    // Block 2: the empty line at the very end.
    EXPECT_EQ(le16(f, 2 * PAGE), 0x6461u);
    EXPECT_EQ(le16(f, 2 * PAGE + 2), (uint32_t)PAGE - 12 - 3);
    EXPECT_EQ(le16(f, 2 * PAGE + 4), (uint32_t)PAGE - 1);
    EXPECT_EQ(le16(f, 2 * PAGE + 6), (uint32_t)PAGE);
    EXPECT_EQ(le32(f, 2 * PAGE + 8), 1);
    EXPECT_EQ(le16(f, 2 * PAGE + 12), (uint32_t)PAGE - 1);

    // The modified flag reaches the disk at once.
    for (int modified : {TRUE, FALSE}) {
        ml_set_modified(buf, modified);
        EXPECT_EQ((uint8_t)read_file(swap_host_name())[1007], modified ? 0x55 : 0);
    }
}

TEST_F(LineStoreTest, TheHeaderNamesTheEditedFileAndItsTime) {
    ml_discard(buf, TRUE);
    char name[] = "/tmp/kez-edited-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    buf->full_name = strdup(name);
    buf->changed = TRUE;
    ASSERT_EQ(ml_new_store(), OK);
    sw_open_file(buf);
    std::string f = read_file(swap_host_name());
    ASSERT_GE(f.size(), (size_t)PAGE);
    EXPECT_STREQ(f.c_str() + 108, name);
    EXPECT_EQ((uint8_t)f[1007], 0x55);
    EXPECT_NE(le32(f, 16), 0);
    EXPECT_EQ(le32(f, 16), buf->file_time);
    EXPECT_EQ(buf->file_time_read, buf->file_time);
    unlink(name);
}

TEST_F(LineStoreTest, RemovingTheLastLineLeavesOneEmptyLine) {
    for (int message : {FALSE, TRUE}) {
        mp_state.kept_message = nullptr;
        for (const char* t : {"one", "two", "three"}) append(t);
        ASSERT_EQ(ml_remove_line(1, message), OK);  // the first, empty line
        while (count() > 1) ASSERT_EQ(ml_remove_line(1, message), OK);
        EXPECT_EQ(mp_state.kept_message, nullptr);
        EXPECT_STREQ(ml_get(buf, 1, FALSE), "three");
        ASSERT_EQ(ml_remove_line(1, message), OK);
        EXPECT_EQ(count(), 1);
        EXPECT_STREQ(ml_get(buf, 1, FALSE), "");
        EXPECT_TRUE(buf->store.flags & LS_EMPTY_BUFFER);
        if (message) {
            EXPECT_STREQ(mp_state.kept_message, "--No lines in buffer--");
        } else {
            EXPECT_EQ(mp_state.kept_message, nullptr);
        }
        append("after");
        EXPECT_FALSE(buf->store.flags & LS_EMPTY_BUFFER);
        ASSERT_EQ(ml_remove_line(2, FALSE), OK);
    }
}

TEST_F(LineStoreTest, LineNumbersOutsideTheBuffer) {
    append("first");
    append("second");
    EXPECT_STREQ(ml_get(buf, 0, FALSE), "");
    EXPECT_STREQ(ml_get(buf, -5, FALSE), "");
    struct {
        LineNr lnum;
        const char* message;
    } beyond[] = {{4, "ml_get: invalid lnum: 4\n"},
                  {INT32_MAX, "ml_get: invalid lnum: 2147483647\n"}};
    for (auto& c : beyond) {
        char* text = nullptr;
        std::string msg = messages_of([&] { text = ml_get(buf, c.lnum, FALSE); });
        EXPECT_STREQ(text, "???");
        EXPECT_EQ(msg, c.message);
    }
    for (LineNr bad : {(LineNr)-1, (LineNr)4, (LineNr)INT32_MAX, (LineNr)INT32_MIN}) {
        EXPECT_EQ(ml_insert_line(bad, "x", 0, FALSE), FAIL) << bad;
        EXPECT_EQ(ml_remove_line(bad, FALSE), FAIL) << bad;
        EXPECT_EQ(ml_change_line(bad, (char*)"x", TRUE), FAIL) << bad;
    }
    EXPECT_EQ(ml_remove_line(0, FALSE), FAIL);
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"", "first", "second"}));

    // The cursor forms read the current buffer.
    win->cursor = {2, 3};
    EXPECT_STREQ(ml_get_curline(), "first");
    EXPECT_STREQ(ml_get_cursor(), "st");
    Pos p = {3, 1};
    EXPECT_STREQ(ml_get_pos(&p), "econd");
    EXPECT_STREQ(ml_get_line(3), "second");
}

// Line numbers and the line counts of the blocks are 32-bit: a buffer at
// the most lines it can hold refuses more with a message instead of letting
// the counts wrap.  (The count is set by hand: 2 billion lines are not made.)
TEST_F(LineStoreTest, LinesPastTheLastLineNumberAreRefused) {
    append("first");
    LineNr real = count();
    buf->store.line_count = ML_MAX_LINES;
    const char* texts[] = {"a", "b"};
    int32_t lens[] = {2, 2};
    std::string one = messages_of([&] { EXPECT_EQ(ml_insert_line(1, "x", 0, FALSE), FAIL); });
    std::string run = messages_of([&] { EXPECT_EQ(ml_insert_lines(1, texts, lens, 2, TRUE), 0); });
    EXPECT_EQ(count(), ML_MAX_LINES);
    buf->store.line_count = real;
    EXPECT_EQ(one, std::string(ML_FULL_MESSAGE) + "\n");
    EXPECT_EQ(run, std::string(ML_FULL_MESSAGE) + "\n");
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"", "first"}));
}

TEST_F(LineStoreTest, AppendingLinesOfAFileFillsEveryBlock) {
    std::vector<std::string> want{""};
    for (int i = 0; i < 300; ++i) {
        std::string t = "line " + std::to_string(i) + std::string(25, '.');
        append(t, TRUE);
        want.push_back(t);
    }
    // Read in, the blocks have no place in the swap file yet, and an
    // ordinary sync does not write them.
    sw_open_file(buf);
    ml_find_block(buf, 0, ML_FLUSH);
    EXPECT_GT(bf()->negative_count, 0);
    ASSERT_EQ(bf_sync(bf(), 0), OK);
    EXPECT_EQ(bf()->pages_in_file, 3);

    SwapImage img = preserved_image();
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    EXPECT_EQ(img.lines, want);
    ASSERT_GT(img.data_blocks.size(), 2u);
    for (size_t i = 0; i + 1 < img.data_blocks.size(); ++i)
        EXPECT_LT(img.data_blocks[i].free, 2 + want.back().size() + 1) << "block " << i;
    // Nothing was changed, so every block's recorded first line is right.
    for (auto& d : img.data_blocks) EXPECT_EQ(d.old_first_line, d.first_line);

    // A line that does not fit in front of the first block gets a block of
    // its own; the others keep the first lines they had.
    std::string front(100, 'f');
    ASSERT_EQ(ml_insert_line(0, front.c_str(), 0, FALSE), OK);
    want.insert(want.begin(), front);
    img = preserved_image();
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    EXPECT_EQ(img.lines, want);
    ASSERT_EQ(img.data_blocks[0].lines, 1);
    EXPECT_EQ(img.data_blocks[0].old_first_line, 1);
    for (size_t i = 1; i < img.data_blocks.size(); ++i)
        EXPECT_EQ(img.data_blocks[i].old_first_line + 1, img.data_blocks[i].first_line);
}

// Lines inserted many at a time end in the same blocks as lines inserted
// one by one: the same lines in the same blocks, of the same sizes, with
// the same free bytes and recorded first lines, in a swap file of the same
// pages.  Into a new buffer in front of its empty line (a file read in),
// after the last line and in the middle of other lines.
TEST_F(LineStoreTest, LinesInsertedTogetherFillTheBlocksAsOneByOne) {
    std::mt19937 rng(7);
    // The lines lie one after another, each ended by a NL and not a NUL, as
    // in the file reader's buffer.
    std::string bytes;
    std::vector<size_t> at;
    std::vector<int32_t> len;
    for (int i = 0; i < 4000; ++i) {
        int kind = (int)(rng() % 100);
        int n = kind < 5 ? 0 : kind < 97 ? (int)(rng() % 90) : 1000 + (int)(rng() % 12000);
        at.push_back(bytes.size());
        len.push_back(n + 1);
        bytes += text_of(rng, n) + "\n";
    }
    std::vector<int> batches;
    for (size_t done = 0; done < at.size();) {
        int n = 1 + (int)(rng() % 300);
        batches.push_back(n);
        done += n;
    }
    struct Case {
        const char* name;
        int lines_before;     // lines put in one by one first
        LineNr after;         // where the lines go
        int for_reading;
    };
    const Case cases[] = {
        {"a file read into a new buffer", 0, 0, TRUE},
        {"after the last line", 40, 41, FALSE},
        {"in the middle", 40, 5, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwapImage images[2];
        int32_t pages[2];
        for (int together : {FALSE, TRUE}) {
            TearDown();
            SetUp();
            for (int i = 0; i < c.lines_before; ++i) append("before " + std::to_string(i));
            LineNr lnum = c.after;
            if (together) {
                std::vector<const char*> text;
                for (size_t a : at) text.push_back(bytes.data() + a);
                size_t done = 0;
                for (int n : batches) {
                    n = (int)std::min<size_t>(n, at.size() - done);
                    ASSERT_EQ(ml_insert_lines(lnum, &text[done], &len[done], n, c.for_reading), n);
                    lnum += n;
                    done += n;
                }
            } else {
                for (size_t i = 0; i < at.size(); ++i) {
                    std::string line = bytes.substr(at[i], len[i] - 1);
                    ASSERT_EQ(ml_insert_line(lnum++, line.c_str(), len[i], c.for_reading), OK);
                }
            }
            images[together] = preserved_image();
            pages[together] = bf()->pages_in_file;
            ASSERT_TRUE(images[together].errors.empty()) << images[together].errors.front();
        }
        EXPECT_EQ(images[1].lines, images[0].lines);
        EXPECT_EQ((int)images[0].lines.size(), c.lines_before + 1 + (int)at.size());
        EXPECT_EQ(images[1].lines[c.after], bytes.substr(at[0], len[0] - 1));
        EXPECT_EQ(images[1].depth, images[0].depth);
        EXPECT_EQ(pages[1], pages[0]);
        ASSERT_EQ(images[1].data_blocks.size(), images[0].data_blocks.size());
        for (size_t i = 0; i < images[0].data_blocks.size(); ++i) {
            const DataBlockSeen& one = images[0].data_blocks[i];
            const DataBlockSeen& many = images[1].data_blocks[i];
            SCOPED_TRACE("data block " + std::to_string(i));
            EXPECT_EQ(many.number, one.number);
            EXPECT_EQ(many.pages, one.pages);
            EXPECT_EQ(many.free, one.free);
            EXPECT_EQ(many.lines, one.lines);
            EXPECT_EQ(many.old_first_line, one.old_first_line);
        }
    }
}

TEST_F(LineStoreTest, AFullRootStaysBlockOneAndTheTreeGrows) {
    // Two such lines fill a data block.
    std::vector<std::string> want{""};
    for (int i = 0; i < 600; ++i) {
        std::string t = std::to_string(i) + std::string(2000, 'r');
        append(t);
        want.push_back(t);
    }
    EXPECT_EQ(all_lines(), want);
    SwapImage img = preserved_image();
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    EXPECT_EQ(img.lines, want);
    EXPECT_EQ(img.depth, 2);
    EXPECT_EQ(img.root_count, 2);
    const std::string& f = img.file;
    int32_t left = le32(f, PAGE + 6);
    int32_t right = le32(f, PAGE + 20);
    EXPECT_EQ(le16(f, (size_t)left * PAGE + 2), 292u);
    EXPECT_EQ(le16(f, (size_t)right * PAGE), 0x7074u);
    EXPECT_EQ(le32(f, PAGE + 10) + le32(f, PAGE + 24), count());

    // The last data block under the left half loses its lines one by one;
    // then the first line under the right half is found from the path.
    const DataBlockSeen& last_left = img.data_blocks[291];
    LineNr first = last_left.first_line;
    for (int i = 0; i < last_left.lines; ++i) {
        ASSERT_EQ(ml_remove_line(first, FALSE), OK);
        want.erase(want.begin() + (first - 1));
    }
    EXPECT_EQ(std::string(ml_get(buf, first - 1, FALSE)), want[first - 2]);
    EXPECT_EQ(std::string(ml_get(buf, first, FALSE)), want[first - 1]);
    EXPECT_EQ(all_lines(), want);
    expect_image_matches(want);
}

TEST_F(LineStoreTest, LongLinesGetBlocksOfSeveralPages) {
    std::string line5000(5000, 'L');
    std::string longest(ML_MAX_LINE_BYTES - 1, 'M');
    append("before");
    append(line5000);
    append("after");
    append(longest);
    std::string too_long(ML_MAX_LINE_BYTES, 'T');
    std::string msg = messages_of([&] {
        EXPECT_EQ(ml_insert_line(1, too_long.c_str(), 0, FALSE), FAIL);
        EXPECT_EQ(ml_change_line(1, (char*)too_long.c_str(), TRUE), FAIL);
    });
    EXPECT_EQ(msg, "Line is becoming too long\nLine is becoming too long\n");

    std::vector<std::string> want{"", "before", line5000, "after", longest};
    EXPECT_EQ(all_lines(), want);
    SwapImage img = preserved_image();
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    EXPECT_EQ(img.lines, want);
    // Block by block: "" and "before"; the 5000 bytes with "after" in the
    // room left; the longest line alone in 8 pages.
    ASSERT_EQ(img.data_blocks.size(), 3u);
    EXPECT_EQ(img.data_blocks[0].pages, 1);
    EXPECT_EQ(img.data_blocks[1].pages, 2);
    EXPECT_EQ(img.data_blocks[1].lines, 2);
    EXPECT_EQ(img.data_blocks[2].pages, 8);
    EXPECT_EQ(img.data_blocks[2].lines, 1);
}

TEST_F(LineStoreTest, ALongLineThatFitsNowhereWithItsNeighboursGetsABlockOfItsOwn) {
    // One block holds "a", 2000 and 1000 bytes; a line of 32000 bytes after
    // "a" fits neither there nor in one block with the two lines behind it.
    ASSERT_EQ(ml_change_line(1, (char*)"a", TRUE), OK);
    std::string two(2000, '2'), one(1000, '1'), big(32000, 'B');
    append(two);
    append(one);
    ASSERT_EQ(ml_insert_line(1, big.c_str(), 0, FALSE), OK);
    std::vector<std::string> want{"a", big, two, one};
    EXPECT_EQ(all_lines(), want);
    SwapImage img = preserved_image();
    ASSERT_TRUE(img.errors.empty()) << img.errors.front();
    EXPECT_EQ(img.lines, want);
    for (auto& d : img.data_blocks) EXPECT_LE(d.pages, 8);
}

TEST_F(LineStoreTest, ALineThatOutgrowsItsBlockMovesWithItsMark) {
    std::vector<std::string> want{""};
    for (int i = 0; i < 40; ++i) {
        want.push_back(std::to_string(i) + std::string(90, 'm'));
        append(want.back());
    }
    ml_mark_line(20);
    std::string longer(2000, 'G');
    ASSERT_EQ(ml_change_line(20, (char*)longer.c_str(), TRUE), OK);
    want[19] = longer;
    ml_flush_cached(buf);
    EXPECT_EQ(all_lines(), want);
    EXPECT_EQ(ml_take_marked(), 20);
    EXPECT_EQ(ml_take_marked(), 0);
    expect_image_matches(want);
}

TEST_F(LineStoreTest, MarkedLinesAreTakenInOrderAndFollowInsertsAndRemovals) {
    for (int i = 1; i <= 500; ++i) append("line " + std::to_string(i));  // lines 2 .. 501
    for (LineNr l : {300, 40, 120, 41}) ml_mark_line(l);
    ml_mark_line(0);
    ml_mark_line(502);
    EXPECT_EQ(first_marked_hint, 40);
    ASSERT_EQ(ml_insert_line(10, "new", 0, FALSE), OK);  // marked lines move down
    ASSERT_EQ(ml_remove_line(5, FALSE), OK);             // and up again
    ASSERT_EQ(ml_remove_line(5, FALSE), OK);
    std::vector<LineNr> taken;
    for (LineNr l; (l = ml_take_marked()) != 0;) taken.push_back(l);
    EXPECT_EQ(taken, (std::vector<LineNr>{39, 40, 119, 299}));
    EXPECT_STREQ(ml_get(buf, 299, FALSE), "line 299");

    ml_mark_line(7);
    ml_mark_line(400);
    ml_clear_marks();
    EXPECT_EQ(first_marked_hint, 0);
    EXPECT_EQ(ml_take_marked(), 0);
    SwapImage img = preserved_image();
    for (bool m : img.marked) EXPECT_FALSE(m);
}

// Every allocation of an insert that splits a data block, and a full root
// with it, fails in turn: the buffer stays as it was and the counts right.
TEST_F(LineStoreTest, CountsStayRightWhenAnInsertRunsOutOfMemory) {
    // Enough 'maxmem' that every new block is allocated.
    ml_discard(buf, TRUE);
    p_maxmem = 100000;
    p_maxmemtot = 1000000;
    ASSERT_EQ(ml_new_store(), OK);
    std::vector<std::string> want{""};
    std::string t(2000, 'x');
    auto root_count = [&] {
        Block* root = bf_get(bf(), 1, 1);
        int n = (uint8_t)root->data[2] | (uint8_t)root->data[3] << 8;
        bf_put(bf(), root, FALSE, FALSE);
        return n;
    };
    while (root_count() < 292) {
        append(t);
        want.push_back(t);
    }
    append(t);  // fills the last block: the next line splits it and the root
    want.push_back(t);

    mem_release_hook = []() -> int { return 0; };
    static int queries, fail_at;
    kernel_set_free_space_hook([]() -> uint32_t { return ++queries >= fail_at ? 0 : 1u << 30; });
    int failures = 0;
    for (int which : {1, 2}) {
        for (int k = 1; k <= 8192; k += 7) {
            queries = 0;
            fail_at = which;
            mem_state.out_of_memory_shown = FALSE;
            mem_state.alloc_running_total = 8192 - k;
            int result = OK;
            int32_t pages_before = bf()->used_pages;
            std::string msg = messages_of([&] { result = ml_insert_line(count(), t.c_str(), 0, FALSE); });
            mem_state.alloc_running_total = 0;
            if (result == OK) {
                want.push_back(t);
            } else {
                ++failures;
                EXPECT_EQ(msg, "Out of memory!\n");
                EXPECT_EQ(bf()->used_pages, pages_before);
            }
            ASSERT_EQ(count(), (LineNr)want.size()) << "k " << k;
        }
    }
    kernel_set_free_space_hook(nullptr);
    mem_release_hook = saved_release;
    EXPECT_GT(failures, 1000);
    EXPECT_EQ(all_lines(), want);
    append("end");
    want.push_back("end");
    expect_image_matches(want);
}

// A block that cannot be read back fails the insert; the counts changed on
// the way down are put back.
TEST_F(LineStoreTest, CountsStayRightWhenABlockCannotBeRead) {
    p_maxmem = 0;
    ml_discard(buf, TRUE);
    ASSERT_EQ(ml_new_store(), OK);
    std::vector<std::string> want{""};
    for (int i = 0; i < 200; ++i) {
        want.push_back("line " + std::to_string(i) + std::string(50, '-'));
        append(want.back());
    }
    ml_find_block(buf, 0, ML_FLUSH);
    bf_sync(bf(), SYNC_INCLUDE_UNPLACED);
    bf_release_all();
    std::string swap = swap_host_name();
    std::string saved = read_file(swap);
    ASSERT_EQ(truncate(swap.c_str(), 2 * PAGE), 0);

    std::string msg = messages_of([&] {
        EXPECT_EQ(ml_insert_line(150, "lost", 0, FALSE), FAIL);
        EXPECT_EQ(ml_remove_line(160, FALSE), FAIL);
    });
    EXPECT_EQ(msg, "Read error in swap file\nRead error in swap file\n");
    msg = messages_of([&] { EXPECT_STREQ(ml_get(buf, 120, FALSE), "???"); });
    EXPECT_EQ(msg, "Read error in swap file\nml_get: cannot find line 120\n");
    EXPECT_EQ(count(), (LineNr)want.size());

    // Only the part cut off comes back: the header and the root are as the
    // store left them.
    std::string now = read_file(swap);
    ASSERT_EQ(now.size(), 2u * PAGE);
    write_file(swap, now + saved.substr(2 * PAGE));
    EXPECT_EQ(all_lines(), want);
    ASSERT_EQ(ml_insert_line(150, "found", 0, FALSE), OK);
    want.insert(want.begin() + 150, "found");
    expect_image_matches(want);
}

// A swap file that cannot grow (a file-size limit, a full disk): the write
// error is given once, the blocks stay in memory, and nothing is lost; once
// the file can grow again, preserving writes it all.
TEST_F(LineStoreTest, FailingSwapWritesAreReportedOnceAndLoseNothing) {
    p_maxmem = 16;
    ml_discard(buf, TRUE);
    ASSERT_EQ(ml_new_store(), OK);
    sw_open_file(buf);
    ASSERT_GE(bf()->handle, 0);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 10 * PAGE + 100;  // the last page fits only in part
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<std::string> want{""};
    std::string msg = messages_of([&] {
        for (int i = 0; i < 3000; ++i) {
            want.push_back(std::to_string(i) + std::string(100, 'w'));
            ASSERT_EQ(ml_insert_line(count(), want.back().c_str(), 0, i % 2), OK);
            if (i % 500 == 0) sw_sync_all(FALSE, FALSE);
        }
        ASSERT_EQ(ml_change_line(5, (char*)"changed", TRUE), OK);
        want[4] = "changed";
        EXPECT_EQ(all_lines(), want);
    });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    // Given again only after a write succeeded in between (pages inside
    // the limit can still be written).
    ASSERT_FALSE(msg.empty());
    for (size_t at = 0; at < msg.size(); at += strlen("Write error in swap file\n"))
        ASSERT_EQ(msg.substr(at, strlen("Write error in swap file\n")), "Write error in swap file\n");
    EXPECT_LE(bf()->pages_in_file, 10);
    EXPECT_EQ(all_lines(), want);
    expect_image_matches(want);
}

TEST_F(LineStoreTest, ClosingTheSwapFileKeepsEveryLine) {
    p_maxmem = 0;
    ml_discard(buf, TRUE);
    ASSERT_EQ(ml_new_store(), OK);
    std::vector<std::string> want{""};
    for (int i = 0; i < 300; ++i) {
        want.push_back(std::to_string(i) + std::string(100, 'c'));
        append(want.back());
    }
    std::string swap = swap_host_name();
    ASSERT_FALSE(swap.empty());
    EXPECT_GT(bf()->pages_in_file, bf()->used_pages);
    bf_close_file(buf, TRUE);
    EXPECT_EQ(bf()->handle, -1);
    EXPECT_EQ(bf()->file_name, nullptr);
    EXPECT_NE(access(swap.c_str(), F_OK), 0);
    EXPECT_EQ(all_lines(), want);
    append("more");  // and it goes on without a file
    EXPECT_STREQ(ml_get(buf, count(), FALSE), "more");
}

// A line read earlier is read again correctly after other blocks were
// visited and its own block was pushed out of memory.
TEST_F(LineStoreTest, AReadLineIsFoundAgainAfterItsBlockLeftMemory) {
    p_maxmem = 0;
    ml_discard(buf, TRUE);
    ASSERT_EQ(ml_new_store(), OK);
    std::vector<std::string> want{""};
    for (int i = 0; i < 400; ++i) {
        want.push_back("text " + std::to_string(i) + std::string(60, '='));
        append(want.back());
    }
    EXPECT_EQ(std::string(ml_get(buf, 5, FALSE)), want[4]);
    ml_mark_line(390);
    ml_mark_line(200);
    EXPECT_EQ(std::string(ml_get(buf, 5, FALSE)), want[4]);
    EXPECT_EQ(ml_take_marked(), 200);
    EXPECT_EQ(std::string(ml_get(buf, 5, FALSE)), want[4]);
}

TEST_F(LineStoreTest, InsertingTextOfTheStoreItself) {
    append("alpha");
    append("beta");
    // A line read from the store and inserted again, and the cached copy.
    ASSERT_EQ(ml_insert_line(0, ml_get(buf, 3, FALSE), 0, FALSE), OK);
    ASSERT_EQ(ml_change_line(2, (char*)"gamma", TRUE), OK);
    ASSERT_EQ(ml_insert_line(4, ml_get(buf, 2, FALSE), 0, FALSE), OK);
    ASSERT_EQ(ml_change_line(1, ml_get(buf, 1, FALSE), TRUE), OK);
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"beta", "gamma", "alpha", "beta", "gamma"}));
}

}  // namespace
