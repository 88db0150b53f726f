// Mouse keys in Normal and Visual mode, fed as the key reader delivers them
// (modifiers, the key, the cell of the event): positioning, Visual areas
// made by dragging and by repeated clicks, the right button extending an
// area, the middle-button put, scrolling and status lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/selection.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/mouse.h"
#include "modes/normal.h"
#include "modes/register_clip.h"
#include "modes/registers.h"
#include "option_text.h"
#include "options/option.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "search/search.h"
#include "typed_keys.h"
#include "util/memory.h"

namespace {

using Lines = std::vector<std::string>;

class MouseTest : public TypedKeysTest {
protected:
    int16_t saved_clip = 0;
    void SetUp() override {
        TypedKeysTest::SetUp();
        set_option_text("mouse", "a");
        set_option_text("mousemodel", "extend");
        // Without a clipboard the middle button puts the unnamed register.
        saved_clip = clip_state.clip_usable;
        clip_state.clip_usable = FALSE;
        // Every test starts with a fresh press.
        release(0, 0);
        vis_state.active = FALSE;
        nm_clear_op(&oa);
    }
    void TearDown() override {
        vis_state.active = FALSE;
        clip_state.clip_usable = saved_clip;
        // Shift-clicks search: the pattern is not left to other tests.
        search_free_patterns();
        TypedKeysTest::TearDown();
    }
    // Runs the keys as Normal-mode commands.
    void run(const std::string& keys) {
        stuff_string(keys.c_str());
        testing::internal::CaptureStderr();
        for (int guard = 0; !stuff_is_empty() && guard < 100; ++guard) nm_command(&oa);
        testing::internal::GetCapturedStderr();
    }
    // One mouse key at a screen cell, with modifiers.
    void mouse(int key, int row, int col, int mods = 0) {
        mouse_screen_row = (int16_t)row;
        mouse_screen_col = (int16_t)col;
        std::string keys;
        if (mods) keys += {(char)KEY_LEAD, (char)KEY_SUB_MODIFIER, (char)mods};
        keys += {(char)KEY_LEAD, (char)KEY_B1(key), (char)KEY_B2(key)};
        run(keys);
    }
    void click(int row, int col, int mods = 0) { mouse(KEY_LEFTMOUSE, row, col, mods); }
    void drag(int row, int col) { mouse(KEY_LEFTDRAG, row, col); }
    void release(int row, int col) { mouse(KEY_LEFTRELEASE, row, col); }
    Pos cur() { return win->cursor; }
};

#define EXPECT_POS(p, l, c)              \
    do {                                 \
        EXPECT_EQ((p).lnum, (LineNr)(l)); \
        EXPECT_EQ((p).col, (ColNr)(c));   \
    } while (0)

TEST_F(MouseTest, APressPutsTheCursorOnTheCharacterOfTheCell) {
    set_lines({"one", "two\tx", "three", "four"});
    click(1, 8);
    EXPECT_POS(cur(), 2, 4);     // the x after the TAB
    EXPECT_FALSE(mouse_state.beyond_line_end);
    click(2, 30);                // beyond the end: the last character
    EXPECT_POS(cur(), 3, 4);
    EXPECT_TRUE(mouse_state.beyond_line_end);
    click(10, 1);                // below the last line: the last line
    EXPECT_POS(cur(), 4, 1);
    EXPECT_TRUE(mouse_state.below_last_line);
    win->p_number = TRUE;        // the line numbers take 8 columns
    click(0, 10);
    EXPECT_POS(cur(), 1, 2);
    win->p_number = FALSE;
    EXPECT_FALSE(vis_state.active);
}

TEST_F(MouseTest, DraggingMakesACharacterwiseAreaAndAPressEndsIt) {
    set_lines({"alpha beta", "gamma delta", "epsilon"});
    // A drag without a press does nothing.
    drag(1, 3);
    EXPECT_POS(cur(), 1, 0);
    EXPECT_FALSE(vis_state.active);

    click(0, 2);
    drag(0, 4);
    drag(1, 3);
    EXPECT_TRUE(vis_state.active);
    EXPECT_EQ(vis_state.kind, 'v');
    EXPECT_POS(vis_state.anchor, 1, 2);
    EXPECT_POS(cur(), 2, 3);
    release(1, 5);
    EXPECT_POS(cur(), 2, 5);
    // After the release further drags do nothing.
    drag(2, 1);
    EXPECT_POS(cur(), 2, 5);
    // The area is there to operate on.
    run("y");
    reg_select(0, FALSE);
    ASSERT_EQ(reg_state.current->op_lines, 2);
    EXPECT_STREQ(reg_state.current->lines[0], "pha beta");
    EXPECT_STREQ(reg_state.current->lines[1], "gamma ");

    click(0, 0);
    drag(0, 3);
    EXPECT_TRUE(vis_state.active);
    release(0, 3);
    click(2, 2);                 // a press in Visual mode ends it
    EXPECT_FALSE(vis_state.active);
    EXPECT_POS(cur(), 3, 2);
}

TEST_F(MouseTest, RepeatedClicksSelectWordsLinesAndBlocks) {
    set_lines({"foo_bar+= x", "second line"});
    struct Case {
        int col, mods;
        int kind;
        int anchor, cursor;
    } cases[] = {
        {5, MOD_CLICK2, 'v', 0, 6},   // the keyword with its underscore, not the "+"
        {8, MOD_CLICK2, 'v', 7, 8},   // the operator characters together
        {9, MOD_CLICK2, 'v', 9, 9},   // one blank
        {2, MOD_CLICK3, 'V', 2, 2},
        {2, MOD_CLICK4, 0x16, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        vis_state.active = FALSE;
        click(0, c.col);
        click(0, c.col, c.mods);
        EXPECT_TRUE(vis_state.active);
        EXPECT_EQ(vis_state.kind, c.kind);
        EXPECT_POS(vis_state.anchor, 1, c.anchor);
        EXPECT_POS(cur(), 1, c.cursor);
        release(0, c.col);
    }
    // With a modifier held a double click is ignored.
    vis_state.active = FALSE;
    click(1, 0);
    click(1, 0, MOD_CLICK2 | MOD_SHIFT);
    EXPECT_FALSE(vis_state.active);
}

// With 'encoding' "utf-8" a double click takes the words of every script
// and its ends are whole characters, also a wide one clicked on its right
// half.
TEST_F(MouseTest, DoubleClicksTakeWholeCharactersOfUtf8Words) {
    std::string enc = "encoding=utf-8";
    ASSERT_EQ(opt_set_command(enc.data(), FALSE), OK);
    set_lines({"h\xc3\xa9llo w\xc3\xb6rld \xe4\xb8\xad\xe6\x96\x87 \xe2\x82\xac\xe2\x82\xac"});
    struct Case {
        int col;
        int anchor, cursor;
    } cases[] = {
        {3, 0, 5},     // "hello" with e acute: from h to o
        {7, 7, 12},    // o umlaut: from w to the d
        {13, 14, 17},  // the right half of the first CJK character
        {17, 21, 24},  // two euro signs, each of three bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        vis_state.active = FALSE;
        click(0, c.col);
        click(0, c.col, MOD_CLICK2);
        EXPECT_TRUE(vis_state.active);
        EXPECT_POS(vis_state.anchor, 1, c.anchor);
        EXPECT_POS(cur(), 1, c.cursor);
        release(0, c.col);
    }
    vis_state.active = FALSE;
    enc = "encoding=latin1";
    opt_set_command(enc.data(), FALSE);
}

TEST_F(MouseTest, ARightPressMovesTheNearerEndOfTheArea) {
    std::vector<std::string> text;
    for (int i = 1; i <= 12; ++i) text.push_back("line number " + std::to_string(i));
    set_lines(text);
    struct Case {
        int row, col;
        LineNr anchor_line;
    } cases[] = {
        {6, 4, 3},    // line 7: nearer the end, the start stays
        {4, 4, 9},    // line 5: nearer the start, the end stays
        {5, 8, 3},    // line 6, the middle: by the column, right of the middle
        {5, 1, 9},    // ... left of it
        {0, 0, 9},    // before the area
        {10, 0, 3},   // after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        win->cursor = {3, 4};
        run("v6j");
        ASSERT_TRUE(vis_state.active);
        mouse(KEY_RIGHTMOUSE, c.row, c.col);
        EXPECT_TRUE(vis_state.active);
        EXPECT_EQ(vis_state.anchor.lnum, c.anchor_line);
        EXPECT_POS(cur(), c.row + 1, c.col);
        mouse(KEY_RIGHTRELEASE, c.row, c.col);
        run("\x1b");
    }
    // Outside Visual mode the right button starts an area from the cursor.
    win->cursor = {2, 0};
    mouse(KEY_RIGHTMOUSE, 3, 2);
    EXPECT_TRUE(vis_state.active);
    EXPECT_POS(vis_state.anchor, 2, 0);
    EXPECT_POS(cur(), 4, 2);
}

TEST_F(MouseTest, TheMiddleButtonPutsAtTheMouse) {
    set_lines({"aaa", "bbb", "ccc"});
    run("yy");                   // "aaa" linewise in the unnamed register
    // On a line: before it.
    mouse(KEY_MIDDLEMOUSE, 1, 1);
    EXPECT_EQ(lines(), (Lines{"aaa", "aaa", "bbb", "ccc"}));
    // Below the last line: after the last line.
    mouse(KEY_MIDDLEMOUSE, 10, 0);
    EXPECT_EQ(lines(), (Lines{"aaa", "aaa", "bbb", "ccc", "aaa"}));
    // "." repeats it as a put.
    win->cursor = {1, 0};
    run(".");
    EXPECT_EQ(lines(), (Lines{"aaa", "aaa", "aaa", "bbb", "ccc", "aaa"}));

    // In Visual mode the area is yanked and put where the mouse is.
    set_lines({"one two", "three"});
    win->cursor = {1, 0};
    run("vll");
    mouse(KEY_MIDDLEMOUSE, 1, 5);
    EXPECT_FALSE(vis_state.active);
    EXPECT_EQ(lines(), (Lines{"one two", "threeone"}));
}

TEST_F(MouseTest, AnOperatorTakesTheClickAsItsMotion) {
    set_lines({"one two three"});
    run("d");
    click(0, 8);
    EXPECT_EQ(lines(), Lines{"three"});
    EXPECT_EQ(oa.op_kind, OPR_NONE);
    // The release of that press is ignored.
    release(0, 2);
    EXPECT_POS(cur(), 1, 0);
}

TEST_F(MouseTest, DraggingOutsideTheWindowScrolls) {
    std::vector<std::string> text;
    for (int i = 1; i <= 100; ++i) text.push_back("l" + std::to_string(i));
    set_lines(text);
    win->top_line = 50;
    click(5, 0);
    EXPECT_POS(cur(), 55, 0);
    drag(-1, 0);                 // just above: one line
    EXPECT_EQ(win->top_line, 49);
    EXPECT_POS(cur(), 49, 0);
    drag(-4, 0);                 // further: more lines
    EXPECT_LT(win->top_line, 48);
    LineNr top = win->top_line;
    drag(win->height, 0);        // below the window: the other way
    EXPECT_GT(win->top_line, top);
    EXPECT_EQ(cur().lnum, win->top_line + win->height - 1);
    EXPECT_TRUE(vis_state.active);
    release(win->height, 0);
}

TEST_F(MouseTest, ModifiersAndMouseOptions) {
    set_lines({"word other word"});
    click(0, 7);
    // A drag with Shift held does nothing.
    mouse(KEY_LEFTDRAG, 0, 1, MOD_SHIFT);
    EXPECT_POS(cur(), 1, 7);
    // Alt: ignored.
    click(0, 2, MOD_ALT);
    EXPECT_POS(cur(), 1, 7);
    // Without "n" in 'mouse' Normal mode ignores the mouse.
    set_option_text("mouse", "v");
    click(0, 0);
    EXPECT_POS(cur(), 1, 7);
    set_option_text("mouse", "a");
    // 'mousemodel' "popup": a right press does nothing.
    set_option_text("mousemodel", "popup");
    mouse(KEY_RIGHTMOUSE, 0, 1);
    EXPECT_POS(cur(), 1, 7);
    EXPECT_FALSE(vis_state.active);
}

TEST_F(MouseTest, ShiftClickSearchesTheWordUnderTheClick) {
    set_lines({"word other word"});
    // The search command is stuffed and runs as the next command.
    click(0, 1, MOD_SHIFT);
    EXPECT_POS(cur(), 1, 11);
}

TEST_F(MouseTest, APressOnAStatusLineEntersThatWindowAndADragMovesIt) {
    set_lines({"a", "b", "c", "d", "e", "f", "g", "h"});
    // A second window on the same buffer below the first.
    win->height = 5;
    win->status_height = 1;
    Window* lower = (Window*)calloc(1, sizeof(Window));
    lower->buffer = buf;
    lower->p_wrap = TRUE;
    lower->win_row = 6;
    lower->height = 10;
    lower->status_height = 1;
    lower->top_line = 4;
    lower->cursor = {6, 0};
    win->next = lower;
    lower->prev = win;
    last_window = lower;

    click(8, 0);                 // in the lower window
    EXPECT_EQ(cur_window, lower);
    EXPECT_POS(lower->cursor, 6, 0);
    click(5, 3);                 // the upper window's status line
    EXPECT_EQ(cur_window, win);
    EXPECT_POS(win->cursor, 1, 0);
    // Three rows down; they come first from the rows this hand-made layout
    // leaves above the command line, then from the window below.
    drag(8, 3);
    EXPECT_EQ(win->height, 8);
    EXPECT_EQ(lower->win_row, 9);
    drag(3, 3);
    EXPECT_EQ(win->height, 3);
    EXPECT_EQ(lower->win_row, 4);
    release(3, 3);
    EXPECT_FALSE(vis_state.active);

    cur_window = win;
    win->next = nullptr;
    last_window = win;
    // The screen update gave the hand-made window its row tables.
    mem_free(lower->row_line);
    mem_free(lower->row_count);
    free(lower);
}

TEST_F(MouseTest, AClickInInsertModeMovesWhereTypingGoesOn) {
    set_lines({"one", "two"});
    mouse_screen_row = 1;
    mouse_screen_col = 1;
    std::string keys = "iX";
    keys += {(char)KEY_LEAD, (char)KEY_B1(KEY_LEFTMOUSE), (char)KEY_B2(KEY_LEFTMOUSE)};
    keys += "Y\x1b";
    run(keys);
    EXPECT_EQ(std::string(ml_get_line(1)), "Xone");
    EXPECT_EQ(std::string(ml_get_line(2)), "tYwo");
    // "." repeats only what was typed after the click.
    run("0.");
    EXPECT_EQ(std::string(ml_get_line(2)), "YtYwo");
}

TEST_F(MouseTest, BracketAndTheMiddleButtonPutWithTheIndentOfTheLine) {
    set_lines({"    one", "two"});
    win->cursor = {2, 0};
    run("yy");
    // "]" puts after the line under the mouse, with that line's indent.
    std::string keys = "]";
    mouse_screen_row = 0;
    mouse_screen_col = 5;
    keys += {(char)KEY_LEAD, (char)KEY_B1(KEY_MIDDLEMOUSE), (char)KEY_B2(KEY_MIDDLEMOUSE)};
    run(keys);
    EXPECT_EQ(lines(), (Lines{"    one", "    two", "two"}));
}

TEST_F(MouseTest, TheVisualAreaFollowsToRegisterStarWithAutoselect) {
    set_lines({"alpha beta", "gamma"});
    clip_state.clip_usable = TRUE;
    set_option_text("clipboard", "autoselect");
    ASSERT_TRUE(clip_autoselect());
    run("wvl");
    clip_update_visual();
    char* text;
    int32_t n;
    ASSERT_EQ(reg_clip_text(&text, &n), MOTION_CHAR);
    EXPECT_EQ(std::string(text, (size_t)n), "be");
    mem_free(text);
    EXPECT_TRUE(vis_state.active);     // the area stays
    EXPECT_POS(cur(), 1, 7);
    // An unchanged area is not handed over again; a "." of a Visual
    // operator is never.
    reg_clip_free();
    clip_update_visual();
    EXPECT_EQ(reg_clip_text(&text, &n), -1);
    run("j");
    vis_state.repeat_busy = TRUE;
    clip_update_visual();
    vis_state.repeat_busy = FALSE;
    EXPECT_EQ(reg_clip_text(&text, &n), -1);
    clip_update_visual();
    ASSERT_EQ(reg_clip_text(&text, &n), MOTION_CHAR);
    EXPECT_EQ(std::string(text, (size_t)n), "beta\r\ngamma");
    mem_free(text);
}

// Without automatic selection the Visual area is the system's selection
// (X11's PRIMARY) by itself; register "*", the change marks, the area for
// "gv" and what "." repeats stay as they were.
TEST_F(MouseTest, TheVisualAreaIsTheSystemsSelectionWithoutAutoselect) {
    setenv("KEZ_HOST", "headless", 1);
    host_select();
    headless_reset();
    headless_keep_selection(TRUE);
    clip_state.clip_usable = TRUE;
    set_option_text("clipboard", "");
    set_option_text("cpoptions", "y");  // a yank would be repeated by "."
    ASSERT_FALSE(clip_autoselect());

    set_lines({"alpha beta", "gamma", "delta"});
    run("x");  // what "." repeats
    reg_clip_store(MOTION_CHAR, "kept", 4);
    Pos change_start = buf->change_start, change_end = buf->change_end;
    struct Case {
        const char* keys;
        const char* selection;
    } cases[] = {
        {"wvl", "be"},
        {"wvlj", "beta\r\ngamma\r\n"},  // the cursor is past the end of "gamma"
        {"Vj", "lpha beta\r\ngamma\r\n"},
        {"l\x16jl", "ph\r\nam\r\n"},
        {"$vj", "a\r\ngamma\r\n"},
    };
    for (const Case& c : cases) {
        run(std::string("gg0") + c.keys);
        clip_follow_visual();
        EXPECT_EQ(std::string(headless_selection()), c.selection) << c.keys;
        EXPECT_TRUE(vis_state.active) << c.keys;
        char* text;
        int32_t n;
        ASSERT_EQ(reg_clip_text(&text, &n), MOTION_CHAR);
        EXPECT_EQ(std::string(text, (size_t)n), "kept");
        mem_free(text);
        EXPECT_POS(buf->change_start, change_start.lnum, change_start.col);
        EXPECT_POS(buf->change_end, change_end.lnum, change_end.col);
        run("\x1b");
    }
    // The area is given again after it changed, not while it stays.
    run("gg0wvl");
    clip_follow_visual();
    headless_keep_selection(TRUE);
    clip_follow_visual();
    EXPECT_EQ(std::string(headless_selection()), "");
    run("l");
    clip_follow_visual();
    EXPECT_EQ(std::string(headless_selection()), "bet");
    run("\x1b");
    run("gg0.");
    EXPECT_EQ(lines(), (Lines{"pha beta", "gamma", "delta"}));

    headless_reset();
}

// The selection is taken as the area changes, but its text is made only
// when it is wanted (another program asks, or Visual mode ends), so that
// moving over a large area does not copy it at every step. Ending Visual
// mode with an operator makes it from the area before the operator, which
// then works on the same area as without the selection.
TEST_F(MouseTest, TheSelectionsTextIsMadeWhenItIsWanted) {
    setenv("KEZ_HOST", "headless", 1);
    host_select();
    headless_reset();
    clip_state.clip_usable = TRUE;
    set_option_text("clipboard", "");
    const Lines text = {"alpha beta", "gamma", "delta", "epsilon"};

    headless_keep_selection(TRUE);
    set_lines(text);
    run("ggV");
    for (const char* move : {"j", "j", "j", "k"}) {
        run(move);
        clip_follow_visual();
    }
    EXPECT_EQ(headless_selection_puts(), 0);
    EXPECT_EQ(std::string(headless_selection()), "alpha beta\r\ngamma\r\ndelta\r\n");
    EXPECT_EQ(headless_selection_puts(), 1);
    run("\x1b");
    EXPECT_EQ(headless_selection_puts(), 1);  // made already: not again

    struct Case {
        const char* selection_option;
        const char* keys;      // the area, then an operator after the update
        const char* selected;  // what the selection holds after the operator
    } cases[] = {
        {"inclusive", "gg0wvlj|d", "beta\r\ngamma\r\n"},
        {"exclusive", "gg0wvlj|d", "beta\r\ngamma"},
        {"exclusive", "gg0jllvk|d", "pha beta\r\nga"},  // the anchor is the later end
        {"exclusive", "gg0wvlh|d", "b"},
        {"inclusive", "ggVj|>", "alpha beta\r\ngamma\r\n"},
    };
    for (const Case& c : cases) {
        set_option_text("selection", c.selection_option);
        std::string keys = c.keys;
        size_t at = keys.find('|');
        std::string area = at == std::string::npos ? keys.substr(0, keys.size() - 1) : keys.substr(0, at);
        std::string op = at == std::string::npos ? keys.substr(keys.size() - 1) : keys.substr(at + 1);

        // Without a selection of the system.
        headless_keep_selection(FALSE);
        set_lines(text);
        run(area);
        run(op);
        Lines expected = lines();

        headless_keep_selection(TRUE);
        set_lines(text);
        run(area);
        clip_follow_visual();
        EXPECT_EQ(headless_selection_puts(), 0) << c.keys;
        run(op);
        EXPECT_EQ(headless_selection_puts(), 1) << c.keys;
        EXPECT_EQ(std::string(headless_selection()), c.selected) << c.selection_option << " " << c.keys;
        EXPECT_EQ(lines(), expected) << c.selection_option << " " << c.keys;
    }
    headless_reset();
}

// Insert mode hands its mouse keys to nm_mouse without an operator.
TEST_F(MouseTest, InInsertModeAClickMovesAndTheMiddleButtonInsertsAtTheCursor) {
    set_lines({"abc", "def"});
    run("ye");                   // "abc" characterwise
    nm_state.edit_state = MODE_INSERT;
    input_state.key_modifiers = 0;
    mouse_screen_row = 1;
    mouse_screen_col = 1;
    EXPECT_TRUE(nm_mouse(nullptr, KEY_LEFTMOUSE, -1, 1, FALSE));
    EXPECT_POS(cur(), 2, 1);
    nm_mouse(nullptr, KEY_LEFTRELEASE, -1, 1, FALSE);
    // The middle button inserts at the cursor, not where the mouse is.
    mouse_screen_row = 0;
    mouse_screen_col = 0;
    EXPECT_FALSE(nm_mouse(nullptr, KEY_MIDDLEMOUSE, -1, 1, FALSE));
    EXPECT_EQ(lines(), (Lines{"abc", "dabcef"}));
    EXPECT_EQ(cur().lnum, 2);
    nm_state.edit_state = MODE_NORMAL;
}

}  // namespace
