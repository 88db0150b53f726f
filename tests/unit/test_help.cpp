// Help subjects: the pattern each subject is translated into, and the rank
// that orders the matching help tags.
#include <gtest/gtest.h>

#include <string>

#include "core/types.h"
#include "excmds/help.h"

static std::string pattern_of(const char* subject) {
    char out[IO_BUFFER_SIZE];
    help_subject_pattern(subject, out);
    return out;
}

TEST(HelpSubject, Translations) {
    struct {
        const char* subject;
        const char* pattern;
    } cases[] = {
        // The special subjects.
        {"*", "star"}, {"g*", "gstar"}, {"\"*", "quotestar"}, {"|", "\\\\bar"},
        {"/\\*", "/\\\\star"}, {"[count]", "\\[count]"}, {"g??", "g??"}, {"?", "?"},
        // A backslash and one character.
        {"\\|", "/\\\\|"}, {"\\(", "/\\\\("},
        // Control keys, typed as "^" or as the character itself.
        {"^A", "CTRL-A"}, {"i_^W", "i_CTRL-W"}, {"^Ax", "CTRL-A_x"}, {"\x01", "CTRL-A"},
        {"x^A", "x_CTRL-A"}, {"^", "\\^"}, {"^_", "\\^_"},
        // Quotes, bars, wildcards and escaped magic characters.
        {"\"a", "quotea"}, {"a|", "abar"}, {"x*", "x.*"}, {"a?b", "a.b"},
        {"$.~", "\\$\\.\\~"}, {"/\\a", "/\\\\a"}, {"/\\\\", "/\\\\"},
        // An option name in quotes ends the subject.
        {"'ts'", "'ts'"}, {"'ts'x", "'ts'"}, {"CTRL-A", "CTRL-A"}, {":set", ":set"},
    };
    for (const auto& c : cases) EXPECT_EQ(pattern_of(c.subject), c.pattern) << c.subject;
}

TEST(HelpSubject, LongSubjectStaysInTheBuffer) {
    std::string subject(3000, '"');  // each becomes "quote"
    std::string pattern = pattern_of(subject.c_str());
    EXPECT_LT(pattern.size(), (size_t)IO_BUFFER_SIZE);
    EXPECT_GE(pattern.size(), (size_t)1016);
}

TEST(HelpRank, Order) {
    // 100 per letter or digit, plus the length, plus where the match was.
    EXPECT_EQ(help_rank("xfoo", 0, FALSE), 404);
    // A match starting inside a word is far worse than one at its start.
    EXPECT_EQ(help_rank("axb", 1, FALSE), 300 + 3 + 10001);
    EXPECT_LT(help_rank("xfoo", 0, FALSE), help_rank("axb", 1, FALSE));
    // A match after a non-word character, beyond the third: times 200.
    EXPECT_EQ(help_rank("ab-cd", 3, FALSE), 400 + 5 + 600);
    EXPECT_EQ(help_rank(":x", 1, FALSE), 100 + 2 + 1);
    // Matching only when ignoring case costs 5000; a leading "+" 100.
    EXPECT_EQ(help_rank("Star", 0, TRUE) - help_rank("Star", 0, FALSE), 5000);
    EXPECT_EQ(help_rank("+cmd", 0, FALSE), 300 + 4 + 100);
}
