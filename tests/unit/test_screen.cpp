#include <gtest/gtest.h>

#include "screen_size.h"
#include "owned_codes.h"

#include <string>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "util/memory.h"

namespace {

// Only the codes of built-in terminal `name`.
void use_terminal(const char* name) {
    release_codes();
    tc_load_builtin(name);
}

// A row's characters with trailing blanks removed.
std::string row(int r) {
    std::string s = scr_row_text(r);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_terminal("gui");
        gui.in_use = TRUE;
        p_ttyscroll = 999;
        resize(6, 10, FALSE);
        sent();
    }
    void TearDown() override {
        scr_state.pending_redraw = 0;
        set_screen_size(24, 80);
        scr_clear();
        scr_stop_attr();
        sent();
        gui.in_use = FALSE;
        release_codes();
        p_ttyscroll = 0;
    }
    static void resize(int rows, int columns, int keep) {
        scr_grid.rows = (int16_t)rows;
        scr_grid.columns = (int16_t)columns;
        ASSERT_EQ(scr_alloc(keep), OK);
        if (!keep) scr_clear();
    }
    // Label every row: "r0", "r1", ...
    static void label_rows() {
        for (int r = 0; r < scr_grid.rows; ++r) scr_puts(("r" + std::to_string(r)).c_str(), r, 0, r);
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
    EXPECT_EQ(scr_state.pending_redraw, REDRAW_CLEAR);
}

TEST_F(ScreenTest, GridIsNotValidAfterASizeChangeUntilReallocated) {
    EXPECT_TRUE(scr_valid(FALSE));
    scr_grid.rows = 9;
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
    const char* codes;      // what the terminal is sent
};

TEST_F(ScreenTest, InsertingAndDeletingRowsMoveOnlyTheRegion) {
    const ScrollCase cases[] = {
        {"delete one over the whole screen", 0, 0, 0, 1, 6, "12345.", "\x1b|0;0M\x1b|d"},
        {"delete two inside a region", 0, 1, 0, 2, 3, "03..45", "\x1b|1;0M\x1b|2D"},
        {"insert one at the top", 1, 0, 0, 1, 6, ".01234", "\x1b|0;0M\x1b|i"},
        {"insert two inside a region", 1, 2, 1, 2, 4, "012..3", "\x1b|3;0M\x1b|2I"},
        // Only blank rows remain: done as a deletion.
        {"count beyond the region clears it", 1, 0, 2, 9, 5, "01...5", "\x1b|2;0M\x1b|3I"},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        scr_clear();
        for (int r = 0; r < scr_grid.rows; ++r) scr_putc('0' + r, r, 0, 0);
        scr_forget_cursor();
        sent();
        int result = c.insert ? scr_insert_lines(c.offset, c.start, c.count, c.end)
                              : scr_delete_lines(c.offset, c.start, c.count, c.end, TRUE);
        EXPECT_EQ(result, OK);
        EXPECT_EQ(sent(), c.codes);
        std::string got;
        for (int r = 0; r < scr_grid.rows; ++r) {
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

TEST_F(ScreenTest, ScrollingNeedsCodesTheTerminalHas) {
    // A terminal that can only clear and move the cursor: lines cannot be
    // inserted, and deleting works only for the whole screen, by newlines
    // at the bottom row.
    use_terminal("dumb");
    for (int r = 0; r < scr_grid.rows; ++r) scr_putc('0' + r, r, 0, 0);
    scr_forget_cursor();
    sent();
    EXPECT_EQ(scr_insert_lines(0, 0, 1, 6), FAIL);
    EXPECT_EQ(scr_delete_lines(0, 1, 1, 6, TRUE), FAIL);
    EXPECT_EQ(row(1), "1");
    EXPECT_EQ(scr_delete_lines(0, 0, 2, 6, TRUE), OK);
    EXPECT_EQ(sent(), "\x1b[6;1H\n\n");
    EXPECT_EQ(row(0), "2");

    // 'ttyscroll' limits scrolling unless forced.
    use_terminal("gui");
    p_ttyscroll = 1;
    EXPECT_EQ(scr_insert_lines(0, 0, 2, 6), FAIL);
    EXPECT_EQ(scr_delete_lines(0, 0, 2, 6, FALSE), FAIL);
    EXPECT_EQ(scr_delete_lines(0, 0, 2, 6, TRUE), OK);
}

TEST_F(ScreenTest, OnlyChangedCellsAreSentWithTheCheapestCursorMove) {
    scr_forget_cursor();
    scr_puts("abc", 1, 2, 0);
    EXPECT_EQ(sent(), "\x1b|1;2Mabc");
    // Same text again: nothing to send.
    scr_puts("abc", 1, 2, 0);
    EXPECT_EQ(sent(), "");
    // One cell to the left: a backspace is cheaper than motion.
    scr_puts("abd", 1, 2, 0);
    EXPECT_EQ(sent(), "\bd");
    // Two rows down, back at column 1: carriage return, newlines and the
    // cell before it output again.
    scr_putc('x', 3, 0, 0);
    scr_forget_cursor();
    sent();
    scr_putc('y', 1, 5, 0);       // the cursor is now at (1, 6)
    scr_putc('z', 3, 1, 0);
    EXPECT_EQ(sent(), "\x1b|1;5My\r\n\nxz");
    // Far away: absolute motion.
    scr_putc('q', 5, 8, 0);
    EXPECT_EQ(sent(), "\x1b|5;8Mq");
}

TEST_F(ScreenTest, AttributesSwitchAtTheCellsThatNeedThem) {
    scr_puts("ab", 0, 0, 40);
    scr_putc('c', 0, 2, 0);
    EXPECT_EQ(sent(), "\x1b|40hab\x1b|40Hc");
    EXPECT_EQ(scr_grid.current_attr, 0);
    EXPECT_EQ(scr_row_attrs(0)[1], 40);
}

TEST_F(ScreenTest, FillingClearsToTheEndOfTheRowWithOneCode) {
    scr_puts("abcdef", 2, 0, 0);
    scr_forget_cursor();
    sent();
    // Spaces to the last column in the normal attribute: one code after the
    // first character; cells already blank are not cleared again.
    scr_fill(2, 3, 1, 10, '>', ' ', 0);
    EXPECT_EQ(sent(), "\x1b|2;1M>\x1b|$");
    EXPECT_EQ(row(2), "a>");
    scr_fill(2, 3, 2, 10, ' ', ' ', 0);
    EXPECT_EQ(sent(), "");
    // In an attribute, each cell is written.
    scr_fill(3, 4, 7, 10, '~', ' ', 33);
    EXPECT_EQ(sent(), "\x1b|3;7M\x1b|33h~  ");
}

TEST_F(ScreenTest, TheBottomRightCellIsNeverSent) {
    scr_puts("xyz", 5, 7, 0);
    EXPECT_EQ(row(5), "       xyz");
    EXPECT_EQ(sent(), "\x1b|5;7Mxy");
}

TEST_F(ScreenTest, ClearingTheScreenSendsTheCodeAndMarksEverythingForRedraw) {
    Buffer shown{};
    Window a{}, b{};
    a.buffer = &shown;
    b.buffer = &shown;
    a.next = &b;
    first_window = &a;
    a.rows_valid = 5;
    label_rows();
    scr_stop_attr();
    sent();
    scr_clear();
    EXPECT_EQ(sent(), "\x1b|C");
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(scr_grid.term_row, 0);
    EXPECT_EQ(a.redraw_kind, REDRAW_ALL_LINES);
    EXPECT_EQ(a.rows_valid, 0);
    EXPECT_TRUE(b.redraw_status);
    EXPECT_TRUE(scr_state.cmdline_redraw_due);

    // Without a clear-screen code every cell must be sent again later.
    use_terminal("ansi");
    store_code(TC_cl, "");
    scr_clear();
    EXPECT_EQ(scr_row_chars(0)[0], 0);
    EXPECT_EQ(scr_grid.term_row, 9999);
    first_window = nullptr;
    // The screen gave the windows row tables of their own.
    for (Window* w : {&a, &b}) {
        mem_free(w->row_line);
        mem_free(w->row_count);
    }
}

TEST_F(ScreenTest, RedrawRequestsKeepTheLargerKind) {
    Buffer shown{}, other{};
    Window a{}, b{};
    a.buffer = &shown;
    b.buffer = &other;
    a.next = &b;
    first_window = &a;
    cur_buffer = &shown;
    scr_state.pending_redraw = 0;

    scr_request_redraw_buffer(REDRAW_FROM_CURSOR);
    EXPECT_EQ(a.redraw_kind, REDRAW_FROM_CURSOR);
    EXPECT_EQ(b.redraw_kind, 0);
    scr_request_redraw_all(REDRAW_INVERTED);
    EXPECT_EQ(a.redraw_kind, REDRAW_FROM_CURSOR);
    EXPECT_EQ(b.redraw_kind, REDRAW_INVERTED);
    EXPECT_EQ(scr_state.pending_redraw, REDRAW_FROM_CURSOR);

    first_window = nullptr;
    cur_buffer = nullptr;
}

}  // namespace
