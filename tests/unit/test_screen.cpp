#include <gtest/gtest.h>

#include <string>

#include "buffers/records.h"
#include "display/screen.h"

namespace {

// A row's characters with trailing blanks removed.
std::string row(int r) {
    std::string s = scr_row_text(r);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { resize(6, 10, FALSE); }
    void TearDown() override {
        pending_redraw = 0;
        screen_rows = 24;
        screen_columns = 80;
        scr_alloc(FALSE);
        scr_clear();
    }
    static void resize(int rows, int columns, int keep) {
        screen_rows = (int16_t)rows;
        screen_columns = (int16_t)columns;
        ASSERT_EQ(scr_alloc(keep), OK);
        if (!keep) scr_clear();
    }
    // Label every row: "r0", "r1", ...
    static void label_rows() {
        for (int r = 0; r < screen_rows; ++r) scr_puts(("r" + std::to_string(r)).c_str(), r, 0, r);
    }
};

TEST_F(ScreenTest, ResizingKeepsTheBottomRowsAndTheirAttributes) {
    label_rows();
    scr_puts("0123456789", 5, 0, 7);
    resize(3, 6, TRUE);   // smaller: old rows 3..5, cut to 6 columns
    EXPECT_EQ(row(0), "r3");
    EXPECT_EQ(row(1), "r4");
    EXPECT_EQ(row(2), "012345");
    EXPECT_EQ(scr_row_attrs(0)[0], 3);
    EXPECT_EQ(scr_row_attrs(2)[5], 7);

    resize(5, 12, TRUE);  // larger: the three rows move to the bottom
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), "r3");
    EXPECT_EQ(row(4), "012345");
    EXPECT_EQ(scr_row_attrs(4)[6], 0);
    EXPECT_EQ(pending_redraw, REDRAW_CLEAR);
}

TEST_F(ScreenTest, GridIsNotValidAfterASizeChangeUntilReallocated) {
    EXPECT_TRUE(scr_valid(FALSE));
    screen_rows = 9;
    EXPECT_FALSE(scr_valid(FALSE));
    EXPECT_EQ(scr_row_chars(0), nullptr);
    scr_putc('x', 0, 0, 0);   // ignored, not written out of bounds
    EXPECT_TRUE(scr_valid(TRUE));
    EXPECT_NE(scr_row_chars(8), nullptr);
}

TEST_F(ScreenTest, WritingStaysInsideTheGrid) {
    scr_puts("abcdefghijkl", 1, 4, 2);
    EXPECT_EQ(row(1), "    abcdef");
    scr_putc('z', 6, 0, 0);
    scr_putc('z', 0, 10, 0);
    scr_putc('z', -1, 0, 0);
    scr_fill(4, 99, 2, 99, '~', '-', 5);
    EXPECT_EQ(row(4), "  ~-------");
    EXPECT_EQ(row(5), "  ~-------");
    EXPECT_EQ(scr_row_attrs(5)[9], 5);
    EXPECT_EQ(row(3), "");
}

struct ScrollCase {
    const char* name;
    int insert;
    int offset, start, count, end;
    const char* expected;   // first character of each row's label, '.' blank
};

TEST_F(ScreenTest, InsertingAndDeletingRowsMoveOnlyTheRegion) {
    const ScrollCase cases[] = {
        {"delete one over the whole screen", 0, 0, 0, 1, 6, "12345."},
        {"delete two inside a region", 0, 1, 0, 2, 3, "03..45"},
        {"insert one at the top", 1, 0, 0, 1, 6, ".01234"},
        {"insert two inside a region", 1, 2, 1, 2, 4, "012..3"},
        {"count beyond the region clears it", 1, 0, 2, 9, 5, "01...5"},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        scr_clear();
        for (int r = 0; r < screen_rows; ++r) scr_putc('0' + r, r, 0, 0);
        int result = c.insert ? scr_insert_lines(c.offset, c.start, c.count, c.end)
                              : scr_delete_lines(c.offset, c.start, c.count, c.end, TRUE);
        EXPECT_EQ(result, OK);
        std::string got;
        for (int r = 0; r < screen_rows; ++r) {
            char ch = scr_row_text(r)[0];
            got += ch == ' ' ? '.' : ch;
            // Rows that came free are wholly blank.
            if (ch == ' ') {
                EXPECT_EQ(row(r), "");
            }
        }
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(scr_delete_lines(0, 0, 0, 6, TRUE), FAIL);
    EXPECT_EQ(scr_insert_lines(0, 6, 1, 6), FAIL);
}

TEST_F(ScreenTest, RedrawRequestsKeepTheLargerKind) {
    Buffer shown{}, other{};
    Window a{}, b{};
    a.buffer = &shown;
    b.buffer = &other;
    a.next = &b;
    first_window = &a;
    cur_buffer = &shown;
    pending_redraw = 0;

    scr_request_redraw_buffer(REDRAW_FROM_CURSOR);
    EXPECT_EQ(a.redraw_kind, REDRAW_FROM_CURSOR);
    EXPECT_EQ(b.redraw_kind, 0);
    scr_request_redraw_all(REDRAW_INVERTED);
    EXPECT_EQ(a.redraw_kind, REDRAW_FROM_CURSOR);
    EXPECT_EQ(b.redraw_kind, REDRAW_INVERTED);
    EXPECT_EQ(pending_redraw, REDRAW_FROM_CURSOR);

    a.rows_valid = 5;
    scr_clear();
    EXPECT_EQ(a.redraw_kind, REDRAW_ALL_LINES);
    EXPECT_EQ(a.rows_valid, 0);
    EXPECT_TRUE(b.redraw_status);
    EXPECT_TRUE(cmdline_redraw_due);

    first_window = nullptr;
    cur_buffer = nullptr;
}

}  // namespace
