// Marks and the jump list: marks follow inserted and deleted lines, the
// jump list drops repeats and its oldest entry, CTRL-O and CTRL-I go back
// and forth, and the ":marks", ":jumps" and ":registers" listings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "core/state.h"
#include "display/message.h"
#include "messages_of.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "modes/operators.h"
#include "modes/registers.h"
#include "util/memory.h"

namespace {

using Lines = std::vector<std::string>;

// What a listing wrote (messages go to the standard error stream while
// there is no screen).
template <typename F>
std::string output_of(F f) {
    testing::internal::CaptureStderr();
    f();
    mp_end_stderr_line();
    return testing::internal::GetCapturedStderr();
}

class MarksTest : public BufferWindowTest {
protected:
    void SetUp() override {
        BufferWindowTest::SetUp();
        mark_reset();
        reg_clear_all();
        nm_state.edit_state = MODE_NORMAL;
        buf->number = 1;
        set_lines({"one", "two", "three", "four", "five", "six"});
    }
    void TearDown() override {
        mark_reset();
        reg_clear_all();
        BufferWindowTest::TearDown();
    }
    void jump_from(LineNr lnum) {
        cursor(lnum, 0);
        mark_set_context();
    }
    LineNr mark_line(int name) {
        Pos* p = mark_get(name, FALSE);
        return p ? p->lnum : -1;
    }
};

TEST_F(MarksTest, MarksFollowDeletedAndInsertedLines) {
    cursor(3, 1);
    ASSERT_EQ(mark_set('a'), OK);
    cursor(5, 2);
    ASSERT_EQ(mark_set('b'), OK);
    ASSERT_EQ(mark_set('B'), OK);
    // Deleting line 1 moves both up.
    cursor(1, 0);
    ln_del_lines(1, FALSE, TRUE);
    EXPECT_EQ(mark_line('a'), 2);
    EXPECT_EQ(mark_line('b'), 4);
    EXPECT_EQ(mark_line('B'), 4);
    EXPECT_EQ(mark_get('b', FALSE)->col, 2);
    // Deleting the line with mark a clears it.
    cursor(2, 0);
    ln_del_lines(1, FALSE, TRUE);
    std::string msgs = messages_of([&] { EXPECT_EQ(mark_check(mark_get('a', FALSE)), FAIL); });
    EXPECT_EQ(msgs, "Mark not set\n");
    EXPECT_EQ(mark_line('b'), 3);
    // A line opened above moves it down again.
    cursor(1, 0);
    ln_open_line(FORWARD, FALSE, FALSE, 0);
    EXPECT_EQ(mark_line('b'), 4);
}

// Random line deletes, linewise puts and joins; every mark must stay on the
// line it was set on (or the line that line was joined into), or be
// cleared when its line was deleted.
TEST_F(MarksTest, RandomLineChangesKeepMarksOnTheirLines) {
    std::mt19937 rng(99);
    int next_id = 0;
    // Each line is "L<id>"; ids[i] lists the ids that line i+1 now holds.
    std::vector<std::vector<int>> ids;
    Lines start;
    for (int i = 0; i < 12; ++i) {
        ids.push_back({next_id});
        start.push_back("L" + std::to_string(next_id++));
    }
    set_lines(start);
    std::map<int, int> mark_id;   // mark name -> id of its line (-1: cleared)
    for (int step = 0; step < 400; ++step) {
        LineNr count = buf->store.line_count;
        int op = (int)(rng() % 4);
        if (op == 0) {
            // Set a mark on a random line.
            int name = 'a' + (int)(rng() % 26);
            LineNr l = 1 + (LineNr)(rng() % (uint32_t)count);
            cursor(l, 0);
            ASSERT_EQ(mark_set(name), OK);
            mark_id[name] = ids[(size_t)l - 1][0];
        } else if (op == 1 && count > 3) {
            LineNr l = 1 + (LineNr)(rng() % (uint32_t)count);
            LineNr n = 1 + (LineNr)(rng() % 2);
            if (l + n - 1 > count) n = count - l + 1;
            cursor(l, 0);
            ln_del_lines(n, FALSE, TRUE);
            for (auto& m : mark_id)
                for (LineNr k = l; k < l + n; ++k)
                    for (int id : ids[(size_t)k - 1])
                        if (m.second == id) m.second = -1;
            ids.erase(ids.begin() + (l - 1), ids.begin() + (l - 1 + n));
        } else if (op == 2) {
            LineNr l = 1 + (LineNr)(rng() % (uint32_t)count);
            int dir = rng() % 2 ? FORWARD : BACKWARD;
            char* t = text_save(("L" + std::to_string(next_id)).c_str());
            reg_store_text('z', t);
            cursor(l, 0);
            reg_put('z', dir, -1, 0);   // -1: linewise, once
            LineNr at = dir == FORWARD ? l : l - 1;
            ids.insert(ids.begin() + at, std::vector<int>{next_id++});
        } else if (op == 3 && count > 1) {
            LineNr l = 1 + (LineNr)(rng() % (uint32_t)(count - 1));
            cursor(l, 0);
            ASSERT_EQ(opr_join_one(TRUE, FALSE), OK);
            ids[(size_t)l - 1].insert(ids[(size_t)l - 1].end(), ids[(size_t)l].begin(), ids[(size_t)l].end());
            ids.erase(ids.begin() + l);
        }
        ASSERT_EQ((size_t)buf->store.line_count, ids.size()) << "step " << step;
        for (auto& m : mark_id) {
            LineNr want = 0;
            for (size_t i = 0; i < ids.size() && m.second >= 0; ++i)
                for (int id : ids[i])
                    if (id == m.second) want = (LineNr)i + 1;
            ASSERT_EQ(mark_get(m.first, FALSE)->lnum, want) << "mark " << (char)m.first << " step " << step;
        }
    }
}

TEST_F(MarksTest, MarkErrors) {
    EXPECT_EQ(mark_set('1'), FAIL);
    EXPECT_EQ(mark_set('{'), FAIL);
    std::string msgs = messages_of([&] { EXPECT_EQ(mark_check(mark_get('!', FALSE)), FAIL); });
    EXPECT_EQ(msgs, "Unknown mark\n");
    cursor(6, 0);
    mark_set('z');
    cursor(4, 0);
    ln_del_lines(3, FALSE, TRUE);   // removes lines 4-6: z is cleared
    buf->named_marks['y' - 'a'] = Pos{9, 0};
    msgs = messages_of([&] { EXPECT_EQ(mark_check(mark_get('y', FALSE)), FAIL); });
    EXPECT_EQ(msgs, "Mark has invalid line number\n");
}

TEST_F(MarksTest, DeletedLinesMoveVisualMarksAndJumpsToTheFirstLine) {
    buf->visual_start = Pos{4, 1};
    buf->visual_end = Pos{5, 1};
    buf->visual_mode = 'v';
    jump_from(5);
    cursor(3, 0);
    ln_del_lines(3, FALSE, TRUE);   // lines 3-5
    EXPECT_EQ(buf->visual_start.lnum, 3);
    EXPECT_EQ(buf->visual_end.lnum, 3);
    EXPECT_EQ(win->jumps[0].pos.lnum, 3);
    EXPECT_EQ(win->context_mark.lnum, 0);   // the previous-context mark is cleared
}

TEST_F(MarksTest, RepeatedJumpsLeaveOneEntryAndTheListHoldsFifty) {
    jump_from(2);
    jump_from(4);
    jump_from(2);
    mark_clean_jumps();
    ASSERT_EQ(win->jump_count, 2);
    EXPECT_EQ(win->jumps[0].pos.lnum, 4);
    EXPECT_EQ(win->jumps[1].pos.lnum, 2);
    EXPECT_EQ(win->jump_index, 2);

    win->jump_count = win->jump_index = 0;
    for (int i = 0; i < 51; ++i) {
        cursor(1 + i % 6, i / 6);
        mark_set_context();
    }
    EXPECT_EQ(win->jump_count, JUMP_LIST_SIZE);
    EXPECT_EQ(win->jumps[0].pos.lnum, 2);   // the first entry (line 1) was dropped
    EXPECT_EQ(win->jumps[49].pos.col, 8);
}

TEST_F(MarksTest, CtrlOReturnsToTheJumpStartAndCtrlIComesBack) {
    jump_from(2);   // a jump from line 2 ...
    cursor(5, 1);   // ... to line 5
    Pos* p = mark_jump_move(-1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lnum, 2);
    cursor(p->lnum, p->col);
    p = mark_jump_move(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lnum, 5);
    EXPECT_EQ(p->col, 1);
    cursor(5, 1);
    EXPECT_EQ(mark_jump_move(1), nullptr);   // nothing newer
    EXPECT_EQ(mark_jump_move(-5), nullptr);
}

TEST_F(MarksTest, AJumpThatDidNotMoveKeepsTheOldContextMark) {
    jump_from(2);
    cursor(4, 0);
    mark_set_context();   // a search that found nothing: the cursor stays
    mark_check_context();
    EXPECT_EQ(win->context_mark.lnum, 2);
    EXPECT_EQ(mark_line('\''), 2);
    // "m'" keeps the mark even when the cursor does not move.
    ASSERT_EQ(mark_set('`'), OK);
    mark_check_context();
    EXPECT_EQ(mark_line('`'), 4);
}

TEST_F(MarksTest, MarksListingFiltersByName) {
    cursor(2, 1);
    mark_set('a');
    cursor(4, 0);
    mark_set('b');
    mark_set('c');
    buf->last_left_pos = Pos{0, 0};
    std::string out = output_of([] { mark_list("ab"); });
    EXPECT_EQ(out, "\nmark line  col file/text\n a      2    1 two\n b      4    0 four\n");
    std::string msgs = messages_of([] { mark_list("xy"); });
    EXPECT_EQ(msgs, "No marks matching \"xy\"\n");
}

TEST_F(MarksTest, JumpsListingMarksTheCurrentPlace) {
    jump_from(3);
    jump_from(1);
    std::string out = output_of([] { mark_list_jumps(); });
    EXPECT_EQ(out, "\n jump line  col file/text\n   2     3    0 three\n   1     1    0 one\n>\n");
}

TEST_F(MarksTest, RegisterListingShowsTheRegistersAndTheirKind) {
    char* t = text_save("abc");
    reg_store_text('a', t);
    reg_select('b', TRUE);
    YankRegister* r = reg_state.current;
    r->lines = (char**)mem_alloc(2 * sizeof(char*), TRUE);
    r->lines[0] = text_save("x\ty");
    r->lines[1] = text_save("z");
    r->op_lines = 2;
    r->type = MOTION_LINE;
    std::string out = output_of([] { reg_display(""); });
    EXPECT_EQ(out, "\n--- Registers ---\n\"\"   x^Iy^Jz^J\n\"a   abc\n\"b   x^Iy^Jz^J\n");
    out = output_of([] { reg_display("a"); });
    EXPECT_EQ(out, "\n--- Registers ---\n\"a   abc\n");
}

}  // namespace
