// Key values, stream form, key notation and the mouse-key table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/termcodes.h"
#include "input/keycodes.h"
#include "modes/mouse.h"
#include "option_text.h"
#include "util/chars.h"
#include "util/memory.h"

namespace {

// Default character classes (they decide which bytes key names show as
// themselves), an empty 'cpoptions' and an empty key-code table.
class KeysTest : public ::testing::Test {
protected:
    // SetUp and set_isprint overwrite the current buffer, the classes flag and the whole
    // char_class table, so these three hold the values that TearDown copies back.
    Buffer* saved_buffer;
    int16_t saved_initialised;
    uint8_t saved_classes[256];

    // With 'isprint' "@,~-255", the bytes from '~' up to 255 count as printable, so a key name
    // such as that of 0xE1 shows the byte itself.
    void SetUp() override {
        saved_buffer = cur_buffer;
        saved_initialised = classes_initialised;
        memcpy(saved_classes, char_class, sizeof saved_classes);

        cur_buffer = nullptr;
        set_option_text("cpoptions", "");
        ASSERT_EQ(set_isprint("@,~-255"), OK);
    }

    void TearDown() override {
        // Empties the key-code table that the tests fill with tc_add_code, so no code carries over
        // into the next test.
        tc_clear_codes();
        cur_buffer = saved_buffer;
        classes_initialised = saved_initialised;
        memcpy(char_class, saved_classes, sizeof saved_classes);
    }

    // 'isident' and 'isfname' are given fixed values before 'isprint' so that classes_build works
    // from known values for all three; the result is classes_build's own, OK when it accepts them.
    int set_isprint(const char* value) {
        set_option_text("isident", "@,48-57,_,128-167,224-235");
        set_option_text("isfname", "@,48-57,/,.,-,_,+,,,$,:,@-@,!,\\,~");
        set_option_text("isprint", value);
        return classes_build();
    }

    // The check that the result equals the allocated pointer asserts that key_translate returned
    // its own new buffer; the text is copied into a string before that buffer is freed. With
    // translate_lt FALSE, "<lt>" is left as text.
    static std::string translate(const char* text, int is_lhs, int translate_lt = TRUE) {
        char* allocated = nullptr;
        const char* result = key_translate(text, &allocated, is_lhs, translate_lt);
        std::string out(result);
        EXPECT_EQ(result, allocated);
        mem_free(allocated);
        return out;
    }
};

// The stream form of a special key is three bytes: the 0x80 lead, then the key's two bytes. A
// modifier is its own three bytes, 0x80 0xfc and the modifier mask, placed before the key it
// changes.
std::string special(int key) { return std::string{'\x80', (char)KEY_B1(key), (char)KEY_B2(key)}; }
std::string modifier(int mods) { return std::string{'\x80', '\xfc', (char)mods}; }

// is_lhs decides <BS> and <Del>: on a right-hand side they become the plain bytes 0x08 and 0x7f,
// on a left-hand side their special codes. Unknown names, unknown modifiers and unclosed or empty
// brackets stay as literal text.
TEST_F(KeysTest, NotationTranslatesToStreamForm) {
    struct Case {
        const char* text;
        int is_lhs;
        std::string expected;
    } cases[] = {
        {"<C-a>", 0, "\x01"},
        {"<c-A>", 0, "\x01"},
        {"<C-?>", 0, "\x7f"},
        {"<C-[>", 0, "\x1b"},
        {"<S-a>", 0, "A"},
        {"<M-a>", 0, "\xe1"},
        {"<M-C-a>", 0, "\x81"},
        {"<S-Up>", 0, special(KEY_S_UP)},
        {"<C-Up>", 0, modifier(MOD_CTRL) + special(KEY_UP)},
        {"<C-S-Left>", 0, modifier(MOD_CTRL) + special(KEY_S_LEFT)},
        {"<2-LeftMouse>", 0, modifier(MOD_CLICK2) + special(KEY_LEFTMOUSE)},
        {"<S-Tab>", 0, special(KEY_S_TAB)},
        {"<S-F35>", 0, special(KEY_EXTRA('('))},
        {"<F12>", 0, special(KEY_CODE('F', '2'))},
        {"<kEnter>", 0, special(KEY_K_ENTER)},
        {"<BS>", 0, "\x08"},
        {"<BS>", 1, special(KEY_BS)},
        {"<Del>", 0, "\x7f"},
        {"<Del>", 1, special(KEY_DEL)},
        {"<Space>x<Esc>", 0, " x\x1b"},
        {"<lt>", 0, "<"},
        {"<Nul>", 0, special(KEY_NUL)},
        {"<C-@>", 0, special(KEY_NUL)},         // CTRL-@ is the typed NUL
        {"<M-->", 0, "\xad"},                    // any character can follow a modifier
        {"<C->>", 0, modifier(MOD_CTRL) + ">"},  // no control form: Ctrl stays
        {"<xyz>", 0, "<xyz>"},
        {"<X-a>", 0, "<X-a>"},
        {"<Up", 0, "<Up"},
        {"<>", 0, "<>"},
        {"a<", 0, "a<"},
    };
    // Each case is traced with its text and side, because the same text appears with both sides.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text) + (k.is_lhs ? " lhs" : " rhs"));
        EXPECT_EQ(translate(k.text, k.is_lhs), k.expected);
    }
}

// "#N" stands for a function key only at the start of a left-hand side: "#0" is F10 and "#1x" is
// F1 then "x". A backslash or CTRL-V makes the following character literal.
TEST_F(KeysTest, TranslationQuotingAndFunctionKeyShorthand) {
    struct Case {
        const char* text;
        int is_lhs;
        std::string expected;
    } cases[] = {
        {"#0", 1, special(key_function(10))},
        {"#1x", 1, special(key_function(1)) + "x"},
        {"#0", 0, "#0"},
        {"a#1", 1, "a#1"},
        {"\\<Esc>", 0, "<Esc>"},
        {"\x16<Esc>", 0, "<Esc>"},
        {"\\\\", 0, "\\"},
        {"a\\", 1, "a\\"},       // a trailing quote stays on the left-hand side
        {"a\\", 0, "a"},         // and is dropped on the right-hand side
        {"a\x16", 1, "a\x16"},
        {"a\x16", 0, "a"},
        {"\x80", 0, special(KEY_SPECIAL_LEAD)},
        {"\x16\x80", 0, special(KEY_SPECIAL_LEAD)},
        {"", 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text) + (k.is_lhs ? " lhs" : " rhs"));
        EXPECT_EQ(translate(k.text, k.is_lhs), k.expected);
    }

    // With translate_lt FALSE, "<lt>" and "<LT>" stay text while "<Esc>" is still translated to
    // 0x1b.
    EXPECT_EQ(translate("<lt>", 0, FALSE), "<lt>");
    EXPECT_EQ(translate("<LT><Esc>", 0, FALSE), "<LT>\x1b");
}

// The 'cpoptions' flags: 'k' turns off matching of raw terminal codes, '<' turns off <> notation,
// and 'B' makes backslash an ordinary character, so "\<Esc>" gives a backslash and then Esc while
// CTRL-V still quotes.
TEST_F(KeysTest, CpoptionsFlagsTurnTranslationStepsOff) {
    tc_add_code("ku", "\x1bOA");
    EXPECT_EQ(translate("\x1bOAx", 0), special(KEY_UP) + "x");

    set_option_text("cpoptions", "k");
    EXPECT_EQ(translate("\x1bOAx", 0), "\x1bOAx");
    set_option_text("cpoptions", "<");
    EXPECT_EQ(translate("<Esc>", 0), "<Esc>");
    set_option_text("cpoptions", "B");
    EXPECT_EQ(translate("\\<Esc>", 0), "\\\x1b");
    EXPECT_EQ(translate("\x16<Esc>", 0), "<Esc>");
}

// "<t_ku>" translates only while "ku" has a non-empty code; adding an empty sequence removes the
// entry, so the name goes back to literal text.
TEST_F(KeysTest, TerminalCodeNamesNeedAKnownCode) {
    EXPECT_EQ(translate("<t_ku>", 0), "<t_ku>");
    tc_add_code("ku", "\x1bOA");
    EXPECT_EQ(translate("<t_ku>", 0), special(KEY_UP));
    EXPECT_EQ(translate("<S-t_ku>", 0), special(KEY_S_UP));
    tc_add_code("ku", "");
    EXPECT_EQ(tc_find_code("ku"), -1);
    EXPECT_EQ(translate("<t_ku>", 0), "<t_ku>");
}

// Entries are kept in byte order, so "K1" (0x4B) comes before "kd" and "ku" (0x6B). Adding "kd" a
// second time replaces its sequence: the old "\x1bOB" no longer matches (0), the new one matches 3
// bytes and leaves "x". Removing "K1" moves "kd" to index 0.
TEST_F(KeysTest, KeyCodeTableStaysSortedAndReplaces) {
    tc_add_code("kd", "\x1bOB");
    tc_add_code("K1", "\x1b[1~");
    tc_add_code("ku", "\x1bOA");
    tc_add_code("kd", "\x1b[B");
    EXPECT_EQ(tc_find_code("K1"), 0);
    EXPECT_EQ(tc_find_code("kd"), 1);
    EXPECT_EQ(tc_find_code("ku"), 2);
    int length = 0;
    EXPECT_EQ(tc_key_at("\x1b[Bx", &length), KEY_DOWN);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(tc_key_at("\x1bOB", &length), 0);
    tc_remove_code("K1");
    EXPECT_EQ(tc_find_code("kd"), 0);
}

// The pointer moves past '>' only on success; a failed parse returns 0 and leaves it where it was.
// key_put_notation writes 6 bytes: Shift folds into KEY_S_HOME, so only Alt goes into the modifier
// prefix, then the 3 key bytes.
TEST_F(KeysTest, ParseNameMovesPastTheClosingBracketOnlyOnSuccess) {
    const char* text = "<C-Right>rest";
    int mods = -1;
    EXPECT_EQ(key_parse_name(&text, &mods, TRUE), KEY_RIGHT);
    EXPECT_EQ(mods, MOD_CTRL);
    EXPECT_STREQ(text, "rest");

    const char* bad = "<Nope>";
    EXPECT_EQ(key_parse_name(&bad, &mods, TRUE), 0);
    EXPECT_STREQ(bad, "<Nope>");

    char out[6];
    const char* notation = "<M-S-Home>";
    ASSERT_EQ(key_put_notation(&notation, out, TRUE), 6);
    EXPECT_EQ(std::string(out, 6), modifier(MOD_ALT) + special(KEY_S_HOME));
    EXPECT_STREQ(notation, "");
}

// Names use the "<...>" form even for plain printable keys such as 'x'. '<' is written "<lt>" so
// that it reads back as itself.
TEST_F(KeysTest, KeysAsNotation) {
    struct Case {
        int key, mods;
        const char* name;
    } cases[] = {
        {1, 0, "<C-A>"},
        {28, 0, "<C-\\>"},
        {KEY_S_UP, 0, "<S-Up>"},
        {KEY_S_TAB, 0, "<S-Tab>"},
        {KEY_TAB, 0, "<Tab>"},
        {'\t', 0, "<Tab>"},
        {'\n', 0, "<NL>"},
        {' ', 0, "<Space>"},
        {'<', 0, "<lt>"},
        {'x', 0, "<x>"},
        {0xE1, 0, "<\xe1>"},  // printable under the default 'isprint'
        {KEY_NUL, 0, "<Nul>"},
        {KEY_BS, 0, "<BS>"},
        {key_function(35), 0, "<F35>"},
        {key_shift_function(11), 0, "<S-F11>"},
        {KEY_LEFTMOUSE, MOD_CLICK2, "<2-LeftMouse>"},
        {KEY_UP, MOD_SHIFT | MOD_CTRL | MOD_ALT | MOD_CLICK4, "<M-C-S-4-Up>"},
        {KEY_VSCROLL, 0, "<t_\xf9X>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_STREQ(key_to_name(k.key, k.mods), k.name);
    }

    // Bytes with bit 7 set get "M-" only when they cannot be shown.
    ASSERT_EQ(set_isprint("@"), OK);
    // 0xE1 is 'a' with bit 7 set, 0x89 Tab, 0xA0 Space and 0x81 CTRL-A; with 'isprint' "@" none is
    // printable, so each is named as M- of the byte without bit 7.
    EXPECT_STREQ(key_to_name(0xE1, 0), "<M-a>");
    EXPECT_STREQ(key_to_name(0x89, 0), "<M-Tab>");
    EXPECT_STREQ(key_to_name(0xA0, 0), "<M-Space>");
    EXPECT_STREQ(key_to_name(0x81, 0), "<M-C-A>");
    EXPECT_STREQ(key_to_name(0x7F, 0), "<^?>");
}

// The name is copied first because key_parse_name moves the pointer it is given.
TEST_F(KeysTest, NamesReadBackAsTheirKeys) {
    auto read_back = [](int key, int mods, int* got_mods) {
        const char* name = key_to_name(key, mods);
        std::string copy(name);
        const char* p = copy.c_str();
        *got_mods = -1;
        return key_parse_name(&p, got_mods, TRUE);
    };
    int mods;
    // Every named key except the key-code tab, whose name is the tab byte's.
    for (int key = 1; key < 0x10000; ++key) {
        // A negative table index means the key has no name. KEY_TAB is skipped because it is named
        // "<Tab>", which reads back as '\t'.
        if (key_table_index(key) < 0 || key == KEY_TAB) continue;
        EXPECT_EQ(read_back(key, 0, &mods), key) << key_to_name(key, 0);
        EXPECT_EQ(mods, 0);
    }
    for (int c = 1; c < 32; ++c) {
        EXPECT_EQ(read_back(c, 0, &mods), c) << key_to_name(c, 0);
    }
    EXPECT_EQ(read_back(KEY_DEL, MOD_CTRL | MOD_CLICK3, &mods), KEY_DEL);
    EXPECT_EQ(mods, MOD_CTRL | MOD_CLICK3);

    ASSERT_EQ(set_isprint("@"), OK);
    // With 'isprint' "@", the bytes 0x81 to 0xFE are named in M- form, and these names have to
    // read back as the same byte.
    for (int c = 0x81; c < 0xFF; ++c) {
        EXPECT_EQ(read_back(c, 0, &mods), c) << key_to_name(c, 0);
    }
}

// Case is ignored and the lookup stops at '>', but extra characters ("Up2") or a number past F35
// give 0.
TEST_F(KeysTest, NameLookupIgnoresCase) {
    EXPECT_EQ(key_name_lookup("kHome"), KEY_K_HOME);
    EXPECT_EQ(key_name_lookup("KHOME>"), KEY_K_HOME);
    EXPECT_EQ(key_name_lookup("f35"), key_function(35));
    EXPECT_EQ(key_name_lookup("Tab"), '\t');
    EXPECT_EQ(key_name_lookup("F36"), 0);
    EXPECT_EQ(key_name_lookup("Up2"), 0);
    EXPECT_EQ(key_name_lookup(""), 0);
}

// Shift is taken out of the mask when the key has a shifted code, and the other modifiers stay;
// 'x' and KEY_UP with only Ctrl are left as they were. key_modifier_from_char accepts 'm', 'C',
// 's' and '4', but not 'A'.
TEST_F(KeysTest, ShiftFoldsIntoShiftedKeyCodes) {
    struct Case {
        int key, mods;
        int folded, folded_mods;
    } cases[] = {
        {KEY_HOME, MOD_SHIFT, KEY_S_HOME, 0},
        {KEY_UP, MOD_SHIFT | MOD_CTRL, KEY_S_UP, MOD_CTRL},
        {'\t', MOD_SHIFT, KEY_S_TAB, 0},
        {KEY_TAB, MOD_SHIFT, KEY_S_TAB, 0},
        {key_function(35), MOD_SHIFT, key_shift_function(35), 0},
        {key_extra_function(4), MOD_SHIFT, key_shift_extra_function(4), 0},
        {KEY_UNDO, MOD_SHIFT, KEY_CODE('!', '3'), 0},
        {'x', MOD_SHIFT, 'x', MOD_SHIFT},
        {KEY_UP, MOD_CTRL, KEY_UP, MOD_CTRL},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        int mods = k.mods;
        EXPECT_EQ(key_fold_modifiers(k.key, &mods), k.folded);
        EXPECT_EQ(mods, k.folded_mods);
    }
    EXPECT_EQ(key_modifier_from_char('m'), MOD_ALT);
    EXPECT_EQ(key_modifier_from_char('C'), MOD_CTRL);
    EXPECT_EQ(key_modifier_from_char('s'), MOD_SHIFT);
    EXPECT_EQ(key_modifier_from_char('4'), MOD_CLICK4);
    EXPECT_EQ(key_modifier_from_char('x'), 0);
    EXPECT_EQ(key_modifier_from_char('A'), 0);
}

// The decoded button is 0 for left, 1 for middle, 2 for right, 3 for KEY_IGNORE and -1 for a key
// that is not a mouse key; saved_col puts the mouse column back at the end.
TEST_F(KeysTest, MouseKeysDecodeAndEncode) {
    int16_t saved_col = mouse_state.screen_col;
    struct Case {
        int key;
        int button, click, drag;
    } decode[] = {
        {KEY_LEFTMOUSE, 0, 1, 0},      {KEY_LEFTMOUSE_NM, 0, 1, 0},  {KEY_LEFTDRAG, 0, 0, 1},
        {KEY_LEFTRELEASE, 0, 0, 0},    {KEY_LEFTRELEASE_NM, 0, 0, 0}, {KEY_MIDDLEMOUSE, 1, 1, 0},
        {KEY_MIDDLEDRAG, 1, 0, 1},     {KEY_MIDDLERELEASE, 1, 0, 0}, {KEY_RIGHTMOUSE, 2, 1, 0},
        {KEY_RIGHTDRAG, 2, 0, 1},      {KEY_RIGHTRELEASE, 2, 0, 0},  {KEY_IGNORE, 3, 0, 1},
        {KEY_UP, -1, 0, 0},
    };
    for (const Case& k : decode) {
        SCOPED_TRACE(k.key);
        int click = -1, drag = -1;
        EXPECT_EQ(key_mouse_decode(k.key, &click, &drag), k.button);
        EXPECT_EQ(click, k.click);
        EXPECT_EQ(drag, k.drag);
        // The _NM keys come back from encode only when the column is negative, so the check of the
        // reverse direction leaves them out.
        if (k.button >= 0 && k.key != KEY_LEFTMOUSE_NM && k.key != KEY_LEFTRELEASE_NM) {
            // With a non-negative column, encode gives back the ordinary key for each button,
            // click and drag.
            mouse_state.screen_col = 5;
            EXPECT_EQ(key_mouse_encode(k.button, k.click, k.drag), k.key);
        }
    }

    struct EncodeCase {
        int button, click, drag;
        int col;
        int key, col_after;
    } encode[] = {
        {0, 1, 0, -3, KEY_LEFTMOUSE_NM, 0},
        {0, 0, 0, -1, KEY_LEFTRELEASE_NM, 0},
        {0, 0, 1, -1, KEY_LEFTDRAG, -1},
        {2, 1, 0, -1, KEY_RIGHTMOUSE, -1},
        {0, 1, 0, 0, KEY_LEFTMOUSE, 0},
        {3, 0, 0, 4, KEY_IGNORE, 4},
        {1, 1, 1, 4, KEY_IGNORE, 4},
    };
    // A left press or release at a negative column gives the _NM key and sets the column to 0; a
    // drag or the right button leaves it negative. Button 3, or click and drag together, gives
    // KEY_IGNORE.
    for (const EncodeCase& k : encode) {
        SCOPED_TRACE(k.key);
        mouse_state.screen_col = (int16_t)k.col;
        EXPECT_EQ(key_mouse_encode(k.button, k.click, k.drag), k.key);
        EXPECT_EQ(mouse_state.screen_col, k.col_after);
    }
    mouse_state.screen_col = saved_col;
}

}  // namespace
