// Scrolling the current window: the top line and the cursor line after the
// scrolling commands, over window heights, 'scrolloff' and long lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer_window.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "modes/lines.h"
#include "modes/scroll.h"

namespace {

// A buffer of numbered lines; some lines can be made long enough to take
// several rows.
class ScrollTest : public BufferWindowTest {
protected:
    void SetUp() override {
        BufferWindowTest::SetUp();
        // 'scrolloff' 0, 'scrolljump' 1 and 'startofline' are the defaults
        // the editor's reset gives before every test.
        mouse_drag_margin = 0;
    }

    // count lines "line N"; the lines in `tall` take that many rows.
    void fill(int count, std::vector<std::pair<int, int>> tall = {}) {
        std::vector<std::string> v;
        for (int i = 1; i <= count; ++i) {
            std::string text = "line " + std::to_string(i);
            for (auto& t : tall)
                if (t.first == i) text = std::string((size_t)(t.second * 80 - 5), 'x');
            v.push_back(text);
        }
        set_lines(v);
    }
    void view(int height, LineNr top, LineNr cursor) {
        win->height = (int16_t)height;
        win->p_scroll = height / 2;
        win->top_line = top;
        win->cursor = {cursor, 0};
        win->valid = 0;
    }
};

enum Command { ZT, ZZ, ZZ_NOT_AT_END, ZB, CTRL_E, CTRL_Y, CTRL_F, CTRL_B, CTRL_D, CTRL_U, JUMP };

// CTRL-E and CTRL-Y keep the margin when 'scrolloff' is set, as the
// Normal-mode commands do.
int run(Command cmd, int32_t count) {
    switch (cmd) {
        case ZT: scroll_cursor_to_top(0, TRUE); break;
        case ZZ: scroll_cursor_to_middle(TRUE); break;
        case ZZ_NOT_AT_END: scroll_cursor_to_middle(FALSE); break;
        case ZB: scroll_cursor_to_bottom(0, TRUE); break;
        case CTRL_E:
            scroll_up(count);
            if (p_scrolloff) scroll_keep_margin();
            break;
        case CTRL_Y:
            scroll_down(count);
            if (p_scrolloff) scroll_keep_margin();
            break;
        case CTRL_F: return scroll_page(FORWARD, count);
        case CTRL_B: return scroll_page(BACKWARD, count);
        case CTRL_D: scroll_half_page(TRUE, count); break;
        case CTRL_U: scroll_half_page(FALSE, count); break;
        case JUMP: scr_scroll_to_cursor(); break;
    }
    return OK;
}

struct Case {
    const char* what;
    int height, scrolloff, scrolljump;
    LineNr top, cursor;
    Command cmd;
    int32_t count;
    LineNr top_after, cursor_after;
    int result;
};

TEST_F(ScrollTest, TopLineAndCursorAfterEachCommandInABufferOfOneRowLines) {
    fill(100);
    const Case cases[] = {
        {"zt", 20, 0, 1, 40, 50, ZT, 0, 50, 50, OK},
        {"zt keeps the margin above", 20, 2, 1, 40, 50, ZT, 0, 48, 50, OK},
        {"zb", 20, 0, 1, 40, 50, ZB, 0, 31, 50, OK},
        {"zb keeps the margin below", 20, 2, 1, 40, 50, ZB, 0, 33, 50, OK},
        {"zz", 20, 0, 1, 40, 50, ZZ, 0, 41, 50, OK},
        {"zz at the end leaves filler rows", 20, 0, 1, 70, 98, ZZ, 0, 89, 98, OK},
        {"centring for the cursor fills the window", 20, 0, 1, 70, 98, ZZ_NOT_AT_END, 0, 81, 98, OK},
        {"CTRL-E", 20, 0, 1, 1, 1, CTRL_E, 1, 2, 2, OK},
        {"CTRL-E with a margin", 20, 3, 1, 1, 1, CTRL_E, 1, 2, 5, OK},
        {"CTRL-E beyond the end", 20, 0, 1, 1, 1, CTRL_E, 200, 100, 100, OK},
        {"CTRL-Y from the bottom row", 20, 0, 1, 10, 29, CTRL_Y, 1, 9, 28, OK},
        {"CTRL-Y at the top", 20, 0, 1, 1, 5, CTRL_Y, 1, 1, 5, OK},
        {"CTRL-F overlaps two lines", 20, 0, 1, 1, 1, CTRL_F, 1, 19, 19, OK},
        {"CTRL-F keeps the margin", 20, 5, 1, 1, 1, CTRL_F, 1, 19, 24, OK},
        {"CTRL-F twice", 10, 0, 1, 1, 1, CTRL_F, 2, 17, 17, OK},
        {"CTRL-F with the end in view", 20, 0, 1, 81, 90, CTRL_F, 1, 100, 100, OK},
        {"CTRL-F at the end", 20, 0, 1, 100, 100, CTRL_F, 1, 100, 100, FAIL},
        {"CTRL-F within the margin of the end", 20, 5, 1, 95, 100, CTRL_F, 1, 95, 100, FAIL},
        {"CTRL-B", 20, 0, 1, 41, 50, CTRL_B, 1, 23, 42, OK},
        {"CTRL-B to the start", 20, 0, 1, 10, 12, CTRL_B, 1, 1, 11, OK},
        {"CTRL-B on the first page", 20, 0, 1, 1, 5, CTRL_B, 1, 1, 5, FAIL},
        {"CTRL-D", 20, 0, 1, 1, 5, CTRL_D, 0, 11, 15, OK},
        {"CTRL-D with a count beyond the height", 20, 0, 1, 1, 1, CTRL_D, 30, 21, 21, OK},
        {"CTRL-D near the end moves the cursor on", 20, 0, 1, 75, 80, CTRL_D, 0, 81, 90, OK},
        {"CTRL-U", 20, 0, 1, 41, 50, CTRL_U, 0, 31, 40, OK},
        {"CTRL-U near the start", 20, 0, 1, 4, 10, CTRL_U, 0, 1, 1, OK},
        {"cursor below the window", 20, 0, 1, 1, 25, JUMP, 0, 6, 25, OK},
        {"cursor below the window, with a margin", 20, 3, 1, 1, 25, JUMP, 0, 9, 25, OK},
        {"cursor just above the window", 20, 0, 1, 50, 45, JUMP, 0, 45, 45, OK},
        {"cursor far above the window: centred", 20, 0, 1, 50, 30, JUMP, 0, 21, 30, OK},
        {"cursor far below the window: centred", 20, 0, 1, 1, 60, JUMP, 0, 51, 60, OK},
        {"'scrolljump' scrolls more", 20, 0, 5, 50, 48, JUMP, 0, 44, 48, OK},
        {"cursor inside the window", 20, 2, 1, 10, 15, JUMP, 0, 10, 15, OK},
        {"a small window", 3, 1, 1, 10, 10, JUMP, 0, 9, 10, OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p_scrolloff = c.scrolloff;
        p_scrolljump = c.scrolljump;
        view(c.height, c.top, c.cursor);
        int beeps = scr_state.beep_count;
        EXPECT_EQ(run(c.cmd, c.count), c.result);
        EXPECT_EQ(win->top_line, c.top_after);
        EXPECT_EQ(win->cursor.lnum, c.cursor_after);
        EXPECT_EQ(scr_state.beep_count - beeps, c.result == OK ? 0 : 1);
    }
}

TEST_F(ScrollTest, ScrollCountForHalfPagesIsKeptAndLimitedToTheHeight) {
    fill(100);
    view(20, 1, 1);
    scroll_half_page(TRUE, 7);
    EXPECT_EQ(win->p_scroll, 7);
    EXPECT_EQ(win->top_line, 8);
    scroll_half_page(FALSE, 0);
    EXPECT_EQ(win->top_line, 1);
    scroll_half_page(TRUE, 50);
    EXPECT_EQ(win->p_scroll, 20);
}

TEST_F(ScrollTest, LongLinesChangeThePageOverlap) {
    // Line 3 takes 18 of the 20 rows: it ends the first page exactly and no
    // line of it is shown again.
    fill(30, {{3, 18}});
    view(20, 1, 1);
    EXPECT_EQ(scroll_page(FORWARD, 1), OK);
    EXPECT_EQ(win->top_line, 4);
    EXPECT_EQ(scroll_page_overlap(4, BACKWARD), 0);
    // Lines outside the buffer count as very tall: less overlap at the ends.
    EXPECT_EQ(scroll_page_overlap(28, FORWARD), 1);
    EXPECT_EQ(scroll_page_overlap(29, FORWARD), 0);
    EXPECT_EQ(scroll_page_overlap(15, FORWARD), 2);
}

TEST_F(ScrollTest, LinesAsTallAsTheWindow) {
    // Every line fills the 5-row window.
    std::vector<std::pair<int, int>> tall;
    for (int i = 1; i <= 20; ++i) tall.push_back({i, 7});
    fill(20, tall);

    // No room for the margin: the cursor line goes to the middle, which is
    // the top.
    p_scrolloff = 2;
    view(5, 4, 10);
    EXPECT_EQ(ln_screen_rows(3), 5);
    scroll_cursor_to_top(0, TRUE);
    EXPECT_EQ(win->top_line, 10);

    // A page backward moves the top line by one.
    p_scrolloff = 0;
    view(5, 10, 10);
    EXPECT_EQ(scroll_page(BACKWARD, 1), OK);
    EXPECT_EQ(win->top_line, 9);
    EXPECT_EQ(win->cursor.lnum, 9);
}

TEST_F(ScrollTest, ScrollingDownKeepsTheCursorLineWhollyVisibleAndTheWantedColumn) {
    // Line 12 takes three rows; the window shows lines 10 to 12 and a row
    // of line 13 does not fit.
    fill(30, {{12, 3}});
    view(5, 10, 12);
    win->wanted_col = 3;
    scroll_down(1);
    // Line 12 would end below the window: the cursor goes up to line 11.
    EXPECT_EQ(win->top_line, 9);
    EXPECT_EQ(win->cursor.lnum, 11);
    EXPECT_EQ(win->cursor.col, 3);
}

TEST_F(ScrollTest, OneLineClampedStaysOutOfTheMargin) {
    fill(50);
    p_scrolloff = 2;
    const struct {
        LineNr cursor;
        int up;
        LineNr top_after;
    } cases[] = {
        {22, TRUE, 20},    // the cursor row would drop to 1
        {23, TRUE, 21},
        {27, FALSE, 20},   // the cursor would come to row 8
        {26, FALSE, 19},
    };
    for (const auto& c : cases) {
        view(10, 20, c.cursor);
        if (c.up)
            scroll_up_one_clamped();
        else
            scroll_down_one_clamped();
        EXPECT_EQ(win->top_line, c.top_after) << "cursor on line " << c.cursor;
    }
}

TEST_F(ScrollTest, KeepingTheMarginMovesOnlyTheCursorLine) {
    fill(100);
    p_scrolloff = 3;
    struct {
        LineNr top, cursor, cursor_after;
    } cases[] = {
        {10, 10, 13},   // too near the top
        {10, 29, 26},   // too near the bottom
        {1, 1, 1},      // the start of the buffer needs no margin above
        {81, 100, 100}, // nor the end below
        {10, 20, 20},
    };
    for (auto& c : cases) {
        view(20, c.top, c.cursor);
        win->cursor.col = 4;
        scroll_keep_margin();
        EXPECT_EQ(win->top_line, c.top);
        EXPECT_EQ(win->cursor.lnum, c.cursor_after);
        EXPECT_EQ(win->cursor.col, 4);
    }
    // A mouse drag uses its own margin.
    mouse_drag_margin = 1;
    view(20, 10, 10);
    scroll_keep_margin();
    EXPECT_EQ(win->cursor.lnum, 10);
    mouse_drag_margin = 0;
}

}  // namespace
