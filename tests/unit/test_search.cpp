// Searching a buffer: where search_buffer finds a pattern from a start
// position in each direction with its options, the remembered patterns and
// case rules of search_compile, search_command's offsets, the Ex pattern
// addresses, interrupts and long lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "core/option_vars.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "modes/normal.h"
#include "option_text.h"
#include "os/os_services.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "util/chars.h"
#include "util/memory.h"

namespace {

class SearchTest : public BufferWindowTest {
protected:
    SearchPattern saved_patterns[2];
    int16_t saved_used = 0;
    void SetUp() override {
        BufferWindowTest::SetUp();
        for (int c = 0; c < 256; ++c)
            buf->keyword_chars[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        os_init_case_tables();
        memcpy(saved_patterns, search_state.last_patterns, sizeof search_state.last_patterns);
        saved_used = search_state.last_pattern_used;
        memset(search_state.last_patterns, 0, sizeof search_state.last_patterns);
        search_state.last_patterns[0].offset.dir = search_state.last_patterns[1].offset.dir = '/';
        search_state.last_patterns[0].magic = search_state.last_patterns[1].magic = 1;
        search_state.last_pattern_used = 0;
        set_option_text("cpoptions", "");
        set_option_text("shortmess", "");
        // The other options are at their defaults from the editor's reset
        // before every test: 'wrapscan' and 'magic', no 'ignorecase' or
        // 'smartcase'.
        main_flags.interrupt_pending = FALSE;
        search_state.skip_smartcase_next = FALSE;
    }
    void TearDown() override {
        search_free_patterns();
        memcpy(search_state.last_patterns, saved_patterns, sizeof search_state.last_patterns);
        search_state.last_pattern_used = saved_used;
        main_flags.interrupt_pending = FALSE;
        re_reset();
        BufferWindowTest::TearDown();
    }
};

struct FindCase {
    const char* pattern;
    Pos from;
    int dir;
    int options;
    const char* cpo;
    Pos found;   // line 0: FAIL
};

const std::vector<std::string> kText = {"abc abc", "", "xx abc", "aaaa"};

TEST_F(SearchTest, SearchBufferFindsFromTheStartInEachDirection) {
    const FindCase cases[] = {
        {"abc", {1, 0}, FORWARD, 0, "", {1, 4}},              // not at the cursor
        {"abc", {1, 0}, FORWARD, SRCH_START, "", {1, 0}},     // at the cursor with SRCH_START
        {"abc", {1, 4}, FORWARD, 0, "", {3, 3}},
        {"abc", {3, 3}, FORWARD, 0, "", {1, 0}},              // wraps
        {"abc", {1, 5}, BACKWARD, 0, "", {1, 4}},             // a match starting before the cursor
        {"abc", {1, 4}, BACKWARD, 0, "", {1, 0}},
        {"abc", {3, 0}, BACKWARD, 0, "", {1, 4}},             // column 0: from the line above
        {"abc", {1, 0}, BACKWARD, 0, "", {3, 3}},             // wraps to the bottom
        {"abc", {1, 0}, FORWARD, SRCH_END, "", {1, 2}},       // the end of the first match lies after
        {"abc", {1, 2}, FORWARD, SRCH_END, "", {1, 6}},
        {"abc", {1, 6}, BACKWARD, SRCH_END, "", {1, 2}},
        {"^", {1, 3}, FORWARD, 0, "", {2, 0}},
        {"$", {1, 6}, FORWARD, 0, "", {2, 0}},                // the end of the cursor line does not count
        {"$", {1, 5}, FORWARD, 0, "", {1, 7}},
        {"^$", {4, 0}, BACKWARD, 0, "", {2, 0}},
        {"aa", {4, 0}, FORWARD, 0, "", {4, 1}},               // the next try one after the match start
        {"aa", {4, 0}, FORWARD, 0, "c", {4, 2}},              // "c": after the match
        {"aa", {4, 2}, BACKWARD, 0, "", {4, 1}},
        {"aa", {4, 2}, BACKWARD, 0, "c", {4, 0}},
        {"zz", {1, 0}, FORWARD, 0, "", {0, 0}},
        {"xx", {3, 0}, FORWARD, 0, "", {3, 0}},               // the only match, found after wrapping
        {"", {1, 0}, FORWARD, 0, "", {0, 0}},                 // no previous pattern
    };
    set_lines(kText);
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " from " + std::to_string(c.from.lnum) + "," + std::to_string(c.from.col) +
                     (c.dir == FORWARD ? " fwd" : " bwd") + " cpo=" + c.cpo);
        search_free_patterns();
        set_option_text("cpoptions", c.cpo);
        Pos pos = c.from;
        int r = FAIL;
        messages_of([&] { r = search_buffer(buf, &pos, c.dir, c.pattern, 1, c.options, PAT_LAST); });
        if (c.found.lnum == 0) {
            EXPECT_EQ(r, FAIL);
            EXPECT_EQ(pos.lnum, c.from.lnum);
        } else {
            ASSERT_EQ(r, OK);
            EXPECT_EQ(pos.lnum, c.found.lnum);
            EXPECT_EQ(pos.col, c.found.col);
        }
    }
}

TEST_F(SearchTest, WrapscanAndItsMessages) {
    set_lines(kText);
    Pos pos = {3, 3};
    EXPECT_EQ(messages_of([&] { search_buffer(buf, &pos, FORWARD, "abc", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST); }),
              "search hit BOTTOM, continuing at TOP\n");
    pos = {1, 0};
    EXPECT_EQ(messages_of([&] { search_buffer(buf, &pos, BACKWARD, "abc", 1, SRCH_MSG, PAT_LAST); }),
              "search hit TOP, continuing at BOTTOM\n");
    set_option_text("shortmess", "s");
    pos = {1, 0};
    EXPECT_EQ(messages_of([&] { search_buffer(buf, &pos, BACKWARD, "abc", 1, SRCH_MSG, PAT_LAST); }), "");
    p_wrapscan = FALSE;
    pos = {3, 3};
    std::string m = messages_of([&] { EXPECT_EQ(search_buffer(buf, &pos, FORWARD, "abc", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST), FAIL); });
    EXPECT_EQ(m, "search hit BOTTOM without match for: abc\n");
    m = messages_of([&] { EXPECT_EQ(search_buffer(buf, &pos, BACKWARD, "a.c", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST), OK); });
    EXPECT_EQ(m, "");
    pos = {1, 0};
    m = messages_of([&] { search_buffer(buf, &pos, BACKWARD, "abc", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST); });
    EXPECT_EQ(m, "search hit TOP without match for: abc\n");
    // Without SRCH_NFMSG a failure is silent.
    m = messages_of([&] { search_buffer(buf, &pos, BACKWARD, "abc", 1, SRCH_MSG, PAT_LAST); });
    EXPECT_EQ(m, "");
    p_wrapscan = TRUE;
    m = messages_of([&] { search_buffer(buf, &pos, FORWARD, "q\\+", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST); });
    EXPECT_EQ(m, "Pattern not found: q\\+\n");
}

TEST_F(SearchTest, CompileErrorsAndRemembering) {
    set_lines(kText);
    Pos pos = {1, 0};
    // The engine's own message, once; the remembered pattern is the new one.
    std::string m = messages_of([&] { EXPECT_EQ(search_buffer(buf, &pos, FORWARD, "a\\(b", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST), FAIL); });
    EXPECT_EQ(m, "Too many \\(\n");
    EXPECT_EQ(pos.lnum, 1);
    m = messages_of([&] { EXPECT_EQ(search_compile(nullptr, PAT_SUBST, PAT_SUBST, 0), nullptr); });
    EXPECT_EQ(m, "No previous substitute regular expression\n");

    // Saved as the substitute pattern: an empty PAT_LAST pattern means it.
    mem_free(search_compile("xx", PAT_SUBST, PAT_LAST, 0));
    EXPECT_STREQ(search_state.last_patterns[1].pattern, "xx");
    EXPECT_EQ(search_state.last_pattern_used, 1);
    pos = {1, 0};
    ASSERT_EQ(search_buffer(buf, &pos, FORWARD, "", 1, 0, PAT_LAST), OK);
    EXPECT_EQ(pos.lnum, 3);
    EXPECT_STREQ(search_state.last_patterns[0].pattern, "xx");   // and saved as the search pattern now
    // SRCH_KEEP leaves both alone.
    mem_free(search_compile("bc", PAT_BOTH, PAT_LAST, SRCH_KEEP));
    EXPECT_STREQ(search_state.last_patterns[0].pattern, "xx");
    EXPECT_STREQ(search_state.last_patterns[1].pattern, "xx");
    mem_free(search_compile("bc", PAT_BOTH, PAT_LAST, 0));
    EXPECT_STREQ(search_state.last_patterns[0].pattern, "bc");
    EXPECT_STREQ(search_state.last_patterns[1].pattern, "bc");
}

TEST_F(SearchTest, CaseRules) {
    struct {
        int ic, scs, skip;
        const char* pattern;
        int ignore;
    } cases[] = {
        {0, 0, 0, "foo", 0}, {1, 0, 0, "Foo", 1}, {1, 1, 0, "foo", 1},
        {1, 1, 0, "Foo", 0}, {1, 1, 1, "Foo", 1}, {0, 1, 0, "foo", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        p_ignorecase = (int16_t)c.ic;
        p_smartcase = (int16_t)c.scs;
        search_state.skip_smartcase_next = (int16_t)c.skip;
        mem_free(search_compile(c.pattern, PAT_SEARCH, PAT_LAST, 0));
        EXPECT_EQ(re_state.ignore_case, c.ignore);
        EXPECT_EQ(search_state.skip_smartcase_next, 0);
        // The remembered pattern keeps its own smartcase rule.
        p_smartcase = 1;
        mem_free(search_compile("", PAT_SEARCH, PAT_LAST, 0));
        if (c.ic) {
            EXPECT_EQ(re_state.ignore_case, c.skip || !strchr(c.pattern, 'F') ? 1 : 0);
        }
    }
}

TEST_F(SearchTest, SearchCommandOffsetsAndChains) {
    struct {
        const char* text;
        int dir_char;
        Pos from;
        int result;
        Pos to;
        int32_t used;
    } cases[] = {
        {"abc/e", '/', {1, 0}, 1, {1, 2}, 5},       // the end of the match at the cursor lies after it
        {"abc/e", '/', {1, 2}, 1, {1, 6}, 5},
        {"abc/e-1", '/', {1, 0}, 1, {1, 1}, 7},
        {"abc/s+2", '/', {1, 0}, 1, {1, 2}, 7},     // taken back past the buffer start: line 1 counts
        {"abc/s+2", '/', {1, 2}, 1, {1, 6}, 7},
        {"abc/b-1", '/', {1, 4}, 1, {3, 2}, 7},
        {"abc/b-4", '/', {1, 0}, 1, {2, 0}, 7},     // back across the line break
        {"abc/e+1", '/', {1, 6}, 1, {2, 0}, 7},     // forward across the line end
        {"abc/+2", '/', {1, 0}, 2, {3, 0}, 6},
        {"abc/-9", '/', {3, 0}, 2, {1, 0}, 6},      // limited to the buffer
        {"abc?e", '?', {3, 0}, 1, {1, 6}, 5},
        {"abc/;/aa", '/', {1, 0}, 1, {4, 0}, 8},
        {"abc/;?abc", '/', {3, 0}, 1, {1, 4}, 9},
        {"abc/;x", '/', {1, 0}, 0, {1, 0}, 4},
        {"zz/e", '/', {1, 0}, 0, {1, 0}, 4},
    };
    set_lines(kText);
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        cursor(c.from.lnum, c.from.col);
        int r = 0;
        messages_of([&] { r = search_command(c.dir_char, c.text, 1, SRCH_OFFSET, nullptr); });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(win->cursor.lnum, c.to.lnum);
        EXPECT_EQ(win->cursor.col, c.to.col);
        EXPECT_EQ(search_state.used_len, c.used);
    }
}

TEST_F(SearchTest, RepeatedEndOffsetProgressesAndKeepRestoresTheOffset) {
    set_lines({"xab xab z", "xab"});
    cursor(1, 0);
    OperatorArgs oa;
    memset(&oa, 0, sizeof oa);
    ASSERT_EQ(search_command('/', "ab/e+1", 1, SRCH_OFFSET, &oa), 1);
    EXPECT_EQ(win->cursor.col, 3);
    EXPECT_TRUE(oa.inclusive);
    ASSERT_EQ(search_command(0, nullptr, 1, SRCH_OFFSET, nullptr), 1);
    EXPECT_EQ(win->cursor.col, 7);
    ASSERT_EQ(search_command(0, nullptr, 1, SRCH_OFFSET | SRCH_REVERSE, nullptr), 1);
    EXPECT_EQ(win->cursor.col, 3);
    // "//" reuses the pattern without an offset; SRCH_KEEP restores the offset.
    ASSERT_EQ(search_command('/', "/", 1, SRCH_OFFSET | SRCH_KEEP, nullptr), 1);
    EXPECT_EQ(win->cursor.lnum, 1);
    EXPECT_EQ(win->cursor.col, 5);
    EXPECT_EQ(search_state.last_patterns[0].offset.end, SRCH_END);
    EXPECT_EQ(search_state.last_patterns[0].offset.value, 1);
    // The remembered direction: "n" after "?" goes backward.
    ASSERT_EQ(search_command('?', "xab", 1, SRCH_OFFSET, nullptr), 1);
    EXPECT_EQ(win->cursor.col, 4);
    ASSERT_EQ(search_command(0, nullptr, 1, SRCH_OFFSET, nullptr), 1);
    EXPECT_EQ(win->cursor.col, 0);
}

TEST_F(SearchTest, ExAddresses) {
    set_lines({"one", "two", "one", "three"});
    cursor(1, 0);
    LineNr l = 0;
    char text[] = "/one/p";
    char* p = text;
    ASSERT_EQ(search_address(&p, 1, FALSE, &l), OK);
    EXPECT_EQ(l, 3);
    EXPECT_STREQ(p, "p");
    EXPECT_EQ(win->cursor.lnum, 1);
    // Backward from the start of the line; the line itself never matches.
    char back[] = "?one";
    p = back;
    ASSERT_EQ(search_address(&p, 3, FALSE, &l), OK);
    EXPECT_EQ(l, 1);
    EXPECT_STREQ(p, "");
    char again[] = "\\/x";
    p = again;
    ASSERT_EQ(search_address(&p, 3, FALSE, &l), OK);
    EXPECT_EQ(l, 1);
    EXPECT_STREQ(p, "x");
    char skipped[] = "/a\\/b/d";
    p = skipped;
    l = 7;
    ASSERT_EQ(search_address(&p, 1, TRUE, &l), OK);
    EXPECT_EQ(l, 7);
    EXPECT_STREQ(p, "d");
    // "//" after a search with a character offset: the line itself still
    // never matches, no offset is taken, and the offset is forgotten.
    cursor(1, 2);
    ASSERT_EQ(search_command('/', "ne/e-1", 1, SRCH_OFFSET, nullptr), 1);
    EXPECT_EQ(win->cursor.lnum, 3);
    char empty[] = "//";
    p = empty;
    ASSERT_EQ(search_address(&p, 3, FALSE, &l), OK);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(search_state.last_patterns[0].offset.value, 0);
    ASSERT_EQ(search_command('/', "ne/s+1", 1, SRCH_OFFSET, nullptr), 1);
    p = empty;
    ASSERT_EQ(search_address(&p, 1, FALSE, &l), OK);
    EXPECT_EQ(l, 3);
    char bad[] = "\\x";
    p = bad;
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(search_address(&p, 1, FALSE, &l), FAIL); }),
              "\\ should be followed by /, ? or &\n");
    char subst[] = "\\&";
    p = subst;
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(search_address(&p, 1, FALSE, &l), FAIL); }),
              "No previous substitute regular expression\n");
}

TEST_F(SearchTest, InterruptStopsTheSearch) {
    set_lines(std::vector<std::string>(500, "nothing here"));
    Pos pos = {1, 0};
    main_flags.interrupt_pending = TRUE;
    std::string m = messages_of([&] { EXPECT_EQ(search_buffer(buf, &pos, FORWARD, "zz", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST), FAIL); });
    EXPECT_EQ(m, "Interrupted\n");
    EXPECT_EQ(pos.lnum, 1);
}

TEST_F(SearchTest, LongLinesDoNotOverflow) {
    std::string line(32000, 'a');
    set_lines({"x", line, line + "b"});
    Pos pos = {1, 0};
    ASSERT_EQ(search_buffer(buf, &pos, FORWARD, "a*b", 1, 0, PAT_LAST), OK);
    EXPECT_EQ(pos.lnum, 3);
    EXPECT_EQ(pos.col, 0);
    // Heavy backtracking ends with the engine's error or a failure, never a crash.
    pos = {1, 0};
    messages_of([&] { EXPECT_EQ(search_buffer(buf, &pos, FORWARD, "\\(a*\\)*c", 1, SRCH_MSG | SRCH_NFMSG, PAT_LAST), FAIL); });
    pos = {1, 0};
    ASSERT_EQ(search_buffer(buf, &pos, BACKWARD, "a$", 1, SRCH_END, PAT_LAST), OK);
    EXPECT_EQ(pos.lnum, 2);
    EXPECT_EQ(pos.col, 31999);
}

}  // namespace

namespace {

// Blocks of the line store without the pattern's literal are passed over
// whole; the result must be what a line-by-line search gives.
TEST_F(SearchTest, PassingOverBlocksFindsWhatLinesGive) {
    std::vector<std::string> text(3000, "filler text of a line, nothing to see");
    text[9] = "KEZ at ten";
    text[2499] = "KEZ at 2500";
    set_lines(text);
    struct {
        Pos from;
        int dir;
        const char* pattern;
        Pos found;
    } cases[] = {
        {{20, 0}, FORWARD, "KEZ", {2500, 0}},
        {{2400, 0}, BACKWARD, "KEZ", {10, 0}},
        {{2600, 0}, FORWARD, "KEZ", {10, 0}},          // wraps
        {{5, 0}, BACKWARD, "KEZ", {2500, 0}},          // wraps backward
        {{2500, 5}, FORWARD, "^KEZ at 2", {2500, 0}},  // the start line itself, after wrapping
        {{1, 0}, FORWARD, "at t[aeiou]n", {10, 4}},    // a literal in the middle
        {{1, 0}, FORWARD, "kez", {0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        Pos pos = c.from;
        int r = search_buffer(buf, &pos, c.dir, c.pattern, 1, 0, PAT_LAST);
        if (c.found.lnum == 0) {
            EXPECT_EQ(r, FAIL);
            continue;
        }
        ASSERT_EQ(r, OK);
        EXPECT_EQ(pos.lnum, c.found.lnum);
        EXPECT_EQ(pos.col, c.found.col);
    }
    // Ignoring case, the lower-case literal finds the upper-case text.
    p_ignorecase = TRUE;
    Pos pos = {20, 0};
    ASSERT_EQ(search_buffer(buf, &pos, FORWARD, "kez", 1, 0, PAT_LAST), OK);
    EXPECT_EQ(pos.lnum, 2500);
    p_ignorecase = FALSE;
    // A line just changed (its copy not yet back in its block) is seen.
    ASSERT_EQ(ml_change_line(1500, (char*)"now KEZ here", TRUE), OK);
    pos = {20, 0};
    ASSERT_EQ(search_buffer(buf, &pos, FORWARD, "KEZ", 1, 0, PAT_LAST), OK);
    EXPECT_EQ(pos.lnum, 1500);
    EXPECT_EQ(pos.col, 4);
}

}  // namespace
