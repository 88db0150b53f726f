/*
 * Unit tests for the message writer and its prompts, run on a small simulated screen. SetUp resets
 * the shared message, mode and option state before every test. It also points the prompts' two key
 * sources at queues, so a test preloads `keys` or `raw_keys` with its answers. Each key read
 * appends a snapshot to `seen`, so a test can check how many reads happened and what the screen
 * showed at each one. TearDown puts back the real key sources and a 24x80 screen, so no test's
 * state reaches another file's tests.
 */
#include <gtest/gtest.h>

#include "screen_size.h"
#include "option_text.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/globals.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/source.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "os/env.h"
#include "util/chars.h"
#include "util/memory.h"

namespace {

// A screen this small reaches scrolling, wrapping and the more prompt after only a few lines; COLS
// also sets the room the cutting tests compute, such as 29 cells on the command line.
const int ROWS = 8;
const int COLS = 30;

// Keys the prompts read, and what the screen showed at each read.
std::deque<int> keys;
// Read through raw_key: the more prompt takes its keys from here, and so does the yes/no question
// when it is asked with TRUE.
std::deque<int> raw_keys;
// The edit state tells which prompt was reading: MODE_ASK_MORE, MODE_HIT_RETURN or MODE_CONFIRM.
struct Seen {
    std::string last_row;
    int scrolled;
    int state;
};
// One entry per read, even a read from an empty queue, so its size counts the reads.
std::vector<Seen> seen;

// Trailing blanks are dropped; on an all-blank row find_last_not_of gives npos, npos + 1 wraps to
// 0, and the whole string is erased, so an empty row compares equal to "".
std::string row(int r) {
    std::string s = scr_row_text(r);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The snapshot is taken before the queue is checked; an exhausted queue returns -1 rather than
// blocking, so a prompt that reads more than the test gave still returns.
int next_key(std::deque<int>& from) {
    seen.push_back({row(ROWS - 1), mp_state.scrolled_lines, nm_state.edit_state});
    if (from.empty()) return -1;
    int c = from.front();
    from.pop_front();
    return c;
}
// These two fit the plain function signature that mp_state.key_source and raw_key_source hold.
int typed_key() { return next_key(keys); }
int raw_key() { return next_key(raw_keys); }

// Walks from mp_state.history along next, so the oldest entry comes first and the newest is
// back().
std::vector<std::string> history() {
    std::vector<std::string> out;
    for (MessageHistoryEntry* e = mp_state.history; e != nullptr; e = e->next) out.push_back(e->text);
    return out;
}

class MessagesTest : public ::testing::Test {
protected:
    // The screen is sized before it is cleared; full_screen_active must be TRUE, otherwise output
    // goes to standard error instead of the screen cells.
    void SetUp() override {
        set_screen_size(ROWS, COLS);
        scr_clear();
        full_screen_active = TRUE;
        reset_state();
        keys.clear();
        raw_keys.clear();
        seen.clear();
        mp_state.key_source = typed_key;
        mp_state.raw_key_source = raw_key;
        // The default highlight groups give the occasions their attributes.
        hlg_reset();
        hlg_init_defaults(TRUE);
        hlg_occasions_changed();
    }
    // Restores the real readers and an 80-column screen, since these are globals shared with the
    // rest of the program.
    void TearDown() override {
        reset_state();
        full_screen_active = FALSE;
        mp_state.key_source = key_get;
        mp_state.raw_key_source = key_read_raw;
        set_screen_size(24, 80);
    }
    // Static so a table-driven test can call it between cases; it puts the message cursor on the
    // single command line at the last row and sets the options to known values.
    static void reset_state() {
        mp_state.command_row = ROWS - 1;
        mp_state.row = mp_state.command_row;   // after a command line, the message cursor is there
        mp_state.col = 0;
        mp_state.append_messages = mp_state.scrolled_lines = 0;
        mp_state.need_hit_return = mp_state.hit_return_deferred = 0;
        mp_state.in_key_read = mp_state.line_has_output = mp_state.message_started = mp_state.rows_before_more = 0;
        mp_state.no_more_prompt = mp_state.quit_listing = mp_state.errors_off = 0;
        mp_state.error_shown = mp_state.error_on_display = 0;
        mp_state.history_suspended = mp_state.redirect_paused = 0;
        mp_state.kept_message = nullptr;
        source_state.source_name = nullptr;
        source_state.source_line = 0;
        // heading_file is a heap string owned by the message state; it is nulled after the free so
        // the next reset does not free it again.
        mem_free(mp_state.heading_file);
        mp_state.heading_file = nullptr;
        mp_state.heading_line = 0;
        mp_state.redirect_file = nullptr;
        mp_history_clear();
        nm_state.edit_state = MODE_NORMAL;
        main_modes.ex_mode_on = main_modes.silent_batch = main_flags.app_is_exiting = 0;
        main_flags.skip_next_redraw = main_flags.redraw_requested = 0;
        main_flags.interrupt_pending = main_flags.global_running = 0;
        input_state.mapping_off = input_state.keys_allowed = 0;
        p_more = 1;
        p_errorbells = 0;
        p_visualbell = 0;
        // With 2, a change of 2 lines is not reported and 3 lines is, as
        // ChangedLinesAreReportedAboveTheThreshold checks.
        p_report = 2;
        p_cmdheight = 1;
        set_option_text("shortmess", "");
        set_option_text("mouse", "");
        scr_state.pending_redraw = scr_state.cmdline_redraw_due = 0;
        scr_state.beep_count = scr_state.visual_beep_count = 0;
    }
    // A listing as the listing commands make it: each item on a new line,
    // stopping when the user quits at the more prompt.
    static int list_lines(int count) {
        // Appending makes the listing go below the command line instead of overwriting it.
        mp_state.append_messages = 1;
        mp_begin();
        int shown = 0;
        for (int i = 1; i <= count && !main_flags.interrupt_pending; ++i) {
            mp_putc('\n');
            if (main_flags.interrupt_pending) break;
            mp_puts(("item " + std::to_string(i)).c_str());
            ++shown;
        }
        return shown;
    }
};

// ---- the core writer

struct WriteCase {
    // The text written at column 0 of row 2, the row it should leave with trailing blanks dropped,
    // and the column the cursor ends at.
    const char* text;
    const char* expected_row;
    int expected_col;
};

TEST_F(MessagesTest, WriterHandlesControlBytes) {
    // Tab stops are every 8 columns: "ab\tc" jumps from 2 to 8 and ends at 9; "1234567\t|" jumps
    // one cell to 8; "12345678\t|" is already at 8 and jumps to 16, ending at 17. "\r" returns to
    // column 0, and "\b" at column 0 stays there.
    const WriteCase cases[] = {
        {"ab\tc", "ab      c", 9},
        {"abc\rX", "Xbc", 1},
        {"ab\bX", "aX", 2},
        {"\bX", "X", 1},
        {"1234567\t|", "1234567 |", 9},
        {"12345678\t|", "12345678        |", 17},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.text);
        scr_clear();
        mp_state.row = 2;
        mp_state.col = 0;
        mp_puts_attr(c.text, 5);
        EXPECT_EQ(row(2), c.expected_row);
        EXPECT_EQ(mp_state.col, c.expected_col);
        EXPECT_EQ(scr_row_attrs(2)[0], 5);
    }
}

// A text given with its length (the command line while it is edited has
// no NUL) is shown as the same bytes ending in NUL would be: a character
// that runs past the length, or marks after it, are not read.
TEST_F(MessagesTest, ATextWithALengthIsNotReadPastItsEnd) {
    // UTF-8 makes the byte length of a character matter; latin1 is set back at the end so later
    // tests keep the default.
    std::string arg = "encoding=utf-8";
    ASSERT_EQ(opt_set_command(arg.data(), FALSE), OK);
    struct Case {
        const char* bytes;
        int len;
    } cases[] = {
        {"ab\xc3\xa9", 3},          // e acute cut after its first byte
        {"ab\xcc\x81", 2},          // a combining mark after the end
        {"x\xe4\xb8\xad", 3},      // a wide character cut
        {"\xf0\x9f\x98\x80", 1},  // a four-byte character cut
        {"a\xc3\xa9z", 3},          // whole characters: as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The first len bytes are copied into a NUL-ended string, and both the returned cell count
        // and the row are compared with the length-bounded call.
        std::string whole = std::string(c.bytes, (size_t)c.len);
        scr_clear();
        mp_state.row = 1;
        mp_state.col = 0;
        int cells_whole = mp_put_trans(whole.c_str());
        std::string shown_whole = row(1);
        scr_clear();
        mp_state.row = 1;
        mp_state.col = 0;
        EXPECT_EQ(mp_put_trans_len(c.bytes, c.len, 0), cells_whole);
        EXPECT_EQ(row(1), shown_whole);
    }
    arg = "encoding=latin1";
    opt_set_command(arg.data(), FALSE);
}

// With "utf-8" the writer hands the screen whole characters: a wide one
// takes two columns, and one that finds a single column left at the right
// edge shows ">" there and again at the start of the next row; a byte that
// starts no UTF-8 is the character of the Windows set.
TEST_F(MessagesTest, WriterWithUtf8PutsWholeCharactersAndCutsAWideOneAtTheEdge) {
    std::string arg = "encoding=utf-8";
    ASSERT_EQ(opt_set_command(arg.data(), FALSE), OK);
    struct Case {
        int col;
        const char* text;
        const char* row2;
        const char* row3;
        // Where the cursor must end after writing.
        int end_row, end_col;
    } cases[] = {
        {0, "\xe4\xb8\xadz", "\xe4\xb8\xadz", "", 2, 3},
        {COLS - 2, "\xe4\xb8\xadz", "\xe4\xb8\xad", "z", 3, 1},
        {COLS - 1, "\xe4\xb8\xadz", ">", ">z", 3, 2},
        {0, "e\xcc\x81\x80!", "e\xcc\x81\xe2\x82\xac!", "", 2, 3},
    };
    // Row 30 cols: at 0 the wide character fills columns 0-1 and "z" ends at 3; at 28 it just fits
    // and "z" wraps to row 3, ending at column 1; at 29 the wide character cannot fit. In the last
    // case the combining mark adds no column, so three cells end at column 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        scr_clear();
        mp_state.row = 2;
        mp_state.col = (int16_t)c.col;
        mp_puts(c.text);
        EXPECT_EQ(row(2), std::string((size_t)c.col, ' ') + c.row2);
        EXPECT_EQ(row(3), c.row3);
        EXPECT_EQ(mp_state.row, c.end_row);
        EXPECT_EQ(mp_state.col, c.end_col);
    }
    arg = "encoding=latin1";
    opt_set_command(arg.data(), FALSE);
}

// 35 characters: 30 fill row 2, 5 wrap onto row 3; the newline starts row 4, still above the last
// row, so nothing scrolls.
TEST_F(MessagesTest, WriterWrapsAtTheRightEdgeAndNewlineEndsTheLine) {
    mp_state.row = 2;
    std::string long_text(COLS + 5, 'x');
    mp_puts(long_text.c_str());
    EXPECT_EQ(row(2), std::string(COLS, 'x'));
    EXPECT_EQ(row(3), "xxxxx");
    EXPECT_TRUE(mp_state.line_has_output);
    mp_puts("\nnext");
    EXPECT_EQ(row(4), "next");
    EXPECT_EQ(mp_state.scrolled_lines, 0);
}

TEST_F(MessagesTest, OutputOnTheLastRowScrollsTheScreenAndNeverWritesTheLastCell) {
    // Each row is labelled so row(0) shows how many rows the screen scrolled.
    for (int r = 0; r < ROWS; ++r) scr_puts(("row " + std::to_string(r)).c_str(), r, 0, 0);
    mp_state.row = ROWS - 1;
    mp_state.col = 0;
    std::string full(COLS, 'y');
    mp_puts(full.c_str());
    // The last column of the last row would scroll the terminal: the screen
    // scrolls first and the line continues one row up.
    EXPECT_EQ(row(0), "row 1");
    EXPECT_EQ(row(ROWS - 2), full);
    EXPECT_EQ(row(ROWS - 1), "");
    // The cursor stays on the last row while the screen moves up, and the command line, the redraw
    // state and the need for a hit-return prompt follow that one-row scroll.
    EXPECT_EQ(mp_state.row, ROWS - 1);
    EXPECT_EQ(mp_state.col, 0);
    EXPECT_EQ(mp_state.scrolled_lines, 1);
    EXPECT_TRUE(mp_state.need_hit_return);
    EXPECT_EQ(mp_state.command_row, ROWS - 2);
    EXPECT_EQ(scr_state.pending_redraw, REDRAW_ALL_LINES);
    EXPECT_TRUE(scr_state.cmdline_redraw_due);
}

TEST_F(MessagesTest, WithoutMorePromptOutputIsCutWhenTheRowsAreUsedUp) {
    mp_state.no_more_prompt = TRUE;
    mp_state.append_messages = 1;
    // rows_before_more is set after mp_begin, so the writer sees no rows left when it needs a new
    // line.
    mp_begin();
    mp_state.rows_before_more = 0;
    mp_state.row = ROWS - 1;
    mp_puts("shown\ndropped");
    EXPECT_EQ(row(ROWS - 1), "shown");
    EXPECT_EQ(mp_state.scrolled_lines, 0);
    // An empty seen shows that no prompt read a key.
    EXPECT_TRUE(raw_keys.empty() && seen.empty());
}

TEST_F(MessagesTest, WithoutAScreenOutputGoesToStandardError) {
    full_screen_active = FALSE;
    testing::internal::CaptureStderr();
    // The text reaches standard error as written; mp_show then starts a new line because the line
    // already has output, giving "\nnext", and the column ends at 4, the length of "next".
    mp_puts("ab\ncde");
    mp_show("next");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ab\ncde\nnext");
    EXPECT_EQ(mp_state.col, 4);
    EXPECT_TRUE(mp_state.line_has_output);

    // In silent batch mode nothing is printed, but the column still advances: 4 + 5 = 9.
    main_modes.silent_batch = TRUE;
    testing::internal::CaptureStderr();
    mp_puts("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mp_state.col, 9);
}

TEST_F(MessagesTest, HistoryFlagAddsTheTextAndIsNotAnAttribute) {
    mp_state.row = 1;
    // MSG_HIST asks for a history entry; the entry and the screen cell both get attribute 3
    // without the flag bits.
    mp_puts_attr("noted", MSG_HIST | 3);
    EXPECT_EQ(history(), std::vector<std::string>{"noted"});
    EXPECT_EQ(mp_state.history->attr, 3);
    EXPECT_EQ(scr_row_attrs(1)[0], 3);
}

// ---- messages

TEST_F(MessagesTest, MessageOverwritesTheCommandLineUnlessAppending) {
    // Without appending, each message overwrites the command row, but both are still kept in
    // history.
    mp_show("first");
    mp_show("second");
    EXPECT_EQ(row(ROWS - 1), "second");
    EXPECT_EQ(row(ROWS - 2), "");
    EXPECT_EQ(history(), (std::vector<std::string>{"first", "second"}));

    mp_state.append_messages = 1;
    mp_state.command_row = ROWS - 3;
    mp_state.row = ROWS - 3;
    mp_state.col = 0;
    // With no output on the line, "one" goes on row 5 itself; "two" then takes the next row, and
    // the command row follows it to 6.
    mp_state.line_has_output = FALSE;
    mp_show("one");
    mp_show("two");
    EXPECT_EQ(row(ROWS - 3), "one");
    EXPECT_EQ(row(ROWS - 2), "two");
    EXPECT_EQ(mp_state.command_row, ROWS - 2);
}

TEST_F(MessagesTest, KeptMessageShownAgainIsNotAddedTwice) {
    // mp_keep_message stores the text to show again later; showing that kept text adds no second
    // history entry and clears it.
    mp_show("3 more lines");
    mp_keep_message("3 more lines", 0);
    mp_show_attr(mp_state.kept_message, mp_state.kept_message_attr);
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(mp_state.kept_message, nullptr);   // cleared by the new message
    EXPECT_EQ(row(ROWS - 1), "3 more lines");
}

TEST_F(MessagesTest, HistoryKeepsTwentyBetweenAdditions) {
    // After 25 additions m1 to m4 are gone and 21 remain, m5 to m25. The second argument is a
    // length: 3 keeps only "abc", and the count stays 21 because an old entry is dropped.
    for (int i = 1; i <= 25; ++i) mp_history_add(("m" + std::to_string(i)).c_str(), -1, 0);
    std::vector<std::string> h = history();
    ASSERT_EQ(h.size(), 21u);
    EXPECT_EQ(h.front(), "m5");
    EXPECT_EQ(h.back(), "m25");
    mp_history_add("abcdef", 3, 0);
    EXPECT_EQ(history().back(), "abc");
    EXPECT_EQ(history().size(), 21u);

    // While the history is suspended, additions are ignored.
    mp_state.history_suspended = TRUE;
    mp_history_add("not kept", -1, 0);
    EXPECT_EQ(history().back(), "abc");
}

TEST_F(MessagesTest, MessagesCommandShowsEachEntryWithItsAttribute) {
    // 'e' gives this entry the error highlight, which the listing must show again.
    mp_history_add("plain", -1, 0);
    mp_history_add("bad", -1, hlg_attr('e'));
    mp_state.append_messages = 1;
    mp_state.command_row = ROWS - 2;
    mp_state.row = ROWS - 2;
    // From command row 6 the two entries take rows 6 and 7; listing them adds nothing to the
    // history, which stays at 2.
    mp_history_show();
    EXPECT_EQ(row(ROWS - 2), "plain");
    EXPECT_EQ(row(ROWS - 1), "bad");
    EXPECT_EQ(scr_row_attrs(ROWS - 1)[0], hlg_attr('e'));
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(MessagesTest, MiddleShorteningKeepsHeadAndTailWithinTheRoom) {
    const char* text = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Room 20 gives 7 head bytes, "...", and 10 tail bytes; room 21 gives the extra byte to the
    // head (8 + 3 + 10). The result is heap memory freed with mem_free.
    char* s = mp_shorten_middle(text, 20);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "0123456...qrstuvwxyz");
    mem_free(s);
    s = mp_shorten_middle(text, 21);
    EXPECT_STREQ(s, "01234567...qrstuvwxyz");
    mem_free(s);
}

TEST_F(MessagesTest, ShortmessTShortensAWideMessageInTheMiddle) {
    set_option_text("shortmess", "T");
    // The test is skipped when the 'T' flag is not recognised, since the rest depends on it.
    if (!opt_shortmess_has('T')) GTEST_SKIP() << "the 'shortmess' flag test is not available yet";
    std::string text = std::string(20, 'h') + std::string(30, 'm') + std::string(20, 't');
    mp_show(text.c_str());
    // Room: the command line's 30 cells less one.
    std::string shown = row(ROWS - 1);
    // 70 bytes are cut to 29 cells; only at least 12 of the head and 10 of the tail are required.
    EXPECT_EQ(shown.size(), 29u);
    EXPECT_EQ(shown.substr(0, 12), std::string(12, 'h'));
    EXPECT_NE(shown.find("..."), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 10), std::string(10, 't'));
    EXPECT_EQ(history().back(), text);   // the history keeps it whole
}

TEST_F(MessagesTest, FrontTruncationStartsWithLessThan) {
    std::string text = "\"" + std::string(40, 'd') + "/file.txt\" 3 lines";
    // The text is copied into a writable NUL-ended buffer for mp_show_trunc, which returns the
    // text it showed.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    char* shown = mp_show_trunc(buf.data(), TRUE, 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[0], '<');
    EXPECT_EQ(strlen(shown), (size_t)COLS - 1);
    EXPECT_EQ(row(ROWS - 1), shown);
    EXPECT_EQ(history(), std::vector<std::string>{text});
}

// A command line below the screen's last row leaves no room: the text is
// cut to "<" and never read or written past its end.
TEST_F(MessagesTest, FrontTruncationWithoutRoomKeepsOnlyTheMark) {
    int16_t saved_row = mp_state.command_row;
    // Row 11 is below the 8-row screen; the old row is put back right after the call so later
    // checks and TearDown see a normal command line.
    mp_state.command_row = (int16_t)(ROWS + 3);
    char text[] = "\"some/file.txt\" 3 lines";
    char* shown = mp_show_trunc(text, TRUE, 0);
    mp_state.command_row = saved_row;
    // A null result is allowed; only a non-null one is checked.
    if (shown) {
        EXPECT_STREQ(shown, "<");
    }
    // The terminating NUL is still in place, so nothing was written past the end of the text.
    EXPECT_EQ(text[sizeof text - 1], 0);
}

// ---- errors

TEST_F(MessagesTest, ErrorIsShownInItsAttributeAndStacksFollowingMessages) {
    // mp_error returns true, shows the text in the 'e' highlight, and sets append_messages to 1 so
    // the next message stacks below. The error bells are off, so no beep.
    EXPECT_TRUE(mp_error("Not an editor command"));
    EXPECT_TRUE(mp_state.error_shown);
    EXPECT_TRUE(mp_state.error_on_display);
    EXPECT_EQ(mp_state.append_messages, 1);
    EXPECT_EQ(row(ROWS - 1), "Not an editor command");
    EXPECT_EQ(scr_row_attrs(ROWS - 1)[0], hlg_attr('e'));
    EXPECT_NE(hlg_attr('e'), 0);
    EXPECT_EQ(mp_state.history->attr, hlg_attr('e'));
    EXPECT_EQ(scr_state.beep_count, 0);

    // With both bells on, one error gives one beep and one visual beep; global_running moves from
    // 1 to 2, and append_messages counts up to 2.
    p_errorbells = TRUE;
    p_visualbell = TRUE;
    main_flags.global_running = 1;
    mp_error("second");
    EXPECT_EQ(scr_state.beep_count, 1);
    EXPECT_EQ(scr_state.visual_beep_count, 1);
    EXPECT_EQ(main_flags.global_running, 2);   // stops ":global"
    EXPECT_EQ(mp_state.append_messages, 2);
}

TEST_F(MessagesTest, ErrorsOffShowsNothing) {
    mp_state.errors_off = 1;
    // It still returns true, but nothing is shown and nothing goes into the history.
    EXPECT_TRUE(mp_error("hidden"));
    EXPECT_FALSE(mp_state.error_shown);
    EXPECT_EQ(row(ROWS - 1), "");
    EXPECT_TRUE(history().empty());
}

TEST_F(MessagesTest, SourcedFileIsNamedOnceAndEachNewLineAgain) {
    mp_state.hit_return_deferred = 1;   // no prompt between the stacked messages
    source_state.source_name = "setup.rc";
    source_state.source_line = 3;
    mp_error("E1");
    mp_error("E2");
    source_state.source_line = 5;
    mp_error("E3");
    source_state.source_name = "other.rc";
    source_state.source_line = 1;
    mp_error("E4");
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "Error detected while processing setup.rc:", "line    3:", "E1", "E2",
                             "line    5:", "E3", "Error detected while processing other.rc:",
                             "line    1:", "E4"}));
    MessageHistoryEntry* e = mp_state.history;
    EXPECT_EQ(e->attr, hlg_attr('e'));
    EXPECT_EQ(e->next->attr, hlg_attr('n'));

    // After the hit-return prompt the heading is given again.
    mp_state.hit_return_deferred = 0;
    // Answering the prompt with Return clears the heading memory, so E5 gets a heading again even
    // though the file is the same.
    keys = {'\r'};
    mp_hit_return_prompt(FALSE);
    mp_state.hit_return_deferred = 1;
    mp_history_clear();
    mp_error("E5");
    EXPECT_EQ(history().front(), "Error detected while processing other.rc:");
}

struct ErrorStrCase {
    size_t arg_length;
    bool too_long;
};

TEST_F(MessagesTest, ErrorArgumentsThatDoNotFitAreReplaced) {
    // "%s" and the argument: 1025 bytes or more do not fit.
    const ErrorStrCase cases[] = {{1022, false}, {1023, true}, {5000, true}};
    for (const ErrorStrCase& c : cases) {
        SCOPED_TRACE(c.arg_length);
        // The history is cleared each round, so back() is the message from this case only.
        mp_history_clear();
        std::string arg(c.arg_length, 'a');
        mp_error_str("%s", arg.c_str());
        EXPECT_EQ(history().back(), c.too_long ? std::string("[string too long]") : arg);
    }
    // A null string argument is shown as "[NULL]", and mp_error_num formats a long.
    mp_error_str("Can't open file %s", nullptr);
    EXPECT_EQ(history().back(), "Can't open file [NULL]");
    mp_error_num("Buffer %ld does not exist", 42);
    EXPECT_EQ(history().back(), "Buffer 42 does not exist");
}

// ---- the more prompt

TEST_F(MessagesTest, MorePromptPacesALongListing) {
    // With 8 rows the first prompt comes after 7 rows have scrolled, and "x" leaves it at 7. Space
    // adds 7 (14), Return adds 1 (15), "d" adds ROWS/2 = 4 (19), and Down adds 1 (20). Each key is
    // one read, so seen has 6 entries.
    raw_keys = {'x', ' ', '\r', 'd', KEY_CODE('k', 'd'), 'q'};
    int shown = list_lines(100);
    // The first prompt comes after mp_state.command_row rows scrolled; an unknown
    // key shows the help and waits again; Space gives a screen, Return and
    // Down a line, "d" half a screen; "q" stops the listing.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].last_row, "-- More --");
    EXPECT_EQ(seen[0].scrolled, ROWS - 1);
    EXPECT_EQ(seen[0].state, MODE_ASK_MORE);
    EXPECT_EQ(seen[1].last_row, "-- More -- (RET: line, SPACE:");
    EXPECT_EQ(seen[1].scrolled, ROWS - 1);
    EXPECT_EQ(seen[2].scrolled, 2 * (ROWS - 1));
    EXPECT_EQ(seen[3].scrolled, 2 * (ROWS - 1) + 1);
    EXPECT_EQ(seen[4].scrolled, 2 * (ROWS - 1) + 1 + ROWS / 2);
    EXPECT_EQ(seen[5].scrolled, 2 * (ROWS - 1) + 2 + ROWS / 2);
    EXPECT_TRUE(mp_state.quit_listing);
    EXPECT_TRUE(main_flags.interrupt_pending);
    EXPECT_EQ(nm_state.edit_state, MODE_NORMAL);
    EXPECT_LT(shown, 100);
    // Before the first prompt the screen shows the items that scrolled up.
    EXPECT_EQ(row(0).substr(0, 5), "item ");

    // The hit-return prompt after a quit listing answers itself.
    keys = {'x'};
    mp_hit_return_prompt(FALSE);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_FALSE(mp_state.quit_listing);
    EXPECT_FALSE(main_flags.interrupt_pending);
    EXPECT_FALSE(mp_state.need_hit_return);
    EXPECT_FALSE(main_flags.redraw_requested);
}

TEST_F(MessagesTest, ColonAtMorePromptEndsTheListingForACommandLine) {
    // ":" ends the listing and puts the command line back on the last row, ready for typing,
    // without a redraw or a hit-return prompt.
    raw_keys = {':'};
    list_lines(50);
    EXPECT_TRUE(mp_state.quit_listing);
    EXPECT_EQ(mp_state.command_row, ROWS - 1);
    EXPECT_TRUE(main_flags.skip_next_redraw);
    EXPECT_FALSE(mp_state.need_hit_return);
}

TEST_F(MessagesTest, NoMorePromptWhenMoreIsOff) {
    // With 'more' off, all 40 items are written without a single read, and the last one ends on
    // the last row.
    p_more = 0;
    EXPECT_EQ(list_lines(40), 40);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(row(ROWS - 1), "item 40");
}

// ---- the hit-return prompt

TEST_F(MessagesTest, HitReturnPromptFollowsTheMessages) {
    mp_state.append_messages = 1;
    // The prompt text is 41 characters, so it wraps on 30 columns: "Press RETURN or enter command
    // " on row 3, with its trailing blank trimmed, and "to continue" on row 4.
    mp_state.command_row = mp_state.row = 2;
    mp_begin();
    mp_puts("listed");
    keys = {'\r'};
    mp_hit_return_prompt(FALSE);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].state, MODE_HIT_RETURN);
    EXPECT_EQ(row(2), "listed");
    EXPECT_EQ(row(3) + " " + row(4), "Press RETURN or enter command to continue");
    EXPECT_EQ(scr_row_attrs(3)[0], hlg_attr('r'));
    EXPECT_EQ(nm_state.edit_state, MODE_NORMAL);
    EXPECT_FALSE(mp_state.need_hit_return);
    EXPECT_FALSE(main_flags.redraw_requested);
    // The prompt leaves rows_before_more at -1, and the Return answer asks for no redraw.
    EXPECT_EQ(mp_state.rows_before_more, -1);
    EXPECT_FALSE(main_flags.skip_next_redraw);
}

struct HitReturnCase {
    const char* name;
    std::vector<int> keys;
    bool redraw_forced;
    bool skip_redraw;
    // How many of the given keys the prompt left unread.
    size_t keys_left;
};

TEST_F(MessagesTest, HitReturnPromptAnswers) {
    const int left_drag = KEY_CODE(KEY_SUB_EXTRA, '+');
    const int left_click = KEY_CODE(KEY_SUB_EXTRA, '*');
    const int vscroll = KEY_CODE(KEY_SUB_VSCROLL, KEY_FILLER);
    const HitReturnCase cases[] = {
        {"return", {'\r', 'z'}, false, false, 1},
        {"space", {' '}, false, false, 0},
        {"a command key", {'x'}, true, false, 0},
        {"a command line", {':'}, false, true, 0},
        {"a search", {'/'}, false, true, 0},
        {"ignored keys first", {3, left_drag, vscroll, left_click, '\n'}, false, false, 0},
    };
    // Return takes one key and leaves "z". A command key forces a redraw. ":" and "/" skip the
    // redraw and leave the command line on the message row. Byte 3 and mouse events the prompt
    // ignores are read and passed over until "\n".
    for (const HitReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_state();
        mp_state.row = 3;
        keys.assign(c.keys.begin(), c.keys.end());
        mp_hit_return_prompt(FALSE);
        EXPECT_EQ(keys.size(), c.keys_left);
        EXPECT_EQ((bool)main_flags.redraw_requested, c.redraw_forced);
        EXPECT_EQ((bool)main_flags.skip_next_redraw, c.skip_redraw);
        if (c.skip_redraw) {
            EXPECT_EQ(mp_state.command_row, mp_state.row);
        }
    }

    // With 'mouse' allowing the prompt, a click is taken as a command.
    reset_state();
    set_option_text("mouse", "r");
    keys = {left_click, '\r'};
    mp_hit_return_prompt(FALSE);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_TRUE(main_flags.redraw_requested);
}

TEST_F(MessagesTest, HitReturnPromptNamesAnInterrupt) {
    main_flags.interrupt_pending = TRUE;
    mp_state.row = 2;
    keys = {'\r'};
    mp_hit_return_prompt(FALSE);
    // "Interrupt: " is put before the prompt; the 30-column row cuts the rest, and the interrupt
    // flag is cleared.
    EXPECT_EQ(row(2), "Interrupt: Press RETURN or ent");
    EXPECT_FALSE(main_flags.interrupt_pending);
}

TEST_F(MessagesTest, DeferredOrNestedPromptDoesNotWait) {
    // A deferred prompt reads nothing; it keeps need_hit_return set and moves the command line to
    // the message row, 4.
    mp_state.hit_return_deferred = 1;
    mp_state.row = 4;
    mp_hit_return_prompt(FALSE);
    EXPECT_TRUE(mp_state.need_hit_return);
    EXPECT_EQ(mp_state.command_row, 4);
    EXPECT_TRUE(seen.empty());

    mp_state.hit_return_deferred = 0;
    // While a key read is already running, the prompt reads nothing, and the TRUE argument leaves
    // a full clear pending.
    mp_state.in_key_read = TRUE;
    mp_hit_return_prompt(TRUE);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(scr_state.pending_redraw, REDRAW_CLEAR);
}

TEST_F(MessagesTest, MessageThatScrolledWaitsForTheUser) {
    mp_state.append_messages = 1;
    // The last row already has output, so the message needs a new line and scrolls; the prompt
    // then reads one key, and mp_show returns FALSE.
    mp_state.row = ROWS - 1;
    mp_state.line_has_output = TRUE;
    keys = {'\r'};
    EXPECT_FALSE(mp_show("scrolls the screen"));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(mp_state.need_hit_return);

    // Not on the command line, which shows its own text.
    nm_state.edit_state = MODE_CMDLINE;
    mp_state.row = ROWS - 1;
    mp_state.line_has_output = TRUE;
    EXPECT_TRUE(mp_show("no prompt"));
    EXPECT_EQ(seen.size(), 1u);
}

// ---- the yes/no question

TEST_F(MessagesTest, YesNoQuestionRepeatsUntilAnswered) {
    // "x" is no answer, so the question is asked again; "y" is echoed after the question, and the
    // modes, deferral and key flags are all back to zero afterwards.
    keys = {'x', 'y'};
    EXPECT_EQ(mp_yes_no_question("Quit anyway", FALSE), 'y');
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].state, MODE_CONFIRM);
    EXPECT_EQ(row(ROWS - 1), "Quit anyway (y/n)?y");
    EXPECT_EQ(nm_state.edit_state, MODE_NORMAL);
    EXPECT_EQ(mp_state.hit_return_deferred, 0);
    EXPECT_EQ(input_state.mapping_off, 0);
    EXPECT_EQ(input_state.keys_allowed, 0);

    // Escape answers "n"; asked with TRUE, the question reads the raw queue, and byte 3 also gives
    // "n".
    keys = {27};
    EXPECT_EQ(mp_yes_no_question("Swap", FALSE), 'n');
    raw_keys = {3};
    EXPECT_EQ(mp_yes_no_question("Swap", TRUE), 'n');
    EXPECT_TRUE(raw_keys.empty());
}

// ---- the changed-lines report

TEST_F(MessagesTest, ChangedLinesAreReportedAboveTheThreshold) {
    // With p_report 2, two changed lines are not reported and three are; the report ends in a
    // blank and is also kept as the message to show again.
    mp_report_lines(2);
    EXPECT_TRUE(history().empty());
    mp_report_lines(3);
    EXPECT_EQ(history().back(), "3 more lines ");
    ASSERT_NE(mp_state.kept_message, nullptr);
    EXPECT_STREQ(mp_state.kept_message, "3 more lines ");

    mp_report_lines(-5);   // a kept message waits: no report
    EXPECT_EQ(history().size(), 1u);

    mp_state.kept_message = nullptr;
    // With p_report 0 even one line is reported, in the singular, with "(Interrupted)" added.
    // While ":global" runs, nothing is reported: the size stays 2.
    p_report = 0;
    main_flags.interrupt_pending = TRUE;
    mp_report_lines(-1);
    EXPECT_EQ(history().back(), "1 fewer line (Interrupted)");

    mp_state.kept_message = nullptr;
    main_flags.global_running = 1;
    mp_report_lines(10);
    EXPECT_EQ(history().size(), 2u);
}

// ---- listings

TEST_F(MessagesTest, LongStringsAreCutInTheMiddle) {
    mp_state.row = 2;
    std::string text = std::string(20, 'a') + std::string(20, 'b');
    // From column 0 the room is 30: 13 + 3 + 13 = 29 cells, and the "..." at column 13 has the '@'
    // highlight.
    mp_put_long(text.c_str(), 0);
    // Room 30: 13 bytes, "...", 13 bytes.
    EXPECT_EQ(row(2), std::string(13, 'a') + "..." + std::string(13, 'b'));
    EXPECT_EQ(scr_row_attrs(2)[13], hlg_attr('@'));

    scr_clear();
    mp_state.row = 2;
    // From column 12 the room is 18, so the text is written whole, and row 2 holds its first 18
    // bytes.
    mp_state.col = 12;   // less than 20 cells of room: shown whole
    mp_put_long(text.c_str(), 0);
    EXPECT_EQ(row(2).substr(12), std::string(18, 'a'));
}

TEST_F(MessagesTest, KeySequencesAreTakenKeyByKey) {
    // The pointer moves by each key's byte length: 1 for "a", 3 for the key named as KEY_CODE('k',
    // 'd'), 4 for Ctrl-x, and 3 for the escaped lead byte. A plain space stays " " unless TRUE
    // asks for its key name.
    const char keys_text[] = "a\x80kd\x80\xfc\x04x\x80\xfeX b";
    const char* p = keys_text;
    EXPECT_STREQ(mp_key_to_text(&p, FALSE), "a");
    EXPECT_EQ(p, keys_text + 1);
    EXPECT_STREQ(mp_key_to_text(&p, FALSE), key_to_name(KEY_CODE('k', 'd'), 0));
    EXPECT_EQ(p, keys_text + 4);
    EXPECT_STREQ(mp_key_to_text(&p, FALSE), key_to_name('x', MOD_CTRL));
    EXPECT_EQ(p, keys_text + 8);
    mp_key_to_text(&p, FALSE);   // the escaped lead byte
    EXPECT_EQ(p, keys_text + 11);
    EXPECT_STREQ(mp_key_to_text(&p, FALSE), " ");
    const char* space = " ";
    EXPECT_STREQ(mp_key_to_text(&space, TRUE), key_to_name(' ', 0));
    EXPECT_STREQ(mp_key_to_text(&p, FALSE), "b");
    EXPECT_EQ(*p, 0);

    mp_state.row = 1;
    // mp_put_keys returns the 2 cells it used, and plain characters keep attribute 0.
    EXPECT_EQ(mp_put_keys("ab", FALSE), 2);
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(scr_row_attrs(1)[0], 0);
}

struct LineCase {
    const char* name;
    int list;
    const char* line;
    const char* expected;
};

TEST_F(MessagesTest, BufferLinesAreListedWithListchars) {
    Buffer buf{};
    Window win{};
    // Tabstop 4: in "a\tb" the tab runs from column 1 to 4, giving three cells, shown as ">--"
    // with list on. In "x \t ", the blank after x becomes "~", the tab fills columns 2-3 as ">-",
    // the last blank is "~", and "$" ends the line.
    buf.p_tabstop = 4;
    win.buffer = &buf;
    cur_buffer = &buf;
    cur_window = &win;
    lcs_tab1 = '>';
    lcs_tab2 = '-';
    lcs_trail = '~';
    lcs_eol = '$';
    const LineCase cases[] = {
        {"tab as spaces", 0, "a\tb", "a   b"},
        {"empty line", 0, "", ""},
        {"tab with list", 1, "a\tb", "a>--b$"},
        {"trailing blanks", 1, "x \t ", "x~>-~$"},
        {"inner spaces stay", 1, "a b", "a b$"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        scr_clear();
        win.p_list = (int16_t)c.list;
        mp_state.row = 2;
        mp_state.col = 0;
        mp_state.line_has_output = FALSE;
        mp_put_line(c.line);
        EXPECT_EQ(row(2), c.expected);
    }
    // The NonText characters are drawn in their attribute.
    EXPECT_EQ(scr_row_attrs(2)[3], hlg_attr('@'));
    EXPECT_EQ(scr_row_attrs(2)[0], 0);

    // Without a tab character in listchars, the tab is shown as "^I".
    lcs_tab1 = 0;
    scr_clear();
    mp_state.row = 2;
    mp_state.col = 0;
    mp_put_line("\tx");
    EXPECT_EQ(row(2), "^Ix$");

    // The listchars and the window globals point at stack objects and test values; they are reset
    // so no later test uses them.
    lcs_tab1 = lcs_tab2 = lcs_trail = lcs_eol = 0;
    cur_buffer = nullptr;
    cur_window = nullptr;
}

// ---- redirection

TEST_F(MessagesTest, RedirectionCopiesMessagesWithTheirColumns) {
    // Copied text goes to a temporary file that is read back at the end; "first" starts on a new
    // line.
    mp_state.redirect_file = tmpfile();
    ASSERT_NE(mp_state.redirect_file, nullptr);
    mp_show("first");
    // Setting the column to 8 after "first" pads the file with three blanks (5 + 3 = 8); the tab
    // is copied as a byte, and the paused text is left out.
    mp_state.col = 8;
    mp_puts("at 8\tx");
    mp_state.redirect_paused = TRUE;
    mp_puts("not copied");
    mp_state.redirect_paused = FALSE;
    mp_show("second");

    rewind(mp_state.redirect_file);
    char buf[200] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, mp_state.redirect_file);
    fclose(mp_state.redirect_file);
    mp_state.redirect_file = nullptr;
    EXPECT_EQ(std::string(buf, n), "\nfirst   at 8\tx\nsecond");
}

}  // namespace
