// Tags: the file name of a tag taken relative to its tags file and
// simplified, and the parse of a match entry's fields (kind, static).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "buffer_window.h"
#include "core/option_vars.h"
#include "search/tags.h"
#include "util/memory.h"

namespace {

// TagsTest adds nothing of its own to BufferWindowTest.
class TagsTest : public BufferWindowTest {};

// With p_tagrelative on, a relative name is joined to the tags file's directory and simplified:
// "./a//b/../x.c" from sub/dir/tags becomes sub/dir/a/x.c, and "../x.c" from sub/tags becomes x.c;
// absolute names, and p_tagrelative off, leave the name as given.
TEST_F(TagsTest, FileNameRelativeToTheTagsFileIsSimplified) {
    struct Case {
        const char* file;
        const char* tags_file;
        int relative;
        const char* expected;
    } cases[] = {
        {"x.c", "tags", TRUE, "x.c"},
        {"x.c", "../tags", TRUE, "../x.c"},
        {"x.c", "sub/tags", TRUE, "sub/x.c"},
        {"../x.c", "sub/tags", TRUE, "x.c"},
        {"./a//b/../x.c", "sub/dir/tags", TRUE, "sub/dir/a/x.c"},
        {"../../x.c", "a/tags", TRUE, "../x.c"},
        {"/abs/x.c", "sub/tags", TRUE, "/abs/x.c"},
        {"x.c", "sub/tags", FALSE, "x.c"},
    };
    // p_tagrelative is global, so it is saved and put back around the cases.
    int16_t saved = p_tagrelative;
    for (const Case& c : cases) {
        p_tagrelative = (int16_t)c.relative;
        char* name = tag_file_name(c.file, c.tags_file, FALSE);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.expected) << c.file << " from " << c.tags_file;
        mem_free(name);
    }
    p_tagrelative = saved;
}

// A match entry: the category byte, the tags file, a NUL, the line.
static std::string entry(const char* tags_file, const char* line) {
    std::string e(1, '\2');
    e += tags_file;
    e += '\0';
    e += line;
    return e;
}

// Fields after ;" are read: a bare word or kind: gives the kind, and an empty file: field makes
// the tag static; without ;" the command runs to the end of the line and there is no kind.
TEST_F(TagsTest, ParseFindsKindAndStaticFields) {
    struct Case {
        const char* line;
        const char* kind;    // null: none
        int is_static;
        const char* command;
    } cases[] = {
        {"main\tmain.c\t/^int main(/;\"\tf", "f", FALSE, "/^int main(/"},
        {"h\tu.c\t/^static h(/;\"\tkind:v\tfile:", "v", TRUE, "/^static h(/"},
        {"h\tu.c\t12;\"\tline:3\tfile:\tx", "x", TRUE, "12"},
        {"h\tu.c\t12", nullptr, FALSE, "12"},
    };
    for (const Case& c : cases) {
        std::string e = entry("tags", c.line);
        TagFields f;
        ASSERT_EQ(tag_parse_match(&e[0], &f), OK) << c.line;
        // The name is the text before the first tab of the line.
        EXPECT_EQ(std::string(f.name, f.name_end), std::string(c.line, strchr(c.line, '\t')));
        // When command_end is null, the command runs to the end of the entry and is read as a
        // plain C string.
        std::string command = f.command_end ? std::string(f.command, f.command_end) : std::string(f.command);
        EXPECT_EQ(command, c.command) << c.line;
        if (c.kind) EXPECT_EQ(std::string(f.kind, f.kind_end), c.kind) << c.line;
        else EXPECT_EQ(f.kind, nullptr) << c.line;
        EXPECT_EQ(tag_is_static(&f), c.is_static) << c.line;
        EXPECT_STREQ(f.tags_file, "tags");
    }
}

}  // namespace
