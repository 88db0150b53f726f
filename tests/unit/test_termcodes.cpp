#include <gtest/gtest.h>

#include "screen_size.h"
#include "option_text.h"

#include "owned_codes.h"

#include <cstring>
#include <string>

#include "core/globals.h"
#include "core/option_vars.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "input/keycodes.h"
#include "modes/mouse.h"
#include "util/memory.h"

namespace {

class TermCodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        release_codes();
        tc_clear_codes();
        set_option_text("cpoptions", "");
        sent();
        saved_lines = p_lines;
        saved_columns = p_columns;
    }
    int32_t saved_lines = 0, saved_columns = 0;
    void TearDown() override {
        release_codes();
        tc_clear_codes();
        tc_input_discard();
        gui.in_use = FALSE;
        full_screen_active = FALSE;
        main_modes.redraw_blocked = FALSE;
        set_option_text("cpoptions", "");
        p_writedelay = 0;
        p_lines = saved_lines;
        p_columns = saved_columns;
        set_screen_size(24, 80);
        sent();
    }
    static std::string all_codes() {
        std::string s;
        for (int i = 1; i < TC_COUNT; ++i) s += std::string(tc_code_names[i]) + "=" + tc_code(i) + ";";
        return s;
    }
};

TEST_F(TermCodesTest, CodesAreFormattedWithTheirArguments) {
    struct Case {
        const char* code;
        int a, b;
        const char* expected;
    } cases[] = {
        {"\x1b|%d;%dM", 3, 7, "\x1b|3;7M"},
        {"\x1b[%i%d;%dH", 3, 7, "\x1b[4;8H"},
        {"=%+ %+ ", 2, 5, "=\"%"},           // ' ' + 2 and ' ' + 5
        {"100%%", 1, 2, "100%"},
        {"%d%d%d", 1, 2, "OOPS"},             // no third argument
        {"\x1b[%p1%dm", 1, 2, "OOPS"},
        {"trailing %", 1, 2, "OOPS"},
        {"", 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(tc_format_code(c.code, c.a, c.b), c.expected);
    }
    // Cursor motion takes the row first.
    tc_load_builtin("ansi");
    tc_goto(0, 9);
    EXPECT_EQ(sent(), "\x1b[1;10H");
}

TEST_F(TermCodesTest, BrightColoursUseTheirOwnCodesOnSixteenColourTerminals) {
    store_code(TC_AF, "\x1b[3%dm");
    store_code(TC_AB, "\x1b[4%dm");
    store_code(TC_Co, "16");
    tc_fg_color(12);
    tc_bg_color(9);
    tc_fg_color(3);
    EXPECT_EQ(sent(), "\x1b[94m\x1b[101m\x1b[33m");
    store_code(TC_Co, "8");
    tc_fg_color(12);
    EXPECT_EQ(sent(), "\x1b[312m");
    // Without t_AF the t_Sf code is used.
    store_code(TC_AF, "");
    store_code(TC_Sf, "<fg %d>");
    tc_fg_color(2);
    EXPECT_EQ(sent(), "<fg 2>");
}

TEST_F(TermCodesTest, SelectingATerminalLoadsItsCodesAndKeys) {
    ASSERT_EQ(tc_select_terminal("ansi"), OK);
    std::string plain = all_codes();
    EXPECT_STREQ(tc_code(TC_cm), "\x1b[%i%d;%dH");
    // Outside the GUI, backspace and delete keys are made when missing.
    EXPECT_STREQ(tc_code_string(tc_find_code("kb")), "\b");
    EXPECT_STREQ(tc_code_string(tc_find_code("kD")), "\x7f");
    EXPECT_TRUE(full_screen_active);

    ASSERT_EQ(tc_select_terminal("builtin_ansi"), OK);
    EXPECT_EQ(all_codes(), plain);

    ASSERT_EQ(tc_select_terminal("xterm"), OK);
    EXPECT_STREQ(tc_code(TC_me), "\x1b[m");   // its own, not the ansi one
    EXPECT_STREQ(tc_code_string(tc_find_code("ku")), "\x1bOA");
    EXPECT_STREQ(tc_code_string(tc_find_code("k;")), "\x1b[21~");   // the first F10 code wins
    EXPECT_STREQ(tc_code(TC_CS), "");

    // The GUI terminal needs the GUI running.
    EXPECT_EQ(tc_select_terminal("gui"), FAIL);
    gui.in_use = TRUE;
    p_lines = 20;
    p_columns = 60;
    ASSERT_EQ(tc_select_terminal("builtin_gui"), OK);
    EXPECT_EQ(scr_grid.rows, 20);
    EXPECT_EQ(scr_grid.columns, 60);
    EXPECT_STREQ(tc_code(TC_cs), "\x1b|%d;%dR");
    EXPECT_STREQ(tc_code(TC_Co), "");
}

TEST_F(TermCodesTest, UnknownTerminalDuringStartupListsTheBuiltinOnes) {
    main_modes.redraw_blocked = TRUE;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tc_select_terminal("builtin_vt999"), FAIL);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "\n'vt999' not known. Available builtin terminals are:\n"
              "    gui\n    ansi\n    xterm\n    dumb\n"
              "defaulting to 'win32'\n");
}

TEST_F(TermCodesTest, CheckingTheCodesKeepsPairsTogetherAndDerivesMissingModes) {
    struct Case {
        const char* name;
        const char* set;          // "xx=value;" items before the check
        const char* expected;     // "xx=value;" items after it
    } cases[] = {
        {"standout without its end", "so=S;me=E;mr=R;", "so=R;se=E;"},
        {"no end of modes: reverse and bold go", "mr=R;md=B;mb=K;so=S;se=s;", "me=s;mr=S;md=S;mb=;"},
        {"no standout: made from reverse", "me=E;mr=R;", "so=R;se=E;ZH=R;ZR=E;"},
        {"no standout and no reverse: bold", "me=E;md=B;", "so=B;se=E;"},
        {"invisible needs visible", "v" "i=I;", "v" "i=;"},
        {"colours come in pairs", "Sf=F;Co=8;", "Sf=;Sb=;Co=;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release_codes();
        for (const char* p = c.set; *p;) {
            const char* eq = strchr(p, '=');
            const char* end = strchr(eq, ';');
            for (int i = 1; i < TC_COUNT; ++i)
                if (strncmp(tc_code_names[i], p, 2) == 0) store_code(i, std::string(eq + 1, end).c_str());
            p = end + 1;
        }
        testing::internal::CaptureStderr();   // cm and cl are missing
        tc_test(TRUE);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("terminal capability cm required"), std::string::npos);
        for (const char* p = c.expected; *p;) {
            const char* eq = strchr(p, '=');
            const char* end = strchr(eq, ';');
            std::string name(p, 2);
            for (int i = 1; i < TC_COUNT; ++i)
                if (name == tc_code_names[i]) {
                    EXPECT_EQ(std::string(tc_code(i)), std::string(eq + 1, end)) << name;
                }
            p = end + 1;
        }
    }
}

TEST_F(TermCodesTest, KeyCodesInTypedInputBecomeKeys) {
    tc_add_code("ku", "\x1bOA");
    tc_add_code("kd", "\x1bOB");
    char buf[32];
    auto match = [&](const char* input, int len, int max = 0) {
        memcpy(buf, input, (size_t)len);
        return tc_match_codes(max, buf, len, (int)sizeof buf);
    };
    // A complete code is replaced by the key.
    EXPECT_EQ(match("x\x1bOAy", 5), 5);
    EXPECT_EQ(std::string(buf, 5), "x\x80kuy");
    // A code cut short: more input is needed.
    EXPECT_EQ(match("x\x1bO", 3), -1);
    // ... unless 'cpoptions' has "K" and the code does not start the input.
    set_option_text("cpoptions", "K");
    EXPECT_EQ(match("x\x1bO", 3), 0);
    EXPECT_EQ(match("\x1bO", 2), -1);
    set_option_text("cpoptions", "");
    // Already converted keys and other bytes are passed over; positions from
    // max on are not looked at.
    EXPECT_EQ(match("\x80kd\x1bOB", 6), 6);
    EXPECT_EQ(std::string(buf, 6), "\x80kd\x80kd");
    EXPECT_EQ(match("ab\x1bOB", 5, 2), 0);

    // A keypad key gives way to a later key with the same code.
    tc_add_code("K1", "\x1b[1~");
    tc_add_code("kh", "\x1b[1~");
    EXPECT_EQ(match("\x1b[1~", 4), 3);
    EXPECT_EQ(std::string(buf, 3), "\x80kh");

    // A terminal's answer to the version request is ignored.
    EXPECT_EQ(match("\x1b[>0;136;0c", 11), 3);
    EXPECT_EQ(KEY_CODE(buf[1], buf[2]), KEY_IGNORE);
}

TEST_F(TermCodesTest, GuiKeysAndMouseEventsAreDecoded) {
    gui.in_use = TRUE;
    tc_add_code("ku", "\x1bOA");   // not looked at in the GUI
    char buf[32];
    auto match = [&](const char* input, int len) {
        memcpy(buf, input, (size_t)len);
        return tc_match_codes(0, buf, len, (int)sizeof buf);
    };
    EXPECT_EQ(match("\x1bOA", 3), 0);
    EXPECT_EQ(match("\x9bk", 2), -1);
    EXPECT_EQ(match("a\x9bku", 4), 4);
    EXPECT_EQ(std::string(buf, 4), "a\x80ku");

    struct Case {
        const char* name;
        int button_byte;
        int key;
        int modifiers;
    } cases[] = {
        {"left press", 0x20, KEY_LEFTMOUSE, 0},
        {"left drag", 0x43, KEY_LEFTDRAG, 0},
        {"left release", 0x03, KEY_LEFTRELEASE, 0},
        {"right double click with shift", 0x22 + 0x40 + 0x04, KEY_RIGHTMOUSE, MOD_CLICK2 | MOD_SHIFT},
        {"release after it is the right button's", 0x03, KEY_RIGHTRELEASE, 0},
        {"middle press with ctrl and alt", 0x21 + 0x10 + 0x08, KEY_MIDDLEMOUSE, MOD_CTRL | MOD_ALT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char input[6] = {'\x9b', '\xfb', 'X', (char)c.button_byte, (char)(33 + 7), (char)(33 + 2)};
        int len = match(input, 6);
        std::string expect;
        if (c.modifiers) expect += std::string("\x80\xfc") + (char)c.modifiers;
        expect += std::string("\x80") + (char)KEY_B1(c.key) + (char)KEY_B2(c.key);
        ASSERT_EQ(len, (int)expect.size());
        EXPECT_EQ(std::string(buf, (size_t)len), expect);
        EXPECT_EQ(mouse_screen_col, 7);
        EXPECT_EQ(mouse_screen_row, 2);
    }
    // The position bytes may not all be there yet.
    EXPECT_EQ(match("\x9b\xfbX\x20!", 5), -1);
}

// No byte given to the input buffer is lost: a full buffer grows for a
// mouse press and release pair, and for dropped file names longer than the
// whole buffer; the bytes come out in order.
TEST_F(TermCodesTest, InputIsNeverDroppedWhenTheBufferIsFull) {
    std::string typed(250, 'a');
    std::string click = "\x9b\xfbX !!\x9b\xfbX\x03!!";
    std::string names;
    for (int i = 0; names.size() < 3000; ++i) names += "dir/file" + std::to_string(i) + ".txt ";
    tc_input_add(typed.data(), (int)typed.size());
    EXPECT_TRUE(tc_input_full());
    tc_input_add(click.data(), (int)click.size());
    tc_input_add(names.data(), (int)names.size());
    std::string got;
    char out[100];
    for (int n; (n = tc_input_take(out, sizeof out)) > 0;) got.append(out, (size_t)n);
    EXPECT_EQ(got, typed + click + names);
    EXPECT_FALSE(tc_input_available());
    EXPECT_FALSE(tc_input_full());
}

TEST_F(TermCodesTest, OutputIsHandedOnWhenTheBufferFills) {
    std::string text(2040, 'a');
    tc_write_str(text.c_str());
    for (int i = 0; i < 6; ++i) tc_write_char('b');
    EXPECT_TRUE(gx_written.empty());   // 2046 bytes wait
    tc_write_char('c');
    EXPECT_EQ(gx_written.size(), 2046u);
    gx_written.clear();
    // A string starting with 2028 or more bytes waiting flushes them first.
    tc_discard_output();
    tc_write_str(std::string(2028, 'd').c_str());
    tc_write_str("e");
    EXPECT_EQ(gx_written.size(), 2028u);
    gx_written.clear();
    EXPECT_EQ(sent(), "e");
    // With 'writedelay' every write is handed on at once.
    p_writedelay = 1;
    tc_write_char('f');
    EXPECT_EQ(gx_written, "f");
}

TEST_F(TermCodesTest, KeyCodeListShowsNamesAndCodesInColumns) {
    tc_add_code("ku", "\x1bOA");
    tc_add_code("kd", "\x1bOB");
    tc_add_code("F1", "\x1b[23;5;7;9;11;13~");   // too long for a column
    scr_grid.columns = 80;
    testing::internal::CaptureStderr();
    tc_list_codes();
    std::string out = testing::internal::GetCapturedStderr();
    // Short entries in columns 27 wide, the name part 17 wide; then the
    // long ones.
    EXPECT_EQ(out, "\n--- Terminal keys ---\n"
                   "t_kd <Down>" + std::string(6, ' ') + "^[OB" + std::string(6, ' ') +
                   "t_ku <Up>" + std::string(8, ' ') + "^[OA\n"
                   "t_F1 <F11>" + std::string(7, ' ') + "^[[23;5;7;9;11;13~");
}

}  // namespace
