// Regular expressions: the compiler's program and errors, the matcher's
// spans and groups in both dialects, ignoring case, replacement expansion,
// the guards against deep backtracking, and random patterns against a
// backtracking reference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <regex>
#include <string>

#include "core/option_vars.h"
#include "core/records.h"
#include "gui/gui_core.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "option_text.h"
#include "os/os_services.h"
#include "search/regexp.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

namespace {

// A current buffer with the default keyword characters, the default class
// options, the case tables and an empty 'cpoptions'; the module's state is
// reset before and after.
class RegexpTest : public ::testing::Test {
protected:
    Buffer buf;
    Buffer* saved_buffer;
    uint8_t saved_classes[256];

    // Clears buf and makes it the current buffer before any option is set, then sets all four
    // class options before classes_build, which fills char_class from them. The ASSERT ends the
    // test if the build fails. The empty 'cpoptions' is the baseline that the 'l' test changes.
    void SetUp() override {
        // The caller's buffer, and below the char_class table, are saved so TearDown can put them
        // back after classes_build has rewritten the table.
        saved_buffer = cur_buffer;
        memcpy(saved_classes, char_class, sizeof saved_classes);
        memset(&buf, 0, sizeof buf);
        cur_buffer = &buf;
        // 'isident' gets the same value, so \i and \k accept the same ASCII characters in the
        // class rows.
        set_option_text("iskeyword", "@,48-57,_,128-167,224-235");
        set_option_text("isident", "@,48-57,_,128-167,224-235");
        set_option_text("isprint", "@,~-255");
        set_option_text("isfname", "@,48-57,/,.,-,_,+,,,$,:,@-@,!,\\,~");
        set_option_text("cpoptions", "");
        ASSERT_EQ(classes_build(), OK);
        // The case tables are needed by the ignore-case rows, which fold bytes above 127 through
        // them.
        os_init_case_tables();
        main_flags.interrupt_pending = FALSE;
        // Starts every test with the module's state reset, for example with no previous
        // replacement, which the tilde test relies on.
        re_reset();
    }

    // Undoes SetUp: the module is reset again, buf's options are freed while buf is still the
    // fixture's own, and then the saved buffer and class table come back.
    void TearDown() override {
        re_reset();
        main_flags.interrupt_pending = FALSE;
        opt_free_buffer_options(&buf);
        cur_buffer = saved_buffer;
        memcpy(char_class, saved_classes, sizeof saved_classes);
    }
};

// The match of prog in text as "start-end", followed by " n:start-end" for
// every group that took part; "-" when there is no match.
std::string describe(RegProg* prog, const char* text, int matched) {
    // A failed match prints only "-", whatever the groups still hold.
    if (!matched) return "-";
    std::string r;
    for (int i = 0; i < RX_GROUPS; ++i) {
        // A group that took no part has a null start or end and is left out; group 0 is the whole
        // match.
        if (!prog->group_start[i] || !prog->group_end[i]) continue;
        // Group 0 gets no "n:" prefix, so the string always starts with the span of the whole
        // match.
        if (i > 0) r += " " + std::to_string(i) + ":";
        // Offsets are pointer differences from text. For example, "abc" in "xxabcxx" starts at
        // text+2 and ends at text+5, which gives "2-5".
        r += std::to_string(prog->group_start[i] - text) + "-" + std::to_string(prog->group_end[i] - text);
    }
    return r;
}

// Compiles and runs pattern on text (as a whole line); "error" when the
// pattern does not compile.
std::string match(const char* pattern, int magic, const char* text) {
    // A pattern that fails to compile yields null, which is reported as "error" rather than as a
    // failed match.
    RegProg* prog = re_compile(pattern, magic);
    if (!prog) return "error";
    // The TRUE tells re_exec that text starts a line, so "^" may match at offset 0.
    std::string r = describe(prog, text, re_exec(prog, text, TRUE));
    mem_free(prog);
    return r;
}

struct MatchRow {
    const char* pattern;
    // Each letter is a separate run, so a row marked "mn" must give the same result under 'magic'
    // and 'nomagic'.
    const char* dialects;  // "m" magic, "n" nomagic, "mn" both
    const char* text;
    const char* expected;  // see describe()
};

// Each row checks one behaviour. For example, with "a*" under nomagic the star is literal: there
// is no match in "aaab", and "a*" is found at 1-3 in "xa*".
const MatchRow MATCH_ROWS[] = {
    // Literals and the characters that are special in one dialect.
    {"abc", "mn", "xxabcxx", "2-5"},
    {"a*", "m", "aaab", "0-3"},
    {"a*", "n", "aaab", "-"},
    {"a*", "n", "xa*", "1-3"},
    {"a\\*", "m", "xa*", "1-3"},
    {"a\\*", "n", "aaab", "0-3"},
    {"*a", "mn", "x*a", "1-3"},
    {"^*", "m", "*x", "0-1"},
    {"\\(*a\\)", "m", "x*a", "1-3 1:1-3"},
    {".", "m", "abc", "0-1"},
    {".", "n", "abc", "-"},
    {"\\.", "m", "abc", "-"},
    {"\\.", "n", "abc", "0-1"},
    {"\\.", "m", "a.b", "1-2"},
    {"ab*c", "m", "xac", "1-3"},
    {"ab*c", "m", "abbbc", "0-5"},
    {"\\/", "mn", "a/b", "1-2"},
    {"\\%", "mn", "a%b", "1-2"},
    {"\\$", "mn", "a$b", "1-2"},
    {"a\\tb", "mn", "a\tb", "0-3"},
    {"a\\eb\\r\\b", "mn", "a\033b\r\b", "0-5"},
    {"x\\", "mn", "x\\", "0-2"},
    // Anchors.
    {"x$y", "mn", "x$y", "0-3"},
    {"x$", "mn", "xa", "-"},
    {"x$", "mn", "ax", "1-2"},
    {"x$\\|y", "mn", "axy", "2-3"},
    {"x$\\|y", "mn", "ax", "1-2"},
    {"^a", "mn", "ba", "-"},
    {"^a", "mn", "ab", "0-1"},
    {"a^", "mn", "a^", "0-2"},
    {"^^", "mn", "^", "0-1"},
    {"^a\\|b", "mn", "cb", "1-2"},
    {"x\\|*a", "m", "b*a", "1-3"},
    {"\\(\\|*\\)a", "m", "*a", "0-2 1:0-1"},
    {"\\(^a\\)", "mn", "ab", "0-1 1:0-1"},
    {"\\<a", "mn", "ba a", "3-4"},
    {"a\\>", "mn", "ab a", "3-4"},
    {"\\<foo\\>", "mn", "foobar foo", "7-10"},
    {"\\<", "mn", "  x", "2-2"},
    // Collections.
    {"[abc]", "m", "xxb", "2-3"},
    {"[abc]", "n", "x[abc]", "1-6"},
    {"\\[abc]", "n", "xxb", "2-3"},
    {"\\[abc]", "m", "x[abc]", "1-6"},
    {"[]a]", "m", "x]", "1-2"},
    {"[^-]", "m", "--a", "2-3"},
    {"[a-]", "m", "x-", "1-2"},
    {"[\\t]", "m", "a\tb", "1-2"},
    {"[\\]\\-\\^\\\\]", "m", "ab\\", "2-3"},
    {"[[:digit:]x]", "m", "abx9", "2-3"},
    {"[[:digit:]x]", "m", "ab9", "2-3"},
    {"[[:upper:][:space:]]\\+", "m", "ab C\tD", "2-6"},
    {"[[:foo:]]", "m", "f]", "0-2"},
    {"[abc", "m", "x[abc", "1-5"},
    {"[a-c]*d", "m", "abcd", "0-4"},
    {"[^a-c]", "m", "abcd", "3-4"},
    {"[^a]", "m", "a", "-"},
    // Class atoms.
    {"\\d\\+", "mn", "ab123c", "2-5"},
    {"\\D", "mn", "12a", "2-3"},
    {"\\s\\S", "mn", "a b", "1-3"},
    {"\\x\\+", "mn", "zzBEEFg", "2-6"},
    {"\\X", "mn", "af9g", "3-4"},
    {"\\o\\+", "mn", "9178", "1-3"},
    {"\\O", "mn", "178", "2-3"},
    {"\\w\\+", "mn", "  ab_1 ", "2-6"},
    {"\\W", "mn", "ab c", "2-3"},
    {"\\h\\w*", "m", "9_a1 ", "1-4"},
    {"\\H", "mn", "a_9", "2-3"},
    {"\\a\\+", "mn", "1ab2", "1-3"},
    {"\\A", "mn", "ab1", "2-3"},
    {"\\l\\+", "mn", "ABcdE", "2-4"},
    {"\\L", "mn", "ab1", "2-3"},
    {"\\u\\+", "mn", "abCDe", "2-4"},
    {"\\U", "mn", "AB1", "2-3"},
    {"\\i\\+", "mn", "  foo_1  ", "2-7"},
    {"\\I", "mn", "9a", "1-2"},
    {"\\k\\+", "mn", "+ab+", "1-3"},
    {"\\K", "mn", "1a", "1-2"},
    {"\\f\\+", "mn", " a/b.c ", "1-6"},
    {"\\F", "mn", "9a", "1-2"},
    {"\\p\\+", "mn", "\001ab\001", "1-3"},
    {"\\P", "mn", "1a", "1-2"},
    {"\\d", "mn", "\xe9", "-"},
    // Alternatives, groups and back references.
    {"foo\\|bar", "mn", "xbarfoo", "1-4"},
    {"a\\|ab\\|abc", "mn", "abc", "0-1"},
    {"\\(a\\|ab\\)c", "mn", "abc", "0-3 1:0-2"},
    {"\\(a\\)\\(b\\)\\2", "mn", "abb", "0-3 1:0-1 2:1-2"},
    {"\\(a\\|b\\)\\1", "mn", "xabba", "2-4 1:2-3"},
    {"\\(x\\)\\=y", "mn", "y", "0-1"},
    {"a\\(\\)b", "mn", "ab", "0-2 1:1-1"},
    {"\\(a*\\)b", "m", "aab", "0-3 1:0-2"},
    {"\\(a\\)\\|b\\1", "mn", "b", "0-1"},
    // Repeats.
    {"x*", "m", "abc", "0-0"},
    {"a\\+", "mn", "baa", "1-3"},
    {"a\\=b", "mn", "b", "0-1"},
    {"a\\=b", "mn", "ab", "0-2"},
    {"\\(a\\)*b", "m", "aab", "0-3 1:1-2"},
    {"\\(a\\)\\*b", "n", "aab", "0-3 1:1-2"},
    {"\\(ab\\)*", "m", "abab", "0-4 1:2-4"},
    {"\\(ab\\)*", "m", "x", "0-0"},
    {"\\(ab\\)\\+", "mn", "abab", "0-4 1:2-4"},
    {"a.*b", "m", "axxbyyb", "0-7"},
    {"a.\\{-}b", "m", "axxbyyb", "0-4"},
    {"a.\\{-1,}b", "m", "abbb", "0-3"},
    {"a\\{3}", "mn", "aaaa", "0-3"},
    {"a\\{3\\}", "mn", "aaaa", "0-3"},
    {"a\\{-1,3}", "mn", "aaa", "0-1"},
    {"a\\{1,3}", "mn", "aaa", "0-3"},
    {"a\\{3,1}", "mn", "aaaa", "0-3"},
    {"a\\{,2}", "mn", "aaa", "0-2"},
    {"a\\{2,}", "mn", "aaaaa", "0-5"},
    {"a\\{2,}", "mn", "a", "-"},
    {"ba\\{}", "mn", "baaa", "0-4"},
    {"ba\\{-}", "mn", "baaa", "0-1"},
    {"a\\{2", "mn", "aaa", "0-2"},
    {"\\(ab\\)\\{2}", "mn", "ababab", "0-4 1:2-4"},
    {"\\(ab\\)\\{-2,}", "mn", "ababab", "0-4 1:2-4"},
    {"\\(a\\|b\\)\\{2,3}", "mn", "abab", "0-3 1:2-3"},
    {"\\(a\\|b\\)\\{-1,3}c", "mn", "ababc", "1-5 1:3-4"},
    {"\\(a\\|b\\)\\{2}\\(c\\|d\\)\\{-1,2}e", "mn", "abcde", "0-5 1:1-2 2:3-4"},
    {"\\(\\(a\\)\\{2}b\\)\\{2}", "mn", "aabaab", "0-6 1:3-6 2:4-5"},
};

TEST_F(RegexpTest, MatchesSpansAndGroupsInEachDialect) {
    for (const MatchRow& row : MATCH_ROWS) {
        for (const char* d = row.dialects; *d; ++d) {
            // Any letter other than 'm' runs the row with 'nomagic'.
            int magic = *d == 'm';
            EXPECT_EQ(match(row.pattern, magic, row.text), row.expected)
                << "pattern " << row.pattern << (magic ? " (magic)" : " (nomagic)") << " on \"" << row.text
                << "\"";
        }
    }
}

struct IgnoreCaseRow {
    const char* pattern;
    const char* text;
    const char* expected;
};

// The rows show where folding reaches bytes above 127 and where it does not. "\xe4" alone finds no
// match on "\xc4", but after "x*" the single literal folds through the case tables and matches
// 0-1.
const IgnoreCaseRow IGNORE_CASE_ROWS[] = {
    {"ab", "xAB", "1-3"},
    {"aB", "xAb", "1-3"},
    {"\xe4" "b", "\xc4" "B", "-"},   // the string comparison folds only a-z
    {"\xe4", "\xc4", "-"},           // so does the search for the start character
    {"x*\xe4", "\xc4", "0-1"},       // a one-character literal folds through the tables
    {"[a-c]\\+", "xABC", "1-4"},
    {"[^a]", "A", "-"},
    {"\\(ab\\)\\1", "abAB", "0-4 1:0-2"},
    {"a*b", "AAB", "0-3"},
    {"a*B", "aab", "0-3"},
    {"^A", "ab", "0-1"},
    {"\\<Foo", "a FOO", "2-5"},
    {"x*foo", "FOO", "0-3"},
};

TEST_F(RegexpTest, IgnoringCaseFoldsAsEachComparisonDoes) {
    // ignore_case is module state read by the matcher. It is switched off again before the last
    // check, which proves the same pattern fails on "xAB" without it.
    re_state.ignore_case = TRUE;
    for (const IgnoreCaseRow& row : IGNORE_CASE_ROWS)
        EXPECT_EQ(match(row.pattern, TRUE, row.text), row.expected) << row.pattern << " on " << row.text;
    re_state.ignore_case = FALSE;
    EXPECT_EQ(match("ab", TRUE, "xAB"), "-");
}

// With 'encoding' "utf-8": a multi repeats the whole character before it,
// and ignoring case folds the characters of every script, also where the
// two forms differ in length or in their first byte.
TEST_F(RegexpTest, InUtf8TextMultisTakeWholeCharactersAndCaseFoldsEveryScript) {
    struct Row {
        const char* pattern;
        int ignore_case;
        const char* text;
        const char* expected;
    } rows[] = {
        {"\xc3\xa9\\{2}", FALSE, "a\xc3\xa9\xc3\xa9\xc3\xa9" "b", "1-5"},
        {"x\xe2\x82\xac\\+", FALSE, "x\xe2\x82\xac\xe2\x82\xac", "0-7"},
        {"a\xf0\x90\x8d\x88\\=b", FALSE, "ab", "0-2"},
        {"\xe4\xb8\xad*z", FALSE, "\xe4\xb8\xad\xe4\xb8\xadz", "0-7"},
        {"x\xcc\x81*y", FALSE, "x\xcc\x81x\xcc\x81y", "0-7"},
        {"\xc3\xa9\\{2}", FALSE, "\xc3\xa9\xa9", "-"},   // the multi is not on its last byte
        {"\xcf\x83\xce\xbf\xcf\x86", TRUE, "x\xce\xa3\xce\x9f\xce\xa6", "1-7"},   // a start byte of another case
        {"\xcf\x83", TRUE, "\xcf\x82", "0-2"},          // final sigma
        {"s", TRUE, "x\xc5\xbf", "1-3"},                // the long s is longer than s
        {"\xc5\xbf\xc5\xbf", TRUE, "Ss", "0-2"},
        {"k\\+", TRUE, "kK\xe2\x84\xaa", "0-5"},        // the Kelvin sign
        {"[\xcf\x82]\\+", TRUE, "\xce\xa3\xcf\x83\xcf\x82", "0-6"},
        {"[s]", TRUE, "\xc5\xbf", "0-2"},
        {"[\xc5\xbf]", TRUE, "xS", "1-2"},
        {"[\xce\xb1-\xce\xb3]\\+", TRUE, "\xce\x91\xce\x92\xce\xb3", "0-6"},
        {"[^\xc5\xbf ]", TRUE, "\xc5\xbf" "x", "2-3"},   // no match starts inside a character
        {"\xd5\xa1", TRUE, "\xd4\xb1", "0-2"},          // Armenian
        {"^\xcf\x83", TRUE, "\xce\xa3x", "0-2"},        // anchored, another first byte
        {"\xce\xb8", TRUE, "x\xcf\x91", "1-3"},         // theta symbol: another first byte
        {"\xc5\xbf" "z", TRUE, "aSz", "1-3"},          // the long s found as an ASCII letter
    };
    // enc_utf8 is on for both compiling and matching. The EXPECTs do not stop the loop, so it is
    // always switched off again at the end.
    enc_utf8 = TRUE;
    for (const Row& row : rows) {
        re_state.ignore_case = (int16_t)row.ignore_case;
        EXPECT_EQ(match(row.pattern, TRUE, row.text), row.expected) << row.pattern << " on " << row.text;
    }
    re_state.ignore_case = FALSE;
    enc_utf8 = FALSE;
}

TEST_F(RegexpTest, CpoptionsLKeepsBackslashLettersLiteralInCollections) {
    // By default "\t" in a collection is a tab: in "t\\\t" the match is the tab at 2-3, not the
    // 't'.
    EXPECT_EQ(match("[\\t]", TRUE, "t\\\t"), "2-3");
    // With 'l' in 'cpoptions', "[\t]" means backslash or 't'. So in "\tt" the 't' at 1 matches,
    // and "[\t]\+" takes the backslash and 't' at 1-3.
    set_option_text("cpoptions", "l");
    EXPECT_EQ(match("[\\t]", TRUE, "\tt"), "1-2");
    EXPECT_EQ(match("[\\t]\\+", TRUE, "\t\\t"), "1-3");
    // Even with 'l', "\]" still puts a literal ']' in the collection.
    EXPECT_EQ(match("[\\]]", TRUE, "a]"), "1-2");  // "\]" stays special
}

TEST_F(RegexpTest, TextNotAtLineStartNeverMatchesCaretAndLooksBackForWords) {
    // The matches below start at line+1 ("a ab") but may look back at line[0].
    const char line[] = "ba ab";
    RegProg* caret = re_compile("^a", TRUE);
    RegProg* word = re_compile("\\<a", TRUE);
    RegProg* word_end = re_compile("\\>", TRUE);
    ASSERT_TRUE(caret && word && word_end);
    // With FALSE the text is not a line start, so "^a" cannot match the 'a' at the pointer; with
    // TRUE it can.
    EXPECT_FALSE(re_exec(caret, line + 1, FALSE));
    EXPECT_TRUE(re_exec(caret, line + 1, TRUE));
    // "a" at column 1 follows the keyword character "b".
    EXPECT_TRUE(re_exec(word, line + 1, FALSE));
    EXPECT_EQ(word->group_start[0], line + 3);
    // The first word end after line+1 is at line+2, the blank that ends "ba".
    EXPECT_TRUE(re_exec(word_end, line + 1, FALSE));
    EXPECT_EQ(word_end->group_start[0], line + 2);
    mem_free(caret);
    mem_free(word);
    mem_free(word_end);
}

TEST_F(RegexpTest, GroupsOfAnEarlierMatchDoNotLeakIntoTheNext) {
    RegProg* prog = re_compile("\\(a\\)\\|b", TRUE);
    ASSERT_TRUE(prog);
    // The first match sets group 1; the second, through the "b" branch, must leave it null and not
    // carry it over.
    ASSERT_TRUE(re_exec(prog, "a", TRUE));
    ASSERT_TRUE(re_exec(prog, "b", TRUE));
    EXPECT_EQ(prog->group_start[1], nullptr);
    EXPECT_EQ(prog->group_end[1], nullptr);
    mem_free(prog);
}

struct ErrorRow {
    const char* pattern;
    int magic;
    const char* message;
};

// Besides the "Too many" rows, these show that ten group pairs are refused, while nine compile
// (the replacement rows use nine). The \{...} rows refuse zero as an upper bound.
const ErrorRow ERROR_ROWS[] = {
    {"\\(a", TRUE, "Too many \\("},
    {"\\(\\(a\\)", TRUE, "Too many \\("},
    {"\\(\\)\\(\\)\\(\\)\\(\\)\\(\\)\\(\\)\\(\\)\\(\\)\\(\\)\\(\\)", TRUE, "Too many \\("},
    {"a\\)", TRUE, "Too many \\)"},
    {"a\\|b\\)", FALSE, "Too many \\)"},
    {"\\(a\\1\\)", TRUE, "Illegal back reference"},
    {"\\2\\(a\\)\\(b\\)", TRUE, "Illegal back reference"},
    {"\\1", FALSE, "Illegal back reference"},
    {"a**", TRUE, "Nested *, \\=, \\+, or \\{"},
    {"a\\=\\+", TRUE, "Nested *, \\=, \\+, or \\{"},
    {"\\(a*\\)*", TRUE, "*, \\+, or \\{ operand could be empty"},
    {"\\<*", TRUE, "*, \\+, or \\{ operand could be empty"},
    {"\\(a\\)\\1\\+", TRUE, "*, \\+, or \\{ operand could be empty"},
    {"\\(a\\{-0,3}\\)*", TRUE, "*, \\+, or \\{ operand could be empty"},
    {"\\*", FALSE, "\\* follows nothing"},
    {"\\+", TRUE, "\\+ follows nothing"},
    {"a\\|\\=", TRUE, "\\= follows nothing"},
    {"\\(\\{", TRUE, "\\{ follows nothing"},
    {"a\\{0}", TRUE, "Syntax error in \\{...}"},
    {"a\\{0,0}", TRUE, "Syntax error in \\{...}"},
    {"a\\{x}", TRUE, "Syntax error in \\{...}"},
    {"a\\{1,2x}", TRUE, "Syntax error in \\{...}"},
    {"[z-a]", TRUE, "Invalid range"},
    {"~", TRUE, "No previous substitute regular expression"},
    {"\\~", FALSE, "No previous substitute regular expression"},
};

TEST_F(RegexpTest, ErrorPatternsGiveTheirMessageAndSetTheFlag) {
    for (const ErrorRow& row : ERROR_ROWS) {
        // The flag is cleared for each row, so each row proves that its own compile set it.
        re_state.error = FALSE;
        RegProg* prog = nullptr;
        std::string messages = messages_of([&] { prog = re_compile(row.pattern, row.magic); });
        EXPECT_EQ(prog, nullptr) << row.pattern;
        EXPECT_EQ(messages, std::string(row.message) + "\n") << row.pattern;
        EXPECT_TRUE(re_state.error) << row.pattern;
        mem_free(prog);
    }
    RegProg* prog = nullptr;
    // A null pattern has a message of its own and gives no program.
    EXPECT_EQ(messages_of([&] { prog = re_compile(nullptr, TRUE); }), "Null argument\n");
    EXPECT_EQ(prog, nullptr);
}

TEST_F(RegexpTest, ProgramsOfTheLimitSizeAreRefused) {
    // A literal of n characters takes n + 11 bytes: the magic byte, the
    // branch, the text node with its NUL and the end node.
    std::string longest(RX_PROGRAM_LIMIT - 12, 'x');
    RegProg* prog = re_compile(longest.c_str(), TRUE);
    ASSERT_TRUE(prog);
    // The largest accepted program must also run, on a text equal to its own literal.
    EXPECT_TRUE(re_exec(prog, longest.c_str(), TRUE));
    mem_free(prog);
    std::string too_long = longest + "x";
    EXPECT_EQ(messages_of([&] { prog = re_compile(too_long.c_str(), TRUE); }), "Command too long\n");
    EXPECT_EQ(prog, nullptr);
}

TEST_F(RegexpTest, ElevenComplexBracesAreRefused) {
    // "~" stands for the two-character literal "xy", so each "~\{2}" is a brace on a
    // multi-character operand.
    re_state.prev_replace = text_save("xy");
    std::string ten, eleven;
    for (int i = 0; i < 10; ++i) ten += "~\\{2}";
    eleven = ten + "~\\{2}";
    RegProg* prog = re_compile(ten.c_str(), TRUE);
    ASSERT_TRUE(prog);
    std::string text;
    // Forty characters: ten pieces of "xy" twice each use 10 * 2 * 2 = 40, so the match needs the
    // whole text.
    for (int i = 0; i < 20; ++i) text += "xy";
    EXPECT_TRUE(re_exec(prog, text.c_str(), TRUE));
    mem_free(prog);
    // An eleventh such brace is refused with its own message and no program.
    EXPECT_EQ(messages_of([&] { prog = re_compile(eleven.c_str(), TRUE); }), "Too many complex \\{...}s\n");
    EXPECT_EQ(prog, nullptr);
}

TEST_F(RegexpTest, PreviousReplacementIsALiteral) {
    re_state.prev_replace = text_save("a.b");
    // "~" inserts "a.b" literally, so the '.' matches only a dot: "xa.by" is found at 0-5 and
    // "xaaby" is not.
    EXPECT_EQ(match("x~y", TRUE, "xa.by xaaby"), "0-5");
    // Under 'magic', "\~" is a literal tilde; under 'nomagic' (next line) "\~" is the previous
    // replacement.
    EXPECT_EQ(match("x\\~y", TRUE, "x~y"), "0-3");
    EXPECT_EQ(match("x\\~y", FALSE, "xa.by"), "0-5");
    mem_free(re_state.prev_replace);
    re_state.prev_replace = text_save("b");
    // A multi after "~" applies to the whole inserted literal: "b*" matches the three b's of
    // "abbbc".
    EXPECT_EQ(match("a~*c", TRUE, "abbbc"), "0-5");
    mem_free(re_state.prev_replace);
    // An empty previous replacement matches nothing, so "a~c" is just "ac".
    re_state.prev_replace = text_save("");
    EXPECT_EQ(match("a~c", TRUE, "xac"), "1-3");
}

// The program bytes after the magic byte, as numbers.
std::string program_bytes(RegProg* prog, int count) {
    std::string r;
    // The loop starts at index 1, leaving out the magic byte at index 0 that the test checks on
    // its own.
    for (int i = 1; i <= count; ++i) r += std::to_string(prog->program[i]) + (i < count ? " " : "");
    return r;
}

TEST_F(RegexpTest, ProgramLayoutOfSimpleAndComplexRepeats) {
    RegProg* prog = re_compile("ab*c", TRUE);
    ASSERT_TRUE(prog);
    EXPECT_EQ(prog->program[0], RX_PROGRAM_MAGIC);
    // ALT -> END; TEXT "a"; REPEAT_ANY around TEXT "b"; TEXT "c"; END.
    EXPECT_EQ(program_bytes(prog, 24),
              "6 0 21 8 0 5 97 0 10 0 8 8 0 0 98 0 8 0 5 99 0 0 0 0");
    mem_free(prog);

    prog = re_compile("a\\{-1,3}", TRUE);
    ASSERT_TRUE(prog);
    // ALT; LIMITS 3,1 (as few as possible) -> REPEAT_RANGE around TEXT "a".
    EXPECT_EQ(program_bytes(prog, 13), "6 0 18 23 0 7 0 3 0 1 12 0 8");
    mem_free(prog);

    prog = re_compile("\\(ab\\)*", TRUE);
    ASSERT_TRUE(prog);
    EXPECT_EQ(prog->program[4], RX_ALT);
    // For "\(ab\)*", the group's open node for group 1 follows the branch at index 4.
    EXPECT_EQ(prog->program[7], RX_GROUP_OPEN + 1);
    mem_free(prog);
}

TEST_F(RegexpTest, StartFactsOfThePattern) {
    struct Row {
        const char* pattern;
        int start_char, anchored;
        const char* must;
    } rows[] = {
        {"abc", 'a', 0, nullptr},
        {"^abc", 'a', 1, nullptr},
        {"^.bc", 0, 1, nullptr},
        {"\\<foo\\>", 'f', 0, "foo"},
        {"x*yz", 0, 0, "yz"},
        {"a*bcd*ef", 0, 0, "ef"},
        {"a*bcd*e", 0, 0, "bc"},
        {"x*yz\\|q", 0, 0, nullptr},
        {"\\(ab\\)*cd", 0, 0, "cd"},
    };
    // The rows show that start_char is set only when every match begins with one literal, and
    // anchored only after "^". must_text, a literal run every match contains, is null under
    // alternation. Of "bc" and "e" the longer is kept; of "bc" and "ef" the later.
    for (const auto& row : rows) {
        RegProg* prog = re_compile(row.pattern, TRUE);
        ASSERT_TRUE(prog) << row.pattern;
        EXPECT_EQ(prog->start_char, row.start_char) << row.pattern;
        EXPECT_EQ(prog->anchored, row.anchored) << row.pattern;
        if (row.must)
            EXPECT_EQ(std::string(prog->must_text, prog->must_len), row.must) << row.pattern;
        else
            EXPECT_EQ(prog->must_text, nullptr) << row.pattern;
        mem_free(prog);
    }
}

TEST_F(RegexpTest, SkipFindsTheDelimiterOutsideEscapesAndCollections) {
    struct Row {
        const char* pattern;
        int magic;
        int expected;  // offset of the result
    } rows[] = {
        {"abc/def", TRUE, 3},  {"a\\/b/c", TRUE, 4},   {"[/]x/y", TRUE, 4},  {"[/]x/y", FALSE, 1},
        {"\\[/]x/y", FALSE, 5}, {"\\[/]x/y", TRUE, 2},  {"[/x", TRUE, 1},     {"abc", TRUE, 3},
        {"[]/]/", TRUE, 4},    {"[\\]/]/", TRUE, 5},   {"a\\", TRUE, 2},
    };
    // re_skip returns a pointer to the delimiter, or to the NUL when there is none. For "[/x" the
    // '[' never closes, so the '/' at 1 counts; for "abc" the result is 3.
    for (const auto& row : rows)
        EXPECT_EQ(re_skip(row.pattern, '/', row.magic) - row.pattern, row.expected)
            << row.pattern << (row.magic ? " magic" : " nomagic");
}

// Expands replacement against the match of pattern in text, checking that
// the sizing call and the writing call agree.
std::string expand(const char* pattern, const char* text, const char* replacement, int magic) {
    RegProg* prog = re_compile(pattern, magic);
    if (!prog) return "error";
    if (!re_exec(prog, text, TRUE)) {
        mem_free(prog);
        return "no match";
    }
    // A null destination with FALSE only measures. The writing call that follows must return the
    // same count.
    int needed = re_substitute(prog, replacement, nullptr, FALSE, magic);
    // The buffer is padded with '#' beyond the measured size, so the strlen check below finds any
    // write past the promised length.
    std::string out((size_t)needed + 8, '#');
    int written = re_substitute(prog, replacement, &out[0], TRUE, magic);
    mem_free(prog);
    EXPECT_EQ(needed, written) << replacement;
    // The returned count includes the terminating NUL: "Word" gives 5.
    EXPECT_EQ(strlen(out.c_str()) + 1, (size_t)written) << replacement;
    return out.c_str();
}

// Notable rows: an unmatched group expands to nothing ("[]"), "\0" equals "&", and a CR taken from
// the match gets a \026 byte before it, also under \U.
TEST_F(RegexpTest, ReplacementExpansion) {
    struct Row {
        const char* pattern;
        const char* text;
        const char* replacement;
        int magic;
        const char* expected;
    } rows[] = {
        {"word", "word", "\\u&", TRUE, "Word"},
        {"word", "word", "\\U&\\E!", TRUE, "WORD!"},
        {"word", "word", "\\U&\\e!", TRUE, "WORD!"},
        {"WORD", "WORD", "\\L&", TRUE, "word"},
        {"x", "x", "\\uabc\\lDEF", TRUE, "AbcdEF"},
        {"x", "x", "\\Uab\\lCD", TRUE, "ABcD"},
        {"\\(a\\)\\|b", "b", "[\\1]", TRUE, "[]"},
        {"a\\(b\\)c", "abc", "\\1-&-\\0", TRUE, "b-abc-abc"},
        {"a\\(b\\)c", "abc", "\\U\\1", TRUE, "B"},
        {"b", "abc", "&\\&", FALSE, "&b"},
        {"b", "abc", "&\\&", TRUE, "b&"},
        {"x", "x", "\\r\\n\\t\\b\\\\\\q", TRUE, "\r\n\t\b\\q"},
        {"x", "x", "a\\", TRUE, "a\\"},
        {"a.b", "a\rb", "&", TRUE, "a\026\rb"},
        {"a.b", "a\rb", "\\U&", TRUE, "A\026\rB"},
        {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)", "abcdefghi", "\\9\\8\\1", TRUE,
         "iha"},
        {"x", "x", "", TRUE, ""},
        {"caf\xe9", "caf\xe9", "\\U&", TRUE, "CAF\xc9"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(expand(row.pattern, row.text, row.replacement, row.magic), row.expected)
            << row.replacement;
}

TEST_F(RegexpTest, ReplacementStopsAtADamagedMatch) {
    // After the match, cutting the line at index 2 shortens the matched text to "a", which
    // re_substitute detects while copying.
    char line[] = "xabcx";
    RegProg* prog = re_compile("abc", TRUE);
    ASSERT_TRUE(prog);
    ASSERT_TRUE(re_exec(prog, line, TRUE));
    line[2] = 0;  // the line changed after the match
    char out[32];
    int len = 0;
    EXPECT_EQ(messages_of([&] { len = re_substitute(prog, "<&>", out, TRUE, TRUE); }),
              "Damaged match string\n");
    EXPECT_STREQ(out, "<a");
    // Output stops at "<a". The count is 3: the two characters and the NUL.
    EXPECT_EQ(len, 3);
    // A null program writes nothing and returns 0.
    EXPECT_EQ(messages_of([&] { len = re_substitute(nullptr, "&", out, TRUE, TRUE); }), "Null argument\n");
    EXPECT_EQ(len, 0);
    // Zeroing the magic byte makes both substitution and matching refuse the program with the same
    // message; matching also sets exec_error.
    prog->program[0] = 0;
    EXPECT_EQ(messages_of([&] { len = re_substitute(prog, "&", out, TRUE, TRUE); }),
              "Corrupted regexp program\n");
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(re_exec(prog, "abc", TRUE)); }), "Corrupted regexp program\n");
    EXPECT_TRUE(re_state.exec_error);
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(re_exec(nullptr, "abc", TRUE)); }), "Null argument\n");
    prog->program[0] = RX_PROGRAM_MAGIC;
    // With the magic byte restored, a bad opcode inside the program is caught while matching.
    prog->program[4] = 200;  // an opcode that does not exist
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(re_exec(prog, "abc", TRUE)); }), "Corrupted regexp program\n");
    mem_free(prog);
}

TEST_F(RegexpTest, TildeUsesAndRemembersThePreviousReplacement) {
    char first[] = "a~b";
    // With no previous replacement, the "~" is simply removed in place, and "ab" becomes the new
    // previous replacement.
    char* r = re_tilde(first, TRUE);
    EXPECT_EQ(r, first);  // no previous replacement: the "~" is removed in place
    EXPECT_STREQ(r, "ab");
    EXPECT_STREQ(re_state.prev_replace, "ab");

    char second[] = "x~y~";
    // "x~y~" with previous "ab" grows to "xabyab". That needs a new allocation, which the caller
    // frees, and it becomes the next previous replacement.
    r = re_tilde(second, TRUE);
    EXPECT_STREQ(r, "xabyab");
    EXPECT_NE(r, second);
    EXPECT_STREQ(re_state.prev_replace, "xabyab");
    mem_free(r);

    char third[] = "\\~x~";
    // The escaped "~" is kept as it is, and the plain one gives "x" followed by "xabyab".
    r = re_tilde(third, TRUE);  // an escaped "~" stays
    EXPECT_STREQ(r, "\\~xxabyab");
    mem_free(r);

    char nomagic[] = "~\\~";
    // Under 'nomagic' the roles swap: the plain "~" stays, and "\~" is kept and followed by the
    // previous replacement "\~xxabyab".
    r = re_tilde(nomagic, FALSE);
    EXPECT_STREQ(r, "~\\~xxabyab");
    mem_free(r);
}

int fake_wait_calls;
// Stands in for input_gui_wait: it counts its calls and raises the interrupt as a typed CTRL-C
// would.
int fake_wait(long) {
    // A CTRL-C typed while the match runs.
    ++fake_wait_calls;
    main_flags.interrupt_pending = TRUE;
    return 0;
}

TEST_F(RegexpTest, TypedInterruptStopsAnExponentialMatch) {
    // Each start position tries every way of splitting the run of "a"s into
    // "a" and "aa": far too many to finish without the interrupt.
    RegProg* prog = re_compile("\\(a\\|aa\\)*c", TRUE);
    ASSERT_TRUE(prog);
    std::string text = std::string(60, 'a') + "bc";

    // With an interrupt already pending, the match gives up and reports no match.
    main_flags.interrupt_pending = TRUE;
    EXPECT_FALSE(re_exec(prog, text.c_str(), TRUE));

    int (*saved_wait)(long) = input_gui_wait;
    int16_t saved_gui = gui.in_use;
    // With the GUI marked in use, the matcher polls for input through input_gui_wait. The first
    // poll raises the interrupt, so the count of 1 shows the match stopped at that poll.
    input_gui_wait = fake_wait;
    gui.in_use = TRUE;
    main_flags.interrupt_pending = FALSE;
    fake_wait_calls = 0;
    EXPECT_FALSE(re_exec(prog, text.c_str(), TRUE));
    EXPECT_EQ(fake_wait_calls, 1);
    // An interrupt is not an execution error.
    EXPECT_FALSE(re_state.exec_error);
    // The hook, the GUI flag and the interrupt are restored so later tests run with the normal
    // input path.
    input_gui_wait = saved_wait;
    gui.in_use = saved_gui;
    main_flags.interrupt_pending = FALSE;
    mem_free(prog);
}

TEST_F(RegexpTest, LinesOf32000CharactersMatchWithoutDeepRecursion) {
    // 16000 "ab" pairs plus "c" make a line of 32001 characters. The groups end on the last
    // repetition, for example group 1 at 31999-32000, the final 'b'.
    std::string ab;
    for (int i = 0; i < 16000; ++i) ab += "ab";
    std::string line = ab + "c";
    EXPECT_EQ(match("\\(a\\|b\\)*c", TRUE, line.c_str()), "0-32001 1:31999-32000");
    EXPECT_EQ(match("\\(\\(a\\)b\\)\\+c", TRUE, line.c_str()), "0-32001 1:31998-32000 2:31998-31999");
    EXPECT_EQ(match("\\(.\\)*$", TRUE, line.c_str()), "0-32001 1:32000-32001");
    EXPECT_EQ(match("\\(ab\\)\\{1,20000}c", TRUE, line.c_str()), "0-32001 1:31998-32000");
    // With 'a' as the tail, the longest run of "ab" is given back one pair, so the match ends at
    // 31999 on the last 'a'.
    EXPECT_EQ(match("\\(ab\\)\\{1,20000}a", TRUE, line.c_str()), "0-31999 1:31996-31998");
    // A back reference over a long group.
    std::string twice = std::string(16000, 'x') + std::string(16000, 'x');
    // The anchors force "x*" to take exactly half, and the back reference must compare 16000
    // bytes.
    EXPECT_EQ(match("^\\(x*\\)\\1$", TRUE, twice.c_str()), "0-32000 1:0-16000");
}

TEST_F(RegexpTest, BacktrackingBeyondTheLimitIsAnErrorNotACrash) {
    // Far longer than the earlier lines, so the group repeat passes the backtracking limit.
    std::string text = std::string(400000, 'a') + "x";
    RegProg* prog = re_compile("\\(\\(.\\)\\)*x", TRUE);
    ASSERT_TRUE(prog);
    int found = TRUE;
    // Exceeding the limit gives a message, no match and exec_error set, not a crash.
    EXPECT_EQ(messages_of([&] { found = re_exec(prog, text.c_str(), TRUE); }), "Pattern too complex\n");
    EXPECT_FALSE(found);
    EXPECT_TRUE(re_state.exec_error);
    // The next match starts afresh.
    EXPECT_TRUE(re_exec(prog, "abx", TRUE));
    EXPECT_FALSE(re_state.exec_error);
    mem_free(prog);
}

// A random pattern of the common syntax, written both for the editor
// ('magic') and as the ECMAScript pattern that means the same.
struct PatternPair {
    // ours is the 'magic' form and theirs the std::regex ECMAScript form of the same pattern.
    std::string ours, theirs;
};

// Declared ahead because atoms and branches call each other.
PatternPair random_atom(std::mt19937& rng, int depth);

PatternPair random_branch(std::mt19937& rng, int depth) {
    PatternPair r;
    // One to three pieces. Five of the nine switch cases add no multi, so most atoms stand alone.
    int pieces = 1 + (int)(rng() % 3);
    for (int i = 0; i < pieces; ++i) {
        PatternPair atom = random_atom(rng, depth);
        switch (rng() % 9) {
        case 0: atom.ours += "*"; atom.theirs += "*"; break;
        case 1: atom.ours += "\\+"; atom.theirs += "+"; break;
        case 2: atom.ours += "\\="; atom.theirs += "?"; break;
        case 3: {
            // lo is 0-2 and hi is lo to lo+2. A hi of 0 is raised to 1, since \{0} and \{0,0} do
            // not compile.
            int lo = (int)(rng() % 3), hi = lo + (int)(rng() % 3);
            if (hi == 0) hi = 1;
            int minimal = rng() % 2;
            atom.ours += "\\{" + std::string(minimal ? "-" : "") + std::to_string(lo) + "," + std::to_string(hi) + "}";
            // The "-" form that takes as few as possible maps to ECMAScript's lazy "?" suffix.
            atom.theirs += "{" + std::to_string(lo) + "," + std::to_string(hi) + "}" + (minimal ? "?" : "");
            break;
        }
        default: break;
        }
        r.ours += atom.ours;
        r.theirs += atom.theirs;
    }
    return r;
}

PatternPair random_atom(std::mt19937& rng, int depth) {
    // Groups (cases 5 and 6) are only possible while depth is above 0, so the recursion ends at
    // depth 0.
    switch (rng() % (depth > 0 ? 7 : 5)) {
    case 0: return {"a", "a"};
    case 1: return {"b", "b"};
    // In ECMAScript "[^]" matches any character, the meaning "." has here.
    case 2: return {".", "[^]"};
    case 3: return {"[ab]", "[ab]"};
    case 4: return {"[^a]", "[^a]"};
    default: {
        PatternPair inner = random_branch(rng, depth - 1);
        // Each further alternative is added with a one-in-three chance, so long alternations are
        // rare.
        while (rng() % 3 == 0) {
            PatternPair other = random_branch(rng, depth - 1);
            inner.ours += "\\|" + other.ours;
            inner.theirs += "|" + other.theirs;
        }
        return {"\\(" + inner.ours + "\\)", "(" + inner.theirs + ")"};
    }
    }
}

TEST_F(RegexpTest, WholeMatchAgreesWithABacktrackingReferenceOnRandomPatterns) {
    // A fixed seed makes every run, and any failure it reports, repeat the same patterns.
    std::mt19937 rng(20261213);
    for (int ignore_case = 0; ignore_case < 2; ++ignore_case) {
        re_state.ignore_case = (int16_t)ignore_case;
        // Uppercase letters appear in the texts only when case is ignored, where they test
        // folding.
        const char* letters = ignore_case ? "abAB" : "ab";
        int compared = 0;
        for (int n = 0; n < 1000; ++n) {
            PatternPair pat = random_branch(rng, 2);
            // "^" and "$" are each added a quarter of the time.
            if (rng() % 4 == 0) {
                pat.ours = "^" + pat.ours;
                pat.theirs = "^" + pat.theirs;
            }
            if (rng() % 4 == 0) {
                pat.ours += "$";
                pat.theirs += "$";
            }
            RegProg* prog = nullptr;
            // Compile messages are captured and dropped; patterns the compiler refuses are
            // skipped.
            messages_of([&] { prog = re_compile(pat.ours.c_str(), TRUE); });
            if (!prog) continue;  // an operand that could be empty
            // When case counts, OR-ing ECMAScript in again leaves the flags unchanged.
            auto flags = std::regex::ECMAScript | (ignore_case ? std::regex::icase : std::regex::ECMAScript);
            std::regex reference(pat.theirs, flags);
            for (int t = 0; t < 6; ++t) {
                std::string text;
                // Each text has 0 to 8 characters, so empty texts are tested too.
                for (int len = (int)(rng() % 9); len > 0; --len) text += letters[rng() % strlen(letters)];
                std::smatch m;
                // Both sides take the first match from the left; only the spans of the whole match
                // are compared, not groups.
                bool theirs = std::regex_search(text, m, reference);
                int ours = re_exec(prog, text.c_str(), TRUE);
                std::string expected =
                    theirs ? std::to_string(m.position(0)) + "-" + std::to_string(m.position(0) + m.length(0)) : "-";
                std::string got = ours ? std::to_string(prog->group_start[0] - text.c_str()) + "-" +
                                             std::to_string(prog->group_end[0] - text.c_str())
                                       : "-";
                ASSERT_EQ(got, expected) << pat.ours << " on \"" << text << "\"" << (ignore_case ? " ignoring case" : "");
                ++compared;
            }
            mem_free(prog);
        }
        // Of up to 6000 comparisons per case mode, more than 2000 must run, which shows most
        // random patterns compiled.
        EXPECT_GT(compared, 2000);
    }
}

}  // namespace
