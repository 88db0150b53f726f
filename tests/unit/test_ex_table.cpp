// The Ex command table: first-letter index, flags, and the abbreviation
// rules of the name lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "excmds/ex_dispatch.h"

namespace {

// Copies the typed text into a writable string for ex_find_command; the result is a table index,
// and rest gets the text after the recognised name.
int find(const char* typed, std::string* rest = nullptr) {
    std::string text = typed;
    char* end = nullptr;
    int i = ex_find_command(text.data(), &end);
    if (rest) *rest = end;
    return i;
}

// An index of EX_CMD_COUNT means no command matched, shown as "(none)".
const char* name_of(const char* typed) {
    int i = find(typed);
    return i < EX_CMD_COUNT ? ex_cmd_table[i].name : "(none)";
}

TEST(ExTable, FirstLetterIndexPointsAtTheFirstNameOfThatLetter) {
    // For each letter, its index must hold a name starting with that letter, and the entry before
    // it must not, so the index is the first such name.
    for (int c = 0; c < 26; ++c) {
        int start = ex_cmd_first[c];
        EXPECT_EQ(ex_cmd_table[start].name[0], 'a' + c) << (char)('a' + c);
        if (start > 0) {
            EXPECT_NE(ex_cmd_table[start - 1].name[0], 'a' + c);
        }
    }
    // Slot 26 points past the letters, at "!", and "~" closes the table.
    EXPECT_STREQ(ex_cmd_table[ex_cmd_first[26]].name, "!");
    EXPECT_STREQ(ex_cmd_table[EX_CMD_COUNT - 1].name, "~");
}

// A prefix picks the first entry that it begins: "bre" gives "brewind", but "brea" no longer
// prefixes it and gives "break".
TEST(ExTable, AbbreviationsTakeTheFirstEntryInTableOrder) {
    const char* cases[][2] = {
        {"a", "append"},   {"ab", "abbreviate"}, {"s", "substitute"}, {"n", "next"},     {"N", "Next"},
        {"Ne", "Next"},    {"P", "Print"},       {"bre", "brewind"},  {"brea", "break"}, {"q", "quit"},
        {"w", "write"},    {"x", "xit"},         {"sim", "simalt"},   {"sre", "srewind"}, {"st", "stop"},
        {"wq", "wq"},      {"cq", "cquit"},      {"k", "k"},          {"ma", "mark"},    {"map", "map"},
        {"@", "@"},        {"&", "&"},           {"<", "<"},          {"=", "="},        {"#", "#"},
    };
    for (auto& c : cases) EXPECT_STREQ(name_of(c[0]), c[1]) << c[0];
}

TEST(ExTable, SubstituteFlagsAndMarkLetterStartTheArgument) {
    std::string rest;
    // The name stops after "s", so the flag letters stay in the rest. For example, "sg" leaves
    // "g".
    for (const char* typed : {"sg", "sc", "si", "sI", "sr"}) {
        EXPECT_STREQ(name_of(typed), "substitute") << typed;
        find(typed, &rest);
        EXPECT_EQ(rest, std::string(typed + 1)) << typed;
    }
    EXPECT_STREQ(name_of("ka"), "k");
    find("ka", &rest);
    EXPECT_EQ(rest, "a");
    EXPECT_STREQ(name_of(">>>"), ">");
    find(">>>", &rest);
    EXPECT_EQ(rest, ">>");
}

TEST(ExTable, UnknownNames) {
    for (const char* typed : {"foo", "", "1", "Q", "qz", "^"}) EXPECT_EQ(find(typed), EX_CMD_COUNT) << typed;
}

TEST(ExTable, FlagsOfSomeEntries) {
    // Returns 0 for a name not in the table; the loop at the end shows that no real entry has zero
    // flags, so 0 cannot be taken for a found entry.
    auto flags = [](const char* name) {
        for (const ExCmdEntry& e : ex_cmd_table)
            if (strcmp(e.name, name) == 0) return e.flags;
        return 0u;
    };
    EXPECT_EQ(flags("write"), (uint32_t)(EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_WHOLE | EXF_BAR));
    EXPECT_EQ(flags("buffer"), (uint32_t)(EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_BUFNAME));
    EXPECT_EQ(flags("normal"), (uint32_t)(EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_NEEDARG | EXF_NOCOMMENT | EXF_CTRLV));
    EXPECT_EQ(flags("put"), (uint32_t)(EXF_RANGE | EXF_BANG | EXF_BAR | EXF_REG | EXF_ZERO));
    EXPECT_EQ(flags("*"), (uint32_t)(EXF_RANGE | EXF_EXTRA | EXF_BAR));
    for (const ExCmdEntry& e : ex_cmd_table) EXPECT_NE(e.flags, 0u) << e.name;
}

}  // namespace
