// The Normal-mode command cycle fed with keys: counts, registers, the
// pending operator, the operator table, and the commands that cannot be
// done, which beep and change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core/state.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "modes/registers.h"
#include "option_text.h"
#include "typed_keys.h"

namespace {

using Lines = std::vector<std::string>;

class NormalTest : public TypedKeysTest {
protected:
    void SetUp() override {
        TypedKeysTest::SetUp();
        vis_state.last_mode = 0;
        nm_state.operator_count = 0;
    }
    void TearDown() override {
        vis_state.active = FALSE;
        TypedKeysTest::TearDown();
    }
    // Executes the keys as Normal-mode commands; the number of beeps.
    int type(const char* keys) {
        stuff_string(keys);
        int beeps = scr_state.beep_count;
        // Messages such as "6 lines yanked" go to standard error here.
        testing::internal::CaptureStderr();
        for (int guard = 0; !stuff_is_empty() && guard < 100; ++guard) nm_command(&oa);
        testing::internal::GetCapturedStderr();
        return scr_state.beep_count - beeps;
    }
};

TEST_F(NormalTest, CountsMultiplyAcrossTheOperatorAndRegisterPrefix) {
    set_lines({"a b c d e f g h"});
    EXPECT_EQ(type("2d3w"), 0);
    EXPECT_EQ(lines(), Lines{"g h"});

    set_lines({"1", "2", "3", "4", "5", "6", "7"});
    win->cursor = {1, 0};
    // The count before the register prefix stays in force: 2 x 3 lines.
    EXPECT_EQ(type("2\"a3yy"), 0);
    reg_select('a', FALSE);
    EXPECT_EQ(reg_state.current->op_lines, 6);
    // After the command the register name is forgotten.
    EXPECT_EQ(oa.reg_name, 0);
}

TEST_F(NormalTest, AnOverflowingCountStopsAtTheLargest) {
    set_lines({"abc"});
    EXPECT_EQ(type("12345678901234x"), 0);
    EXPECT_EQ(lines(), Lines{""});
}

TEST_F(NormalTest, TheOperatorStaysPendingUntilItsMotion) {
    set_lines({"one two"});
    type("d");
    EXPECT_EQ(oa.op_kind, OPR_DELETE);
    EXPECT_EQ(lines(), Lines{"one two"});
    type("w");
    EXPECT_EQ(oa.op_kind, OPR_NONE);
    EXPECT_EQ(lines(), Lines{"two"});
    // "g" operators are looked up by their key pair.
    type("gU");
    EXPECT_EQ(oa.op_kind, OPR_UPPER);
    type("U");
    EXPECT_EQ(lines(), Lines{"TWO"});
}

TEST_F(NormalTest, OperatorTableKeysAndLinewiseFlags) {
    EXPECT_EQ(nm_op_from_keys('d', 0), OPR_DELETE);
    EXPECT_EQ(nm_op_from_keys('g', 'q'), OPR_FORMAT);
    EXPECT_EQ(nm_op_from_keys('g', '?'), OPR_ROT13);
    EXPECT_EQ(nm_op_from_keys('r', 0), OPR_REPLACE);
    EXPECT_EQ(nm_op_from_keys('~', 0), OPR_CASE_SWAP);
    EXPECT_EQ(nm_op_from_keys('x', 0), OPR_NONE);
    EXPECT_TRUE(nm_op_is_linewise(OPR_SHIFT_LEFT));
    EXPECT_TRUE(nm_op_is_linewise(OPR_EX_RANGE));
    EXPECT_FALSE(nm_op_is_linewise(OPR_YANK));
    EXPECT_EQ(nm_op_key1(OPR_JOIN_NOSPACE), 'g');
    EXPECT_EQ(nm_op_key2(OPR_JOIN_NOSPACE), 'J');
}

TEST_F(NormalTest, CommandsThatCannotBeDoneBeepAndChangeNothing) {
    struct Case {
        const char* keys;
        Pos cursor;
        int beeps;
    };
    const Lines text = {"one (two)", "three"};
    const std::vector<Case> cases = {
        {"h", {1, 0}, 1},          // column 0
        {"l", {1, 8}, 1},          // the last character
        {"k", {1, 0}, 1},
        {"dj", {2, 0}, 1},         // past the last line
        {"w", {2, 4}, 1},          // the end of the buffer
        {"fz", {1, 0}, 1},
        {"%", {2, 0}, 1},          // no bracket
        {"\x1b", {1, 0}, 1},       // nothing to cancel
        {"3\x1b", {1, 0}, 0},      // a count: only cancelled
        {"d\x1b", {1, 0}, 0},      // an operator: only cancelled
        {"dy", {1, 0}, 1},         // another operator
        {"dx", {1, 0}, 1},         // a command that takes no operator
        {"dh", {1, 0}, 0},         // with an operator h does not beep
        {"\"!", {1, 0}, 1},        // no such register
        {"gX", {1, 0}, 1},
        {"zq", {1, 0}, 1},
        {"Zx", {1, 0}, 1},
        {"\x11", {1, 0}, 1},       // no command on the key
        {"19rx", {1, 0}, 1},        // fewer characters than the count
        {"G3J", {1, 0}, 1},
        {"yiw", {1, 0}, 1},        // no text objects
        {"3v", {1, 0}, 1},         // no previous Visual area
        {"\x1c" "x", {1, 0}, 1},   // CTRL-\ with anything but CTRL-N
        {"101%", {1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        set_lines(text);
        win->cursor = c.cursor;
        nm_clear_op(&oa);
        EXPECT_EQ(type(c.keys), c.beeps);
        EXPECT_EQ(lines(), text);
        EXPECT_EQ(oa.op_kind, OPR_NONE);
    }
}

TEST_F(NormalTest, VisualModeStartsSwitchesAndEnds) {
    set_lines({"abc", "def"});
    type("v");
    EXPECT_TRUE(vis_state.active);
    EXPECT_EQ(vis_state.kind, 'v');
    type("V");
    EXPECT_TRUE(vis_state.active);
    EXPECT_EQ(vis_state.kind, 'V');
    EXPECT_EQ(nm_effective_mode(), MODE_VISUAL);
    type("V");
    EXPECT_FALSE(vis_state.active);
    // The area is kept for "gv".
    EXPECT_EQ(buf->visual_mode, 'V');
    type("lvl\x1b");
    EXPECT_FALSE(vis_state.active);
    EXPECT_EQ(buf->visual_start.col, 1);
    EXPECT_EQ(buf->visual_end.col, 2);
    type("gvd");
    EXPECT_EQ(lines(), (Lines{"a", "def"}));
    // The size of that area is the size of "1v".
    EXPECT_EQ(vis_state.last_mode, 'v');
    EXPECT_EQ(vis_state.last_cols, 2);
    EXPECT_EQ(vis_state.last_lines, 1);
}

TEST_F(NormalTest, TheExCommandOfAnOperatorNamesItsRange) {
    set_lines({"1", "2", "3", "4", "5"});
    struct Case {
        LineNr cursor;
        const char* keys;
        const char* stuffed;
    };
    const std::vector<Case> cases = {
        {2, "!j", ":.,.+1!"},
        {2, "!k", ":.,.+1!"},       // the cursor goes to the start
        {3, "!G", ":.,$!"},
        {2, "!!", ":.!"},
        {2, "v:", ":'<,'>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        win->cursor = {c.cursor, 0};
        stuff_string(c.keys);
        // The operator and its motion; the Ex line stays stuffed.
        nm_command(&oa);
        nm_command(&oa);
        std::string stuffed;
        for (int ch; (ch = stuff_read(TRUE)) != 0;) stuffed += (char)ch;
        EXPECT_EQ(stuffed, c.stuffed);
    }
    set_option_text("equalprg", "");
    win->cursor = {1, 0};
    stuff_string("=j");
    nm_command(&oa);
    nm_command(&oa);
    std::string stuffed;
    for (int ch; (ch = stuff_read(TRUE)) != 0;) stuffed += (char)ch;
    EXPECT_EQ(stuffed, ":.,.+1!indent\n");
}

}  // namespace
