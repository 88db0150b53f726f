// The allocator with its free-memory reserve, the string helpers, the
// growable arrays and the free-memory query of the platform.
#include <gtest/gtest.h>

#include "messages_of.h"
#include "owned_text.h"
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "display/message.h"
#include "platform/dos/dos.h"
#include "platform/win16/kernel.h"
#include "util/memory.h"

namespace {

// A machine whose free memory the test decides, and block files whose
// release the test sees.
uint32_t free_space;
int free_space_queries;
uint32_t fake_free_space() {
    ++free_space_queries;
    return free_space;
}

int releases_left;  // release calls that still report something released
int release_calls;
int16_t releasing_during_release;
void (*release_action)();
int fake_release() {
    ++release_calls;
    releasing_during_release = mem_state.alloc_releasing;
    if (release_action) release_action();
    if (releases_left > 0) {
        --releases_left;
        return TRUE;
    }
    return FALSE;
}

class Allocator : public ::testing::Test {
  protected:
    int (*saved_release)(void) = nullptr;

    void SetUp() override {
        free_space = 1u << 30;
        free_space_queries = 0;
        releases_left = 0;
        release_calls = 0;
        releasing_during_release = FALSE;
        release_action = nullptr;
        mem_state.alloc_running_total = 0;
        mem_state.alloc_releasing = FALSE;
        mem_state.out_of_memory_shown = FALSE;
        mp_state.error_shown = FALSE;
        kernel_set_free_space_hook(fake_free_space);
        saved_release = mem_release_hook;
        mem_release_hook = fake_release;
    }
    void TearDown() override {
        kernel_set_free_space_hook(nullptr);
        mem_release_hook = saved_release;
        mem_state.alloc_running_total = 0;
        mem_state.out_of_memory_shown = FALSE;
        mp_state.error_shown = FALSE;
    }
};

TEST_F(Allocator, SizesBelowOneAreInternalErrors) {
    struct Case {
        int32_t size;
        const char* message;
    } cases[] = {{0, "Internal error: lalloc(0, )\n"}, {-5, "Internal error: lalloc(-5, )\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        mp_state.error_shown = FALSE;
        void* p = reinterpret_cast<void*>(1);
        std::string out = messages_of([&] { p = mem_alloc(c.size, TRUE); });
        EXPECT_EQ(p, nullptr);
        EXPECT_TRUE(mp_state.error_shown);
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(release_calls, 0);
        EXPECT_FALSE(mem_state.out_of_memory_shown);
    }
}

TEST_F(Allocator, FreeMemoryIsAskedOnceEvery8192Bytes) {
    void* blocks[200];
    for (void*& b : blocks) b = mem_alloc(100, TRUE);
    // The total passes 8192 at the 82nd and the 164th block.
    EXPECT_EQ(free_space_queries, 2);
    EXPECT_EQ(mem_state.alloc_running_total, 36 * 100);
    EXPECT_EQ(release_calls, 0);
    for (void* b : blocks) {
        EXPECT_NE(b, nullptr);
        mem_free(b);
    }
}

TEST_F(Allocator, LowFreeMemoryReleasesBlocksBeforeSucceeding) {
    free_space = 0x4000 - 1;

    // Below the check nothing is asked and nothing released.
    void* small = mem_alloc(500, TRUE);
    EXPECT_NE(small, nullptr);
    EXPECT_EQ(free_space_queries, 0);
    EXPECT_EQ(release_calls, 0);

    // Crossing the check finds too little free: the memory is given back,
    // the block files release theirs, and the retry starts a new count.
    mem_state.alloc_running_total = 8000;
    releases_left = 1;
    std::string out;
    void* p = nullptr;
    out = messages_of([&] { p = mem_alloc(500, TRUE); });
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(free_space_queries, 1);
    EXPECT_EQ(release_calls, 1);
    EXPECT_TRUE(releasing_during_release);
    EXPECT_FALSE(mem_state.alloc_releasing);
    EXPECT_EQ(mem_state.alloc_running_total, 500);
    EXPECT_EQ(out, "");
    mem_free(p);
    mem_free(small);
}

TEST_F(Allocator, EnoughFreeMemoryAtTheCheckKeepsTheAllocation) {
    free_space = 0x4000;
    mem_state.alloc_running_total = 8000;
    void* p = mem_alloc(500, TRUE);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(free_space_queries, 1);
    EXPECT_EQ(release_calls, 0);
    EXPECT_EQ(mem_state.alloc_running_total, 0);
    mem_free(p);
}

TEST_F(Allocator, RetriesWhileTheBlockFilesReleaseSomething) {
    free_space = 100;
    releases_left = 3;
    // 9000 bytes pass the check on every attempt, so each attempt fails
    // until nothing more is released.
    void* p = mem_alloc(9000, FALSE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(release_calls, 4);
    EXPECT_EQ(free_space_queries, 4);
    EXPECT_FALSE(mp_state.error_shown);
    EXPECT_FALSE(mem_state.out_of_memory_shown);
}

TEST_F(Allocator, OutOfMemoryIsGivenOnceUntilAKeyIsTyped) {
    free_space = 100;
    std::string out = messages_of([] { EXPECT_EQ(mem_alloc(9000, TRUE), nullptr); });
    EXPECT_EQ(out, "Out of memory!\n");
    EXPECT_TRUE(mp_state.error_shown);
    EXPECT_TRUE(mem_state.out_of_memory_shown);

    mp_state.error_shown = FALSE;
    out = messages_of([] { EXPECT_EQ(mem_alloc_report(9000), nullptr); });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(mp_state.error_shown);

    mem_state.out_of_memory_shown = FALSE;  // the key reader took a typed key
    out = messages_of([] { EXPECT_EQ(mem_alloc_clear(9000), nullptr); });
    EXPECT_EQ(out, "Out of memory!\n");
}

TEST_F(Allocator, AllocatingWhileReleasingDoesNotRecurse) {
    free_space = 100;
    static void* inner;
    inner = nullptr;
    // Writing blocks out may itself need memory: it gets it, even past the
    // check, and does not ask the block files again.
    release_action = [] { inner = mem_alloc(9000, TRUE); };
    void* p = mem_alloc(9000, FALSE);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(inner, nullptr);
    EXPECT_EQ(release_calls, 1);
    mem_free(inner);
}

TEST_F(Allocator, LineSizeThatOverflowedIsReported) {
    std::string out = messages_of([] { EXPECT_EQ(mem_alloc_line(-1), nullptr); });
    EXPECT_EQ(out, "Line is becoming too long\n");
    void* p = mem_alloc_line(10);
    EXPECT_NE(p, nullptr);
    mem_free(p);
    mem_free(nullptr);
}

TEST_F(Allocator, ClearedMemoryIsZero) {
    char* p = (char*)mem_alloc_report(64);
    ASSERT_NE(p, nullptr);
    memset(p, 0xAA, 64);
    mem_free(p);
    p = (char*)mem_alloc_clear(64);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0) << i;
    mem_free(p);
}

TEST_F(Allocator, StringCopiesFailAsNull) {
    free_space = 100;
    mem_state.alloc_running_total = 8191;
    EXPECT_EQ(text_save("abc"), nullptr);
    mem_state.alloc_running_total = 8191;
    EXPECT_EQ(text_save_escaped("a b", " "), nullptr);
}

// --- strings ---------------------------------------------------------------

TEST(Strings, DelTrailingWhite) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ab  ", "ab"},         {"ab\\ ", "ab\\ "},    {" ", " "},
        {"  ", " "},            {"a\t \t", "a"},       {"a\x16 ", "a\x16 "},
        {"ab \\  ", "ab \\ "},  {"", ""},              {"a b", "a b"},
    };
    for (const Case& c : cases) {
        char buf[32];
        strcpy(buf, c.in);
        del_trailing_white(buf);
        EXPECT_STREQ(buf, c.out) << '"' << c.in << '"';
    }
}

TEST(Strings, ListItemCopy) {
    struct Case {
        const char* list;
        const char* separators;
        int size;
        std::vector<std::string> items;
    } cases[] = {
        {".,c:\\tmp,c:\\temp", ",", 30, {".", "c:\\tmp", "c:\\temp"}},
        {".bak,~,.o", ",", 30, {".bak", "~", ".o"}},
        {"a\\,b,c", ",", 30, {"a,b", "c"}},         // escaped separator
        {"a\\b,c", ",", 30, {"a\\b", "c"}},         // other backslashes stay
        {"a, ,, b", ",", 30, {"a", "b"}},           // separators and spaces skipped
        {"abcdef,gh", ",", 4, {"abc", "gh"}},       // cut to size - 1, rest skipped
        {".x", ".", 30, {".x"}},                    // the leading dot is not a separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const char* p = c.list;
        std::vector<std::string> got;
        while (*p) {
            char buf[32];
            memset(buf, 'Z', sizeof buf);
            int len = list_item_copy(&p, buf, c.size, c.separators);
            EXPECT_EQ(len, (int)strlen(buf));
            EXPECT_LT(len, c.size);
            got.push_back(buf);
            if (got.size() > 10) break;
        }
        EXPECT_EQ(got, c.items);
    }
}

TEST(Strings, SavedCopies) {
    EXPECT_EQ(owned(text_save("abc")), "abc");
    EXPECT_EQ(owned(text_save("")), "");
    EXPECT_EQ(owned(text_save_n("abcdef", 3)), "abc");
    EXPECT_EQ(owned(text_save_escaped("a b|c", " |")), "a\\ b\\|c");
    EXPECT_EQ(owned(text_save_escaped("x\\y", "")), "x\\y");
    EXPECT_EQ(owned(text_save_upper("aZ\xe9z1")), "AZ\xe9Z1");
    EXPECT_EQ(owned(text_save_n_upper("abc", 2)), "AB");

    // A text shorter than n is not read past its end.
    char* short_text = (char*)malloc(3);
    memcpy(short_text, "ab", 3);
    EXPECT_EQ(owned(text_save_n(short_text, 10)), "ab");
    free(short_text);

    char buf[] = "mixed Case {z}";
    text_upper(buf);
    EXPECT_STREQ(buf, "MIXED CASE {Z}");
}

TEST(Strings, FindingBytes) {
    const char* s = "a\xe9" "b\xe9" "c";
    EXPECT_EQ(text_find_byte(s, 0xE9), s + 1);
    EXPECT_EQ(text_find_byte(s, (char)0xE9), s + 1);
    EXPECT_EQ(text_find_last_byte(s, 0xE9), s + 3);
    EXPECT_EQ(text_find_byte(s, 'x'), nullptr);
    EXPECT_EQ(text_find_last_byte(s, 'x'), nullptr);
    EXPECT_EQ(text_find_byte(s, 0), nullptr);
    EXPECT_EQ(text_find_last_byte(s, 0), nullptr);
    EXPECT_EQ(text_find_any(s, "cb"), s + 2);
    EXPECT_EQ(text_find_any(s, "xyz"), nullptr);
    EXPECT_EQ(text_find_any(s, ""), nullptr);
}

TEST(Strings, IsWhite) {
    for (int c = -128; c < 256; ++c) {
        bool white = c == ' ' || (c >= 9 && c <= 13);
        EXPECT_EQ(is_white(c), white ? TRUE : FALSE) << c;
    }
}

TEST(Strings, MovingFillingComparing) {
    char buf[] = "0123456789";
    mem_move(buf + 2, buf, 5);
    EXPECT_STREQ(buf, "0101234789");
    mem_move(buf, buf + 3, 5);
    EXPECT_STREQ(buf, "1234734789");

    char spaces[8] = "xxxxxxx";
    fill_spaces(spaces + 1, 3);
    EXPECT_STREQ(spaces, "x   xxx");

    EXPECT_EQ(mem_differs("abc", "abd", 2), 0);
    EXPECT_EQ(mem_differs("abc", "abd", 3), 1);
    EXPECT_EQ(mem_differs("abd", "abc", 3), 1);
}

// --- growable arrays ---------------------------------------------------------

TEST(GrowArray, GrowsKeepingItemsAndZeroingNewOnes) {
    GrowArray ga;
    grow_init(&ga, sizeof(int32_t), 10);
    EXPECT_EQ(ga.data, nullptr);

    ASSERT_EQ(grow_ensure(&ga, 1), OK);
    EXPECT_EQ(ga.room, 10);  // raised to the grow size
    int32_t* items = (int32_t*)ga.data;
    for (int i = 0; i < 3; ++i) items[ga.len++] = 100 + i;
    ga.room -= 3;

    void* before = ga.data;
    ASSERT_EQ(grow_ensure(&ga, 7), OK);
    EXPECT_EQ(ga.data, before);  // room enough: unchanged
    EXPECT_EQ(ga.room, 7);

    ASSERT_EQ(grow_ensure(&ga, 25), OK);
    EXPECT_EQ(ga.room, 25);
    EXPECT_EQ(ga.len, 3);
    items = (int32_t*)ga.data;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i], 100 + i);
    for (int i = 3; i < 28; ++i) EXPECT_EQ(items[i], 0) << i;

    grow_clear(&ga);
    EXPECT_EQ(ga.data, nullptr);
    EXPECT_EQ(ga.len, 0);
    EXPECT_EQ(ga.room, 0);
    EXPECT_EQ(ga.item_size, (int16_t)sizeof(int32_t));
}

TEST_F(Allocator, GrowArrayFailureLeavesItUnchanged) {
    GrowArray ga;
    grow_init(&ga, 1, 4);
    ASSERT_EQ(grow_ensure(&ga, 4), OK);
    memcpy(ga.data, "abcd", 4);
    ga.len = 4;
    ga.room = 0;
    void* before = ga.data;

    free_space = 100;
    mem_state.alloc_running_total = 8191;
    std::string out = messages_of([&] { EXPECT_EQ(grow_ensure(&ga, 1), FAIL); });
    EXPECT_EQ(out, "Out of memory!\n");
    EXPECT_EQ(ga.data, before);
    EXPECT_EQ(ga.len, 4);
    EXPECT_EQ(ga.room, 0);
    EXPECT_EQ(memcmp(ga.data, "abcd", 4), 0);
    grow_clear(&ga);

    // The 16-bit counts cannot pass 32767 items.
    mem_state.out_of_memory_shown = FALSE;
    GrowArray big;
    grow_init(&big, 1, 1);
    big.len = 32760;  // no data needed: it fails before touching them
    out = messages_of([&] { EXPECT_EQ(grow_ensure(&big, 10), FAIL); });
    EXPECT_EQ(out, "Out of memory!\n");
    EXPECT_EQ(big.data, nullptr);
    EXPECT_EQ(big.room, 0);
}

TEST(GrowText, GrowsPastAnyFixedSizeAndIsHandedOver) {
    GrowText gt{};
    EXPECT_STREQ(grow_text_get(&gt), "");
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(grow_text_add_str(&gt, "line of text "), OK);
        ASSERT_EQ(grow_text_add_char(&gt, 'a' + i % 26), OK);
        expected += "line of text ";
        expected += (char)('a' + i % 26);
    }
    ASSERT_EQ(grow_text_add(&gt, "xyz", 2), OK);
    expected += "xy";
    EXPECT_EQ(gt.len, (int32_t)expected.size());  // beyond the 16-bit counts of GrowArray
    EXPECT_EQ(grow_text_get(&gt), expected);
    EXPECT_EQ(owned(grow_text_take(&gt)), expected);
    EXPECT_EQ(gt.text, nullptr);
    EXPECT_EQ(gt.len, 0);
    // Nothing added: an empty text of its own.
    EXPECT_EQ(owned(grow_text_take(&gt)), "");
}

TEST_F(Allocator, GrowTextFailureDropsTheRestAndGivesNull) {
    GrowText gt{};
    ASSERT_EQ(grow_text_add_str(&gt, "abc"), OK);
    free_space = 100;
    mem_state.alloc_running_total = 8191;
    std::string big(200, 'x');
    std::string out = messages_of([&] { EXPECT_EQ(grow_text_add_str(&gt, big.c_str()), FAIL); });
    EXPECT_EQ(out, "Out of memory!\n");
    free_space = 1u << 30;
    EXPECT_EQ(grow_text_add_str(&gt, "d"), FAIL);
    EXPECT_EQ(grow_text_take(&gt), nullptr);
    // Taken, it is empty and usable again.
    EXPECT_EQ(grow_text_add_str(&gt, "e"), OK);
    EXPECT_EQ(owned(grow_text_take(&gt)), "e");
}

// --- the free-memory query -------------------------------------------------

uint32_t hundred_bytes() { return 100; }

TEST(FreeSpace, RealQueryAndHook) {
    kernel_set_free_space_hook(nullptr);
    uint32_t real = GetFreeSpace(0);
    EXPECT_GE(real, 0x4000u);  // any machine that runs the tests has that much
    kernel_set_free_space_hook(hundred_bytes);
    EXPECT_EQ(GetFreeSpace(0), 100u);
    kernel_set_free_space_hook(nullptr);
    EXPECT_GE(GetFreeSpace(0), 0x4000u);
}

uint64_t status_kb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return strtoull(line.c_str() + strlen(key), nullptr, 10);
    return 0;
}

// The resource limits of the process bound the answer: the limit minus what
// is in use.  Run in a child, since the limit stays for the process.
TEST(FreeSpaceDeathTest, ResourceLimitsBoundTheAnswer) {
    struct Case {
        int resource;
        const char* key;
    } cases[] = {{RLIMIT_AS, "VmSize:"}, {RLIMIT_DATA, "VmData:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EXIT(
            {
                const uint64_t headroom = 4 << 20;
                kernel_set_free_space_hook(nullptr);
                GetFreeSpace(0);  // an answer to be kept for a while
                struct rlimit lim;
                getrlimit(c.resource, &lim);
                lim.rlim_cur = status_kb(c.key) * 1024 + headroom;
                if (setrlimit(c.resource, &lim) != 0) _exit(3);
                kernel_set_free_space_hook(nullptr);  // forget the kept answer
                uint32_t got = GetFreeSpace(0);
                fprintf(stderr, "free %u\n", got);
                _exit(got <= headroom && got >= headroom / 2 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Close to a limit the answer is never kept: memory taken since the last
// question shows at once.
void take_memory_close_to_the_limit() {
    struct rlimit lim;
    getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = status_kb("VmSize:") * 1024 + (40 << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
    kernel_set_free_space_hook(nullptr);  // forget any kept answer
    uint32_t before = GetFreeSpace(0);
    static void* volatile taken [[maybe_unused]];
    taken = malloc(20 << 20);
    if (!taken) _exit(4);
    uint32_t after = GetFreeSpace(0);
    _exit(after + (16 << 20) <= before ? 0 : 1);
}

TEST(FreeSpaceDeathTest, CloseToALimitTheAnswerIsNeverKept) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves address space of its own";
#endif
    EXPECT_EXIT(take_memory_close_to_the_limit(), ::testing::ExitedWithCode(0), "");
}

// Close to the address-space limit the allocator gives "Out of memory!"
// before the heap itself fails, and with the heap used up to the last byte
// the DOS name services still work: nothing is thrown.
void run_to_the_address_space_limit() {
    kernel_set_free_space_hook(nullptr);
    GetFreeSpace(0);  // an answer from before the limit
    struct rlimit lim;
    getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = status_kb("VmSize:") * 1024 + (48 << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
    mem_state.out_of_memory_shown = FALSE;
    int blocks = 0;
    while (mem_alloc(1 << 20, TRUE) != nullptr) ++blocks;
    if (!mem_state.out_of_memory_shown || blocks > 48) _exit(4);
    // Whatever the heap has left goes too.
    static void* volatile last [[maybe_unused]];
    for (size_t size = 1 << 20; size >= 16;) {
        void* p = malloc(size);
        last = p;  // kept: the allocation is not optimised away
        if (!p) size /= 2;
    }
    char host[DOS_PATH_MAX], full[DOS_PATH_MAX];
    if (!dos_host_path("/tmp/../tmp/a-name-longer-than-a-short-string", host, sizeof host))
        _exit(5);
    if (!dos_fullpath("/tmp/./x/../y-longer-than-a-short-string", full, sizeof full))
        _exit(6);
    DosFind find;
    dos_find_first("/*.*", DOS_ATTR_DIRECTORY, &find);
    dos_find_close(&find);
    _exit(strcmp(full, "/tmp/y-longer-than-a-short-string") == 0 ? 0 : 7);
}

TEST(FreeSpaceDeathTest, AtTheAddressSpaceLimitNothingIsThrown) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not return null when memory runs out";
#endif
    EXPECT_EXIT(run_to_the_address_space_limit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
