// The buffer list: name patterns, reusing the empty first buffer, the
// per-window cursor positions and the check for unsaved changes.
#include <gtest/gtest.h>

#include <string>

#include "editor_state.h"
#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "messages_of.h"
#include "options/option.h"
#include "util/memory.h"

namespace {

struct BufferList : ::testing::Test {
    void SetUp() override {
        open_first_window();
        opt_init_startup();
    }
    void TearDown() override { bl_free_all(); }
};

TEST_F(BufferList, PatternsNarrowDownOrReportWhy) {
    Buffer* foo = bl_add("foo.c");
    Buffer* xfoo = bl_add("xfoo.c");
    // Setting the window's alternate number is what lets the "#" pattern below resolve to xfoo.c.
    cur_window->alt_number = xfoo->number;
    struct Case {
        const char* pattern;
        int number;
        const char* message;
    } cases[] = {
        {"foo", foo->number, ""},  // both contain it; only one starts with it
        {"xf", xfoo->number, ""},
        {"oo", -2, "More than one match for oo\n"},
        {"zzz", -1, "No matching buffer for zzz\n"},
        {"%", cur_buffer->number, ""},
        {"#", xfoo->number, ""},
    };
    // bl_find_by_pattern takes the pattern as a start and end pointer and returns a buffer number,
    // -1 for no match or -2 for several, with a message in those two cases. For example, "oo" is
    // in both names and starts neither, so the result is -2.
    for (const Case& c : cases) {
        int n = 0;
        std::string msg = messages_of([&] { n = bl_find_by_pattern(c.pattern, c.pattern + strlen(c.pattern)); });
        EXPECT_EQ(n, c.number) << c.pattern;
        EXPECT_EQ(msg, c.message) << c.pattern;
    }
}

TEST_F(BufferList, TheEmptyUnnamedBufferIsReusedWithoutANewNumber) {
    Buffer* first = cur_buffer;
    // The startup buffer has no name and no text, so bl_new renames it and returns it. The next
    // buffer then gets only the following number, which shows no number was spent on the reuse.
    EXPECT_EQ(bl_new("a.txt", "a.txt", 0, TRUE), first);
    EXPECT_STREQ(first->name, "a.txt");
    EXPECT_EQ(bl_add("b.txt")->number, first->number + 1);
    // A named buffer is not taken over.
    EXPECT_NE(bl_new("c.txt", "c.txt", 0, TRUE), first);
}

TEST_F(BufferList, EachWindowHasItsOwnPositionInABuffer) {
    Buffer* b = bl_add("b.txt");
    EXPECT_EQ(bl_get_position(b).lnum, 1);  // never shown
    Window* first = cur_window;
    Window* second = window_new(first);
    bl_set_position(b, 7, 2);
    cur_window = second;
    // Another window without an entry gets the most recent one.
    EXPECT_EQ(bl_get_position(b).lnum, 7);
    // This entry belongs to the second window and leaves the first window's 7/2 as it was.
    bl_set_position(b, 3, 0);
    EXPECT_EQ(bl_get_line(b), 3);
    cur_window = first;
    EXPECT_EQ(bl_get_position(b).lnum, 7);
    EXPECT_EQ(bl_get_position(b).col, 2);
    bl_forget_window(second);
    cur_window = second;
    EXPECT_EQ(bl_get_line(b), 7);
    cur_window = first;
}

TEST_F(BufferList, LeavingAChangedBufferIsRefusedUnlessAllowed) {
    struct Case {
        int changed, force, windows, count_windows, refused;
    } cases[] = {
        {FALSE, FALSE, 1, FALSE, FALSE},
        {TRUE, FALSE, 1, FALSE, TRUE},
        {TRUE, TRUE, 1, FALSE, FALSE},
        {TRUE, FALSE, 2, FALSE, FALSE},  // another window still shows it
        {TRUE, FALSE, 2, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        cur_buffer->changed = (int16_t)c.changed;
        cur_buffer->window_count = (int16_t)c.windows;
        int refused = 0;
        // The result is nonzero when leaving is refused. With two windows showing the buffer, it
        // is refused only when count_windows asks for the windows to be counted.
        std::string msg = messages_of([&] { refused = buffer_check_changed(cur_buffer, FALSE, c.count_windows, c.force); });
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(msg, c.refused ? "No write since last change (use ! to override)\n" : "");
    }
    // Puts back the unchanged, once-shown state the loop overwrote.
    cur_buffer->changed = FALSE;
    cur_buffer->window_count = 1;
}

}  // namespace
