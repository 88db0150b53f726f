// Word, sentence, paragraph and bracket motions on a small buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "core/state.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "option_text.h"
#include "search/motions.h"

namespace {

struct Case {
    std::vector<std::string> text;
    Pos from;
    int32_t count;
    Pos to;        // line 0: the motion fails
};

class TextMotionTest : public BufferWindowTest {
protected:
    char pairs[16] = "(:),{:},[:]";
    void SetUp() override {
        BufferWindowTest::SetUp();
        for (int c = 0; c < 256; ++c)
            buf->keyword_chars[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        buf->p_matchpairs = pairs;
        set_option_text("cpoptions", "");
        set_option_text("paragraphs", "IPLPPPQPP LIpplpipbp");
        set_option_text("sections", "SHNHH HUnhsh");
        nm_state.edit_state = MODE_NORMAL;
        vis_state.active = FALSE;
        input_state.last_key_stuffed = FALSE;   // f, t, F, T remember only typed characters
    }
    void TearDown() override {
        buf->p_matchpairs = nullptr;
        BufferWindowTest::TearDown();
    }
    // Runs the motion from c.from and checks where it ends (or that it fails
    // and the cursor ends where the motion left it).
    template <class F>
    void check(const Case& c, F motion, const char* name) {
        set_lines(c.text);
        win->cursor = c.from;
        int r = motion(c.count);
        SCOPED_TRACE(std::string(name) + " from " + std::to_string(c.from.lnum) + "," + std::to_string(c.from.col));
        if (c.to.lnum == 0) {
            EXPECT_EQ(r, FAIL);
        } else {
            EXPECT_EQ(r, OK);
            EXPECT_EQ(win->cursor.lnum, c.to.lnum);
            EXPECT_EQ(win->cursor.col, c.to.col);
        }
    }
};

TEST_F(TextMotionTest, WordForwardStopsAtWordsPunctuationAndEmptyLines) {
    const std::vector<Case> cases = {
        {{"foo bar"}, {1, 0}, 1, {1, 4}},
        {{"foo.bar baz"}, {1, 0}, 1, {1, 3}},       // punctuation is a word of its own
        {{"foo.bar baz"}, {1, 3}, 1, {1, 4}},
        {{"foo", "", "bar"}, {1, 0}, 1, {2, 0}},    // an empty line is a word
        {{"foo  ", "  bar"}, {1, 0}, 1, {2, 2}},    // blanks and the line break are skipped
        {{"a b c d"}, {1, 0}, 3, {1, 6}},
        {{"foo"}, {1, 2}, 1, {0, 0}},               // the last character of the buffer
    };
    for (const Case& c : cases) check(c, [](int32_t n) { return word_forward(n, FALSE, FALSE); }, "w");
    // Blank-delimited words pass punctuation.
    check({{"foo.bar baz"}, {1, 0}, 1, {1, 8}}, [](int32_t n) { return word_forward(n, TRUE, FALSE); }, "W");
    // With an operator (stop) the motion ends at the line's end.
    check({{"foo", "bar"}, {1, 0}, 1, {1, 3}}, [](int32_t n) { return word_forward(n, FALSE, TRUE); }, "dw");
}

TEST_F(TextMotionTest, WordBackwardAndEndsOfWords) {
    const std::vector<Case> back = {
        {{"foo bar"}, {1, 5}, 1, {1, 4}},
        {{"foo bar"}, {1, 4}, 1, {1, 0}},
        {{"foo.bar"}, {1, 4}, 1, {1, 3}},
        {{"foo", "", "bar"}, {3, 0}, 1, {2, 0}},
        {{"  foo"}, {1, 2}, 1, {1, 0}},             // the start of the buffer ends it
        {{"foo"}, {1, 0}, 1, {0, 0}},
    };
    for (const Case& c : back) check(c, [](int32_t n) { return word_backward(n, FALSE, FALSE); }, "b");
    const std::vector<Case> end = {
        {{"foo bar"}, {1, 0}, 1, {1, 2}},
        {{"foo bar"}, {1, 2}, 1, {1, 6}},
        {{"foo", "  bar"}, {1, 2}, 1, {2, 4}},
        {{"x.y"}, {1, 0}, 2, {1, 2}},
        {{"foo"}, {1, 2}, 1, {0, 0}},
    };
    for (const Case& c : end) check(c, [](int32_t n) { return word_end(n, FALSE, FALSE, FALSE); }, "e");
    const std::vector<Case> end_back = {
        {{"foo bar"}, {1, 5}, 1, {1, 2}},
        {{"foo", "bar"}, {2, 1}, 1, {1, 2}},
        {{"foo bar baz"}, {1, 9}, 2, {1, 2}},
    };
    for (const Case& c : end_back) check(c, [](int32_t n) { return word_end_backward(n, FALSE, FALSE); }, "ge");
}

TEST_F(TextMotionTest, SentencesEndAtPunctuationFollowedByBlanksOrTheLineEnd) {
    const std::vector<std::string> text = {"One two.  Three (four)! Five", "six.", "", "Seven."};
    const std::vector<Case> fwd = {
        {text, {1, 0}, 1, {1, 10}},
        {text, {1, 10}, 1, {1, 24}},    // ")" after "!" belongs to the sentence end
        {text, {1, 24}, 1, {3, 0}},     // the empty line ends the paragraph
        {text, {3, 0}, 1, {4, 0}},
        {{"a.b c. d"}, {1, 0}, 1, {1, 7}},   // "a.b" has no blank after the dot
    };
    for (const Case& c : fwd) check(c, [](int32_t n) { return sentence_move(FORWARD, n); }, ")");
    const std::vector<Case> back = {
        {text, {1, 12}, 1, {1, 10}},
        {text, {1, 10}, 1, {1, 0}},
        {text, {2, 2}, 1, {1, 24}},
    };
    for (const Case& c : back) check(c, [](int32_t n) { return sentence_move(BACKWARD, n); }, "(");

    // With "J" in 'cpoptions' two spaces are needed after the dot.
    set_option_text("cpoptions", "J");
    check({{"A b. C d.  E"}, {1, 0}, 1, {1, 11}}, [](int32_t n) { return sentence_move(FORWARD, n); }, ") cpo-J");
}

TEST_F(TextMotionTest, ParagraphsStopAtEmptyLinesFormFeedsAndMacros) {
    OperatorArgs oa;
    memset(&oa, 0, sizeof oa);
    const std::vector<std::string> text = {"a", "b", "", "c", "\fd", ".PP", "e", "f"};
    auto fwd = [&](int32_t n) { return paragraph_move(&oa, FORWARD, n, 0, FALSE); };
    check({text, {1, 0}, 1, {3, 0}}, fwd, "}");
    check({text, {3, 0}, 1, {5, 0}}, fwd, "} to form feed");
    check({text, {5, 0}, 1, {6, 0}}, fwd, "} to .PP");
    // The last line: its last character, inclusive.
    oa.inclusive = FALSE;
    check({text, {6, 0}, 1, {8, 0}}, fwd, "} to the end");
    EXPECT_TRUE(oa.inclusive);
    check({text, {6, 0}, 2, {0, 0}}, fwd, "} beyond the end");
    check({text, {4, 0}, 1, {3, 0}}, [&](int32_t n) { return paragraph_move(&oa, BACKWARD, n, 0, FALSE); }, "{");
    // Sections stop at "{" in column 0.
    check({{"x", "{", "y", "}", "{"}, {1, 0}, 2, {5, 0}},
          [&](int32_t n) { return paragraph_move(&oa, FORWARD, n, '{', FALSE); }, "]]");
}

TEST_F(TextMotionTest, PercentMatchesBracketsSkippingQuotedOnesAndCharacterConstants) {
    OperatorArgs oa;
    memset(&oa, 0, sizeof oa);
    struct M {
        std::vector<std::string> text;
        Pos from;
        Pos to;   // line 0: no match
    };
    const std::vector<M> cases = {
        {{"a(b[c]d)e"}, {1, 1}, {1, 7}},
        {{"a(b[c]d)e"}, {1, 7}, {1, 1}},
        {{"a(b[c]d)e"}, {1, 0}, {1, 7}},        // the first bracket after the cursor
        {{"x = (\"(\" + y)"}, {1, 4}, {1, 12}}, // the quoted "(" does not count
        {{"f(')')"}, {1, 1}, {1, 5}},           // nor the character constant
        {{"f(')')"}, {1, 5}, {1, 1}},           // also going backwards
        {{"x(\"\\", "(\")"}, {1, 1}, {2, 2}},    // a quote continued by a backslash
        {{"/* a /* b */"}, {1, 11}, {1, 0}},     // comments do not nest
        {{"if (a) {", "  b;", "}"}, {1, 7}, {3, 0}},
        {{"/* x", " y */"}, {1, 0}, {2, 4}},     // a comment start finds its end
        {{"/* x", " y */"}, {2, 3}, {1, 0}},
        {{"#if A", "#else", "#endif"}, {1, 0}, {2, 0}},
        {{"#if A", "#if B", "#endif", "#endif"}, {4, 0}, {1, 0}},
        {{"#define f(x) (x)"}, {1, 0}, {1, 11}},  // another preprocessor line matches brackets
        {{"no brackets"}, {1, 0}, {0, 0}},
        {{"(unbalanced"}, {1, 0}, {0, 0}},
    };
    for (const M& m : cases) {
        set_lines(m.text);
        win->cursor = m.from;
        oa.motion_kind = MOTION_CHAR;
        Pos* p = bracket_match(&oa, 0, 0, 0);
        SCOPED_TRACE(m.text[0] + " from col " + std::to_string(m.from.col));
        if (m.to.lnum == 0) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->lnum, m.to.lnum);
            EXPECT_EQ(p->col, m.to.col);
        }
    }
    // A preprocessor match makes the operator linewise.
    set_lines({"#if A", "#endif"});
    win->cursor = {1, 0};
    oa.motion_kind = MOTION_CHAR;
    ASSERT_NE(bracket_match(&oa, 0, 0, 0), nullptr);
    EXPECT_EQ(oa.motion_kind, MOTION_LINE);
    // With "%" in 'cpoptions' quotes are not special.
    set_option_text("cpoptions", "%");
    set_lines({"x = (\"(\" + y)"});
    win->cursor = {1, 4};
    Pos* p = bracket_match(&oa, 0, 0, 0);
    EXPECT_EQ(p, nullptr);
}

TEST_F(TextMotionTest, UnmatchedBracketsOfTheBracketCommands) {
    set_lines({"f(a, g(b), c)"});
    win->cursor = {1, 11};
    Pos* p = bracket_match(nullptr, '(', BM_BACKWARD, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->col, 1);
    win->cursor = {1, 3};
    p = bracket_match(nullptr, ')', BM_FORWARD, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->col, 12);
}

TEST_F(TextMotionTest, CharacterSearchAndItsRepeats) {
    set_lines({"a,b,c,d"});
    win->cursor = {1, 0};
    EXPECT_EQ(search_char(',', FORWARD, 0, 2), OK);
    EXPECT_EQ(win->cursor.col, 3);
    EXPECT_EQ(search_char(0, 0, 0, 1), OK);     // ";"
    EXPECT_EQ(win->cursor.col, 5);
    EXPECT_EQ(search_char(0, 1, 0, 1), OK);     // ","
    EXPECT_EQ(win->cursor.col, 3);
    EXPECT_EQ(search_char(',', FORWARD, 0, 3), FAIL);
    EXPECT_EQ(win->cursor.col, 3);
    // "t," then ";" does not move when the comma is next.
    win->cursor = {1, 0};
    EXPECT_EQ(search_char(',', FORWARD, 1, 1), OK);
    EXPECT_EQ(win->cursor.col, 0);
    EXPECT_EQ(search_char(0, 0, 0, 1), OK);
    EXPECT_EQ(win->cursor.col, 0);
    EXPECT_EQ(search_char('a', BACKWARD, 0, 1), FAIL);
}

}  // namespace
