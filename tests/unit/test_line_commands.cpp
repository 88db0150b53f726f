// The line-range commands on a buffer: ":substitute" flags, "&" and "~",
// ":global" with nested commands, ":move" and ":copy" ranges that overlap
// their destination, and one-step undo of each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "buffers/arglist.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "modes/registers_private.h"
#include "option_text.h"
#include "os/os_services.h"
#include "search/regexp.h"
#include "search/search.h"
#include "storage/undo.h"
#include "util/memory.h"

namespace {

using Lines = std::vector<std::string>;

// The options (no 'gdefault', 'edcompatible' or 'ignorecase'; 'magic';
// 'report' 2) and the search patterns start afresh with the editor's reset
// before every test; the last replacement of ":s" is not part of it.
class LineCommandsTest : public BufferWindowTest {
protected:
    void SetUp() override {
        BufferWindowTest::SetUp();
        // Emptied before every test, so the 'cpoptions' value any earlier suite left does not
        // carry into these cases.
        set_option_text("cpoptions", "");
        os_init_case_tables();
        main_flags.interrupt_pending = FALSE;
        // Freed and set to null, so each test starts with no previous replacement for "~" and "&",
        // and the pointer never dangles.
        mem_free(ex_lines_state.last_replacement);
        ex_lines_state.last_replacement = nullptr;
    }
    // Runs the command lines one after the other, each as its own change.
    // (Deletions go to the black-hole register: the registers are shared
    // with other suites.)
    std::string run(const std::vector<const char*>& commands) {
        // Only the messages given while the commands run are returned, as one string with a
        // newline after each message.
        return messages_of([&] {
            for (const char* c : commands) {
                ex_execute_lines(c, nullptr, nullptr, 0);
                // Closing the undo step after each command makes every command a change of its
                // own, so a later "undo" reverts only the newest one.
                u_close_step();
            }
        });
    }
};

// One row of the table: the name shown when the row fails, the starting lines, the commands run in
// order, and the lines expected after them.
struct SubstCase {
    const char* name;
    Lines before;
    std::vector<const char*> commands;
    Lines after;
};

// Concatenates s n times; zero or a negative n gives an empty string. For example, repeat("bc", 3)
// gives "bcbcbc".
std::string repeat(const std::string& s, int n) {
    std::string r;
    while (n-- > 0) r += s;
    return r;
}

TEST_F(LineCommandsTest, SubstituteTable) {
    const SubstCase cases[] = {
        {"first only", {"aaa"}, {"s/a/b/"}, {"baa"}},
        {"g flag", {"aaa"}, {"s/a/b/g"}, {"bbb"}},
        {"gdefault inverts g", {"aaa"}, {"set gd", "s/a/b/g", "set nogd"}, {"baa"}},
        {"empty matches", {"abc"}, {"s/x*/-/g"}, {"-a-b-c"}},
        {"empty line anchor", {""}, {"s/^/x/g"}, {"x"}},
        {"ampersand in replacement", {"ab"}, {"s/b/<&>/"}, {"a<b>"}},
        {"escaped ampersand", {"ab"}, {"s/b/\\&/"}, {"a&"}},
        {"tilde is the previous replacement", {"ab", "cd"}, {"1s/a/X/", "2s/c/~~/"}, {"Xb", "XXd"}},
        {":& repeats with fresh flags", {"aa", "aa"}, {"1s/a/b/g", "2&"}, {"bb", "ba"}},
        {":&g", {"aa", "aa"}, {"1s/a/b/", "2&g"}, {"ba", "bb"}},
        {":~ takes the last search pattern", {"ab", "ab"}, {"1s/a/X/", "2s/b/Y/", "1~"}, {"XY", "aY"}},
        {"empty pattern is the last one", {"abab"}, {"s/b/1/", "s//2/"}, {"a1a2"}},
        {"count", {"a", "a", "a", "a"}, {"2s/a/b/ 2"}, {"a", "b", "b", "a"}},
        {"count past the end", {"a", "a"}, {"2s/a/b/ 5"}, {"a", "b"}},
        {"i and I", {"Ab", "Ab"}, {"1s/a/x/i", "2s/a/x/I"}, {"xb", "Ab"}},
        {"edcompatible keeps g", {"aa", "aa", "aa"}, {"set ed", "1s/a/b/g", "2s/a/c/", "3s/a/d/g", "set noed"},
         {"bb", "cc", "da"}},
        {"split at carriage return", {"a,b,c"}, {"s/,/\\r/g"}, {"a", "b", "c"}},
        {"ctrl-v keeps a carriage return", {"a,b"}, {"s/,/\x16\r/"}, {"a\rb"}},
        {"groups", {"ab cd"}, {"s/\\(\\w*\\) \\(\\w*\\)/\\2 \\1/"}, {"cd ab"}},
        {"other delimiter", {"a/b"}, {"s#/#-#"}, {"a-b"}},
        {"bar ends the command", {"a", "b"}, {"1s/a/x/|2s/b/y/"}, {"x", "y"}},
        {"\\/ is the last search pattern", {"ab", "ab"}, {"/b", "1s\\/X/"}, {"aX", "ab"}},
        {"\\& is the last substitute pattern", {"ab", "ab"}, {"1s/a/X/", "/b", "2s\\&Y&"}, {"Xb", "Yb"}},
        {"range over split lines", {"a,b", "c,d"}, {"%s/,/\\r/"}, {"a", "b", "c", "d"}},
        {"long lines, then shorter ones", {std::string(3000, 'a'), "xa", "", std::string(700, 'a') + ",a"},
         {"%s/a/bc/g", "%s/,/\\r/"}, {repeat("bc", 3000), "xbc", "", repeat("bc", 700), "bc"}},
    };
    for (const SubstCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_lines(c.before);
        cursor(1, 0);
        run(c.commands);
        EXPECT_EQ(lines(), c.after);
    }
}

// Each failing command must give exactly its message(s) and leave both lines untouched.
TEST_F(LineCommandsTest, SubstituteErrorsLeaveTheBuffer) {
    struct ErrorCase {
        const char* command;
        const char* message;
    };
    const ErrorCase cases[] = {
        {"s/zz/y/", "Pattern not found: zz\n"},
        {"s/\\(/y/", "Too many \\(\nInvalid command\n"},
        {"s a b ", "Regular expressions can't be delimited by letters\n"},
        {"s\\x", "\\ should be followed by /, ? or &\n"},
        {"s/a/b/ 0", "Zero count\n"},
        {"s/a/b/ x", "Trailing characters\n"},
        {"&&", "Trailing characters\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.command);
        set_lines({"abc", "def"});
        cursor(1, 0);
        std::string m = run({c.command});
        EXPECT_EQ(m, c.message);
        EXPECT_EQ(lines(), (Lines{"abc", "def"}));
    }
    set_lines({"abc"});
    // Cleared again so that "&" finds no previous substitute, whatever the failed commands above
    // left.
    mem_free(ex_lines_state.last_replacement);
    ex_lines_state.last_replacement = nullptr;
    EXPECT_EQ(run({"&"}), "No previous substitute regular expression\n");
}

TEST_F(LineCommandsTest, SubstituteUndoIsOneStep) {
    set_lines({"a,a", "b", "a,a,a"});
    // One substitute over three lines splits them at each "\r", so 3 lines become 8. For example,
    // "a,a" becomes "x", "y,x", "y".
    run({"%s/a/x\\ry/g"});
    EXPECT_EQ(lines(), (Lines{"x", "y,x", "y", "b", "x", "y,x", "y,x", "y"}));
    // The whole split, across every line, is reverted by a single undo and brought back by a
    // single redo.
    run({"undo"});
    EXPECT_EQ(lines(), (Lines{"a,a", "b", "a,a,a"}));
    run({"redo"});
    EXPECT_EQ(lines(), (Lines{"x", "y,x", "y", "b", "x", "y,x", "y,x", "y"}));
}

TEST_F(LineCommandsTest, SubstituteReport) {
    set_lines({"a a", "a", "b"});
    // With 'report' 2, three substitutions are reported.
    EXPECT_EQ(run({"%s/a/b/g"}), "3 substitutions on 2 lines\n");
    // Clears any kept message before the second run.
    mp_keep_message(nullptr, 0);
    set_lines({"a a", "a", "b"});
    // Two substitutions on one line do not exceed 'report', so nothing is said.
    EXPECT_EQ(run({"1s/a/b/g"}), "");
}

// A ":global" row: the starting lines, the command, the lines expected after it, and the exact
// message.
struct GlobalCase {
    const char* name;
    Lines before;
    const char* command;
    Lines after;
    const char* message;
};

// With 'report' 2, deleting 3 lines gives "3 fewer lines", while the "vglobal" row deletes 2 lines
// and says nothing. In "g/^/m0" each line is moved to the top in turn: 1,2,3 becomes 2,1,3 and
// then 3,2,1.
TEST_F(LineCommandsTest, GlobalTable) {
    const GlobalCase cases[] = {
        {"delete matching", {"x1", "x2", "y", "x3"}, "g/x/d _", {"y"}, "3 fewer lines \n"},
        {"vglobal", {"x1", "", "y", ""}, "v/./d _", {"x1", "y"}, ""},
        {"global!", {"x1", "y", "x2"}, "g!/x/d _", {"x1", "x2"}, ""},
        {"substitute once reported", {"ax", "b", "ax", "ax"}, "g/x/s/a/b/", {"bx", "b", "bx", "bx"},
         "3 substitutions on 3 lines\n"},
        {"reverse with move", {"1", "2", "3"}, "g/^/m0", {"3", "2", "1"}, ""},
        {"copies of marked lines", {"a", "b", "a"}, "g/a/t$", {"a", "b", "a", "a", "a"}, ""},
        {"several commands", {"a", "b"}, "g/a/s/a/x/|s/x/yy/", {"yy", "b"}, ""},
        {"nested refused", {"a", "b"}, "g/a/g/b/d _", {"a", "b"}, "Cannot do :global recursive\n"},
        {"range", {"a", "a", "a"}, "2,3g/a/s//b/", {"a", "b", "b"}, ""},
        {"not found", {"a"}, "g/zz/d _", {"a"}, "Pattern not found: zz\n"},
        {"missing", {"a"}, "g", {"a"}, "Regular expression missing from global\n"},
        {"an error ends the loop", {"a", "a", "a"}, "g/a/s/a/b/|foo", {"b", "a", "a"}, "Not an editor command: foo\n"},
        {"letter delimiter allowed", {"a", "b"}, "g xbxd _", {"a"}, ""},
    };
    for (const GlobalCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_lines(c.before);
        cursor(1, 0);
        mp_keep_message(nullptr, 0);
        std::string m = run({c.command});
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(m, c.message);
        // The running flag must be back to zero even after a refused nesting or a failed inner
        // command.
        EXPECT_EQ(main_flags.global_running, 0);
        // The whole ":global", however many lines it touched, is one undo step.
        run({"undo"});
        EXPECT_EQ(lines(), c.before);
    }
}

// What a ":global" that deletes lines leaves behind, for comparing two ways
// of deleting them.
struct DeletedState {
    Lines text;
    std::vector<Lines> numbered;   // registers "1 .. "9
    // The type of each numbered register, in the same order as numbered.
    std::vector<int> numbered_types;
    long unnamed = -1;             // which register the unnamed one is
    std::vector<LineNr> positions; // cursor, change marks, marks, jumps
    std::string message;
    std::vector<std::string> undo; // the entries of the newest undo step
    // The buffer text after one undo of the ":global" and after the redo that follows.
    Lines after_undo, after_redo;
    // The newest undo step's cursor, then the window cursor after the undo and after the redo,
    // each as line and column.
    std::vector<LineNr> undo_cursors;
    // The quit retry count after the ":global"; both passes start it at 3.
    int quit_retries = 0;
};

// Compares field by field, so a failure names the part of the state that differs.
void expect_same(const DeletedState& a, const DeletedState& b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.numbered, b.numbered);
    EXPECT_EQ(a.numbered_types, b.numbered_types);
    EXPECT_EQ(a.unnamed, b.unnamed);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(a.undo, b.undo);
    EXPECT_EQ(a.after_undo, b.after_undo);
    EXPECT_EQ(a.after_redo, b.after_redo);
    EXPECT_EQ(a.undo_cursors, b.undo_cursors);
    EXPECT_EQ(a.quit_retries, b.quit_retries);
}

// ":g/re/d" deletes each run of neighbouring marked lines at once; it must
// leave what ":g/re/delete" leaves deleting them one by one.
TEST_F(LineCommandsTest, GlobalDeleteOfRunsLeavesWhatLineByLineLeaves) {
    struct Case {
        const char* name;
        Lines before;
        const char* pattern;
        std::vector<const char*> first;  // commands run before
    };
    // Indices 0 to 10 of every 13 become "  x" lines, and indices 11 and 12 become "y" lines. This
    // gives runs of 11 marked lines, more than the nine numbered registers, and the marked "x
    // last" ends the buffer.
    Lines long_runs;
    for (int i = 0; i < 40; ++i)
        long_runs.push_back((i % 13 < 11 ? "  x" : "y") + std::to_string(i));
    long_runs.push_back("x last");
    Lines many;
    // 8500 "x" lines, then 500 "keep" lines, in each 9000, across 20000 lines.
    for (int i = 0; i < 20000; ++i) many.push_back((i % 9000 < 8500 ? "x" : "keep") + std::to_string(i));
    const Case cases[] = {
        {"runs longer than the registers, the last at the end", long_runs, "x",
         {"3mark a", "12mark b", "14mark c", "41mark d", "40", "5"}},
        {"single lines and fewer deletions than registers", {"a", "\tx1", "b", "x2", "c", "x3"}, "x",
         {"1,2delete", "undo", "4delete", "undo", "6mark e", "5mark f"}},
        {"a run at the start", {"x1", "x2", "x3", "a", " x4", "b"}, "x", {"2mark a", "4mark b", "6"}},
        {"every line but one", {"x1", "x2", "x3", "a", "x4"}, "x", {}},
        {"every line", {"x1", "x2", "x3"}, "x", {}},
        {"runs longer than an undo entry", many, "x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeletedState states[2];
        // Pass FALSE deletes with ":delete", one line at a time; pass TRUE uses the "d" form. Each
        // pass fills states[runs].
        for (int runs : {FALSE, TRUE}) {
            DeletedState& st = states[runs];
            set_lines(c.before);
            cursor(1, 0);
            // The numbered registers, named marks, context marks and jump list are cleared, so
            // both passes start from the same state.
            for (int i = 1; i <= 9; ++i) reg_free_lines(&reg_state.registers[i]);
            for (Pos& p : buf->named_marks) p = Pos{0, 0};
            win->context_mark = win->prev_context_mark = Pos{0, 0};
            win->jump_count = win->jump_index = 0;
            // These commands set the marks, registers, cursor and jumps that the ":global" must
            // then carry over.
            run(c.first);
            arglist_state.quit_retry_count = 3;
            mp_keep_message(nullptr, 0);
            st.message = run({runs ? (std::string("g/") + c.pattern + "/d").c_str()
                                   : (std::string("g/") + c.pattern + "/delete").c_str()});
            st.text = lines();
            for (int i = 1; i <= 9; ++i) {
                Lines r;
                // Only the first op_lines entries of a register hold its lines.
                for (int j = 0; j < reg_state.registers[i].op_lines; ++j) r.push_back(reg_state.registers[i].lines[j]);
                st.numbered.push_back(r);
                st.numbered_types.push_back(reg_state.registers[i].type);
            }
            // The unnamed register is recorded as its index in the register array, or -1 when it
            // points to none.
            st.unnamed = reg_state.previous ? (long)(reg_state.previous - reg_state.registers) : -1;
            Pos ps[] = {win->cursor, buf->change_start, buf->change_end, win->context_mark,
                        win->prev_context_mark};
            for (const Pos& p : ps) {
                st.positions.push_back(p.lnum);
                st.positions.push_back(p.col);
            }
            for (const Pos& p : buf->named_marks) st.positions.push_back(p.lnum);
            for (int i = 0; i < win->jump_count; ++i) st.positions.push_back(win->jumps[i].pos.lnum);
            // Each entry of the newest undo step is recorded as "top bottom size:", followed by
            // its saved lines, each ended by "|".
            for (UndoEntry* e = buf->undo_newest ? buf->undo_newest->entries : nullptr; e; e = e->next) {
                std::string d = std::to_string(e->top) + " " + std::to_string(e->bottom) + " " +
                                std::to_string(e->size) + ":";
                for (int32_t i = 0; i < e->size; ++i) d += std::string(e->lines[i]) + "|";
                st.undo.push_back(d);
            }
            if (buf->undo_newest) {
                st.undo_cursors.push_back(buf->undo_newest->cursor.lnum);
                st.undo_cursors.push_back(buf->undo_newest->cursor.col);
            }
            st.quit_retries = arglist_state.quit_retry_count;
            run({"undo"});
            st.after_undo = lines();
            st.undo_cursors.push_back(win->cursor.lnum);
            st.undo_cursors.push_back(win->cursor.col);
            run({"redo"});
            st.after_redo = lines();
            st.undo_cursors.push_back(win->cursor.lnum);
            st.undo_cursors.push_back(win->cursor.col);
        }
        expect_same(states[0], states[1]);
        // Guards against both passes passing by changing nothing.
        EXPECT_NE(states[1].text, c.before);
    }
    // After all the cases, the quit retry count has gone back to zero.
    EXPECT_EQ(arglist_state.quit_retry_count, 0);
    arglist_state.quit_retry_count = 0;
}

TEST_F(LineCommandsTest, GlobalStopsOnInterrupt) {
    set_lines(Lines(50, "x"));
    // With an interrupt already pending, ":global" stops before deleting any of the 50 lines.
    main_flags.interrupt_pending = TRUE;
    std::string m = run({"g/x/d _"});
    EXPECT_EQ(m, "Interrupted\n");
    EXPECT_EQ(lines().size(), 50u);
    // Cleared again, so later tests do not start interrupted.
    main_flags.interrupt_pending = FALSE;
}

struct MoveCase {
    const char* command;
    Lines after;
    const char* message;
};

TEST_F(LineCommandsTest, MoveAndCopyRanges) {
    const Lines start = {"1", "2", "3", "4", "5"};
    const MoveCase cases[] = {
        {"2,4m0", {"2", "3", "4", "1", "5"}, "3 lines moved\n"},
        {"2,4m5", {"1", "5", "2", "3", "4"}, "3 lines moved\n"},
        {"2,4m4", {"1", "2", "3", "4", "5"}, "3 lines moved\n"},
        {"2,4m1", {"1", "2", "3", "4", "5"}, "3 lines moved\n"},
        {"2,4m3", {"1", "2", "3", "4", "5"}, "Move lines into themselves\n"},
        {"2,4m2", {"1", "2", "3", "4", "5"}, "Move lines into themselves\n"},
        {"1m$", {"2", "3", "4", "5", "1"}, ""},
        {"5m0", {"5", "1", "2", "3", "4"}, ""},
        {"1m9", {"1", "2", "3", "4", "5"}, "Invalid address\n"},
        {"2,4t3", {"1", "2", "3", "2", "3", "4", "4", "5"}, "3 more lines \n"},
        {"2,4t2", {"1", "2", "2", "3", "4", "3", "4", "5"}, "3 more lines \n"},
        {"1,2t0", {"1", "2", "1", "2", "3", "4", "5"}, ""},
        {"1,5co$", {"1", "2", "3", "4", "5", "1", "2", "3", "4", "5"}, "5 more lines \n"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.command);
        set_lines(start);
        cursor(1, 0);
        mp_keep_message(nullptr, 0);
        std::string m = run({c.command});
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(m, c.message);
        // Each move or copy is undone in one step back to the five starting lines.
        run({"undo"});
        EXPECT_EQ(lines(), start);
    }
}

TEST_F(LineCommandsTest, MoveCarriesMarks) {
    set_lines({"1", "2", "3", "4", "5"});
    // After "2,3m4" the buffer is 1,4,2,3,5, and marks a, b and c are now on "2", "4" and "5".
    run({"2mark a", "4mark b", "5mark c", "2,3m4"});
    EXPECT_EQ(lines(), (Lines{"1", "4", "2", "3", "5"}));
    // Deleting the marked lines leaves "1" and "3" only if each mark moved with its line.
    run({"'ad _", "'bd _", "'cd _"});
    EXPECT_EQ(lines(), (Lines{"1", "3"}));
}

}  // namespace
