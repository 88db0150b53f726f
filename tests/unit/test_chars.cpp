// Character classes, printable forms, display cells and number parsing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "input/keycodes.h"
#include "kept.h"
#include "option_text.h"
#include "util/chars.h"
#include "util/mbchar.h"

namespace {

const char* const DEFAULT_ISIDENT = "@,48-57,_,128-167,224-235";
const char* const DEFAULT_ISPRINT = "@,~-255";
const char* const DEFAULT_ISFNAME = "@,48-57,/,.,-,_,+,,,$,:,@-@,!,\\,~";
const char* const DEFAULT_ISKEYWORD = "@,48-57,_,128-167,224-235";

// One window on one buffer with the default class options, 'tabstop' 8,
// Normal mode; the globals it touches that the editor's reset leaves alone
// are put back afterwards.
class CharsTest : public ::testing::Test {
protected:
    Buffer buf;
    Window win;

    Kept<int16_t> kept_visual{vis_state.active}, kept_tab1{lcs_tab1}, kept_initialised{classes_initialised};
    Kept<decltype(char_class)> kept_classes{char_class};

    void SetUp() override {
        memset(&buf, 0, sizeof buf);
        memset(&win, 0, sizeof win);
        win.buffer = &buf;
        buf.p_tabstop = 8;
        cur_buffer = &buf;
        cur_window = &win;
        set_option_text("fileformat", "dos");
        set_option_text("iskeyword", DEFAULT_ISKEYWORD);
        set_option_text("isident", DEFAULT_ISIDENT);
        set_option_text("isprint", DEFAULT_ISPRINT);
        set_option_text("isfname", DEFAULT_ISFNAME);
        set_option_text("selection", "inclusive");
        nm_state.edit_state = MODE_NORMAL;
        vis_state.active = FALSE;
        lcs_tab1 = 0;
        ASSERT_EQ(classes_build(), OK);
    }

    void TearDown() override {
        opt_free_buffer_options(&buf);
        cur_buffer = nullptr;
        cur_window = nullptr;
    }

    static int build_with(const char* option, const char* value) {
        set_option_text(option, value);
        return classes_build();
    }
};

TEST_F(CharsTest, DefaultClassesOfBytes) {
    struct Case {
        int c;
        int ident, keyword, fname, print;
    } cases[] = {
        {'a', 1, 1, 1, 1},   {'Z', 1, 1, 1, 1},   {'5', 1, 1, 1, 1},   {'_', 1, 1, 1, 1},
        {'-', 0, 0, 1, 1},   {',', 0, 0, 1, 1},   {'$', 0, 0, 1, 1},   {'@', 0, 0, 1, 1},
        {'\\', 0, 0, 1, 1},  {'~', 0, 0, 1, 1},   {' ', 0, 0, 0, 1},   {'*', 0, 0, 0, 1},
        {150, 1, 1, 0, 1},   {200, 0, 0, 0, 1},   {230, 1, 1, 0, 1},   {127, 0, 0, 0, 1},
        {31, 0, 0, 0, 0},    {'\t', 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c);
        EXPECT_EQ(is_ident_char(k.c), k.ident);
        EXPECT_EQ(is_keyword_char(k.c), k.keyword);
        EXPECT_EQ(is_file_char(k.c), k.fname);
        EXPECT_EQ(is_print_char(k.c), k.print);
    }
    // Key values above the bytes belong to no class.
    EXPECT_FALSE(is_print_char(KEY_UP));
    EXPECT_FALSE(is_ident_char(KEY_UP));
    EXPECT_FALSE(is_keyword_char(KEY_UP));
    EXPECT_FALSE(is_file_char(300));
}

TEST_F(CharsTest, PrintableFormsAndCellsWithDefaultIsprint) {
    struct Case {
        int c;
        const char* form;
        int cells;
    } cases[] = {
        {'A', "A", 1},       {150, "\x96", 1},  {255, "\xff", 1},  {127, "\x7f", 1},
        {31, "^_", 2},       {1, "^A", 2},      {0, "^@", 2},      {'\t', "^I", 2},
        {'\n', "^@", 2},     {'\r', "^M", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c);
        EXPECT_STREQ(char_form(k.c), k.form);
        EXPECT_EQ(char_cells(k.c), k.cells);
    }
    EXPECT_EQ(text_cells("a\x01\x96"), 4);
}

TEST_F(CharsTest, PrintableFormsOfTheUpperHalfWhenNotPrintable) {
    ASSERT_EQ(build_with("isprint", "@"), OK);
    struct Case {
        int c;
        const char* form;
    } cases[] = {
        {200, "|H"}, {160, "| "}, {254, "|~"}, {128, "~@"}, {159, "~_"}, {255, "~?"}, {127, "^?"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c);
        EXPECT_STREQ(char_form(k.c), k.form);
        EXPECT_EQ(char_cells(k.c), 2);
        EXPECT_FALSE(is_print_char(k.c));
    }
}

TEST_F(CharsTest, CarriageReturnInAMacBufferShowsAsLineFeed) {
    set_option_text("fileformat", "mac");
    EXPECT_STREQ(char_form('\r'), "^J");
    set_option_text("fileformat", "unix");
    EXPECT_STREQ(char_form('\r'), "^M");
}

TEST_F(CharsTest, SpecialKeysShowTheFormOfTheirLowByte) {
    EXPECT_STREQ(char_form(KEY_UP), "~@k");
    EXPECT_EQ(char_cells(KEY_UP), 3);
    // A low byte of 0 is shown as 255, of 128 as 254.
    EXPECT_STREQ(char_form(KEY_CODE(0, 'X')), "~@\xff");
    EXPECT_STREQ(char_form(KEY_CODE(128, 'X')), "~@\xfe");
    ASSERT_EQ(build_with("isprint", "@"), OK);
    EXPECT_STREQ(char_form(KEY_CODE(0, 'X')), "~@~?");
    EXPECT_EQ(char_cells(KEY_CODE(0, 'X')), 4);
}

TEST_F(CharsTest, ClassListsIncludeExcludeAndRanges) {
    ASSERT_EQ(build_with("iskeyword", "@,48-57,_,^a"), OK);
    EXPECT_FALSE(is_keyword_char('a'));
    EXPECT_TRUE(is_keyword_char('b'));
    EXPECT_TRUE(is_keyword_char('7'));

    // "@-@" is the at sign alone, not the letters.
    ASSERT_EQ(build_with("isfname", "@-@"), OK);
    EXPECT_TRUE(is_file_char('@'));
    EXPECT_FALSE(is_file_char('a'));

    // A lone caret is the caret itself; a caret before something excludes it.
    ASSERT_EQ(build_with("iskeyword", "^"), OK);
    EXPECT_TRUE(is_keyword_char('^'));
    ASSERT_EQ(build_with("isident", "a-z, ^q"), OK);
    EXPECT_TRUE(is_ident_char('p'));
    EXPECT_FALSE(is_ident_char('q'));

    // 'isprint' cannot touch the printable ASCII range.
    ASSERT_EQ(build_with("isprint", "@,~-255,^200,^65"), OK);
    EXPECT_FALSE(is_print_char(200));
    EXPECT_EQ(char_cells(200), 2);
    EXPECT_TRUE(is_print_char(199));
    EXPECT_TRUE(is_print_char('A'));
    ASSERT_EQ(build_with("isprint", "1-31"), OK);
    EXPECT_STREQ(char_form(1), "\x01");
    EXPECT_EQ(char_cells(1), 1);
}

TEST_F(CharsTest, MalformedClassListsFail) {
    const char* bad[] = {"300", "0", "b-a", "1-256", "ab", "a-", "48-57;", "99999999999"};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        EXPECT_EQ(build_with("iskeyword", value), FAIL);
        EXPECT_EQ(build_with("isident", value), FAIL);
        set_option_text("isident", DEFAULT_ISIDENT);
    }
}

TEST_F(CharsTest, KeywordsBelongToTheCurrentBuffer) {
    Buffer other;
    memset(&other, 0, sizeof other);
    cur_buffer = &other;
    set_option_text("iskeyword", "a");
    ASSERT_EQ(classes_build(), OK);
    EXPECT_TRUE(is_keyword_char('a'));
    EXPECT_FALSE(is_keyword_char('b'));
    opt_free_buffer_options(&other);
    cur_buffer = &buf;
    EXPECT_TRUE(is_keyword_char('b'));
}

TEST_F(CharsTest, TabsTakeCellsToTheNextTabstop) {
    EXPECT_EQ(tab_cells('\t', 0), 8);
    EXPECT_EQ(tab_cells('\t', 5), 3);
    EXPECT_EQ(tab_cells('\t', 8), 8);
    EXPECT_EQ(tab_cells('\x01', 5), 2);
    EXPECT_EQ(line_cells("a\tb"), 9);
    EXPECT_EQ(line_cells("\x01\tx"), 9);
    buf.p_tabstop = 4;
    EXPECT_EQ(line_cells("ab\t"), 4);

    // 'list' without a tab in 'listchars' shows the tab as ^I.
    win.p_list = TRUE;
    EXPECT_EQ(line_cells("ab\t"), 4);
    EXPECT_EQ(line_cells("a\tbcd"), 6);
    lcs_tab1 = '>';
    EXPECT_EQ(line_cells("a\tbcd"), 7);

    Window other = win;
    other.p_list = FALSE;
    lcs_tab1 = 0;
    EXPECT_EQ(window_line_cells(&other, "a\tbcd"), 7);
    EXPECT_EQ(window_tab_cells(&other, '\t', 1), 3);

    // No window yet, or no 'tabstop' yet: tabs go to multiples of 8.
    EXPECT_EQ(window_tab_cells(nullptr, '\t', 3), 5);
    buf.p_tabstop = 0;
    EXPECT_EQ(window_tab_cells(&other, '\t', 3), 5);
}

TEST_F(CharsTest, CellsOfHugeTabstopsSaturate) {
    // Columns stop growing at CELLS_MAX instead of overflowing, however
    // many tabs as wide as the largest 'tabstop' come before.
    buf.p_tabstop = INT32_MAX;
    EXPECT_EQ(tab_cells('\t', 0), CELLS_MAX);
    EXPECT_EQ(tab_cells('\t', CELLS_MAX), CELLS_MAX);
    EXPECT_EQ(line_cells("a\tb\t\t\t\tc"), CELLS_MAX);
    int start, cursor, end;
    line_screen_span(&win, "\t\t\t\tx", 4, &start, &cursor, &end);
    EXPECT_EQ(start, CELLS_MAX);
    EXPECT_EQ(end, CELLS_MAX);
    line_screen_span(&win, "a\t\t\t\tx", 3, &start, &cursor, &end);
    EXPECT_EQ(cursor, CELLS_MAX);   // Normal mode: the tab's last cell
    EXPECT_EQ(cells_add(CELLS_MAX, CELLS_MAX), CELLS_MAX);
    EXPECT_EQ(cells_to_col16(CELLS_MAX), 0x7FFF);
    EXPECT_EQ(cells_to_col16(-3), 0);
}

TEST_F(CharsTest, ScreenSpanOfAPosition) {
    struct Case {
        const char* line;
        int col;
        int start, cursor, end;
    } cases[] = {
        {"\tx", 0, 0, 7, 7},    // Normal mode: the cursor on the tab's last cell
        {"\tx", 1, 8, 8, 8},
        {"a\x01z", 1, 1, 1, 2}, // a control character takes two cells
        {"a\x01z", 2, 3, 3, 3},
        {"ab", 2, 2, 2, 2},     // one cell past the end of the line
        {"ab", 9, 2, 2, 2},
        {"", 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.line) + " col " + std::to_string(k.col));
        int start = -1, cursor = -1, end = -1;
        line_screen_span(&win, k.line, k.col, &start, &cursor, &end);
        EXPECT_EQ(start, k.start);
        EXPECT_EQ(cursor, k.cursor);
        EXPECT_EQ(end, k.end);
    }
    int end = -1;
    line_screen_span(&win, "\tx", 0, nullptr, nullptr, &end);
    EXPECT_EQ(end, 7);
}

TEST_F(CharsTest, CursorOnATabOutsideNormalModeSitsOnItsFirstCell) {
    int start, cursor, end;
    nm_state.edit_state = MODE_INSERT;
    line_screen_span(&win, "a\tb", 1, &start, &cursor, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(end, 7);

    nm_state.edit_state = MODE_NORMAL_BUSY;
    line_screen_span(&win, "a\tb", 1, &start, &cursor, &end);
    EXPECT_EQ(cursor, 7);

    vis_state.active = TRUE;
    line_screen_span(&win, "a\tb", 1, &start, &cursor, &end);
    EXPECT_EQ(cursor, 7);
    set_option_text("selection", "exclusive");
    line_screen_span(&win, "a\tb", 1, &start, &cursor, &end);
    EXPECT_EQ(cursor, 1);
    vis_state.active = FALSE;

    // With 'list' and a tab in 'listchars' the tab keeps its width but the
    // cursor goes to its start.
    win.p_list = TRUE;
    lcs_tab1 = '>';
    line_screen_span(&win, "a\tb", 1, &start, &cursor, &end);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(end, 7);
}

TEST(Numbers, ParseNumberKindsSignsAndLengths) {
    struct Case {
        const char* text;
        int octal, hex;
        int kind, length;
        int32_t value;
        uint32_t unsigned_value;
    } cases[] = {
        {"-0x1F", 1, 1, 'x', 5, 31, 31},
        {"0X1fz", 0, 1, 'X', 4, 31, 31},
        {"-017", 1, 1, '0', 4, 15, 15},
        {"-17", 1, 1, 0, 3, -17, 17},
        {"019", 1, 0, '0', 2, 1, 1},
        {"019", 0, 0, 0, 3, 19, 19},
        {"0x1F", 1, 0, 0, 1, 0, 0},       // hexadecimal not allowed
        {"0xg", 1, 1, 0, 1, 0, 0},        // no hexadecimal digit after 0x
        {"0", 1, 1, 0, 1, 0, 0},
        {"-", 1, 1, 0, 1, 0, 0},
        {"0xFFFFFFFF", 0, 1, 'x', 10, -1, 0xFFFFFFFFu},
        {"4294967296", 0, 0, 0, 10, 0, 0}, // wraps at 32 bits
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        int kind = -1, length = -1;
        int32_t value = 99;
        uint32_t unsigned_value = 99;
        parse_number(k.text, k.octal, k.hex, &kind, &length, &value, &unsigned_value);
        EXPECT_EQ(kind, k.kind);
        EXPECT_EQ(length, k.length);
        EXPECT_EQ(value, k.value);
        EXPECT_EQ(unsigned_value, k.unsigned_value);
    }
}

TEST(Numbers, DigitsAndWords) {
    EXPECT_EQ(hex_digit_value('a'), 10);
    EXPECT_EQ(hex_digit_value('F'), 15);
    EXPECT_EQ(hex_digit_value('7'), 7);

    const char* s = "-42x";
    EXPECT_EQ(read_number(&s), -42);
    EXPECT_STREQ(s, "x");
    s = "123";
    EXPECT_EQ(read_number(&s), 123);
    EXPECT_STREQ(s, "");

    EXPECT_STREQ(skip_white(" \t x "), "x ");
    EXPECT_STREQ(skip_to_white("abc\tdef"), "\tdef");
    EXPECT_STREQ(skip_to_white_escaped("a\\ b\x16\tc d"), " d");
    EXPECT_STREQ(skip_to_white_escaped("ab\\"), "");
    EXPECT_STREQ(skip_digits("0129a"), "a");
    EXPECT_TRUE(is_digit('0'));
    EXPECT_FALSE(is_digit('a'));
    EXPECT_FALSE(is_digit(0x80 + '5'));

    EXPECT_TRUE(is_blank_line(" \t\r\n"));
    EXPECT_TRUE(is_blank_line(""));
    EXPECT_FALSE(is_blank_line("  x"));
    EXPECT_FALSE(is_blank_line("\f"));
}

}  // namespace

// Characters of UTF-8 text: each kind of character at the start of a line
// and after "a", with its bytes, cells, code point and the step back to it;
// with latin1 every byte is one character of its own class.
class Utf8CharsTest : public CharsTest {
protected:
    int16_t saved_utf8;
    void SetUp() override {
        CharsTest::SetUp();
        saved_utf8 = enc_utf8;
        enc_utf8 = TRUE;
    }
    void TearDown() override {
        enc_utf8 = saved_utf8;
        CharsTest::TearDown();
    }
};

TEST_F(Utf8CharsTest, EachKindOfCharacterIsOneCharacterOfItsCells) {
    // An invalid sequence is one character per byte: bytes and cells are
    // those of its first character, all_cells those of the whole.
    struct Case {
        const char* what;
        const char* ch;
        int bytes, cells;
        int32_t code;
        int all_cells;
    } cases[] = {
        {"ASCII", "q", 1, 1, 'q', 1},
        {"two bytes", "\xc3\xa9", 2, 1, 0xE9, 1},
        {"three bytes", "\xe2\x82\xac", 3, 1, 0x20AC, 1},
        {"four bytes, wide", "\xf0\x9f\x98\x80", 4, 2, 0x1F600, 2},
        {"wide", "\xe4\xb8\xad", 3, 2, 0x4E2D, 2},
        {"combining mark on ASCII", "x\xcc\x81", 3, 1, 'x', 1},
        {"two marks on a letter", "\xc3\xa9\xcc\x81\xcc\xa3", 6, 1, 0xE9, 1},
        {"invalid byte", "\xff", 1, 4, 0xFF, 4},
        {"lone continuation", "\x80", 1, 4, 0x80, 4},
        {"cut sequence", "\xe2\x82", 1, 4, 0xE2, 8},
        {"overlong", "\xc0\xaf", 1, 4, 0xC0, 8},
        {"surrogate", "\xed\xa0\x80", 1, 4, 0xED, 12},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 1, 4, 0xF4, 16},
        {"C1 control", "\xc2\x85", 2, 8, 0x85, 8},
    };
    for (const Case& c : cases) {
        std::string line = std::string("a") + c.ch + "z";
        const char* p = line.c_str() + 1;
        EXPECT_EQ(mb_len(p), c.bytes) << c.what;
        EXPECT_EQ(mb_cells(p), c.cells) << c.what;
        EXPECT_EQ(mb_code(p), c.code) << c.what;
        // Stepping back from the "z" lands on the last character's first
        // byte; the "z" starts after all the cells.
        int len = (int)strlen(c.ch);
        int last = c.all_cells == c.cells ? 1 : len;   // invalid bytes: the last one
        EXPECT_EQ(mb_prev(line.c_str(), 1 + len), last) << c.what;
        EXPECT_EQ(scr_win_col_start(&win, line.c_str(), 1 + len), 1 + c.all_cells) << c.what;
        EXPECT_EQ(window_line_cells(&win, line.c_str()), 2 + c.all_cells) << c.what;
    }
    // A mark at the start of a line has no base: a character of its own.
    EXPECT_EQ(mb_len("\xcc\x81x"), 2);
    EXPECT_EQ(mb_cells("\xcc\x81x"), 1);
}

TEST_F(Utf8CharsTest, FormsClassesAndCase) {
    // Shown as itself (with its marks), or as the forms of its bytes.
    struct {
        const char* text;
        int is_char, cells;
        const char* form;
    } shows[] = {
        {"\xc3\xa9x", TRUE, 1, "\xc3\xa9"},
        {"\xe4\xb8\xad", TRUE, 2, "\xe4\xb8\xad"},
        {"\xc3\xa9\xcc\x81\xcc\xa3x", TRUE, 1, "\xc3\xa9\xcc\x81\xcc\xa3"},
        {"\xff", FALSE, 4, "<ff>"},
        {"\xe2\x80\x8b", FALSE, 12, "<e2><80><8b>"},   // a zero-width space
    };
    for (const auto& c : shows) {
        char form[17] = {};
        int cells = 0;
        EXPECT_EQ(mb_show(c.text, mb_len(c.text), form, &cells), c.is_char) << c.form;
        EXPECT_EQ(cells, c.cells) << c.form;
        EXPECT_STREQ(form, c.form);
    }

    EXPECT_TRUE(mb_is_keyword(0xE9));     // e acute
    EXPECT_TRUE(mb_is_keyword(0x4E2D));   // a CJK ideograph
    EXPECT_TRUE(mb_is_keyword(0x0436));   // Cyrillic zhe
    EXPECT_FALSE(mb_is_keyword(0xBB));    // a quotation mark
    EXPECT_TRUE(mb_is_space(0x3000));     // the ideographic space
    EXPECT_EQ(mb_toupper(0xE9), 0xC9);
    EXPECT_EQ(mb_tolower(0x0416), 0x0436);
    EXPECT_EQ(mb_toupper(0x4E2D), 0x4E2D);

    char out[4];
    EXPECT_EQ(mb_encode(0x1F600, out), 4);
    EXPECT_EQ(std::string(out, 4), "\xf0\x9f\x98\x80");

    enc_utf8 = FALSE;
    EXPECT_EQ(mb_len("\xc3\xa9"), 1);
    EXPECT_EQ(mb_prev("a\xc3\xa9", 3), 2);
    EXPECT_EQ(mb_code("\xc3\xa9"), 0xC3);
    EXPECT_EQ(window_line_cells(&win, "\xc3\xa9"), 2);
    EXPECT_EQ(mb_encode(0xE9, out), 1);
}
