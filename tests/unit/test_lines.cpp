// Line, indent and cursor operations on the current buffer and window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "file_bytes.h"
#include "buffers/buffer_changed.h"
#include "core/state.h"
#include "display/message.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "modes/cursor_moves.h"
#include "modes/insert.h"
#include "modes/lines.h"
#include "platform/dos/dos.h"
#include "storage/block_file.h"

namespace {

using Lines = std::vector<std::string>;

class LinesTest : public BufferWindowTest {
protected:
    void SetUp() override {
        BufferWindowTest::SetUp();
        nm_state.edit_state = MODE_NORMAL;
        nm_state.resume_insert = 0;
        vis_state.active = 0;
        p_startofline = TRUE;
        insm_state.auto_indent = FALSE;
        rstack_clear();
    }
    void TearDown() override {
        nm_state.edit_state = MODE_NORMAL;
        insm_state.auto_indent = FALSE;
        rstack_clear();
        BufferWindowTest::TearDown();
    }
    // Opens a line below line 1 of text, split at col.
    void open_below(const Lines& text, ColNr col) {
        set_lines(text);
        cursor(1, col);
        EXPECT_EQ(ln_open_line(FORWARD, FALSE, FALSE, 0), OK);
    }
    void expect_cursor(LineNr lnum, ColNr col) {
        EXPECT_EQ(win->cursor.lnum, lnum);
        EXPECT_EQ(win->cursor.col, col);
    }
    std::vector<int> replace_stack() {
        std::vector<int> v;
        for (int c; (c = rstack_pop()) >= 0;) v.insert(v.begin(), c);
        return v;
    }
};

TEST_F(LinesTest, IndentIsMeasuredWithTabstopAndSetWithTabsUnlessExpandtab) {
    EXPECT_EQ(ln_indent_width("\t  x"), 10);
    EXPECT_EQ(ln_indent_width("  \tx"), 8);
    EXPECT_EQ(ln_indent_width("x\t"), 0);

    set_lines({"  foo"});
    cursor(1, 4);
    ln_set_indent(12, TRUE);
    EXPECT_EQ(lines(), Lines{"\t    foo"});
    EXPECT_EQ(win->cursor.col, 5);
    EXPECT_EQ(ln_get_indent(), 12);
    EXPECT_TRUE(buf->changed);

    buf->p_expandtab = TRUE;
    ln_set_indent(12, TRUE);
    EXPECT_EQ(lines(), Lines{"            foo"});
    // Without removing the old indent the new one goes in front of it.
    buf->p_expandtab = FALSE;
    ln_set_indent(8, FALSE);
    EXPECT_EQ(lines(), Lines{"\t            foo"});
    EXPECT_EQ(nm_state.edit_state, MODE_NORMAL);
}

TEST_F(LinesTest, ReplaceModeKeepsWhatItReplacedOnTheStack) {
    set_lines({"ab"});
    cursor(1, 1);
    nm_state.edit_state = MODE_REPLACE;
    ln_ins_char('X');   // over "b"
    ln_ins_char('Y');   // at the end: added
    EXPECT_EQ(lines(), Lines{"aXY"});
    EXPECT_EQ(win->cursor.col, 3);
    EXPECT_EQ(replace_stack(), (std::vector<int>{0, 'b', 0}));

    // Virtual Replace goes by screen columns: a TAB wider than the typed
    // character stays and shrinks.
    set_lines({"a\tb"});
    cursor(1, 1);
    nm_state.edit_state = MODE_VREPLACE;
    ln_ins_char('x');
    EXPECT_EQ(lines(), Lines{"ax\tb"});
    EXPECT_EQ(replace_stack(), (std::vector<int>{0}));
    cursor(1, 0);
    ln_ins_char('y');
    EXPECT_EQ(lines(), Lines{"yx\tb"});
    EXPECT_EQ(replace_stack(), (std::vector<int>{0, 'a'}));

    nm_state.edit_state = MODE_INSERT;
    ln_ins_str("12");
    EXPECT_EQ(lines(), Lines{"y12x\tb"});
    EXPECT_EQ(win->cursor.col, 3);
    EXPECT_TRUE(replace_stack().empty());
}

TEST_F(LinesTest, OpeningLinesWithAutoindent) {
    buf->p_autoindent = TRUE;
    nm_state.edit_state = MODE_INSERT;
    set_lines({"    foo bar"});
    // Split at "bar": the blanks before it go, the indent comes back.
    cursor(1, 7);
    ASSERT_EQ(ln_open_line(FORWARD, FALSE, FALSE, 0), OK);
    EXPECT_EQ(lines(), (Lines{"    foo", "    bar"}));
    EXPECT_EQ(win->cursor.lnum, 2);
    EXPECT_EQ(win->cursor.col, 4);
    EXPECT_FALSE(insm_state.auto_indent);   // text follows the indent

    // A line that only got automatic indent is left empty.
    set_lines({"    foo"});
    cursor(1, 7);
    ln_open_line(FORWARD, FALSE, FALSE, 0);
    EXPECT_TRUE(insm_state.auto_indent);
    EXPECT_EQ(insm_state.auto_indent_end, 4);
    ln_open_line(FORWARD, FALSE, FALSE, 0);
    EXPECT_EQ(lines(), (Lines{"    foo", "", "    "}));
    EXPECT_EQ(win->cursor.lnum, 3);
    EXPECT_EQ(win->cursor.col, 4);

    // From Normal mode ("o" and "O") the cursor line is not split.
    nm_state.edit_state = MODE_NORMAL;
    insm_state.auto_indent = FALSE;
    set_lines({"  x", "y"});
    cursor(1, 1);
    ln_open_line(FORWARD, FALSE, FALSE, 0);
    EXPECT_EQ(lines(), (Lines{"  x", "  ", "y"}));
    EXPECT_EQ(win->cursor.lnum, 2);
    cursor(3, 0);
    ln_open_line(BACKWARD, FALSE, FALSE, 0);
    EXPECT_EQ(lines(), (Lines{"  x", "  ", "", "y"}));
    EXPECT_EQ(win->cursor.lnum, 3);
    EXPECT_EQ(win->cursor.col, 0);

    // Without 'autoindent' the second-line indent is not used either; with
    // it, an unindented line gets it.
    buf->p_autoindent = TRUE;
    insm_state.auto_indent = FALSE;
    set_lines({"x"});
    cursor(1, 0);
    ln_open_line(FORWARD, FALSE, FALSE, 3);
    EXPECT_EQ(lines(), (Lines{"x", "   "}));
}

// The line break in Replace mode keeps what it takes away for Backspace;
// in Virtual Replace mode it replaces the rest of the line and replacing
// goes on over the next line.
TEST_F(LinesTest, OpeningLinesInTheReplaceModes) {
    buf->p_autoindent = TRUE;
    nm_state.edit_state = MODE_REPLACE;
    open_below({"  ab  cd"}, 4);
    EXPECT_EQ(lines(), (Lines{"  ab", "  cd"}));
    expect_cursor(2, 2);
    // The break, the two blanks it dropped, the indent's two columns.
    EXPECT_EQ(replace_stack(), (std::vector<int>{0, ' ', ' ', 0, 0}));

    nm_state.edit_state = MODE_VREPLACE;
    insm_state.auto_indent = FALSE;
    insm_state.vr_line_count = 2;
    insm_state.vr_lines_changed = 1;
    insm_state.start_pos = {1, 3};
    open_below({"  abc", "xyz"}, 3);
    // The indent is typed over "xy".
    EXPECT_EQ(lines(), (Lines{"  a", "  z"}));
    expect_cursor(2, 2);
    EXPECT_EQ(insm_state.vr_lines_changed, 2);
}

TEST_F(LinesTest, DeletingCharactersAndTruncating) {
    set_lines({"abcd"});
    cursor(1, 2);
    EXPECT_EQ(ln_del_chars(5, TRUE), OK);
    EXPECT_EQ(lines(), Lines{"ab"});
    EXPECT_EQ(win->cursor.col, 1);   // on the new last character
    EXPECT_EQ(ln_del_char(FALSE), OK);
    EXPECT_EQ(lines(), Lines{"a"});
    EXPECT_EQ(win->cursor.col, 1);   // not fixed: on the NUL
    EXPECT_EQ(ln_del_char(TRUE), FAIL);

    set_lines({"hello"});
    cursor(1, 3);
    ln_truncate(TRUE);
    EXPECT_EQ(lines(), Lines{"hel"});
    EXPECT_EQ(win->cursor.col, 2);

    cursor(1, 0);
    EXPECT_EQ(ln_char_cursor(), 'h');
    ln_put_char_cursor('j');
    EXPECT_EQ(lines(), Lines{"jel"});
}

TEST_F(LinesTest, DeletingLinesKeepsTheCursorLineNumber) {
    set_lines({"1", "2", "3", "4"});
    cursor(2, 1);
    ln_del_lines(2, FALSE, TRUE);
    EXPECT_EQ(lines(), (Lines{"1", "4"}));
    EXPECT_EQ(win->cursor.lnum, 2);
    EXPECT_EQ(win->cursor.col, 0);
    // More lines than there are: the buffer gets shorter, the cursor goes
    // to the last line.
    ln_del_lines(5, FALSE, TRUE);
    EXPECT_EQ(lines(), Lines{"1"});
    EXPECT_EQ(win->cursor.lnum, 1);
    ln_del_lines(0, FALSE, TRUE);
    EXPECT_EQ(lines(), Lines{"1"});
}

TEST_F(LinesTest, ToScreenColumnStopsWhereTheLineEnds) {
    struct {
        const char* line;
        int wcol;
        int16_t mode;
        int col;
        int reached;
    } cases[] = {
        {"abc", 100, MODE_NORMAL, 2, FALSE},
        {"abc", 100, MODE_INSERT, 3, FALSE},
        {"abc", 1, MODE_NORMAL, 1, TRUE},
        {"\tx", 3, MODE_NORMAL, 0, TRUE},   // inside the TAB
        {"\tx", 8, MODE_NORMAL, 1, TRUE},
        {"abc", COL_END, MODE_NORMAL, 2, FALSE},
        {"", 5, MODE_NORMAL, 0, FALSE},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " to " + std::to_string(c.wcol));
        set_lines({c.line});
        nm_state.edit_state = c.mode;
        cursor(1, 0);
        EXPECT_EQ(ln_to_screen_col(c.wcol), c.reached);
        EXPECT_EQ(win->cursor.col, c.col);
    }
}

TEST_F(LinesTest, BeginningOfLine) {
    set_lines({"   "});
    cursor(1, 0);
    ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL);
    EXPECT_EQ(win->cursor.col, 2);
    ln_begin_line(BOL_NONBLANK);
    EXPECT_EQ(win->cursor.col, 3);
    ln_begin_line(0);
    EXPECT_EQ(win->cursor.col, 0);
    EXPECT_TRUE(win->set_wanted_col);

    // Without 'startofline' the wanted column is kept.
    set_lines({"  abcdef"});
    p_startofline = FALSE;
    win->wanted_col = 5;
    win->set_wanted_col = FALSE;
    ln_begin_line(BOL_IF_SOL);
    EXPECT_EQ(win->cursor.col, 5);
    EXPECT_FALSE(win->set_wanted_col);
    p_startofline = TRUE;
    ln_begin_line(BOL_IF_SOL);
    EXPECT_EQ(win->cursor.col, 2);
}

TEST_F(LinesTest, MovingByLinesAndCharacters) {
    set_lines({"one", "two words", "x", "four"});
    win->wanted_col = 6;
    cursor(3, 0);
    EXPECT_EQ(ln_cursor_up(5, FALSE), OK);
    EXPECT_EQ(win->cursor.lnum, 1);
    EXPECT_EQ(win->cursor.col, 2);
    EXPECT_EQ(ln_cursor_up(1, FALSE), FAIL);
    EXPECT_EQ(win->cursor.lnum, 1);
    EXPECT_EQ(ln_cursor_down(1, FALSE), OK);
    EXPECT_EQ(win->cursor.col, 6);
    EXPECT_EQ(ln_cursor_down(9, FALSE), OK);
    EXPECT_EQ(win->cursor.lnum, 4);
    EXPECT_EQ(ln_cursor_down(1, FALSE), FAIL);
    EXPECT_EQ(ln_cursor_down(0, FALSE), OK);

    cursor(4, 2);
    EXPECT_EQ(ln_step_right(), OK);
    EXPECT_EQ(ln_step_right(), FAIL);   // on the last character
    EXPECT_EQ(win->cursor.col, 3);
    cursor(4, 0);
    EXPECT_EQ(ln_step_left(), FAIL);
}

TEST_F(LinesTest, PositionsStepOverLineEnds) {
    set_lines({"ab", "", "c"});
    Pos p = {1, 1};
    EXPECT_EQ(ln_pos_inc(&p), 1);   // onto the NUL
    EXPECT_EQ(p.col, 2);
    EXPECT_EQ(ln_pos_inc(&p), 1);   // to the next line
    EXPECT_EQ(p.lnum, 2);
    p = {1, 1};
    EXPECT_EQ(ln_pos_inc_line(&p), 1);   // past the NUL at once
    EXPECT_EQ(p.lnum, 2);
    EXPECT_EQ(p.col, 0);
    p = {3, 1};
    EXPECT_EQ(ln_pos_inc(&p), -1);
    EXPECT_EQ(p.col, 1);

    p = {3, 0};
    EXPECT_EQ(ln_pos_dec(&p), 1);
    EXPECT_EQ(p.lnum, 2);
    EXPECT_EQ(ln_pos_dec_line(&p), 0);   // the NUL of "ab", then "b"
    EXPECT_EQ(p.lnum, 1);
    EXPECT_EQ(p.col, 1);
    p = {1, 0};
    EXPECT_EQ(ln_pos_dec(&p), -1);
}

TEST_F(LinesTest, ClampingTheCursor) {
    set_lines({"abc", ""});
    cursor(9, 7);
    ln_clamp_cursor();
    EXPECT_EQ(win->cursor.lnum, 2);
    EXPECT_EQ(win->cursor.col, 0);
    cursor(1, 7);
    ln_clamp_cursor_col();
    EXPECT_EQ(win->cursor.col, 2);
    nm_state.edit_state = MODE_INSERT;
    cursor(1, 7);
    ln_clamp_cursor_col();
    EXPECT_EQ(win->cursor.col, 3);
    cursor(0, 0);
    ln_clamp_cursor_line();
    EXPECT_EQ(win->cursor.lnum, 1);
}

TEST_F(LinesTest, ScreenRowsOfWrappedLines) {
    scr_grid.columns = 10;
    set_lines({std::string(25, 'a'), "", "\tabc"});
    EXPECT_EQ(ln_screen_rows(1), 3);
    EXPECT_EQ(ln_screen_rows(2), 1);
    EXPECT_EQ(ln_screen_rows_upto(1, 12), 2);
    EXPECT_EQ(ln_screen_rows_range(1, 3), 6);
    win->p_number = TRUE;
    EXPECT_EQ(ln_screen_rows(1), 4);
    win->p_number = FALSE;
    // A TAB under the cursor in Normal mode counts to its last cell.
    set_lines({"aaaaaaaa\t"});
    EXPECT_EQ(ln_screen_rows_upto(1, 8), 2);
    nm_state.edit_state = MODE_INSERT;
    EXPECT_EQ(ln_screen_rows_upto(1, 8), 1);
    win->p_wrap = FALSE;
    EXPECT_EQ(ln_screen_rows(1), 1);
    win->height = 1;
    win->p_wrap = TRUE;
    set_lines({std::string(45, 'a')});
    EXPECT_EQ(ln_screen_rows(1), 1);   // no more than the window
}

TEST_F(LinesTest, LeftColumnChangeKeepsTheCursorOnTheScreen) {
    win->p_wrap = FALSE;
    set_lines({std::string(60, 'x') + "\t" + std::string(100, 'y')});
    win->left_col = 50;
    cursor(1, 10);
    EXPECT_TRUE(ln_after_left_col_change());
    EXPECT_EQ(win->cursor.col, 50);
    EXPECT_TRUE(win->set_wanted_col);
    // The last visible column is 129: the cursor goes there.
    cursor(1, 150);
    EXPECT_TRUE(ln_after_left_col_change());
    EXPECT_EQ(win->cursor.col, 129 - 4 + 1);   // the TAB took 4 columns
    // A TAB cut by the left edge: the cursor goes to the next character.
    win->left_col = 62;
    cursor(1, 60);
    EXPECT_TRUE(ln_after_left_col_change());
    EXPECT_EQ(win->cursor.col, 61);
    cursor(1, 70);
    win->set_wanted_col = FALSE;
    EXPECT_FALSE(ln_after_left_col_change());
    EXPECT_FALSE(win->set_wanted_col);
}

TEST_F(LinesTest, ReadingANumberForAPrompt) {
    // (Keys come through the stuff buffer here: no typing is needed.)
    stuff_string("12");
    stuff_key(KEY_BS);
    stuff_string("x3\r");
    int32_t n = 0;
    messages_of([&] { n = key_get_number(FALSE); });
    EXPECT_EQ(n, 13);
    EXPECT_EQ(input_state.mapping_off, 0);
    stuff_string(":");
    messages_of([&] { n = key_get_number(TRUE); });
    EXPECT_EQ(n, 0);
    EXPECT_EQ(key_get(), ':');   // given back for the command line
    stuff_string(":5\r");
    messages_of([&] { n = key_get_number(FALSE); });
    EXPECT_EQ(n, 5);
}

// The buffer's changed flag, the swap file it brings and the read-only
// warning.
class ChangedTest : public LinesTest {
protected:
    void SetUp() override {
        open_buffer(TRUE);
        nm_state.edit_state = MODE_NORMAL;
    }
    std::string swap_file() {
        char host[DOS_PATH_MAX];
        if (!buf->store.block_file->file_name || !dos_host_path(buf->store.block_file->file_name, host, sizeof host))
            return "";
        return read_file(host);
    }
};

TEST_F(ChangedTest, TheFirstChangeOpensTheSwapFileAndMarksItModified) {
    ASSERT_LT(buf->store.block_file->handle, 0);
    buffer_set_changed();
    EXPECT_TRUE(buf->changed);
    ASSERT_GE(buf->store.block_file->handle, 0);
    std::string swap = swap_file();
    ASSERT_GT(swap.size(), 1007u);
    EXPECT_EQ((uint8_t)swap[1007], 0x55);

    buffer_set_unchanged(buf, FALSE);
    EXPECT_FALSE(buf->changed);
    EXPECT_EQ((uint8_t)swap_file()[1007], 0);
}

TEST_F(ChangedTest, ChangingAReadonlyBufferWarnsOnce) {
    buf->p_readonly = TRUE;
    EXPECT_EQ(messages_of([] { buffer_set_changed(); }), "Warning: Changing a readonly file\n");
    buffer_set_unchanged(buf, FALSE);
    EXPECT_EQ(messages_of([] { buffer_set_changed(); }), "");
    EXPECT_TRUE(buf->changed);
}

}  // namespace
