// The window layout's height arithmetic: sequences of splits, closes,
// resizes and moves on a 24-row screen, and the rows every window ends with.
#include <gtest/gtest.h>

#include <string>

#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "editor_state.h"
#include "kept.h"

namespace {

char* short_line(Buffer*, LineNr, int) {
    static char text[] = "text";
    return text;
}

// The layout as text: per window its height, "|" for a status line and
// "*" for the current window, separated by blanks.
std::string layout_text() {
    std::string s;
    for (Window* w = first_window; w; w = w->next) {
        if (!s.empty()) s += ' ';
        s += std::to_string(w->height);
        if (w->status_height) s += '|';
        if (w == cur_window) s += '*';
    }
    return s;
}

// The editor's reset before every test gives the options their defaults
// and empties the buffer and window lists; the screen's size, the redraw
// block and the line source are the screen's own and are put back here.
struct LayoutTest : ::testing::Test {
    Buffer buf{};
    Kept<int16_t> kept_rows{scr_grid.rows}, kept_columns{scr_grid.columns}, kept_blocked{main_modes.redraw_blocked};
    Kept<decltype(scr_get_line)> kept_get_line{scr_get_line};

    void SetUp() override {
        scr_get_line = short_line;
        // Nothing is drawn: only the fields the drawing reads are checked.
        main_modes.redraw_blocked = TRUE;
        scr_grid.rows = 24;
        scr_grid.columns = 80;
        mp_state.command_row = 23;
        // The options are at their defaults: one command-line row,
        // 'equalalways', 'laststatus' 1, 'winheight' and 'winminheight' 1,
        // no 'splitbelow', 'hidden' or 'scrolloff'.
        buf.store.line_count = 100;
        buf.window_count = 1;
        first_buffer = last_buffer = &buf;
        Window* win = window_new(nullptr);
        ASSERT_NE(win, nullptr);
        win->buffer = &buf;
        win->height = 23;
        cur_window = win;
        cur_buffer = &buf;
    }
    void TearDown() override {
        // The buffer is the fixture's: it leaves the list before the reset
        // would free it.
        cur_window = nullptr;
        while (first_window) window_delete(first_window);
        first_buffer = last_buffer = cur_buffer = nullptr;
        scr_state.pending_redraw = 0;
    }

    // Runs one step: "s" / "sN" split (N rows), "c" close, "o" only,
    // "+N" "-N" "_" "_N" "=" "j" "k" "t" "b" "w" "x" "r" "R" as after
    // CTRL-W (N the count), "dN" / "uN" drag the status line down / up,
    // "LN" 'laststatus', "MN" 'winminheight', "HN" 'winheight'.
    void step(const std::string& op) {
        int32_t n = op.size() > 1 ? std::stoi(op.substr(1)) : 0;
        switch (op[0]) {
        case 's': layout_split(n, FALSE, FALSE); break;
        case 'c': layout_close(FALSE, cur_window); break;
        case 'o': layout_only(FALSE, FALSE); break;
        case 'd': layout_drag_status(n); break;
        case 'u': layout_drag_status(-n); break;
        case 'L': p_laststatus = n; layout_update_last_status(); break;
        case 'M': p_winminheight = n; layout_check_minheight(); break;
        case 'H': p_winheight = n; break;
        default: ctrl_w_command(n, op[0]); break;
        }
    }

    // The rows of the windows meet the command line and each window starts
    // where the one above ends.
    void check_invariant(const std::string& where) {
        int row = 0;
        for (Window* w = first_window; w; w = w->next) {
            EXPECT_EQ(w->win_row, row) << where;
            EXPECT_GE(w->height, 0) << where;
            if (w != last_window) {
                EXPECT_EQ(w->status_height, 1) << where;
            }
            row += w->height + w->status_height;
        }
        EXPECT_EQ(row + p_cmdheight, scr_grid.rows) << where;
        EXPECT_EQ(cur_buffer, cur_window->buffer) << where;
    }
};

struct LayoutCase {
    const char* name;
    const char* steps;   // blank-separated
    const char* layout;  // layout_text() afterwards
    int16_t splitbelow;
    int16_t equalalways;
};

// 23 text rows with 'cmdheight' 1. A split takes one row for the new status
// line; 'laststatus' 1 first gives the single window its status line.
const LayoutCase cases[] = {
    {"half split, new window on top", "s", "11|* 10|", 0, 1},
    {"half split without equalising", "s", "11|* 10|", 0, 0},
    {"split below", "s", "11| 10|*", 1, 1},
    {"split of a given size", "s5", "5|* 16|", 0, 0},
    {"a size past the window is held to it", "s40", "20|* 1|", 0, 0},
    {"three splits equalised", "s s", "7|* 7| 6|", 0, 1},
    {"close gives the rows to the window below", "s5 c", "23*", 0, 0},
    {"close below gives them to the window above", "s5 j c", "23*", 0, 0},
    {"close keeps the neighbour's rows without equalising", "s s5 j c", "5| 16|*", 0, 0},
    {"closing the last window is refused", "c", "23*", 0, 1},
    {"only keeps the current window", "s s j o", "23*", 0, 1},
    {"maximise leaves the others one row", "s s _", "18|* 1| 1|", 0, 0},
    {"maximise from the bottom", "s s b _", "1| 1| 18|*", 0, 0},
    {"maximise with 'winminheight' 0", "M0 s s _", "20|* 0| 0|", 0, 0},
    {"a resize past the screen grows to the most", "s j _99", "1| 20|*", 0, 1},
    {"grow by a count takes from below first", "s s +3", "10|* 4| 6|", 0, 1},
    {"shrink by a count gives to the window below", "s s -2", "5|* 9| 6|", 0, 1},
    {"shrinking the only window gives its rows to the command line", "_5", "5*", 0, 1},
    {"shrinking below one row leaves one", "s s -99", "1|* 13| 6|", 0, 1},
    {"equalise after resizing", "s s _ =", "7|* 7| 6|", 0, 1},
    {"exchange with the next window keeps heights", "s5 x", "16|* 5|", 0, 0},
    {"exchange in the last window takes the one above", "s5 j x", "16| 5|*", 0, 0},
    {"exchange with the count-th window", "s5 s3 x3", "16|* 1| 3|", 0, 0},
    {"rotate downwards", "s5 s3 r", "16| 3|* 1|", 0, 0},
    {"rotate upwards twice", "s5 s3 R2", "16| 3|* 1|", 0, 0},
    {"motions with counts stop at the ends", "s s s j9", "5| 5| 5| 4|*", 0, 1},
    {"w wraps to the first window", "s s b w", "7|* 7| 6|", 0, 1},
    {"w with a count goes to that window", "s s w2", "7| 7|* 6|", 0, 1},
    {"entering a 0-row window with 'winminheight' 0", "L2 M0 s s s j _ -3 t", "1|* 15| 3| 0|", 0, 1},
    {"laststatus 2 on one window", "L2", "22|*", 0, 1},
    {"laststatus 0 after a split", "s L0", "11|* 11", 0, 1},
    {"drag a status line down", "s5 d3", "8|* 13|", 0, 0},
    {"drag a status line up", "s5 j k u2", "3|* 18|", 0, 0},
    {"drag past the windows below stops at their minimum", "s5 d40", "20|* 1|", 0, 0},
    {"a 1-row window cannot be split", "s1 s1", "1|* 20|", 0, 0},
    {"splitting the last window until none fits", "s1 b s1 b s1 b s1 b s1 b s1 b s1 b s1 b s1 b s1 b s1 b s1 b",
     "1| 1| 1| 1| 1| 1| 1| 1| 1| 1| 2|*", 0, 0},
    {"no room at all with equalising", "s s s s s s s s s s s s s", "1|* 1| 1| 1| 1| 1| 1| 1| 1| 2| 1|", 0, 1},
    {"'winheight' on entering", "H10 s s s j", "7| 10|* 1| 1|", 0, 0},
};

TEST_F(LayoutTest, HeightsAfterSteps) {
    for (const LayoutCase& c : cases) {
        // Each case starts as a test does: from the editor's reset.
        TearDown();
        editor_state_reset();
        SetUp();
        p_splitbelow = c.splitbelow;
        p_equalalways = c.equalalways;
        std::string steps = c.steps;
        size_t start = 0;
        while (start < steps.size()) {
            size_t end = steps.find(' ', start);
            if (end == std::string::npos) end = steps.size();
            if (end > start) step(steps.substr(start, end - start));
            check_invariant(std::string(c.name) + " after " + steps.substr(0, end));
            start = end + 1;
        }
        EXPECT_EQ(layout_text(), c.layout) << c.name;
    }
}

TEST_F(LayoutTest, SplitWithoutRoomLeavesTheLayout) {
    p_equalalways = FALSE;
    layout_split(21, FALSE, FALSE);   // 21 and a 1-row window below
    step("j");
    std::string before = layout_text();
    mp_state.error_shown = FALSE;
    EXPECT_EQ(layout_split(0, FALSE, FALSE), FAIL);
    EXPECT_TRUE(mp_state.error_shown);
    EXPECT_EQ(layout_text(), before);
}

TEST_F(LayoutTest, ResizeKeepsTheCursorOnItsRelativeRow) {
    cur_window->cursor.lnum = 50;
    cur_window->top_line = 41;
    cur_window->cursor_row = 9;  // line 50 on row 9 of 23
    layout_window_height(cur_window, 11);
    EXPECT_EQ(cur_window->cursor_row, 4);
    EXPECT_EQ(cur_window->top_line, 46);
    // Growing back gives the same row again: the fraction is kept.
    layout_window_height(cur_window, 23);
    EXPECT_EQ(cur_window->cursor_row, 9);
    EXPECT_EQ(cur_window->top_line, 41);
}

TEST_F(LayoutTest, MinheightThatDoesNotFitIsLowered) {
    step("s");
    step("s");   // 7 7 7
    p_winheight = 5;
    mp_state.error_shown = FALSE;
    p_winminheight = 7;
    layout_check_minheight();
    EXPECT_TRUE(mp_state.error_shown);
    // 3 windows of 7: room 3 x (7 - m) must reach 'winheight' 5.
    EXPECT_EQ(p_winminheight, 5);
}

TEST_F(LayoutTest, DraggingTheLastStatusLineChangesTheCommandLine) {
    p_equalalways = FALSE;
    step("s5");                 // 5 16, command line at row 23
    p_cmdheight = 3;            // three command-line rows: 5 14
    layout_window_height(last_window, 14);
    mp_state.command_row = 21;
    step("j");
    layout_drag_status(5);      // down as far as one command-line row allows
    EXPECT_EQ(layout_text(), "5| 16|*");
    EXPECT_EQ(p_cmdheight, 1);
    EXPECT_EQ(mp_state.command_row, 23);
    layout_drag_status(-4);     // up: the command-line area grows
    EXPECT_EQ(layout_text(), "5| 12|*");
    EXPECT_EQ(p_cmdheight, 5);
    check_invariant("after dragging");
}

TEST_F(LayoutTest, ClosedWindowFreesItsRows) {
    step("s");
    Window* below = last_window;
    EXPECT_EQ(prev_window, below);
    EXPECT_NE(below->row_line, nullptr);
    EXPECT_EQ(buf.window_count, 2);
    layout_close(FALSE, below);
    EXPECT_EQ(first_window, last_window);
    EXPECT_EQ(buf.window_count, 1);
    // The previous window pointed at the freed window.
    EXPECT_EQ(prev_window, nullptr);
    EXPECT_EQ(cur_window->height, 23);
    EXPECT_EQ(cur_window->status_height, 0);
}

}  // namespace
