// Insert mode and undo driven by typed keys: one "u" undoes one Normal
// command or one stay in Insert mode, however many lines the stay touched.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/insert.h"
#include "modes/normal.h"
#include "modes/registers.h"
#include "option_text.h"
#include "storage/undo.h"
#include "typed_keys.h"

namespace {

using Lines = std::vector<std::string>;

// The options it sets go back to their defaults with the editor's reset
// before the next test.
class InsertKeysTest : public TypedKeysTest {
protected:
    void SetUp() override {
        TypedKeysTest::SetUp();
        insm_reset_globals();
        u_reset_globals();
        buf->undo_step_closed = TRUE;
        set_option_text("backspace", "2");
        p_undolevels = 1000;
        p_report = 1000000;
    }
    void TearDown() override {
        insm_reset_globals();
        u_clear_all(buf);
        u_reset_globals();
        nm_state.edit_state = MODE_NORMAL;
        TypedKeysTest::TearDown();
    }
    // The keys as typed by the user (so that the key reader closes undo
    // steps), executed as Normal-mode commands; the number of beeps.
    int type(const std::string& keys) {
        typeahead_insert(keys.c_str(), 0, -1, FALSE);
        int beeps = scr_state.beep_count;
        testing::internal::CaptureStderr();
        for (int guard = 0; (typeahead.length > 0 || !stuff_is_empty()) && guard < 1000; ++guard)
            nm_command(&oa);
        testing::internal::GetCapturedStderr();
        return scr_state.beep_count - beeps;
    }
};

// One random command as keys: inserts of one or more lines (also through
// "o", "A" and a count), backspacing and <Del> over line breaks, deletes,
// joins, puts and replacing.
std::string random_command(std::mt19937& rng) {
    static const char* const words[] = {"a", "bc", "def", " ", "x y", "12"};
    auto word = [&]() { return std::string(words[rng() % 6]); };
    std::string moves;
    for (int n = (int)(rng() % 3); n > 0; --n) moves += "jkhlw0$G"[rng() % 8];
    switch (rng() % 13) {
    case 10: return moves + "0i\x08\x08" + word() + "\x1b";            // joins the line above
    case 11: return moves + "A\x80kD" + word() + "\x80kD\x1b";        // joins the line below
    case 12: return moves + "A" + word() + "\r\t" + word() + "\x17\x08\x08\x1b";
    case 0: return moves + "i" + word() + "\x1b";
    case 1: return moves + "A" + word() + "\r" + word() + "\x1b";
    case 2: return moves + "o" + word() + "\r\r" + word() + "\x08\x1b";
    case 3: return moves + "2a" + word() + "\x1b";
    case 4: return moves + "x";
    case 5: return moves + "dd";
    case 6: return moves + "J";
    case 7: return moves + "yyp";
    case 8: return moves + "R" + word() + "\x1b";
    default: return moves + "cw" + word() + "\x1b";
    }
}

// Random commands, fewer than 'undolevels': undoing them one "u" at a time
// passes back through every earlier state byte for byte, and CTRL-R
// passes forward through every later one.
TEST_F(InsertKeysTest, EachCommandAndEachInsertIsOneUndoStepOfAModel) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        set_lines({"alpha beta", "gamma", "", "delta epsilon zeta"});
        u_clear_all(buf);
        buf->undo_step_closed = TRUE;
        cursor(1, 0);
        std::vector<Lines> states{lines()};
        std::vector<std::string> commands;
        for (int i = 0; i < 40; ++i) {
            std::string keys = random_command(rng);
            int32_t steps = buf->undo_count;
            type(keys);
            // A command that failed (a beep) makes no step; one that put
            // back the same text does.
            if (buf->undo_count == steps) {
                EXPECT_EQ(lines(), states.back()) << keys;
                continue;
            }
            EXPECT_EQ(buf->undo_count, steps + 1) << keys;
            commands.push_back(keys);
            states.push_back(lines());
        }
        for (size_t i = states.size() - 1; i > 0; --i) {
            std::string all;
            for (auto& c : commands) all += "[" + c + "]";
            SCOPED_TRACE("undoing " + commands[i - 1] + " of " + all);
            EXPECT_EQ(type("u"), 0);
            ASSERT_EQ(lines(), states[i - 1]);
        }
        EXPECT_EQ(type("u"), 1) << "nothing left to undo";
        EXPECT_EQ(lines(), states[0]);
        for (size_t i = 1; i < states.size(); ++i) {
            EXPECT_EQ(type("\x12"), 0);
            ASSERT_EQ(lines(), states[i]);
        }
        EXPECT_EQ(type("\x12"), 1) << "nothing left to redo";
    }
}

TEST_F(InsertKeysTest, UndoCountsStopAtTheOldestChangeWithABeep) {
    set_lines({"abcdef"});
    type("x");
    type("x");
    EXPECT_EQ(lines(), (Lines{"cdef"}));
    EXPECT_EQ(type("5u"), 1);
    EXPECT_EQ(lines(), (Lines{"abcdef"}));
    EXPECT_FALSE(buf->changed);
    EXPECT_EQ(type("u"), 1);
    EXPECT_EQ(lines(), (Lines{"abcdef"}));
    EXPECT_EQ(type("2\x12"), 0);
    EXPECT_EQ(lines(), (Lines{"cdef"}));
    EXPECT_TRUE(buf->changed);
}

TEST_F(InsertKeysTest, CursorKeysAndCtrlOSplitAnInsertIntoSteps) {
    set_lines({"one", "two"});
    // <Down> ends the first insertion; CTRL-O runs one command in between.
    type("ia\x80kdb\x0f" "0c\x1b");
    EXPECT_EQ(lines(), (Lines{"aone", "ctbwo"}));
    type("u");
    EXPECT_EQ(lines(), (Lines{"aone", "tbwo"}));
    type("u");
    EXPECT_EQ(lines(), (Lines{"aone", "two"}));
    type("u");
    EXPECT_EQ(lines(), (Lines{"one", "two"}));
}

TEST_F(InsertKeysTest, ULineRestoreUndoAndUndoOfOpenLine) {
    set_lines({"first", "second"});
    type("xxU");
    EXPECT_EQ(lines(), (Lines{"first", "second"}));
    type("U");
    EXPECT_EQ(lines(), (Lines{"rst", "second"}));
    type("u");
    EXPECT_EQ(lines(), (Lines{"first", "second"}));
    // Undoing "o" leaves the cursor on the line where it was typed.
    cursor(2, 3);
    type("onew\x1b");
    type("u");
    EXPECT_EQ(lines(), (Lines{"first", "second"}));
    EXPECT_EQ(win->cursor.lnum, 2);
}

}  // namespace

namespace {

// CTRL-V: the keys after it and what is inserted, with the key left over.
// A register's text inserted literally (CTRL-R CTRL-R) and a paste (the
// <Paste> key, the clipboard's text, register "*") keep
// every byte, 0x80 (the key-code lead, "\x80" in the Windows set) too; a
// paste also keeps its indents and Tabs with 'autoindent' and 'expandtab',
// is not mapped and is undone with the insert in one step.
TEST_F(InsertKeysTest, LiteralInsertsAndPastesKeepEveryByte) {
    struct Row {
        const char* what;
        Lines yanked;  // yanked whole, into the unnamed register
        const char* keys;
        Lines want;
    } rows[] = {
        {"CTRL-R CTRL-R with 0x80", {"a\x80" "b"}, "0i\x12\x12\"\x1b", {"a\x80" "b", "a\x80" "b", "x"}},
        {"a paste of indented lines", {"def f():", "    if q:", "\treturn 1"}, "Go    q\x80\xfd" "E\x1b",
         {"def f():", "    if q:", "\treturn 1", "x", "    Zdef f():", "    if q:", "\treturn 1", ""}},
        {"a paste with 0x80", {"\x80 q"}, "Go\x80\xfd" "E\x1b", {"\x80 q", "x", "\x80 q", ""}},
    };
    type(":set ai et\r:imap q Z\r");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Lines start = r.yanked;
        start.push_back("x");
        set_lines(start);
        // Into the unnamed register and register "*" (the clipboard, where
        // an earlier test left one).
        std::string count = std::to_string(r.yanked.size());
        type("gg" + count + "yygg\"*" + count + "yy");
        type(r.keys);
        EXPECT_EQ(lines(), r.want);
        type("u");
        EXPECT_EQ(lines(), start);
    }
    type(":iunmap q\r:set noai noet\r");
}

TEST_F(InsertKeysTest, CtrlVReadsCodesCappedAt255AndPushesBackTheKeyAfter) {
    struct Row {
        const char* keys;
        int code;
        int left_over;   // the key pushed back, 0 for none
    } rows[] = {
        {"065", 'A', 0},      {"x41", 'A', 0},  {"X4g", 4, 'g'},     {"o101", 'A', 0}, {"O19", 1, '9'},
        {"300", 255, 0},      {"999", 255, 0},  {"12a", 12, 'a'},    {"000", '\n', 0}, {"a", 'a', 0},
        {"\x80\xff" "X", '\n', 0},              {"\x1b", 0x1b, 0},   {"x", 'x', 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        drop_pending_keys();
        // "x" alone is hexadecimal with no digit: the key after it decides.
        std::string keys = r.keys;
        if (keys == "x") keys += "x";
        typeahead_insert(keys.c_str(), 0, -1, FALSE);
        EXPECT_EQ(insm_literal(), r.code);
        int next = input_state.pushed_back_key >= 0 ? key_get() : 0;
        EXPECT_EQ(next, r.left_over);
    }
}

}  // namespace
