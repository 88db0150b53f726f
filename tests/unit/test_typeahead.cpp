// The key reader: the order of its sources, recording and executing
// registers, script files in and out, the interrupt, the redo chain, and
// the swap-file sync after 'updatecount' typed keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "buffer_window.h"
#include "core/state.h"
#include "display/message.h"
#include "excmds/cmdline.h"
#include "excmds/ex_dispatch.h"
#include "fake_gui_input.h"
#include "gui/gui_core.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "modes/registers.h"
#include "option_text.h"
#include "platform/dos/dos.h"
#include "read_file.h"
#include "storage/block_file.h"
#include "storage/swap.h"
#include "temp_dir.h"
#include "util/memory.h"

namespace {

using fake_gui::typed;

// The typeahead emptied, nothing stuffed, recorded or pending.
void reset_key_reader() {
    while (input_state.script_files[input_state.script_level]) script_close();
    fake_gui::clear_input();
    input_state.executing_register = 0;
    input_state.rec_active = 0;
    chain_free(&input_state.record_chain);
    chain_free(&input_state.redo_chain);
    chain_free(&input_state.old_redo_chain);
    input_state.redo_blocked = FALSE;
    nm_state.edit_state = MODE_NORMAL;
    nm_state.resume_insert = 0;
    vis_state.active = 0;
    vis_state.repeat_busy = 0;
}

class KeyReaderTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fake_gui::install();
        fake_gui::key_options();
        reset_key_reader();
        reg_clear_all();
    }
    void TearDown() override {
        reset_key_reader();
        reg_clear_all();
        if (input_state.script_out) fclose(input_state.script_out);
        input_state.script_out = nullptr;
        fake_gui::uninstall();
        ex_state.colon_register_text = nullptr;
        TempDirTest::TearDown();
    }
    // The next n keys.
    static std::vector<int> keys(int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(key_get());
        return v;
    }
    static std::string register_text(int name) {
        reg_select(name, FALSE);
        if (!reg_state.current->lines) return "<empty>";
        std::string s;
        for (int32_t i = 0; i < reg_state.current->op_lines; ++i) s += (i ? "|" : "") + std::string(reg_state.current->lines[i]);
        return s;
    }
};

using Keys = std::vector<int>;

TEST_F(KeyReaderTest, PushedBackThenStuffedThenTypedKeys) {
    typed = "ab";
    stuff_string("xy");
    key_unget('u');
    EXPECT_EQ(key_get(), 'u');
    EXPECT_EQ(key_get(), 'x');
    EXPECT_FALSE(input_state.last_key_typed);
    EXPECT_TRUE(input_state.last_key_stuffed);
    EXPECT_EQ(key_get(), 'y');
    EXPECT_EQ(key_get(), 'a');
    EXPECT_TRUE(input_state.last_key_typed);
    EXPECT_FALSE(input_state.last_key_stuffed);
    EXPECT_EQ(key_get(), 'b');
}

TEST_F(KeyReaderTest, SpecialKeysAndOddBytesArriveAsKeyValues) {
    stuff_key(KEY_UP);
    stuff_key(0x80);
    stuff_key(0);
    stuff_string("\x80\xfc\x04" "a");   // CTRL held with "a"
    EXPECT_EQ(keys(3), (Keys{KEY_UP, KEY_LITERAL_LEAD, KEY_NUL}));
    EXPECT_EQ(key_get(), 'a');
    EXPECT_EQ(input_state.key_modifiers, MOD_CTRL);
    // Typed: a NUL and a 0x80 byte.
    typed = std::string("\0\x80z", 3);
    EXPECT_EQ(keys(3), (Keys{KEY_NUL, KEY_LITERAL_LEAD, 'z'}));
    EXPECT_EQ(input_state.key_modifiers, 0);
}

TEST_F(KeyReaderTest, StuffingWhileStuffedKeysRunGoesInFront) {
    stuff_string("abc");
    EXPECT_EQ(key_get(), 'a');
    stuff_string("XY");   // as a command run by "a" would
    EXPECT_EQ(keys(4), (Keys{'X', 'Y', 'b', 'c'}));
    EXPECT_TRUE(stuff_is_empty());
}

// Text longer than a 16-bit position can count (an insertion repeated by a
// large count) is read back whole and in order.
TEST_F(KeyReaderTest, LongStuffedTextIsReadBackWhole) {
    std::string text;
    for (int i = 0; i < 70000; ++i) text += (char)('a' + i % 26);
    stuff_string("x");
    stuff_read(TRUE);  // a block already partly read
    stuff_string(text.c_str());
    stuff_string("!");
    std::string back;
    while (int c = stuff_read(TRUE)) back += (char)c;
    EXPECT_EQ(back, text + "!");
    EXPECT_TRUE(stuff_is_empty());
}

TEST_F(KeyReaderTest, PeekingTakesNothingAndDoesNotWait) {
    EXPECT_EQ(key_peek(), 0);
    EXPECT_FALSE(key_available());
    typed = "k";
    EXPECT_TRUE(key_available());
    EXPECT_EQ(key_peek(), 'k');
    EXPECT_EQ(key_get(), 'k');
    EXPECT_FALSE(key_available());
}

TEST_F(KeyReaderTest, RecordingCapturesTypedKeysWithoutTheFinalQ) {
    ASSERT_EQ(record_toggle('a'), OK);
    EXPECT_TRUE(input_state.rec_active);
    typed = "dw";
    keys(2);
    stuff_string("x");   // stuffed keys are no typing
    key_get();
    typed = std::string("\x80", 1) + "q";
    EXPECT_EQ(key_get(), KEY_LITERAL_LEAD);
    EXPECT_EQ(key_get(), 'q');
    ASSERT_EQ(record_toggle(0), OK);
    EXPECT_FALSE(input_state.rec_active);
    EXPECT_EQ(register_text('a'), "dw\x80\xfeX");

    // An upper-case name appends.
    record_toggle('A');
    typed = "jq";
    keys(2);
    record_toggle(0);
    EXPECT_EQ(register_text('a'), "dw\x80\xfeXj");

    // Stopped from Insert mode with CTRL-O q: no CTRL-O at the end.
    record_toggle('b');
    typed = "ab\x0fq";
    keys(4);
    nm_state.resume_insert = 'i';
    record_toggle(0);
    EXPECT_EQ(register_text('b'), "ab");

    EXPECT_EQ(record_toggle('%'), FAIL);
    EXPECT_FALSE(input_state.rec_active);
}

TEST_F(KeyReaderTest, ExecutingARegisterPutsItsLinesInFrontAsUntyped) {
    reg_store_text('a', text_save("dw"));
    typed = "z";
    ASSERT_EQ(register_execute('a', FALSE, FALSE), OK);
    EXPECT_TRUE(input_state.executing_register);
    EXPECT_EQ(key_get(), 'd');
    EXPECT_FALSE(input_state.last_key_typed);
    EXPECT_EQ(key_get(), 'w');
    EXPECT_EQ(key_get(), 'z');
    EXPECT_TRUE(input_state.last_key_typed);
    EXPECT_FALSE(input_state.executing_register);

    // "@@" repeats it; a count comes from the caller.
    ASSERT_EQ(register_execute('@', FALSE, TRUE), OK);
    EXPECT_EQ(keys(3), (Keys{'d', 'w', '\n'}));

    // As Ex commands: each line after ":" and nothing remappable.
    reg_select('b', TRUE);
    reg_state.current->lines = (char**)mem_alloc(2 * sizeof(char*), TRUE);
    reg_state.current->lines[0] = text_save("echo 1");
    reg_state.current->lines[1] = text_save("echo 2");
    reg_state.current->op_lines = 2;
    reg_state.current->type = MOTION_LINE;
    ASSERT_EQ(register_execute('b', TRUE, FALSE), OK);
    EXPECT_EQ(std::string(typeahead.text + typeahead.offset, (size_t)typeahead.length), ":echo 1\n:echo 2\n");
    for (int i = 0; i < typeahead.length; ++i) EXPECT_TRUE(typeahead.noremap[typeahead.offset + i]);
    EXPECT_EQ(typeahead.mapped_len, typeahead.length);
}

TEST_F(KeyReaderTest, RegistersThatCannotBeExecuted) {
    EXPECT_EQ(messages_of([] { EXPECT_EQ(register_execute(':', FALSE, FALSE), FAIL); }),
              "No previous command line\n");
    EXPECT_EQ(messages_of([] { EXPECT_EQ(register_execute('%', FALSE, FALSE), FAIL); }), "");
    EXPECT_EQ(messages_of([] { EXPECT_EQ(register_execute('.', FALSE, FALSE), FAIL); }), "No inserted text yet\n");
    EXPECT_EQ(register_execute('c', FALSE, FALSE), FAIL);   // empty
    EXPECT_EQ(register_execute('_', FALSE, FALSE), OK);
    ex_state.colon_register_text = (char*)"set ts=4";
    ASSERT_EQ(register_execute(':', FALSE, FALSE), OK);
    EXPECT_EQ(std::string(typeahead.text + typeahead.offset, (size_t)typeahead.length), ":set ts=4\n");
}

TEST_F(KeyReaderTest, AScriptFeedsKeysThenInputReturnsToTheKeyboard) {
    write_file("keys", std::string("ab\x80ku") + std::string(1, '\0'));
    typed = "xy";
    EXPECT_EQ(key_get(), 'x');   // "y" now waits in the typeahead
    ASSERT_EQ(script_open(dos(dir + "/keys").c_str()), OK);
    EXPECT_EQ(keys(4), (Keys{'a', 'b', KEY_UP, KEY_NUL}));
    EXPECT_TRUE(input_state.last_key_typed);
    // The script ended: the typeahead from before it comes back.
    EXPECT_EQ(key_get(), 'y');
    EXPECT_EQ(input_state.script_files[0], nullptr);
    typed = "z";
    EXPECT_EQ(key_get(), 'z');
}

// A script's last keys can still wait in its typeahead when its end is
// read: here the start of 'pastetoggle', as an <Esc> that may start a key
// code waits. They are keys of the script all the same.
TEST_F(KeyReaderTest, AScriptsLastPendingKeysOutliveItsEnd) {
    struct Case {
        int16_t state;
        const char* pastetoggle;
        const char* script;
        Keys keys;
    };
    const Case cases[] = {
        {MODE_INSERT, "\x1bp", "ab\x1b", {'a', 'b', 0x1b}},
        {MODE_NORMAL, "zq", "az", {'a', 'z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        write_file("keys", c.script);
        set_option_text("pastetoggle", c.pastetoggle);
        nm_state.edit_state = c.state;
        typed.clear();
        ASSERT_EQ(script_open("keys"), OK);
        EXPECT_EQ(keys((int)c.keys.size()), c.keys);
        EXPECT_EQ(input_state.script_files[0], nullptr);
        EXPECT_EQ(typeahead.length, 0);
    }
    set_option_text("pastetoggle", "");
}

TEST_F(KeyReaderTest, ScriptsNestFifteenDeep) {
    write_file("outer", "12");
    write_file("inner", "ab");
    ASSERT_EQ(script_open("outer"), OK);
    EXPECT_EQ(key_get(), '1');
    ASSERT_EQ(script_open("inner"), OK);
    EXPECT_EQ(input_state.script_level, 1);
    EXPECT_EQ(keys(3), (Keys{'a', 'b', '2'}));
    EXPECT_EQ(input_state.script_level, 0);

    // (The outer script stays open until its end is read.)
    while (input_state.script_files[input_state.script_level]) script_close();
    for (int i = 0; i < SCRIPT_LEVELS; ++i) ASSERT_EQ(script_open("inner"), OK);
    EXPECT_EQ(messages_of([] { EXPECT_EQ(script_open("inner"), FAIL); }), "Scripts nested too deep\n");
    while (input_state.script_files[input_state.script_level]) script_close();
    EXPECT_EQ(messages_of([] { EXPECT_EQ(script_open("missing"), FAIL); }),
              "Can't open file missing: No such file or directory\n");
    EXPECT_EQ(input_state.script_files[0], nullptr);
}

TEST_F(KeyReaderTest, ScriptOutputAppendsWhatWasTyped) {
    write_file("out", "old:");
    input_state.script_out = fopen("out", "ab");
    ASSERT_NE(input_state.script_out, nullptr);
    write_file("keys", "s\x80kd");
    typed = std::string("a\0\x80", 3);
    keys(3);
    stuff_string("not typed");
    keys(9);
    ASSERT_EQ(script_open("keys"), OK);
    keys(2);
    fflush(input_state.script_out);
    EXPECT_EQ(read_file("out"), std::string("old:a\x80\xffX\x80\xfeXs\x80kd"));
}

TEST_F(KeyReaderTest, AnInterruptFlushesEverythingWaiting) {
    write_file("keys", "12345");
    ASSERT_EQ(script_open("keys"), OK);
    typeahead_insert("abc", 0, 0, FALSE);
    stuff_string("xyz");
    // The GUI saw CTRL-C: it drops its input and raises the interrupt.
    main_flags.interrupt_pending = TRUE;
    typed.clear();
    EXPECT_EQ(key_get(), 3);
    EXPECT_TRUE(stuff_is_empty());
    EXPECT_EQ(typeahead.length, 0);
    EXPECT_EQ(input_state.script_files[0], nullptr);
    main_flags.interrupt_pending = FALSE;   // as the main loop does
    typed = "k";
    EXPECT_EQ(key_get(), 'k');

    // In Insert mode, cutting off a script (or mapped keys) leaves the mode
    // as ESC does.
    ASSERT_EQ(script_open("keys"), OK);
    nm_state.edit_state = MODE_INSERT;
    main_flags.interrupt_pending = TRUE;
    EXPECT_EQ(key_get(), 27);
    main_flags.interrupt_pending = FALSE;
    nm_state.edit_state = MODE_NORMAL;
}

TEST_F(KeyReaderTest, CtrlCAbandonsTheCommandLineAndAnswersTheInterrupt) {
    typed = "ab\x03";
    EXPECT_EQ(cl_getline(':'), nullptr);
    EXPECT_FALSE(main_flags.interrupt_pending);
    // Later keys are read again.
    typed = "xy\r";
    char* line = cl_getline(':');
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "xy");
    mem_free(line);
}

TEST_F(KeyReaderTest, RepeatingAPutFromANumberedRegisterTakesTheNextOne) {
    redo_append_string("\"1p");
    ASSERT_EQ(redo_start(0, FALSE), OK);
    EXPECT_EQ(keys(3), (Keys{'"', '2', 'p'}));
    redo_reset();
    redo_append_string("\"9p");
    redo_start(0, FALSE);
    EXPECT_EQ(keys(3), (Keys{'"', '9', 'p'}));

    // A new count replaces the old one; the previous chain can be used.
    redo_reset();
    redo_append_string("3dw");
    redo_append_key(KEY_UP);
    redo_start(25, FALSE);
    EXPECT_EQ(keys(4), (Keys{'2', '5', 'd', 'w'}));
    EXPECT_EQ(key_get(), KEY_UP);
    redo_reset();
    EXPECT_EQ(redo_start(0, FALSE), FAIL);
    EXPECT_EQ(redo_start(0, TRUE), OK);
    EXPECT_EQ(keys(3), (Keys{'3', 'd', 'w'}));
    key_get();

    // A change on a Visual area starts Visual mode at the cursor again.
    redo_reset();
    redo_append_string("vd");
    redo_start(0, FALSE);
    EXPECT_TRUE(vis_state.active);
    EXPECT_TRUE(vis_state.repeat_busy);
    EXPECT_EQ(key_get(), 'd');
    vis_state.active = 0;
}

TEST_F(KeyReaderTest, RepeatingAnInsertTakesOnlyTheInsertedText) {
    redo_append_string("3ohi\x1b");
    ASSERT_EQ(redo_start_insert(), OK);
    EXPECT_EQ(keys(4), (Keys{'\n', 'h', 'i', 27}));
    EXPECT_TRUE(input_state.redo_blocked);
    redo_append_string("ignored");
    redo_reset();   // blocked: the chain stays
    char* text = redo_contents();
    EXPECT_STREQ(text, "3ohi\x1b");
    mem_free(text);
    redo_unblock();
}

TEST_F(KeyReaderTest, TypeaheadGrowsAndShrinksWithItsFlags) {
    typeahead_insert("abc", 1, 0, TRUE);
    EXPECT_EQ(typeahead.mapped_len, 3);
    EXPECT_EQ(std::string(typeahead.noremap + typeahead.offset, 3), std::string("\1\0\0", 3));
    // Not at the front: the arrays are made anew with room in front.
    std::string big(300, 'x');
    ASSERT_EQ(typeahead_insert(big.c_str(), 0, 1, FALSE), OK);
    EXPECT_EQ(typeahead.offset, MAP_LHS_MAX + 4);
    EXPECT_EQ(typeahead.length, 303);
    EXPECT_EQ(typeahead.text[typeahead.offset + 303], 0);
    EXPECT_EQ(typeahead.text[typeahead.offset + 1], 'x');
    EXPECT_EQ(typeahead.text[typeahead.offset + 301], 'b');
    // Deleting inside the mapped part shortens it.
    typeahead_delete(2, 0);
    EXPECT_EQ(typeahead.mapped_len, 1);
    EXPECT_EQ(typeahead.length, 301);
    input_flush(FALSE);   // the mapped byte goes, typed ones stay
    EXPECT_EQ(typeahead.length, 300);
    EXPECT_EQ(typeahead.mapped_len, 0);

    std::string huge(32600, 'y');
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(typeahead_insert(huge.c_str(), 0, 0, TRUE), FAIL); }),
              "Command too complex\n");
}

TEST_F(KeyReaderTest, RawKeysBypassTheTypeaheadAndLeaveTheRestTyped) {
    stuff_string("x");
    typed = std::string("a\0b", 3);
    EXPECT_EQ(key_read_raw(), 'a');
    EXPECT_EQ(key_read_raw(), KEY_NUL);
    // What was typed after the key is still there for the key reader.
    EXPECT_EQ(key_get(), 'x');
    EXPECT_EQ(key_get(), 'b');
}

// After 'updatecount' typed keys the swap file holds what was changed.
class SwapSyncTest : public KeyReaderTest {
protected:
    BufferWindow bw;
    void SetUp() override {
        KeyReaderTest::SetUp();
        bw.open_buffer(TRUE);
    }
    void TearDown() override {
        bw.close_buffer();
        KeyReaderTest::TearDown();
    }
};

TEST_F(SwapSyncTest, TypedKeysSyncTheSwapFile) {
    Buffer* buf = bw.buf;
    sw_open_file(buf);
    ASSERT_GE(buf->store.block_file->handle, 0);
    char host[DOS_PATH_MAX];
    ASSERT_TRUE(dos_host_path(buf->store.block_file->file_name, host, sizeof host));
    ml_insert_line(0, "changed text 1234", 0, FALSE);
    buf->changed = TRUE;

    p_updatecount = 3;
    input_state.updatecount_counter = 0;
    typed = "abc";
    keys(2);
    EXPECT_EQ(read_file(host).find("changed text 1234"), std::string::npos);
    key_get();
    EXPECT_NE(read_file(host).find("changed text 1234"), std::string::npos);
    EXPECT_EQ(input_state.updatecount_counter, 0);
}

}  // namespace
