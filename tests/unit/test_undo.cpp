// Undo and redo: the history of steps, "U", and the undo pool.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "buffers/buffer_changed.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "messages_of.h"
#include "option_text.h"
#include "storage/undo.h"
#include "storage/undo_private.h"
#include "util/memory.h"

namespace {

using Lines = std::vector<std::string>;

class UndoTest : public BufferWindowTest {
protected:
    int32_t saved_undolevels = 0, saved_report = 0;
    int (*saved_raw_keys)() = nullptr;

    void SetUp() override {
        BufferWindowTest::SetUp();
        saved_undolevels = p_undolevels;
        saved_report = p_report;
        saved_raw_keys = mp_state.raw_key_source;
        p_undolevels = 100;
        p_report = 2;
        set_option_text("cpoptions", "");
        p_startofline = TRUE;
        nm_state.edit_state = MODE_NORMAL;
        u_reset_globals();
        buf->undo_step_closed = TRUE;
        mem_state.out_of_memory_shown = FALSE;
        mp_keep_message(nullptr, 0);
    }
    void TearDown() override {
        u_clear_all(buf);
        u_reset_globals();
        p_undolevels = saved_undolevels;
        p_report = saved_report;
        mp_state.raw_key_source = saved_raw_keys;
        mem_state.out_of_memory_shown = FALSE;
        mp_keep_message(nullptr, 0);
        BufferWindowTest::TearDown();
    }

    // One change as a command makes it: save, change, mark changed.
    void change_line(LineNr lnum, const char* text) {
        ASSERT_EQ(u_save_range(lnum - 1, lnum + 1), OK);
        ASSERT_EQ(ml_change_line(lnum, (char*)text, TRUE), OK);
        buffer_set_changed();
    }
    void insert_line(LineNr after, const char* text) {
        ASSERT_EQ(u_save_range(after, after + 1), OK);
        ASSERT_EQ(ml_insert_line(after, text, 0, FALSE), OK);
        buffer_set_changed();
    }
    void delete_lines(LineNr lnum, LineNr count) {
        ASSERT_EQ(u_save_deleted_lines(lnum, count), OK);
        for (LineNr i = 0; i < count; ++i) ml_remove_line(lnum, FALSE);
        buffer_set_changed();
    }
    // A command of its own: the step is closed after it, as a typed key does.
    template <typename F>
    void command(F f) {
        f();
        u_close_step();
    }
};

std::string random_text(std::mt19937& rng) {
    int len = (int)(rng() % 100) < 90 ? (int)(rng() % 40) : 200 + (int)(rng() % 3000);
    std::string s;
    for (int i = 0; i < len; ++i) s += (char)(' ' + rng() % 95);
    return s;
}

// Random steps of inserts, deletes, changes and joins, each through a save
// call and the line store; undoing every step must give back each earlier
// state byte for byte, and redoing them each later one.
TEST_F(UndoTest, RandomStepsUndoAndRedoToEveryStateOfAModel) {
    p_report = 1000000;  // no reports on the way
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        u_clear_all(buf);
        Lines model;
        if (seed == 4) {
            model = {""};  // an empty buffer
            set_lines({"x"});
            ml_remove_line(1, FALSE);
        } else {
            for (int i = 0; i < 30; ++i) model.push_back(random_text(rng));
            set_lines(model);
        }
        buf->changed = FALSE;
        int16_t empty_at_start = buf->store.flags & LS_EMPTY_BUFFER;

        const int steps = 60;
        std::vector<Lines> states{model};
        for (int step = 0; step < steps; ++step) {
            int changes = 1 + (int)(rng() % 6);
            for (int c = 0; c < changes; ++c) {
                LineNr count = (LineNr)model.size();
                LineNr lnum = 1 + (LineNr)(rng() % count);
                int op = (int)(rng() % 100);
                if (op < 25) {
                    // Lines inserted before lnum (or at the end).
                    LineNr before = 1 + (LineNr)(rng() % (count + 1));
                    // u_save_inserted_line is for exactly one line; an
                    // empty range for any number.
                    int n = 1;
                    if (rng() % 2) {
                        ASSERT_EQ(u_save_inserted_line(before), OK);
                    } else {
                        ASSERT_EQ(u_save_range(before - 1, before), OK);
                        n += (int)(rng() % 3);
                    }
                    for (int i = 0; i < n; ++i) {
                        std::string t = random_text(rng);
                        ASSERT_EQ(ml_insert_line(before - 1 + i, t.c_str(), 0, FALSE), OK);
                        model.insert(model.begin() + (before - 1 + i), t);
                    }
                } else if (op < 45) {
                    LineNr n = 1 + (LineNr)(rng() % 4);
                    if (rng() % 8 == 0) {
                        lnum = 1;
                        n = count;  // everything
                    }
                    if (n > count - lnum + 1) n = count - lnum + 1;
                    ASSERT_EQ(u_save_deleted_lines(lnum, n), OK);
                    for (LineNr i = 0; i < n; ++i) ASSERT_EQ(ml_remove_line(lnum, FALSE), OK);
                    model.erase(model.begin() + (lnum - 1), model.begin() + (lnum - 1 + n));
                    if (model.empty()) model.push_back("");
                } else if (op < 75) {
                    std::string t = random_text(rng);
                    switch (rng() % 3) {
                    case 0: ASSERT_EQ(u_save_changed_line(lnum), OK); break;
                    case 1:
                        cur_window->cursor = {lnum, 0};
                        ASSERT_EQ(u_save_cursor_line(), OK);
                        break;
                    default: ASSERT_EQ(u_save_range(lnum - 1, lnum + 1), OK); break;
                    }
                    ASSERT_EQ(ml_change_line(lnum, (char*)t.c_str(), TRUE), OK);
                    model[lnum - 1] = t;
                } else if (op < 88 && lnum < count) {
                    // A join: two lines saved, the first changed, the second removed.
                    ASSERT_EQ(u_save_range(lnum - 1, lnum + 2), OK);
                    std::string t = model[lnum - 1] + " " + model[lnum];
                    if (t.size() > 5000) t.resize(5000);
                    ASSERT_EQ(ml_change_line(lnum, (char*)t.c_str(), TRUE), OK);
                    ASSERT_EQ(ml_remove_line(lnum + 1, FALSE), OK);
                    model[lnum - 1] = t;
                    model.erase(model.begin() + lnum);
                } else {
                    // A region replaced by a different number of lines: its
                    // bottom is found from the change in the line count.
                    LineNr n = 1 + (LineNr)(rng() % 3);
                    if (n > count - lnum + 1) n = count - lnum + 1;
                    int m = (int)(rng() % 5);
                    ASSERT_EQ(u_save_range(lnum - 1, lnum + n), OK);
                    for (int i = 0; i < m; ++i) {
                        std::string t = random_text(rng);
                        ASSERT_EQ(ml_insert_line(lnum - 1 + n + i, t.c_str(), 0, FALSE), OK);
                        model.insert(model.begin() + (lnum - 1 + n + i), t);
                    }
                    for (LineNr i = 0; i < n; ++i) ASSERT_EQ(ml_remove_line(lnum, FALSE), OK);
                    model.erase(model.begin() + (lnum - 1), model.begin() + (lnum - 1 + n));
                    if (model.empty()) model.push_back("");
                }
                buffer_set_changed();
                ASSERT_EQ(lines(), model) << "step " << step;
            }
            u_close_step();
            states.push_back(model);
        }
        ASSERT_EQ(buf->undo_count, steps);

        for (int step = steps; step > 0; --step) {
            u_undo_command(1);
            ASSERT_EQ(lines(), states[step - 1]) << "undo to " << step - 1;
        }
        EXPECT_FALSE(buf->changed);
        EXPECT_EQ(buf->store.flags & LS_EMPTY_BUFFER, empty_at_start);
        int beeps = scr_state.beep_count;
        u_undo_command(1);
        EXPECT_EQ(scr_state.beep_count, beeps + 1);
        EXPECT_EQ(lines(), states[0]);

        for (int step = 1; step <= steps; ++step) {
            u_redo_command(1);
            ASSERT_EQ(lines(), states[step]) << "redo to " << step;
        }
        EXPECT_TRUE(buf->changed);
        // Undo with a count goes all the way at once.
        u_undo_command(steps);
        EXPECT_EQ(lines(), states[0]);
        u_redo_command(steps);
        EXPECT_EQ(lines(), states[steps]);
    }
}

// Edges of undo and redo, each from three lines "a" "b" "c".
TEST_F(UndoTest, EdgesOfUndoAndRedo) {
    struct Row {
        const char* name;
        int32_t undolevels;
        const char* cpoptions;
        int changes;         // steps made: line 1 becomes "1", "2", ...
        const char* keys;    // u: undo, r: redo, 5: undo with count 5, n: a new change "n" on line 3
        Lines expected;
        int beeps;
    } rows[] = {
        {"nothing to undo", 100, "", 0, "u", {"a", "b", "c"}, 1},
        {"nothing to redo", 100, "", 2, "r", {"2", "b", "c"}, 1},
        {"undo then redo", 100, "", 2, "uur", {"1", "b", "c"}, 0},
        {"one by one past the oldest", 100, "", 3, "uuuuu", {"a", "b", "c"}, 2},
        {"a count past the oldest", 100, "", 3, "5", {"a", "b", "c"}, 1},
        {"a count, then redo", 100, "", 3, "5r", {"1", "b", "c"}, 1},
        {"a new change drops the redo", 100, "", 2, "unr", {"1", "b", "n"}, 1},
        {"undolevels 3 keeps four of five", 3, "", 5, "uuuuu", {"1", "b", "c"}, 1},
        {"undolevels 3 with four steps", 3, "", 4, "uuuu", {"a", "b", "c"}, 0},
        {"undolevels 0 undoes once", 0, "", 2, "u", {"1", "b", "c"}, 0},
        {"undolevels 0 toggles", 0, "", 2, "uu", {"2", "b", "c"}, 0},
        {"undolevels 0 cannot redo", 0, "", 2, "ur", {"1", "b", "c"}, 1},
        {"undolevels -1 keeps nothing", -1, "", 2, "u", {"2", "b", "c"}, 1},
        {"cpoptions u: u u redoes", 100, "u", 2, "uu", {"2", "b", "c"}, 0},
        {"cpoptions u: redo repeats undo", 100, "u", 3, "ur", {"1", "b", "c"}, 0},
        {"cpoptions u: u u u undoes again", 100, "u", 2, "uuu", {"1", "b", "c"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        u_clear_all(buf);
        u_reset_globals();
        set_lines({"a", "b", "c"});
        p_undolevels = row.undolevels;
        set_option_text("cpoptions", row.cpoptions);
        for (int i = 1; i <= row.changes; ++i) command([&] { change_line(1, std::to_string(i).c_str()); });
        int beeps = scr_state.beep_count;
        for (const char* k = row.keys; *k; ++k) {
            if (*k == 'u') u_undo_command(1);
            else if (*k == '5') u_undo_command(5);
            else if (*k == 'r') u_redo_command(1);
            else command([&] { change_line(3, "n"); });
        }
        EXPECT_EQ(lines(), row.expected);
        EXPECT_EQ(scr_state.beep_count - beeps, row.beeps);
    }
}

TEST_F(UndoTest, ModifiedFlagNamedMarksAndChangeMarksComeBack) {
    set_lines({"a", "b", "c", "d"});
    buf->changed = FALSE;
    buf->named_marks[0] = {3, 1};
    command([&] {
        change_line(2, "B");
        buf->named_marks[0] = {4, 0};
    });
    command([&] { delete_lines(3, 2); });
    EXPECT_TRUE(buf->changed);

    u_undo_command(2);
    EXPECT_EQ(lines(), (Lines{"a", "b", "c", "d"}));
    EXPECT_FALSE(buf->changed);
    EXPECT_EQ(buf->named_marks[0].lnum, 3);
    EXPECT_EQ(buf->named_marks[0].col, 1);
    // The change marks cover what the last step undone touched.
    EXPECT_EQ(buf->change_start.lnum, 2);
    EXPECT_EQ(buf->change_end.lnum, 2);
    u_redo_command(1);
    EXPECT_EQ(buf->named_marks[0].lnum, 4);
    EXPECT_TRUE(buf->changed);

    // After a write, undoing marks the buffer modified again.
    u_redo_command(1);
    buf->changed = FALSE;
    u_mark_all_changed(buf);
    u_undo_command(1);
    EXPECT_EQ(lines(), (Lines{"a", "B", "c", "d"}));
    EXPECT_TRUE(buf->changed);
}

TEST_F(UndoTest, DeletingAllLinesAndUndoingGivesThemBackWithoutAnExtraLine) {
    set_lines({"one", "two", "three"});
    command([&] { delete_lines(1, 3); });
    EXPECT_EQ(lines(), Lines{""});
    EXPECT_TRUE(buf->store.flags & LS_EMPTY_BUFFER);
    u_undo_command(1);
    EXPECT_EQ(lines(), (Lines{"one", "two", "three"}));
    EXPECT_FALSE(buf->store.flags & LS_EMPTY_BUFFER);
    u_redo_command(1);
    EXPECT_EQ(lines(), Lines{""});
    EXPECT_TRUE(buf->store.flags & LS_EMPTY_BUFFER);

    // A count beyond the last line saves the lines that are there, as
    // deleting stops there too.
    set_lines({"one", "two", "three"});
    command([&] {
        ASSERT_EQ(u_save_deleted_lines(2, 10), OK);
        ml_remove_line(3, FALSE);
        ml_remove_line(2, FALSE);
    });
    u_undo_command(1);
    EXPECT_EQ(lines(), (Lines{"one", "two", "three"}));
}

TEST_F(UndoTest, CursorGoesBackToTheChangeAndToTheLineWhereOWasTyped) {
    set_lines({"one", "  two", "three", "four"});
    // "o" on line 2 in column 3: an empty region below line 2, then a line.
    cursor(2, 3);
    command([&] {
        ASSERT_EQ(u_save_range(2, 3), OK);
        ASSERT_EQ(ml_insert_line(2, "new", 0, FALSE), OK);
        cur_window->cursor = {3, 2};
    });
    u_undo_command(1);
    EXPECT_EQ(lines(), (Lines{"one", "  two", "three", "four"}));
    EXPECT_EQ(win->cursor.lnum, 2);
    EXPECT_EQ(win->cursor.col, 3);

    // A change made elsewhere: the cursor goes to the first non-blank of
    // the changed line.
    cursor(4, 0);
    command([&] {
        ASSERT_EQ(u_save_changed_line(2), OK);
        ASSERT_EQ(ml_change_line(2, (char*)"  TWO", TRUE), OK);
    });
    cursor(4, 1);
    u_undo_command(1);
    EXPECT_EQ(win->cursor.lnum, 2);
    EXPECT_EQ(win->cursor.col, 2);

    // Lines added at the end and undone: the cursor is kept in the buffer.
    cursor(4, 2);
    command([&] {
        insert_line(4, "five");
        insert_line(5, "six");
    });
    cursor(6, 0);
    u_undo_command(1);
    EXPECT_EQ(lines(), (Lines{"one", "  two", "three", "four"}));
    EXPECT_EQ(win->cursor.lnum, 4);
}

TEST_F(UndoTest, URestoresTheLineAndUndoingUUndoesIt) {
    set_lines({"keep", "hello", "end"});
    cursor(2, 1);
    command([&] { change_line(2, "hXllo"); });
    cursor(2, 4);
    command([&] { change_line(2, "hXllY"); });

    u_restore_line();
    EXPECT_EQ(lines(), (Lines{"keep", "hello", "end"}));
    EXPECT_EQ(win->cursor.col, 1);
    u_close_step();
    u_restore_line();  // "U" again: back to the changed state
    EXPECT_EQ(lines(), (Lines{"keep", "hXllY", "end"}));
    u_close_step();
    u_undo_command(1);  // "u" undoes the last "U"
    EXPECT_EQ(lines(), (Lines{"keep", "hello", "end"}));

    // No line kept: a beep and nothing else.
    u_forget_line();
    int beeps = scr_state.beep_count;
    u_restore_line();
    EXPECT_EQ(scr_state.beep_count, beeps + 1);
    EXPECT_EQ(lines(), (Lines{"keep", "hello", "end"}));
}

TEST_F(UndoTest, ARegionOf8000LinesAsksWhetherToGoOnWithoutUndo) {
    Lines many(10000, "x");
    set_lines(many);
    command([&] { change_line(1, "y"); });
    buf->changed = FALSE;  // as after a write
    static int answer;
    mp_state.raw_key_source = [] { return answer; };

    answer = 'n';
    std::string m = messages_of([&] { EXPECT_EQ(u_save_deleted_lines(1, 10000), FAIL); });
    EXPECT_NE(m.find("No undo possible; continue anyway (y/n)?"), std::string::npos) << m;
    EXPECT_NE(m.find("Out of memory!"), std::string::npos) << m;
    EXPECT_FALSE(u_state.undo_disabled);

    answer = 'y';
    EXPECT_EQ(u_save_range(0, 8001), OK);  // 8000 lines
    EXPECT_TRUE(u_state.undo_disabled);
    EXPECT_EQ(u_save_cursor_line(), OK);   // saving is off until keys are read
    ASSERT_EQ(ml_change_line(2, (char*)"z", TRUE), OK);
    buffer_set_changed();

    // No empty step was left behind: "u" undoes the change before, and
    // the buffer stays modified (the change made without undo stays).
    EXPECT_EQ(buf->undo_count, 1);
    u_undo_command(1);
    EXPECT_EQ(std::string(ml_get(buf, 1, FALSE)), "x");
    EXPECT_TRUE(buf->changed);

    // 7999 lines can be saved.
    u_reset_globals();
    u_close_step();
    EXPECT_EQ(u_save_range(0, 8000), OK);
    EXPECT_FALSE(u_state.undo_disabled);
}

TEST_F(UndoTest, ReportsMoreOrFewerLinesOrChanges) {
    set_lines({"a", "b", "c", "d", "e", "f"});
    command([&] { delete_lines(1, 5); });
    EXPECT_EQ(messages_of([] { u_undo_command(1); }), "5 more lines \n");
    mp_keep_message(nullptr, 0);
    EXPECT_EQ(messages_of([] { u_redo_command(1); }), "5 fewer lines \n");
    mp_keep_message(nullptr, 0);
    u_undo_command(1);
    mp_keep_message(nullptr, 0);
    command([&] {
        for (LineNr l = 1; l <= 3; ++l) change_line(l, "X");
    });
    EXPECT_EQ(messages_of([] { u_undo_command(1); }), "3 changes\n");
    EXPECT_EQ(messages_of([] { u_redo_command(1); }), "3 changes\n");
    p_report = 3;
    EXPECT_EQ(messages_of([] { u_undo_command(1); }), "");
}

TEST_F(UndoTest, ExUndoAndRedo) {
    set_lines({"a"});
    command([&] { change_line(1, "b"); });
    EXPECT_EQ(ex_execute_lines("undo", nullptr, nullptr, 0), OK);
    EXPECT_EQ(lines(), Lines{"a"});
    EXPECT_EQ(ex_execute_lines("red", nullptr, nullptr, 0), OK);
    EXPECT_EQ(lines(), Lines{"b"});
    EXPECT_EQ(ex_execute_lines("u", nullptr, nullptr, 0), OK);
    EXPECT_EQ(lines(), Lines{"a"});
    // A command's error is reported; only a line that cannot be had makes
    // the command line fail.
    std::string m = messages_of([] { EXPECT_EQ(ex_execute_lines("redo 3", nullptr, nullptr, 0), OK); });
    EXPECT_EQ(m, "Trailing characters\n");
    EXPECT_EQ(lines(), Lines{"a"});
}

// Many pieces taken and given back in random order: none overlaps another
// (each keeps its pattern), and freeing everything merges the pool back to
// whole chunks that serve large requests again.
// A command that changes or deletes lines one at a time (":%s", ":g/re/d")
// keeps one entry for each run of neighbouring lines changed alike; a run
// of changes next to a deletion stays apart, so that undoing keeps the mark
// of the changed line, as it did with an entry for each line.
TEST_F(UndoTest, NeighbouringChangesOfOneKindShareAnEntryAndUndoAsBefore) {
    struct Case {
        const char* what;
        std::vector<std::pair<char, LineNr>> edits;  // 'c' change, 'd' delete, in order
        Lines after;
        int entries;
    };
    const Lines start = {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8"};
    const Case cases[] = {
        {"changes in a row", {{'c', 2}, {'c', 3}, {'c', 4}, {'c', 6}}, {"l1", "X", "X", "X", "l5", "X", "l7", "l8"}, 2},
        {"deletions in a row", {{'d', 2}, {'d', 2}, {'d', 2}, {'d', 3}}, {"l1", "l5", "l7", "l8"}, 2},
        {"change, then deletions below it", {{'c', 2}, {'d', 3}, {'d', 3}}, {"l1", "X", "l5", "l6", "l7", "l8"}, 2},
        {"deletion, then a change below it", {{'d', 2}, {'c', 2}}, {"l1", "X", "l4", "l5", "l6", "l7", "l8"}, 2},
        {"to the last line", {{'d', 7}, {'d', 7}}, {"l1", "l2", "l3", "l4", "l5", "l6"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_lines(start);
        u_clear_all(buf);
        buf->named_marks[0] = {3, 1};
        buf->named_marks[1] = {8, 0};
        command([&] {
            for (auto [kind, lnum] : c.edits) {
                if (kind == 'c') change_line(lnum, "X");
                else delete_lines(lnum, 1);
            }
        });
        Pos a_after = buf->named_marks[0], b_after = buf->named_marks[1];
        EXPECT_EQ(lines(), c.after);
        int entries = 0;
        for (UndoEntry* e = buf->undo_newest->entries; e; e = e->next) ++entries;
        EXPECT_EQ(entries, c.entries);

        u_undo_command(1);
        EXPECT_EQ(lines(), start);
        // Mark 'a is back on its line when that line was changed, not deleted.
        if (a_after.lnum != 0) {
            EXPECT_EQ(buf->named_marks[0].lnum, 3);
        }
        EXPECT_EQ(buf->named_marks[1].lnum, 8);
        u_redo_command(1);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(buf->named_marks[1].lnum, b_after.lnum);
        u_undo_command(1);
        EXPECT_EQ(lines(), start);
    }
}

TEST_F(UndoTest, PoolPiecesNeverOverlapAndMergeWhenFreed) {
    std::mt19937 rng(7);
    struct Piece {
        char* p;
        int32_t n;
        char fill;
    };
    std::vector<Piece> live;
    auto check = [&](const Piece& pc) {
        for (int32_t i = 1; i < pc.n; ++i)
            if (pc.p[i] != pc.fill) return false;
        return true;
    };
    for (int round = 0; round < 20000; ++round) {
        if (live.empty() || rng() % 3) {
            int32_t n = rng() % 10 ? 1 + (int32_t)(rng() % 120) : 500 + (int32_t)(rng() % 3000);
            char* p = (char*)u_pool_alloc(buf, n);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p[0], 0);
            ASSERT_EQ((uintptr_t)p % alignof(char*), 0u);
            char fill = (char)('a' + rng() % 26);
            memset(p + 1, fill, (size_t)n - 1);
            live.push_back({p, n, fill});
        } else {
            size_t i = rng() % live.size();
            ASSERT_TRUE(check(live[i])) << "round " << round;
            u_pool_free(buf, live[i].p);
            live.erase(live.begin() + (long)i);
        }
    }
    for (const Piece& pc : live) ASSERT_TRUE(check(pc));
    for (const Piece& pc : live) u_pool_free(buf, pc.p);
    // Every chunk is one free piece again: an ordinary chunk's worth fits
    // without a new chunk.
    int64_t bytes = u_pool_bytes(buf);
    EXPECT_NE(u_pool_alloc(buf, 2000), nullptr);
    EXPECT_EQ(u_pool_bytes(buf), bytes);
}

}  // namespace
