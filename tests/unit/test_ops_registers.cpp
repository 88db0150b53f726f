// Operators and registers: which registers a delete or yank fills, appending,
// the put commands (characterwise, linewise, blockwise with tabs), joining,
// CTRL-A / CTRL-X and the clipboard register's conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "core/option_vars.h"
#include "core/state.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "modes/register_clip.h"
#include "modes/registers.h"
#include "modes/registers_private.h"
#include "option_text.h"
#include "platform/win16/kernel.h"
#include "util/memory.h"

namespace {

using Lines = std::vector<std::string>;

// The lines of the register a name selects for reading, with its type.
struct RegisterText {
    // The register's lines in order, as many as its op_lines count; empty when the register has no
    // line array.
    Lines lines;
    // One of MOTION_CHAR, MOTION_LINE or MOTION_BLOCK, as copied from the register's type.
    int type;
    // Both the text and the kind must match, so a characterwise "abc" and a linewise "abc" compare
    // unequal in the EXPECT_EQ checks.
    bool operator==(const RegisterText& o) const { return lines == o.lines && type == o.type; }
};

// Lets gtest print a failing RegisterText as "type <n>:" followed by each line in brackets, so a
// stray empty line or trailing blank shows up.
std::ostream& operator<<(std::ostream& os, const RegisterText& r) {
    os << "type " << r.type << ":";
    for (auto& l : r.lines) os << " [" << l << "]";
    return os;
}

class OpsTest : public BufferWindowTest {
protected:
    // Each test starts with every register empty, in Normal mode and with no Insert mode to
    // resume. 'report' is 2, so only changes of three or more lines print a message. 'cpoptions'
    // and 'nrformats' get known values because the join, put and CTRL-A results below depend on
    // them.
    void SetUp() override {
        BufferWindowTest::SetUp();
        reg_clear_all();
        nm_state.edit_state = MODE_NORMAL;
        nm_state.resume_insert = 0;
        p_report = 2;
        p_joinspaces = TRUE;
        set_option_text("cpoptions", "aABceFs");
        set_option_text("nrformats", "octal,hex");
    }
    void TearDown() override {
        // Registers are emptied before the base fixture takes the buffer down, so no test sees
        // another's registers.
        reg_clear_all();
        BufferWindowTest::TearDown();
    }
    // Reads through the selection mechanism that the put commands use: reg_select leaves
    // reg_state.current pointing at the chosen register, so calling reg() also changes the current
    // selection. A name of 0 reads the unnamed register.
    RegisterText reg(int name) {
        reg_select(name, FALSE);
        RegisterText r{{}, reg_state.current->type};
        // A register that was never filled has no line array; the null check gives an empty list
        // with the stored type.
        for (int32_t i = 0; reg_state.current->lines && i < reg_state.current->op_lines; ++i) r.lines.push_back(reg_state.current->lines[i]);
        return r;
    }
    OperatorArgs chars(int op, Pos a, Pos b, int inclusive, int name = 0) {
        OperatorArgs oa;
        // Zeroing first leaves every field the helpers do not set (count, flags and so on) at 0.
        memset(&oa, 0, sizeof oa);
        oa.op_kind = (int16_t)op;
        oa.reg_name = (int16_t)name;
        oa.motion_kind = MOTION_CHAR;
        oa.inclusive = (int16_t)inclusive;
        oa.start = a;
        oa.end = b;
        oa.op_lines = b.lnum - a.lnum + 1;
        // The cursor is put on the start position as well, since the operators are checked for
        // where they leave it.
        win->cursor = a;
        return oa;
    }
    OperatorArgs lines_op(int op, LineNr a, LineNr b, int name = 0) {
        // Linewise from line a to line b. The columns are 0, and the helper sets the range
        // exclusive.
        OperatorArgs oa = chars(op, Pos{a, 0}, Pos{b, 0}, FALSE, name);
        oa.motion_kind = MOTION_LINE;
        return oa;
    }
    OperatorArgs block(int op, LineNr a, LineNr b, int left, int right, int name = 0) {
        // Blockwise over lines a to b and the screen columns left to right, both inclusive; these
        // are the columns that opr_block_line measures.
        OperatorArgs oa = chars(op, Pos{a, 0}, Pos{b, 0}, TRUE, name);
        oa.motion_kind = MOTION_BLOCK;
        oa.on_block = TRUE;
        oa.block_left = (int16_t)left;
        oa.block_right = (int16_t)right;
        return oa;
    }
};

// ---------------------------------------------------------------------------
// Which registers get the text

TEST_F(OpsTest, SmallDeleteGoesToMinusLineDeleteShiftsTheNumberedRegisters) {
    set_lines({"one two", "three", "four", "five"});
    // Columns 0 to 4, exclusive, remove the 4 characters "one ". Text within one line goes to "-"
    // and not to "1".
    OperatorArgs oa = chars(OPR_DELETE, Pos{1, 0}, Pos{1, 4}, FALSE);
    ASSERT_EQ(opr_delete(&oa), OK);
    EXPECT_EQ(lines()[0], "two");
    EXPECT_EQ(reg('-'), (RegisterText{{"one "}, MOTION_CHAR}));
    EXPECT_EQ(reg('1'), (RegisterText{{}, MOTION_CHAR}));
    EXPECT_EQ(reg(0), reg('-'));   // the unnamed register follows the last write

    oa = lines_op(OPR_DELETE, 2, 2);
    ASSERT_EQ(opr_delete(&oa), OK);
    oa = lines_op(OPR_DELETE, 2, 2);
    ASSERT_EQ(opr_delete(&oa), OK);
    EXPECT_EQ(lines(), (Lines{"two", "five"}));
    EXPECT_EQ(reg('1'), (RegisterText{{"four"}, MOTION_LINE}));
    EXPECT_EQ(reg('2'), (RegisterText{{"three"}, MOTION_LINE}));
    EXPECT_EQ(reg(0), reg('1'));
    // Line deletes leave the small-delete register alone.
    EXPECT_EQ(reg('-'), (RegisterText{{"one "}, MOTION_CHAR}));
}

TEST_F(OpsTest, NamedDeleteFillsTheNamedRegisterAndRegisterOne) {
    set_lines({"alpha beta"});
    // Exclusive columns 0 to 6 of "alpha beta" give "alpha ". With a name given, the text goes to
    // that register and to "1" even though it is small.
    OperatorArgs oa = chars(OPR_DELETE, Pos{1, 0}, Pos{1, 6}, FALSE, 'a');
    ASSERT_EQ(opr_delete(&oa), OK);
    EXPECT_EQ(reg('a'), (RegisterText{{"alpha "}, MOTION_CHAR}));
    EXPECT_EQ(reg('1'), (RegisterText{{"alpha "}, MOTION_CHAR}));
    EXPECT_EQ(reg('-'), (RegisterText{{}, MOTION_CHAR}));
}

TEST_F(OpsTest, TenLineDeletesKeepTheNewestNine) {
    Lines start;
    for (int i = 1; i <= 10; ++i) start.push_back("line" + std::to_string(i));
    set_lines(start);
    for (int i = 0; i < 10; ++i) {
        OperatorArgs oa = lines_op(OPR_DELETE, 1, 1);
        ASSERT_EQ(opr_delete(&oa), OK);
    }
    EXPECT_EQ(reg('1').lines, Lines{"line10"});
    EXPECT_EQ(reg('9').lines, Lines{"line2"});
}

TEST_F(OpsTest, YankGoesToRegisterZeroAndAnUpperCaseNameAppends) {
    set_lines({"abc def", "ghi"});
    // Inclusive columns 0 to 2 give "abc".
    OperatorArgs oa = chars(OPR_YANK, Pos{1, 0}, Pos{1, 2}, TRUE);
    ASSERT_EQ(opr_yank(&oa, FALSE, TRUE), OK);
    EXPECT_EQ(reg('0'), (RegisterText{{"abc"}, MOTION_CHAR}));
    EXPECT_EQ(reg(0), reg('0'));

    // "x" is filled, then "X" appends the inclusive columns 4 to 6 ("def") to the same register.
    oa = chars(OPR_YANK, Pos{1, 0}, Pos{1, 2}, TRUE, 'x');
    ASSERT_EQ(opr_yank(&oa, FALSE, TRUE), OK);
    oa = chars(OPR_YANK, Pos{1, 4}, Pos{1, 6}, TRUE, 'X');
    ASSERT_EQ(opr_yank(&oa, FALSE, TRUE), OK);
    // Characterwise onto characterwise: joined into one line.
    EXPECT_EQ(reg('x'), (RegisterText{{"abcdef"}, MOTION_CHAR}));
    // A linewise text appended makes the register linewise.
    oa = lines_op(OPR_YANK, 2, 2, 'X');
    // The appended text is linewise, so "ghi" becomes a line of its own after "abcdef".
    ASSERT_EQ(opr_yank(&oa, FALSE, TRUE), OK);
    EXPECT_EQ(reg('x'), (RegisterText{{"abcdef", "ghi"}, MOTION_LINE}));
    // Register 0 was not touched by the named yanks.
    EXPECT_EQ(reg('0').lines, Lines{"abc"});
}

TEST_F(OpsTest, ExclusiveYankFromColumnZeroToColumnZeroIsLinewiseWithoutTheLastLine) {
    set_lines({"a", "b", "c"});
    OperatorArgs oa = chars(OPR_YANK, Pos{1, 0}, Pos{3, 0}, FALSE);
    std::string msgs = messages_of([&] { ASSERT_EQ(opr_yank(&oa, FALSE, TRUE), OK); });
    EXPECT_EQ(reg('0'), (RegisterText{{"a", "b"}, MOTION_LINE}));
    EXPECT_EQ(msgs, "");   // two lines are not above 'report'
    // Three lines is above 'report' (2), so this yank prints its count.
    oa = lines_op(OPR_YANK, 1, 3);
    msgs = messages_of([&] { ASSERT_EQ(opr_yank(&oa, FALSE, TRUE), OK); });
    EXPECT_EQ(msgs, "3 lines yanked\n");
}

TEST_F(OpsTest, InvalidAndBlackHoleRegisters) {
    set_lines({"keep"});
    // Inclusive columns 0 and 1 delete "ke". The black-hole register stores nothing, and "-" stays
    // empty too.
    OperatorArgs oa = chars(OPR_DELETE, Pos{1, 0}, Pos{1, 1}, TRUE, '_');
    ASSERT_EQ(opr_delete(&oa), OK);
    EXPECT_EQ(lines(), Lines{"ep"});
    EXPECT_EQ(reg('-').lines, Lines{});
    // An unknown register name makes the delete fail before the text is touched.
    oa = chars(OPR_DELETE, Pos{1, 0}, Pos{1, 0}, TRUE, '!');
    EXPECT_EQ(opr_delete(&oa), FAIL);
    EXPECT_EQ(lines(), Lines{"ep"});
    // Whether "%" is accepted depends on the second argument: TRUE refuses it and FALSE allows it.
    EXPECT_FALSE(reg_valid('%', TRUE));
    EXPECT_TRUE(reg_valid('%', FALSE));
    EXPECT_FALSE(reg_valid(0x80, FALSE));
}

TEST_F(OpsTest, RecordedTextIsStoredAndAppended) {
    // The text is allocated with mem_alloc and is not freed by the test after it is stored.
    char* t = (char*)mem_alloc(4, TRUE);
    strcpy(t, "dd");
    ASSERT_EQ(reg_store_text('q', t), OK);
    t = (char*)mem_alloc(4, TRUE);
    strcpy(t, "j");
    // The upper-case name appends to "q", and two characterwise texts become the single line
    // "ddj".
    ASSERT_EQ(reg_store_text('Q', t), OK);
    EXPECT_EQ(reg('q'), (RegisterText{{"ddj"}, MOTION_CHAR}));
}

// Random deletes and yanks, named and not, against a model of the
// registers: "0 gets plain yanks, "1-"9 shift on line deletes and named
// deletes, "- gets small deletes, an upper-case name appends.
TEST_F(OpsTest, RandomDeletesAndYanksMatchAModelOfTheRegisters) {
    // The expected contents of each register, keyed by name. "unnamed" records which register
    // reg(0) must equal after the last step.
    std::map<int, RegisterText> model;
    int unnamed = '0';
    // A fixed seed makes every run use the same 300 operations.
    std::mt19937 rng(1234);
    // Replaces the register unless this is an append to a register that already has text.
    // Appending linewise text makes the register linewise. Characterwise text is joined onto the
    // last line: "abc" + "def" gives "abcdef".
    auto store = [&](int name, const RegisterText& t, bool append) {
        RegisterText& r = model[name];
        if (!append || r.lines.empty()) {
            r = t;
            return;
        }
        if (t.type == MOTION_LINE) r.type = MOTION_LINE;
        if (r.type == MOTION_CHAR) {
            r.lines.back() += t.lines[0];
            r.lines.insert(r.lines.end(), t.lines.begin() + 1, t.lines.end());
        } else {
            r.lines.insert(r.lines.end(), t.lines.begin(), t.lines.end());
        }
    };
    // Copies 8 to 9, 7 to 8 and so on down to 1 to 2, then empties 1. The old "9" is dropped.
    auto shift = [&] {
        for (int i = '9'; i > '1'; --i) model[i] = model[i - 1];
        model['1'] = RegisterText{{}, MOTION_CHAR};
    };
    // Each step starts from the same three lines, so the text taken depends only on the random
    // line number and kind.
    for (int step = 0; step < 300; ++step) {
        set_lines({"alpha beta", "gamma delta", "epsilon"});
        int kind = (int)(rng() % 4);   // small delete, line delete, yank line, small yank
        int name = 0;
        // About a third of the operations use a name: one of a to c, or one of A to C, which
        // appends.
        if (rng() % 3 == 0) name = (rng() % 2 ? 'a' : 'A') + (int)(rng() % 3);
        LineNr l = 1 + (LineNr)(rng() % 3);
        std::string line = lines()[(size_t)l - 1];
        // Even kinds are characterwise, columns 0 to 2 inclusive; odd kinds take the whole line
        // linewise.
        OperatorArgs oa = kind % 2 == 0 ? chars(kind == 0 ? OPR_DELETE : OPR_YANK, Pos{l, 0}, Pos{l, 2}, TRUE, name)
                                        : lines_op(kind == 1 ? OPR_DELETE : OPR_YANK, l, l, name);
        // Three characters of the chosen line, so "alpha beta" gives "alp".
        RegisterText text = kind % 2 == 0 ? RegisterText{{line.substr(0, 3)}, MOTION_CHAR}
                                          : RegisterText{{line}, MOTION_LINE};
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61) and leaves a lower-case name as it is.
        int lower = name ? name | 0x20 : 0;
        if (kind == 0 || kind == 1) {
            ASSERT_EQ(opr_delete(&oa), OK);
            // A named delete fills the named register, appending for an upper-case name.
            if (name) store(lower, text, name != lower);
            // A named or linewise delete shifts "1"-"9" and puts the new text alone in "1", with
            // no append. Only an unnamed small delete goes to "-".
            if (name || kind == 1) {
                shift();
                store('1', text, false);
                unnamed = '1';
            } else {
                store('-', text, false);
                unnamed = '-';
            }
        } else {
            ASSERT_EQ(opr_yank(&oa, FALSE, FALSE), OK);
            // A named yank fills only the named register; "0" is written only by unnamed yanks.
            int target = name ? lower : '0';
            store(target, text, name && name != lower);
            unnamed = target;
        }
        // Checks every register the model can touch after each step, not only the one just
        // written.
        for (const char* n = "0123456789abc-"; *n; ++n) {
            RegisterText want = model.count(*n) ? model[*n] : RegisterText{{}, MOTION_CHAR};
            RegisterText got = reg(*n);
            // The type of an empty register is ignored; the comparison only checks that it is
            // empty.
            if (got.lines.empty()) got.type = want.type;   // an empty register has no kind
            ASSERT_EQ(got, want) << "register " << *n << " after step " << step;
        }
        ASSERT_EQ(reg(0), model[unnamed]) << "unnamed after step " << step;
    }
}

// ---------------------------------------------------------------------------
// Delete edge cases

TEST_F(OpsTest, CharacterwiseDeleteOverLinesJoinsTheRest) {
    set_lines({"abcdef", "ghij", "klmnop"});
    OperatorArgs oa = chars(OPR_DELETE, Pos{1, 2}, Pos{3, 1}, TRUE);
    ASSERT_EQ(opr_delete(&oa), OK);
    EXPECT_EQ(lines(), Lines{"abmnop"});
    // Text spanning several lines goes to "1" although no whole line was deleted.
    EXPECT_EQ(reg('1'), (RegisterText{{"cdef", "ghij", "kl"}, MOTION_CHAR}));
    EXPECT_EQ(win->cursor.lnum, 1);
    EXPECT_EQ(win->cursor.col, 2);
}

TEST_F(OpsTest, DeleteFromTheIndentToBeforeTrailingBlanksIsLinewise) {
    set_lines({"x", "  ab", "cd  ", "y"});
    // The start (column 1) has only blanks before it in "  ab", and the end (column 1) has only
    // blanks after it in "cd  ". The delete therefore becomes linewise and removes both lines
    // completely.
    OperatorArgs oa = chars(OPR_DELETE, Pos{2, 1}, Pos{3, 1}, TRUE);
    ASSERT_EQ(opr_delete(&oa), OK);
    EXPECT_EQ(lines(), (Lines{"x", "y"}));
    EXPECT_EQ(reg('1').type, MOTION_LINE);
}

// The allocator's next check finds too little free memory, once.
uint32_t no_free_space() { return 100; }
// Replaces the release hook so that no memory is reported as freed and the shortage stays.
int nothing_released() { return FALSE; }
// The key that answer_key returns to the "(y/n)?" prompt.
int answer;
int answer_key() { return answer; }

TEST_F(OpsTest, ADeleteWhoseTextCannotBeStoredAsksFirst) {
    set_lines({"keep this", "line"});
    // All three hooks are globals, so they are saved here and restored at the end for the tests
    // that follow.
    int (*saved_release)(void) = mem_release_hook;
    int (*saved_keys)() = mp_state.key_source;
    mem_release_hook = nothing_released;
    mp_state.key_source = answer_key;
    kernel_set_free_space_hook(no_free_space);
    struct Row {
        int key;
        Lines want;
        const char* messages;
    } rows[] = {
        {'n', {"keep this", "line"}, "Out of memory!\ncannot yank; delete anyway (y/n)?\nCommand aborted\n"},
        {'y', {"this", "line"}, "Out of memory!\ncannot yank; delete anyway (y/n)?\n"},
    };
    // The answer 'n' keeps the text and aborts the delete. The answer 'y' deletes "keep " without
    // storing it anywhere.
    for (const Row& r : rows) {
        answer = r.key;
        mem_state.alloc_running_total = 8191;   // the next allocation checks and fails
        // Cleared for each row so that "Out of memory!" is printed again.
        mem_state.out_of_memory_shown = FALSE;
        // Exclusive columns 0 to 5 cover "keep ".
        OperatorArgs oa = chars(OPR_DELETE, Pos{1, 0}, Pos{1, 5}, FALSE);
        std::string msgs = messages_of([&] { opr_delete(&oa); });
        EXPECT_EQ(lines(), r.want) << (char)r.key;
        EXPECT_EQ(reg('-').lines, Lines{}) << (char)r.key;
        EXPECT_EQ(msgs, r.messages) << (char)r.key;
    }
    // Restored in reverse order, and the allocator counters are reset so later allocations do not
    // fail.
    kernel_set_free_space_hook(nullptr);
    mem_release_hook = saved_release;
    mp_state.key_source = saved_keys;
    mem_state.alloc_running_total = 0;
    mem_state.out_of_memory_shown = FALSE;
}

TEST_F(OpsTest, BlockDeleteSplitsACutTabIntoSpaces) {
    // "a\tb": the TAB covers columns 1-7, "b" is column 8.
    set_lines({"a\tb", "abcdefghij"});
    OperatorArgs oa = block(OPR_DELETE, 1, 2, 3, 4);
    ASSERT_EQ(opr_delete(&oa), OK);
    EXPECT_EQ(lines(), (Lines{"a     b", "abcfghij"}));
    // The register line for the TAB holds its two cut cells as spaces.
    EXPECT_EQ(reg('1'), (RegisterText{{"  ", "de"}, MOTION_BLOCK}));
}

TEST_F(OpsTest, BlockLineSharesOfTabsCutByTheEdges) {
    // "ab\tcd": the TAB covers columns 2-7, "c" is column 8.
    struct Row {
        const char* line;
        int left, right, is_delete;
        // pad_before and pad_after count the cells of a cut TAB that become spaces. inner_col and
        // inner_len give the byte offset and length of the characters taken whole.
        int pad_before, pad_after, inner_col, inner_len;
    } rows[] = {
        {"ab\tcd", 0, 1, FALSE, 0, 0, 0, 2},    // plain characters
        {"ab\tcd", 1, 4, FALSE, 0, 3, 1, 1},    // "b", then 3 cells of the TAB
        {"ab\tcd", 1, 4, TRUE, 0, 3, 1, 2},     // the TAB is deleted, 3 cells kept
        {"ab\tcd", 4, 9, FALSE, 4, 0, 3, 2},    // 4 cells of the TAB, then "cd"
        {"ab\tcd", 4, 9, TRUE, 2, 0, 2, 3},     // the TAB goes, its 2 cells left of the block stay
        {"ab\tcd", 3, 5, FALSE, 3, 0, 3, 0},    // inside the TAB: only spaces
        {"ab\tcd", 3, 5, TRUE, 1, 2, 2, 1},
        {"ab", 5, 6, FALSE, 0, 0, 2, 0},        // the line ends before the block
    };
    // Traced for 1-4 yank: "b" (byte 1) is taken whole, and the TAB's cells 2-4 inside the block
    // become pad_after 3. A delete also counts the TAB's byte in inner_len, giving 2.
    for (const Row& r : rows) {
        set_lines({r.line});
        OperatorArgs oa = block(OPR_YANK, 1, 1, r.left, r.right);
        BlockLine bl = opr_block_line(1, r.is_delete, &oa);
        std::string what = std::to_string(r.left) + "-" + std::to_string(r.right) + (r.is_delete ? " delete" : " yank");
        EXPECT_EQ(bl.pad_before, r.pad_before) << what;
        EXPECT_EQ(bl.pad_after, r.pad_after) << what;
        EXPECT_EQ(bl.inner_col, r.inner_col) << what;
        EXPECT_EQ(bl.inner_len, r.inner_len) << what;
    }
}

// ---------------------------------------------------------------------------
// Put

TEST_F(OpsTest, PutFromAnEmptyRegisterChangesNothing) {
    set_lines({"text"});
    // A named register that is empty prints its name, and the unnamed one prints as '"'.
    std::string msgs = messages_of([&] { reg_put('a', FORWARD, 1, 0); });
    EXPECT_EQ(msgs, "Nothing in register a\n");
    msgs = messages_of([&] { reg_put(0, FORWARD, 1, 0); });
    EXPECT_EQ(msgs, "Nothing in register \"\n");
    EXPECT_EQ(lines(), Lines{"text"});
    // Besides keeping the text, the buffer is not marked as changed.
    EXPECT_FALSE(buf->changed);
}

TEST_F(OpsTest, CharacterwisePutsWithCounts) {
    struct Row {
        Lines reg;
        int dir;
        int count;
        int flags;
        Lines want;
        int col;
    } rows[] = {
        {{"XY"}, FORWARD, 1, 0, {"aXYbc"}, 2},
        {{"XY"}, BACKWARD, 3, 0, {"XYXYXYabc"}, 5},
        {{"XY"}, FORWARD, 2, PUTF_AFTER_TEXT, {"aXYXYbc"}, 5},
        {{"X", "Y"}, FORWARD, 1, 0, {"aX", "Ybc"}, 1},
        {{"X", "Y"}, FORWARD, 2, 0, {"aX", "YX", "Ybc"}, 1},
    };
    for (const Row& r : rows) {
        set_lines({"abc"});
        cursor(1, 0);
        // Cleared per row so register a is filled only by this row's lines.
        reg_clear_all();
        reg_select('a', TRUE);
        for (auto& l : r.reg) {
            char* t = text_save(l.c_str());
            // The first line fills the register through reg_store_text, which makes it
            // characterwise.
            if (&l == &r.reg[0]) reg_store_text('a', t);
            else {
                // A second line: build the register by hand.
                YankRegister* y = &reg_state.registers[10];
                // Grows slot 10's line array by one pointer: the old pointers are copied, the new
                // line is added after them and the old array is freed.
                char** n = (char**)mem_alloc(sizeof(char*) * (y->op_lines + 1), TRUE);
                memcpy(n, y->lines, sizeof(char*) * y->op_lines);
                n[y->op_lines++] = t;
                mem_free(y->lines);
                y->lines = n;
            }
        }
        reg_put('a', r.dir, r.count, r.flags);
        EXPECT_EQ(lines(), r.want) << r.reg[0] << " count " << r.count;
        EXPECT_EQ(win->cursor.col, r.col) << r.reg[0] << " count " << r.count;
    }
}

// A put made by CTRL-O in Insert mode leaves the cursor after the text
// put, where the insertion goes on; an empty text (a register recorded with
// nothing) at the end of the line leaves it at the end, not beyond.
TEST_F(OpsTest, PutForInsertModeEndsAfterTheText) {
    struct Row {
        const char* reg;
        int col;
        int flags;
        int want_col;
    } rows[] = {
        {"XY", 8, 0, 11},
        {"XY", 9, 0, 11},
        {"", 9, 0, 9},
        {"", 9, PUTF_AFTER_TEXT, 9},
        {"", 3, 0, 4},
    };
    for (const Row& r : rows) {
        set_lines({"abcdefghi"});
        cursor(1, r.col);
        reg_store_text('a', text_save(r.reg));
        // Marks the put as one made from Insert mode. It is reset right after so the next row
        // starts in plain Normal mode.
        nm_state.resume_insert = 'A';
        reg_put('a', FORWARD, 1, r.flags);
        nm_state.resume_insert = 0;
        EXPECT_EQ(win->cursor.col, r.want_col) << "[" << r.reg << "] from " << r.col;
    }
}

TEST_F(OpsTest, LinewisePutAfterAndBeforeMovesMarksBelow) {
    set_lines({"one", "two", "  three"});
    buf->named_marks['m' - 'a'] = Pos{3, 1};
    OperatorArgs oa = lines_op(OPR_YANK, 3, 3);
    ASSERT_EQ(opr_yank(&oa, FALSE, FALSE), OK);
    cursor(1, 0);
    reg_put(0, FORWARD, 2, 0);
    EXPECT_EQ(lines(), (Lines{"one", "  three", "  three", "two", "  three"}));
    EXPECT_EQ(win->cursor.lnum, 2);
    EXPECT_EQ(win->cursor.col, 2);   // the first non-blank
    EXPECT_EQ(buf->named_marks['m' - 'a'].lnum, 5);
    cursor(1, 0);
    reg_put(0, BACKWARD, 1, PUTF_AFTER_TEXT);
    EXPECT_EQ(lines()[0], "  three");
    EXPECT_EQ(win->cursor.lnum, 2);
    EXPECT_EQ(win->cursor.col, 0);
}

TEST_F(OpsTest, BlockPutPadsShortLinesAndSplitsATabAtTheColumn) {
    // Register: a two-line block "XY" / "Z" (width 2).
    set_lines({"XY", "Z"});
    // Columns 0 to 1 of both lines. "Z" is narrower than the block, and the register keeps it
    // without padding.
    OperatorArgs oa = block(OPR_YANK, 1, 2, 0, 1);
    ASSERT_EQ(opr_yank(&oa, FALSE, FALSE), OK);
    EXPECT_EQ(reg('0'), (RegisterText{{"XY", "Z"}, MOTION_BLOCK}));

    struct Row {
        Lines text;
        Pos cursor;
        int dir;
        int count;
        Lines want;
    } rows[] = {
        // After "b" (column 2): the second line is short and padded.
        {{"abcd", "a"}, {1, 1}, FORWARD, 1, {"abXYcd", "a Z"}},
        // A TAB from column 1 to 7 is cut at column 3 into spaces.
        {{"abc", "x\ty"}, {1, 2}, FORWARD, 1, {"abcXY", "x  Z      y"}},
        // Count 2: the short register line is padded between the copies.
        {{"ab", "cd"}, {1, 0}, BACKWARD, 2, {"XYXYab", "Z Z cd"}},
        // The block runs past the last line: a line is added.
        {{"ab"}, {1, 1}, FORWARD, 1, {"abXY", "  Z"}},
    };
    for (const Row& r : rows) {
        // Every row puts the same "0" register; only the buffer and cursor change.
        set_lines(r.text);
        cursor(r.cursor.lnum, r.cursor.col);
        reg_put('0', r.dir, r.count, 0);
        EXPECT_EQ(lines(), r.want) << r.text[0];
        // Only the cursor line is checked: a block put leaves the cursor on the line where it
        // started.
        EXPECT_EQ(win->cursor.lnum, r.cursor.lnum);
    }
}

// ---------------------------------------------------------------------------
// Join, shift, case

TEST_F(OpsTest, JoinInsertsSpacesAsTheLinesAsk) {
    struct Row {
        const char* first;
        const char* second;
        // spaces is the first argument to opr_join_one, and joinspaces sets 'joinspaces'. Traced
        // for the first row: the second line's leading blanks are dropped, two spaces follow ".",
        // and the cursor goes to column 4, the first inserted space.
        int spaces;
        int joinspaces;
        const char* want;
        int col;
    } rows[] = {
        {"end.", "  next", TRUE, TRUE, "end.  next", 4},
        {"end.", "next", TRUE, FALSE, "end. next", 4},
        {"what?", "next", TRUE, TRUE, "what?  next", 5},
        {"call(x", ")", TRUE, TRUE, "call(x)", 6},
        {"", "  next", TRUE, TRUE, "next", 0},
        {"tab\t", "next", TRUE, TRUE, "tab\tnext", 4},
        {"space ", "next", TRUE, TRUE, "space next", 6},
        {"dot. ", "next", TRUE, TRUE, "dot.  next", 5},
        {"a", "  b", FALSE, TRUE, "a  b", 1},
    };
    for (const Row& r : rows) {
        set_lines({r.first, r.second});
        cursor(1, 0);
        // Set per row because the test changes the option the fixture set.
        p_joinspaces = (int16_t)r.joinspaces;
        ASSERT_EQ(opr_join_one(r.spaces, FALSE), OK);
        EXPECT_EQ(lines(), Lines{r.want}) << r.first << "|" << r.second;
        EXPECT_EQ(win->cursor.col, r.col) << r.first << "|" << r.second;
    }
    // A single line has nothing to join with, so the join fails.
    set_lines({"last"});
    EXPECT_EQ(opr_join_one(TRUE, FALSE), FAIL);
}

TEST_F(OpsTest, ALineTooLongForTheStoreIsNeitherJoinedNorPut) {
    // Each line is over half of ML_MAX_LINE_BYTES, so the two together cannot fit on one line.
    std::string half(ML_MAX_LINE_BYTES / 2 + 10, 'a');
    set_lines({half, half});
    cursor(1, 0);
    std::string msgs = messages_of([&] { EXPECT_EQ(opr_join_one(FALSE, FALSE), FAIL); });
    EXPECT_EQ(msgs, "Line is becoming too long\n");
    EXPECT_EQ(lines(), (Lines{half, half}));   // both lines are kept

    OperatorArgs oa = chars(OPR_YANK, Pos{1, 0}, Pos{1, 0}, FALSE);
    oa.end.col = 0x7000;
    oa.inclusive = TRUE;
    ASSERT_EQ(opr_yank(&oa, FALSE, FALSE), OK);
    cursor(2, 0);
    msgs = messages_of([&] { reg_put(0, FORWARD, 3, 0); });
    EXPECT_EQ(msgs, "Line is becoming too long\n");
    EXPECT_EQ(lines(), (Lines{half, half}));
    EXPECT_FALSE(buf->changed);
}

TEST_F(OpsTest, ShiftLeavesEmptyLinesAndReports) {
    set_lines({"a", "", "\tb", "c"});
    buf->p_shiftwidth = 4;
    p_shiftround = FALSE;
    // shiftwidth is 4 and 'shiftround' is off, so each line moves by exactly 4 columns.
    OperatorArgs oa = lines_op(OPR_SHIFT_RIGHT, 1, 4);
    std::string msgs = messages_of([&] { opr_shift(&oa, TRUE, 1); });
    // The empty line gets no indent. "\tb" starts at column 8 and goes to 12, written as a TAB and
    // four spaces.
    EXPECT_EQ(lines(), (Lines{"    a", "", "\t    b", "    c"}));
    // The count covers all four lines of the range, including the empty one.
    EXPECT_EQ(msgs, "4 lines >ed 1 time\n");
    oa = lines_op(OPR_SHIFT_LEFT, 3, 3);
    // Three left shifts of 4 take the indent from 12 to 0.
    opr_shift(&oa, TRUE, 3);
    EXPECT_EQ(lines()[2], "b");
}

TEST_F(OpsTest, CaseOperators) {
    set_lines({"Hello World"});
    // Inclusive columns 0 to 4 upper-case "Hello" only.
    OperatorArgs oa = chars(OPR_UPPER, Pos{1, 0}, Pos{1, 4}, TRUE);
    opr_case(&oa);
    EXPECT_EQ(lines()[0], "HELLO World");
    // Exclusive end 11 covers all 11 characters, and each letter's case is swapped.
    oa = chars(OPR_CASE_SWAP, Pos{1, 0}, Pos{1, 11}, FALSE);
    opr_case(&oa);
    EXPECT_EQ(lines()[0], "hello wORLD");
    // ROT13 moves each letter 13 places and keeps its case, so "h" becomes "u" and "W" becomes
    // "J".
    oa = chars(OPR_ROT13, Pos{1, 0}, Pos{1, 10}, TRUE);
    opr_case(&oa);
    EXPECT_EQ(lines()[0], "uryyb jBEYQ");
}

// ---------------------------------------------------------------------------
// CTRL-A and CTRL-X

TEST_F(OpsTest, AddAndSubtractNumbers) {
    // The control codes of CTRL-A and CTRL-X, passed as the command.
    const int A = 0x01, X = 0x18;
    struct Row {
        const char* text;
        int col;
        int cmd;
        int count;
        const char* want;
        int cursor;
    } rows[] = {
        {"0x0f", 0, A, 1, "0x10", 3},
        {"0x0F", 3, A, 1, "0x10", 3},
        {"0xfF", 2, A, 1, "0x100", 4},
        {"007", 0, A, 1, "010", 2},
        {"-1", 0, A, 1, "0", 0},
        {"-1", 1, A, 1, "0", 0},
        {"x 5 y", 0, X, 7, "x -2 y", 3},
        {"-0x10", 0, A, 1, "-0x11", 4},   // the "-" before a hex number is no sign
        {"a 9 b", 4, A, 1, "a 9 b", 4},  // no digit at or after the cursor: beep
        {"4294967295", 0, A, 1, "-4294967295", 10},   // a wrap flips the sign
        {"08", 0, A, 1, "09", 1},        // not octal: decimal, width kept
        {"0X10", 0, X, 1, "0X0F", 3},    // hex letters take the case of the "X"
        {"0x10", 0, X, 1, "0x0f", 3},
        {"0Xa0", 0, A, 1, "0Xa1", 3},   // ... or of the last digit letter
    };
    // Set again so these rows do not depend on the fixture's value.
    set_option_text("nrformats", "octal,hex");
    for (const Row& r : rows) {
        set_lines({r.text});
        cursor(1, r.col);
        opr_add_subtract(r.cmd, r.count);
        EXPECT_EQ(lines()[0], r.want) << r.text;
        EXPECT_EQ(win->cursor.col, r.cursor) << r.text;
    }
    // Without "octal", "007" is taken as decimal, and the result keeps its leading zeros.
    set_option_text("nrformats", "hex");
    set_lines({"007"});
    cursor(1, 0);
    opr_add_subtract(A, 1);
    EXPECT_EQ(lines()[0], "008");
}

// ---------------------------------------------------------------------------
// Registers as typed text

// What the stuff chain holds (taken out).
std::string take_stuffed() {
    // Takes the chain's contents as a string; a null result becomes "". The string and the chain
    // are both freed so the next check starts empty.
    char* p = chain_contents(&input_state.stuff_chain, TRUE);
    std::string s = p ? p : "";
    mem_free(p);
    chain_free(&input_state.stuff_chain);
    return s;
}

// Collects everything reg_paste_cmdline hands to the command-line hook, in order.
std::string pasted;
void paste_into(const char* text) { pasted += text; }

TEST_F(OpsTest, RegistersGoToInsertModeAndTheCommandLine) {
    set_lines({"a\x01b", "cd"});
    OperatorArgs oa = lines_op(OPR_YANK, 1, 2, 'r');
    ASSERT_EQ(opr_yank(&oa, FALSE, FALSE), OK);
    // Emptied so that only the text reg_insert adds is seen.
    chain_free(&input_state.stuff_chain);
    // With FALSE the text is inserted as it is, and each linewise line ends in a newline.
    ASSERT_EQ(reg_insert('r', FALSE), OK);
    EXPECT_EQ(take_stuffed(), "a\x01b\ncd\n");
    // With TRUE each control character is preceded by CTRL-V (0x16) so it is taken literally.
    ASSERT_EQ(reg_insert('r', TRUE), OK);
    EXPECT_EQ(take_stuffed(), "a\x16\x01b\ncd\n");
    EXPECT_EQ(reg_insert('q', FALSE), FAIL);   // empty
    EXPECT_EQ(reg_insert('!', FALSE), FAIL);   // not a register

    pasted.clear();
    reg_cmdline_put = paste_into;
    // On the command line, the line breaks become carriage returns.
    ASSERT_EQ(reg_paste_cmdline('r'), OK);
    EXPECT_EQ(pasted, "a\x01b\rcd\r");
    pasted.clear();
    cursor(2, 1);
    ASSERT_EQ(reg_paste_cmdline(0x17), OK);   // CTRL-W: the word under the cursor
    EXPECT_EQ(pasted, "cd");
    // The hook is reset so later tests do not write into "pasted".
    reg_cmdline_put = nullptr;
}

// ---------------------------------------------------------------------------
// The clipboard register's conversions

TEST_F(OpsTest, ClipboardTextRoundTrips) {
    // The text holds a NUL inside the second line. sizeof minus 1 leaves out the terminating NUL.
    const char text[] = "one\ntw\0o\n";
    reg_clip_store(MOTION_LINE, text, (int32_t)sizeof text - 1);
    YankRegister* r = &reg_state.registers[REG_CLIPBOARD];
    ASSERT_EQ(r->op_lines, 2);
    // Newlines split the text into lines, and the NUL inside a line is kept as "\n", since a
    // stored line ends at a NUL.
    EXPECT_STREQ(r->lines[1], "tw\no");
    char* back;
    int32_t len;
    EXPECT_EQ(reg_clip_text(&back, &len), MOTION_LINE);
    // Going back, each "\n" in a line becomes a NUL again, and lines are joined with CR-LF.
    // Linewise text also ends with CR-LF, giving 11 bytes.
    EXPECT_EQ(std::string(back, (size_t)len), std::string("one\r\ntw\0o\r\n", 11));
    mem_free(back);
    reg_clip_store(MOTION_CHAR, "a\nb", 3);
    EXPECT_EQ(reg_clip_text(&back, &len), MOTION_CHAR);
    // Characterwise text gets no line break after its last line.
    EXPECT_EQ(std::string(back, (size_t)len), "a\r\nb");
    mem_free(back);
}

}  // namespace
