#include <gtest/gtest.h>

#include "screen_size.h"
#include "option_text.h"

#include "owned_codes.h"

#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "input/typeahead.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/memory.h"

namespace {

const int ROWS = 10;
const int COLS = 20;
const int CTRL_V = 0x16;

// The buffer's text, read through the screen's line seam.
std::vector<std::string> text;

char* test_line(Buffer*, LineNr lnum, int) {
    static char empty[1];
    if (lnum < 1 || lnum > (LineNr)text.size()) return empty;
    return text[(size_t)lnum - 1].data();
}

std::string row(int r) {
    std::string s = scr_row_text(r);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A row's attributes as letters: '.' normal, 'v' Visual, '@' NonText, ...
std::string attrs(int r, int len) {
    std::string s;
    for (int c = 0; c < len; ++c) {
        int a = scr_row_attrs(r)[c];
        s += a == 0 ? '.' : a == hlg_attr('v') ? 'v' : a == hlg_attr('@') ? '@' : a == hlg_attr('n') ? 'n' : '?';
    }
    return s;
}

class RedrawTest : public ::testing::Test {
protected:
    Buffer buf{};
    Window win{};

    void SetUp() override {
        release_codes();
        tc_load_builtin("gui");
        gui.in_use = TRUE;
        // The default groups give the occasions their attributes.
        hlg_reset();
        hlg_init_defaults(TRUE);
        hlg_occasions_changed();
        full_screen_active = TRUE;
        input_state.last_key_typed = TRUE;
        mp_state.error_on_display = FALSE;
        p_ttyscroll = 999;
        p_cmdheight = 1;
        scr_state.updated_once = TRUE;
        scr_get_line = test_line;
        set_screen_size(ROWS, COLS);

        buf.p_tabstop = 8;
        set_text({""});
        setup_window(&win, 0, ROWS - 2, 1);
        first_window = last_window = cur_window = &win;
        cur_buffer = &buf;
        scr_clear();
        scr_state.pending_redraw = 0;
        sent();
    }
    void TearDown() override {
        for (Window* w = first_window; w; w = w->next) {
            mem_free(w->row_line);
            mem_free(w->row_count);
            w->row_line = nullptr;
            w->row_count = nullptr;
        }
        first_window = last_window = cur_window = nullptr;
        cur_buffer = nullptr;
        lcs_eol = lcs_extends = lcs_trail = lcs_tab1 = lcs_tab2 = 0;
        set_option_text("display", "");
        p_showmode = 0;
        p_paste = 0;
        p_compatible = 0;
        p_sidescroll = 0;
        vis_state.active = vis_state.kind = vis_state.select = 0;
        nm_state.resume_insert = input_state.rec_active = 0;
        nm_state.edit_state = MODE_NORMAL;
        scr_state.change_end_col = 0;
        scr_get_line = ml_get;
        scr_stop_attr();
        set_screen_size(24, 80);
        sent();
        release_codes();
        gui.in_use = FALSE;
        full_screen_active = FALSE;
        input_state.last_key_typed = FALSE;
        scr_state.pending_redraw = 0;
        text.clear();
    }

    void set_text(std::vector<std::string> lines) {
        text = std::move(lines);
        buf.store.line_count = (LineNr)text.size();
    }
    void setup_window(Window* w, int first_row, int height, int status) {
        w->buffer = &buf;
        w->win_row = (int16_t)first_row;
        w->height = (int16_t)height;
        w->status_height = (int16_t)status;
        w->p_wrap = 1;
        w->top_line = 1;
        w->bottom_line = 2;
        w->cursor = {1, 0};
        scr_alloc_row_table(w);
    }
    // Draws everything and forgets the output state, so that what follows
    // is sent from a known start.
    // Lines "l1" to "lN".
    void set_numbered_text(int count) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) lines.push_back("l" + std::to_string(i));
        set_text(lines);
    }
    void draw() {
        scr_update(REDRAW_ALL_LINES);
        settle();
    }
    // The window scrolled to show `top` first, with the cursor on it.
    void scroll_to(LineNr top) {
        win.top_line = top;
        win.cursor = {top, 0};
        scr_update(REDRAW_VALID);
    }
    static void settle() {
        scr_stop_attr();
        scr_forget_cursor();
        sent();
    }
};

TEST_F(RedrawTest, EmptyBufferShowsFillerRowsAndTheStatusLine) {
    draw();
    EXPECT_EQ(row(0), "");
    for (int r = 1; r < ROWS - 2; ++r) {
        EXPECT_EQ(row(r), "~") << r;
        EXPECT_EQ(scr_row_attrs(r)[0], hlg_attr('@'));
    }
    EXPECT_EQ(row(8), "[No File]");
    EXPECT_EQ(scr_row_attrs(8)[19], hlg_attr('s'));
    EXPECT_EQ(win.bottom_line, 2);
    EXPECT_EQ(win.empty_rows, 7);
}

struct LineCase {
    const char* name;
    const char* line;
    int list, number, wrap, left_col;
    int tab1, tab2, eol, trail, extends;
    std::vector<std::string> rows;   // the window's first rows
};

TEST_F(RedrawTest, LinesAreDrawnCellByCell) {
    const LineCase cases[] = {
        {"wrapping", "abcdefghijklmnopqrstuvwxy", 0, 0, 1, 0, 0, 0, 0, 0, 0,
         {"abcdefghijklmnopqrst", "uvwxy", "~"}},
        {"a tab to the next tabstop", "a\tb", 0, 0, 1, 0, 0, 0, 0, 0, 0, {"a       b", "~"}},
        {"'list' with a tab entry", "a\tb", 1, 0, 1, 0, '>', '-', 0, 0, 0, {"a>------b"}},
        {"'list' without a tab entry", "a\tb", 1, 0, 1, 0, 0, 0, 0, 0, 0, {"a^Ib"}},
        {"end of line and trailing spaces", "ab  ", 1, 0, 1, 0, 0, 0, '$', '.', 0, {"ab..$"}},
        {"control bytes and bytes above 127", "x\x01y\x80", 0, 0, 1, 0, 0, 0, 0, 0, 0, {"x^Ay" + std::string(char_form(0x80))}},
        {"a line number wraps the line earlier", "abcdefghijklmnopq", 0, 1, 1, 0, 0, 0, 0, 0, 0,
         {"      1 abcdefghijkl", "mnopq", "~"}},
        {"no wrapping: shifted, and the line goes on", "0123456789012345678901234", 0, 0, 0, 2, 0, 0, 0, 0, '>',
         {"2345678901234567890>", "~"}},
        {"a tab cut by the left column", "\tx", 0, 0, 0, 3, 0, 0, 0, 0, 0, {"     x"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text({c.line});
        win.p_list = (int16_t)c.list;
        win.p_number = (int16_t)c.number;
        win.p_wrap = (int16_t)c.wrap;
        win.left_col = (ColNr)c.left_col;
        lcs_tab1 = (int16_t)c.tab1;
        lcs_tab2 = (int16_t)c.tab2;
        lcs_eol = (int16_t)c.eol;
        lcs_trail = (int16_t)c.trail;
        lcs_extends = (int16_t)c.extends;
        draw();
        for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row((int)r), c.rows[r]) << "row " << r;
    }
    // Shown characters of 'listchars' and the number are highlighted.
    set_text({"a\tb"});
    win.p_wrap = 1;
    win.left_col = 0;
    win.p_list = 1;
    win.p_number = 1;
    lcs_tab1 = '>';
    lcs_tab2 = '-';
    lcs_eol = '$';
    draw();
    EXPECT_EQ(attrs(0, 18), "nnnnnnnn.@@@@@@@.@");
}

TEST_F(RedrawTest, ALineThatDoesNotFitShowsAtSignRows) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 6; ++i) lines.push_back("line " + std::to_string(i));
    lines.push_back(std::string(50, 'x'));   // three rows, two are left
    set_text(lines);
    draw();
    EXPECT_EQ(row(5), "line 6");
    EXPECT_EQ(row(6), "@");
    EXPECT_EQ(row(7), "@");
    EXPECT_EQ(scr_row_attrs(7)[0], hlg_attr('@'));
    EXPECT_EQ(win.bottom_line, 7);

    // With 'display' set, the part that fits is shown with "@@@" at the end
    // of the last row.
    set_option_text("display", "lastline");
    draw();
    EXPECT_EQ(row(6), std::string(20, 'x'));
    EXPECT_EQ(row(7), std::string(17, 'x') + "@@@");

    // A first line longer than the window shows as much as fits.
    set_text({std::string(200, 'y'), "next"});
    set_option_text("display", "");
    draw();
    EXPECT_EQ(row(7), std::string(20, 'y'));
    EXPECT_EQ(win.bottom_line, 2);
}

TEST_F(RedrawTest, StatusLinesShowTheNameAndFlags) {
    // Two windows on the buffer: rows 0-2 with a status line on row 3, and
    // rows 4-7 with one on row 8.
    Window lower{};
    setup_window(&win, 0, 3, 1);
    setup_window(&lower, 4, 4, 1);
    win.next = &lower;
    lower.prev = &win;
    last_window = &lower;
    char name[] = "a.txt";
    buf.name = name;
    buf.changed = TRUE;
    buf.p_readonly = TRUE;
    buf.is_help = TRUE;
    scr_clear();
    draw();
    EXPECT_EQ(row(3), "a.txt [help][+][RO]");
    EXPECT_EQ(scr_row_attrs(3)[0], hlg_attr('s'));
    EXPECT_EQ(scr_row_attrs(8)[0], hlg_attr('S'));
    EXPECT_EQ(row(8), row(3));

    // Too long: the front is cut and marked.
    char long_name[] = "averyveryverylongname.txt";
    buf.name = long_name;
    buf.is_help = FALSE;
    win.redraw_status = TRUE;
    draw();
    EXPECT_EQ(row(3), "<ngname.txt [+][RO]");   // the last 19 characters
    buf.name = name;

    // A 'fileformat' other than the file's is a change as well.
    char mac[] = "mac";
    buf.changed = buf.p_readonly = FALSE;
    buf.p_fileformat = mac;
    buf.start_fileformat = 'd';
    win.redraw_status = TRUE;
    draw();
    EXPECT_EQ(row(3), "a.txt [+]");
    buf.p_fileformat = nullptr;
    buf.start_fileformat = 0;

    // With the same highlighting for both, fill characters tell the current
    // window's status line from the other.
    buf.changed = buf.p_readonly = buf.is_help = FALSE;
    int16_t saved = hlg_state.occasion_attr[12];
    hlg_state.occasion_attr[12] = hlg_state.occasion_attr[11];   // 'S' as 's'
    win.redraw_status = lower.redraw_status = TRUE;
    draw();
    EXPECT_EQ(row(3), "a.txt" + std::string(15, '^'));
    EXPECT_EQ(row(8), "a.txt" + std::string(15, '='));
    hlg_state.occasion_attr[12] = saved;
    win.next = nullptr;
    mem_free(lower.row_line);
    mem_free(lower.row_count);
    last_window = &win;
}

TEST_F(RedrawTest, ChangingOneLineSendsOnlyThatLine) {
    set_text({"one", "two", "three"});
    draw();
    text[1] = "twX";
    win.cursor = {2, 0};
    scr_update(REDRAW_FROM_CURSOR);
    EXPECT_EQ(sent(), "\x1b|1;2MX");
    EXPECT_EQ(row(1), "twX");
}

TEST_F(RedrawTest, ScrollingOneLineDeletesARowAndDrawsOnlyTheNewBottomRow) {
    set_numbered_text(12);
    draw();
    EXPECT_EQ(row(7), "l8");
    scroll_to(2);
    // Inside a scroll region of the window's rows: delete one line at the
    // top, put the region back, draw line 9.
    EXPECT_EQ(sent(), "\x1b|0;7R\x1b|0;0M\x1b|d\x1b|0;9R\x1b|7;0Ml9");
    EXPECT_EQ(row(0), "l2");
    EXPECT_EQ(row(7), "l9");
    EXPECT_EQ(win.bottom_line, 10);

    // Back up one line: a row inserted at the top.
    settle();
    scroll_to(1);
    EXPECT_EQ(sent(), "\x1b|0;7R\x1b|0;0M\x1b|i\x1b|0;9R\x1b|0;0Ml1");
    EXPECT_EQ(row(7), "l8");
}

TEST_F(RedrawTest, WithoutAScrollRegionTheRowsBelowTheWindowArePutBack) {
    release_codes();
    tc_load_builtin("ansi");
    set_numbered_text(12);
    scr_clear();
    draw();
    scroll_to(2);
    // Delete the top row of the whole screen, then insert a row above the
    // status line to bring it and the command line back.
    EXPECT_EQ(sent(), "\x1b[1;1H\x1b[M\x1b[8;1H\x1b[Ll9");
    EXPECT_EQ(row(7), "l9");
    EXPECT_EQ(row(8), "[No File]");
}

TEST_F(RedrawTest, RowsScrolledAwayByMessagesAreBroughtBack) {
    set_text({"a", "b", "c"});
    draw();
    // Messages scrolled the screen up two rows.
    scr_delete_lines(0, 0, 2, ROWS, TRUE);
    scr_puts("message", ROWS - 1, 0, 0);
    mp_state.scrolled_lines = 2;
    settle();
    scr_update(0);
    std::string out = sent();
    EXPECT_EQ(out.substr(0, 10), "\x1b|0;0M\x1b|2I");
    EXPECT_EQ(row(0), "a");
    EXPECT_EQ(row(2), "c");
    EXPECT_EQ(row(3), "~");
    EXPECT_EQ(row(8), "[No File]");
    EXPECT_EQ(row(9), "");
    EXPECT_EQ(mp_state.scrolled_lines, 0);
}

TEST_F(RedrawTest, VisualAreaIsHighlighted) {
    set_text({"abcdef", "ghijkl", "mnop"});
    vis_state.active = TRUE;
    vis_state.anchor = {1, 2};
    win.cursor = {2, 1};
    struct Case {
        int mode;
        const char* row0;
        const char* row1;
        const char* row2;
    } cases[] = {
        {'v', "..vvvvv.", "vv......", "........"},
        {'V', "vvvvvvv.", "vvvvvvv.", "........"},
        {CTRL_V, ".vv.....", ".vv.....", "........"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        vis_state.kind = (int16_t)c.mode;
        draw();
        EXPECT_EQ(attrs(0, 8), c.row0);
        EXPECT_EQ(attrs(1, 8), c.row1);
        EXPECT_EQ(attrs(2, 8), c.row2);
    }
    // Moving the cursor changes only the lines between the old and new end.
    vis_state.kind = 'v';
    draw();
    win.cursor = {2, 3};
    scr_update(REDRAW_INVERTED);
    EXPECT_EQ(attrs(1, 8), "vvvv....");
    EXPECT_EQ(attrs(0, 8), "..vvvvv.");
    // Leaving Visual mode takes the highlighting away.
    vis_state.active = FALSE;
    scr_update(REDRAW_INVERTED);
    EXPECT_EQ(attrs(0, 8), "........");
    EXPECT_EQ(attrs(1, 8), "........");
}

TEST_F(RedrawTest, LinesBelowALineThatChangedSizeAreDrawnAtTheirNewRows) {
    set_text({"a", "b", "c"});
    draw();
    // Only line 1 is asked for (the Visual area), but it now takes two rows.
    text[0] = std::string(25, 'a');
    vis_state.active = TRUE;
    vis_state.kind = 'V';
    vis_state.anchor = {1, 0};
    win.cursor = {1, 0};
    scr_update(REDRAW_INVERTED);
    EXPECT_EQ(row(1), "aaaaa");
    EXPECT_EQ(row(2), "b");
    EXPECT_EQ(row(3), "c");
    EXPECT_EQ(row(4), "~");
}

TEST_F(RedrawTest, CursorLineThatGrowsPushesTheLinesBelowDown) {
    set_text({"short", "next", "last"});
    draw();
    text[0] = std::string(25, 'a');
    win.cursor = {1, 24};
    scr_update_cursor_line();
    std::string out = sent();
    EXPECT_NE(out.find("\x1b|i"), std::string::npos);
    EXPECT_EQ(row(0), std::string(20, 'a'));
    EXPECT_EQ(row(1), "aaaaa");
    EXPECT_EQ(row(2), "next");
    EXPECT_EQ(row(3), "last");
    EXPECT_EQ(row(4), "~");
    EXPECT_EQ(win.row_count[0], 2);
}

TEST_F(RedrawTest, ModeMessageNamesTheMode) {
    scr_grid.columns = 40;
    scr_alloc(FALSE);
    p_showmode = TRUE;
    struct Case {
        const char* name;
        int state, resume, visual, mode, select, paste, recording;
        const char* shown;
    } cases[] = {
        {"insert", MODE_INSERT, 0, 0, 0, 0, 0, 0, "-- INSERT --"},
        {"insert with paste", MODE_INSERT, 0, 0, 0, 0, 1, 0, "-- INSERT (paste) --"},
        {"replace", MODE_REPLACE, 0, 0, 0, 0, 0, 0, "-- REPLACE --"},
        {"resumed replace", MODE_NORMAL, 'R', 0, 0, 0, 0, 0, "-- (replace) --"},
        {"visual block", MODE_NORMAL, 0, 1, CTRL_V, 0, 0, 0, "-- VISUAL BLOCK --"},
        {"select lines", MODE_NORMAL, 0, 1, 'V', 1, 0, 0, "-- SELECT LINE --"},
        {"insert while recording", MODE_INSERT, 0, 0, 0, 0, 0, 1, "-- INSERT --recording"},
        {"recording alone", MODE_NORMAL, 0, 0, 0, 0, 0, 1, "recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nm_state.edit_state = (int16_t)c.state;
        nm_state.resume_insert = (int16_t)c.resume;
        vis_state.active = (int16_t)c.visual;
        vis_state.kind = (int16_t)c.mode;
        vis_state.select = (int16_t)c.select;
        p_paste = (int16_t)c.paste;
        input_state.rec_active = (int16_t)c.recording;
        scr_mode_message();
        EXPECT_EQ(row(ROWS - 1), c.shown);
        EXPECT_EQ(scr_row_attrs(ROWS - 1)[0], hlg_attr('M'));
        EXPECT_FALSE(scr_state.cmdline_redraw_due);
    }
}

TEST_F(RedrawTest, IntroductoryScreenNeedsRoom) {
    struct Case {
        int rows, columns, compatible, shown;
    } cases[] = {
        {18, 80, 0, 1}, {17, 80, 0, 0}, {22, 80, 1, 1}, {21, 80, 1, 0}, {24, 49, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << " cp=" << c.compatible);
        scr_grid.rows = (int16_t)c.rows;
        scr_grid.columns = (int16_t)c.columns;
        p_compatible = (int16_t)c.compatible;
        scr_alloc(FALSE);
        scr_clear();
        scr_intro();
        int first = (c.rows - 16) / 2 + (c.compatible ? 0 : 2);
        std::string top = first >= 0 ? row(first) : "";
        EXPECT_EQ(top.find("Kez") != std::string::npos, c.shown != 0) << top;
        if (c.shown) {
            EXPECT_EQ(row(first + 2), std::string(33, ' ') + "version 5.6.5");
            EXPECT_EQ(row(first + 12).find("Ulo compatible") != std::string::npos, c.compatible != 0);
        }
    }
    // The first update of an empty, unnamed buffer shows it.
    set_screen_size(24, 80);
    win.height = 22;
    scr_alloc_row_table(&win);
    scr_state.updated_once = FALSE;
    scr_update(REDRAW_CLEAR);
    EXPECT_NE(row(6).find("Kez"), std::string::npos);
    EXPECT_EQ(row(5), "~");
}

TEST_F(RedrawTest, MousePositionsMapToTheText) {
    set_text({"ab\tc", std::string(30, 'z') + "!"});
    draw();
    struct Case {
        int row, col, number;
        int result;
        LineNr lnum;
        int text_col;
    } cases[] = {
        {0, 5, 0, SCR_POS_TEXT, 1, 2},              // inside the tab
        {0, 15, 0, SCR_POS_BEYOND_END, 1, 4},
        {2, 10, 0, SCR_POS_TEXT, 2, 30},            // second row of the long line
        {3, 4, 0, SCR_POS_BELOW_LAST_LINE, 2, 4},
        {1, 9, 1, SCR_POS_TEXT, 2, 1},              // 'number' takes 8 columns
        {8, 3, 0, SCR_POS_STATUS_LINE, 0, 0},
        {9, 3, 0, SCR_POS_BELOW, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        win.p_number = (int16_t)c.number;
        Pos pos = {c.row, (ColNr)c.col};
        Window* where = nullptr;
        int result = scr_position_to_text(&pos, &where);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(where, &win);
        if ((result & SCR_POS_KIND) == SCR_POS_TEXT) {
            EXPECT_EQ(pos.lnum, c.lnum);
            EXPECT_EQ(pos.col, c.text_col);
        }
    }
    win.p_number = 0;
    set_text({""});
    Pos pos = {0, 3};
    Window* where = nullptr;
    EXPECT_EQ(scr_position_to_text(&pos, &where), SCR_POS_BEYOND_END | SCR_POS_EMPTY_LINE);
}

TEST_F(RedrawTest, HorizontalScrollingFollowsTheCursor) {
    scr_grid.columns = 80;
    scr_alloc(FALSE);
    set_text({std::string(200, 'x')});
    win.p_wrap = 0;
    struct Case {
        int number, sidescroll, left_before, cursor_col, left_after;
    } cases[] = {
        {0, 0, 0, 80, 40},     // one past the edge: to the middle
        {1, 0, 0, 72, 40},     // with 'number' 8 columns fewer
        {0, 5, 0, 80, 5},      // 'sidescroll' steps
        {0, 5, 0, 130, 90},    // too far for steps: the middle again
        {0, 1, 50, 45, 45},    // left of the window: it starts at the cursor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to column " << c.cursor_col);
        win.p_number = (int16_t)c.number;
        p_sidescroll = c.sidescroll;
        win.left_col = (ColNr)c.left_before;
        win.cursor = {1, (ColNr)c.cursor_col};
        win.valid = 0;
        scr_compute_cursor_columns(TRUE);
        EXPECT_EQ(win.left_col, c.left_after);
        EXPECT_EQ(win.cursor_col, c.cursor_col + 8 * c.number - c.left_after);
    }
}

TEST_F(RedrawTest, HugeTabstopDrawsOnlyWhatTheWindowShows) {
    // A tab as wide as the largest 'tabstop': the first line fills the
    // window with the tab's spaces; nothing after it can be seen, and the
    // cursor's columns stay within the window's 16-bit fields.
    buf.p_tabstop = INT32_MAX;
    set_text({"a\tb\tc\t\t\t\td", "\tx", "end"});
    draw();
    EXPECT_EQ(row(0), "a");
    for (int r = 1; r < ROWS - 2; ++r) EXPECT_EQ(row(r), "") << "row " << r;

    win.cursor = {1, 10};
    win.valid = 0;
    scr_compute_cursor_columns(TRUE);
    EXPECT_EQ(win.virtual_col, 0x7FFF);
    EXPECT_GE(win.cursor_row, 0);
    EXPECT_LT(win.cursor_row, win.height);
    EXPECT_EQ(win.skip_col % COLS, 0);
    draw();

    // Without 'wrap' the window scrolls as far as its left column goes.
    win.p_wrap = 0;
    win.p_number = 1;
    win.skip_col = 0;
    win.cursor = {2, 1};
    win.valid = 0;
    scr_compute_cursor_columns(TRUE);
    EXPECT_EQ(win.left_col, 0x7FFF);
    EXPECT_GE(win.cursor_col, 0);
    EXPECT_LT(win.cursor_col, COLS);
    draw();
    EXPECT_EQ(row(0), "      1");
    EXPECT_EQ(row(1), "      2");
    EXPECT_EQ(row(2), "      3");
}

}  // namespace

// A window whose row table was made while the screen had two rows (a
// restart after a tiny 'lines'), the screen back at the size its grid has:
// the table is made as tall as the screen again, and drawing never writes
// past it (the sanitizer build sees a row written beyond the table).
TEST_F(RedrawTest, ARowTableMadeOnATinyScreenGrowsBeforeItIsUsed) {
    set_text({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    auto shrink_table = [&] {
        int16_t saved = scr_grid.rows, saved_height = win.height;
        scr_grid.rows = 2;
        win.height = 1;
        scr_alloc_row_table(&win);
        scr_grid.rows = saved;
        win.height = saved_height;
        ASSERT_EQ(win.row_table_rows, 2);
    };
    shrink_table();
    scr_alloc(FALSE);  // the grid has the screen's size already
    EXPECT_GE(win.row_table_rows, scr_grid.rows);
    // A table still too short is grown where it is used.
    shrink_table();
    draw();
    EXPECT_GE(win.row_table_rows, win.height);
    EXPECT_EQ(win.rows_valid, 8);
    EXPECT_EQ(row(7), "8");
}
