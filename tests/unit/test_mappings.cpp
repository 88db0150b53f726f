// Mappings and abbreviations: defining and removing entries, the lookup
// the key reader makes ('remap', waiting for a longer match, the recursion
// limit), the abbreviation word rules and expansion, and writing the tables
// as command lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "fake_gui_input.h"
#include "gui/gui_core.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "option_text.h"
#include "util/memory.h"

namespace {

using fake_gui::typed;

class Mappings : public ::testing::Test {
protected:
    Buffer buffer{};
    Buffer* saved_buffer = nullptr;

    void SetUp() override {
        // Keyword characters: letters, digits and "_".
        for (int c = 0; c < 256; ++c)
            buffer.keyword_chars[c] = (uint8_t)((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                (c >= '0' && c <= '9') || c == '_');
        saved_buffer = cur_buffer;
        cur_buffer = &buffer;
        set_option_text("cpoptions", "");
        fake_gui::install();
        fake_gui::key_options();
        p_maxmapdepth = 1000;
        p_paste = FALSE;
        p_errorbells = FALSE;
        fake_gui::clear_input();
        map_free_all();
        nm_state.edit_state = MODE_NORMAL;
    }
    void TearDown() override {
        map_free_all();
        fake_gui::clear_input();
        fake_gui::uninstall();
        cur_buffer = saved_buffer;
        nm_state.edit_state = MODE_NORMAL;
    }
    // The keys key_get gives until the typed input is used up and nothing
    // is pending.
    static std::string keys_for(const std::string& input) {
        typed = input;
        std::string out;
        while (!typed.empty() || typeahead.length > 0) {
            int c = key_get();
            out += c < 256 ? std::string(1, (char)c) : "<" + std::to_string(c) + ">";
        }
        return out;
    }
    static std::string pending() { return std::string(typeahead.text + typeahead.offset, (size_t)typeahead.length); }
    // A map_define of the text, for a command name as the Ex commands have it.
    static int define(const char* command, const char* argument, int bang = FALSE) {
        int is_abbr = strstr(command, "ab") != nullptr;
        const char* rest;
        int modes = map_mode_from_command(command, bang || is_abbr, &rest);
        int type = *rest == 'n' ? 2 : *rest == 'u' ? 1 : 0;
        return map_define(type, modes, is_abbr, argument);
    }
    static int count_entries() {
        int n = 0;
        for (MapEntry* head : map_state.buckets)
            for (MapEntry* mp = head; mp; mp = mp->next) ++n;
        return n;
    }
};

TEST_F(Mappings, CommandNamesGiveModesAndKinds) {
    struct Case {
        const char* name;
        int bang;
        int modes;
        char rest;   // first letter after the mode letter
    } cases[] = {
        {"map", 0, MODE_NORMAL | MODE_VISUAL | MODE_OP_PENDING, 'm'},
        {"map", 1, MODE_INSERT | MODE_CMDLINE, 'm'},
        {"noremap", 0, MODE_NORMAL | MODE_VISUAL | MODE_OP_PENDING, 'n'},
        {"nnoremap", 0, MODE_NORMAL, 'n'},
        {"nunmap", 0, MODE_NORMAL, 'u'},
        {"vmap", 0, MODE_VISUAL, 'm'},
        {"omap", 0, MODE_OP_PENDING, 'm'},
        {"imap", 0, MODE_INSERT, 'm'},
        {"cunmap", 0, MODE_CMDLINE, 'u'},
        {"abbreviate", 1, MODE_INSERT | MODE_CMDLINE, 'a'},
        {"iabbrev", 1, MODE_INSERT, 'a'},
        {"cnoreabbrev", 1, MODE_CMDLINE, 'n'},
        {"unabbreviate", 1, MODE_INSERT | MODE_CMDLINE, 'u'},
    };
    for (const Case& c : cases) {
        const char* rest = nullptr;
        EXPECT_EQ(map_mode_from_command(c.name, c.bang, &rest), c.modes) << c.name;
        EXPECT_EQ(*rest, c.rest) << c.name;
    }
}

TEST_F(Mappings, DefiningRemovingAndTheResults) {
    EXPECT_EQ(define("nmap", "ab x"), MAP_OK);
    EXPECT_EQ(define("nmap", "a y"), MAP_AMBIGUOUS);       // a prefix of "ab"
    EXPECT_EQ(define("nmap", "abc y"), MAP_AMBIGUOUS);     // "ab" is a prefix of it
    EXPECT_EQ(define("imap", "a y"), MAP_OK);              // another mode
    EXPECT_EQ(count_entries(), 2);
    EXPECT_EQ(define("nmap", "ab z"), MAP_OK);             // redefined in place
    EXPECT_EQ(count_entries(), 2);
    EXPECT_STREQ(map_state.buckets[(uint8_t)'a']->rhs, "z");
    EXPECT_EQ(define("nunmap", "zz"), MAP_NO_SUCH);
    EXPECT_EQ(define("unmap", ""), MAP_INVALID);
    EXPECT_EQ(define("nmap", std::string(51, 'q').append(" x").c_str()), MAP_INVALID);
    EXPECT_EQ(define("nmap", std::string(50, 'q').append(" x").c_str()), MAP_OK);

    // Unmapping Normal mode of a Normal and Visual mapping keeps Visual.
    EXPECT_EQ(define("map", "Q x"), MAP_OK);
    EXPECT_EQ(define("nunmap", "Q"), MAP_OK);
    MapEntry* q = map_state.buckets[(uint8_t)'Q'];
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->modes, MODE_VISUAL | MODE_OP_PENDING);
    EXPECT_EQ(define("unmap", "Q"), MAP_OK);
    EXPECT_EQ(map_state.buckets[(uint8_t)'Q'], nullptr);

    // Insert and Command-line entries sit in the list of the byte XOR 0x80.
    EXPECT_NE(map_state.buckets[(uint8_t)'a' ^ 0x80], nullptr);

    // <Nop> is an empty right-hand side; key notation is translated.
    EXPECT_EQ(define("nmap", "<F3> <nop>"), MAP_OK);
    MapEntry* f3 = map_state.buckets[KEY_LEAD];
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(std::string(f3->lhs), "\x80k3");
    EXPECT_STREQ(f3->rhs, "");

    // A left-hand side starting with CTRL-C makes CTRL-C an ordinary key.
    EXPECT_EQ(define("map", "<C-C> x"), MAP_OK);
    EXPECT_TRUE(map_state.ctrl_c_mapped);
}

TEST_F(Mappings, ClearingRemovesOnlyTheCommandsModes) {
    define("map", "a x");
    define("imap", "b y");
    define("cmap", "c z");
    map_clear("vmapclear", FALSE, FALSE);
    EXPECT_EQ(map_state.buckets[(uint8_t)'a']->modes, MODE_NORMAL | MODE_OP_PENDING);
    map_clear("mapclear", TRUE, FALSE);   // Insert and Command-line
    EXPECT_EQ(count_entries(), 1);
    map_clear("mapclear", FALSE, FALSE);
    EXPECT_EQ(count_entries(), 0);
}

TEST_F(Mappings, TheKeyReaderAppliesMappingsByModeAndRemap) {
    struct Case {
        const char* what;
        int mode;
        int remap;
        const char* typed;
        const char* keys;
    } cases[] = {
        {"full match", MODE_NORMAL, TRUE, "ab", "xy"},
        {"no match", MODE_NORMAL, TRUE, "zz", "zz"},
        {"mapping of a mapping", MODE_NORMAL, TRUE, "m", "xy"},
        {"'remap' off", MODE_NORMAL, FALSE, "m", "ab"},
        {"noremap entry", MODE_NORMAL, TRUE, "n", "ab"},
        {"right-hand side starting with the left", MODE_NORMAL, TRUE, "ss", "sysy"},
        {"insert mapping not in Normal mode", MODE_NORMAL, TRUE, "i", "i"},
        {"insert mapping in Insert mode", MODE_INSERT, TRUE, "i", "I"},
        {"normal mapping not in Insert mode", MODE_INSERT, TRUE, "ab", "ab"},
        {"command-line mapping", MODE_CMDLINE, TRUE, "c", "C"},
    };
    define("nmap", "ab xy");
    define("nmap", "m ab");
    define("nnoremap", "n ab");
    define("nmap", "s sy");
    define("imap", "i I");
    define("cmap", "c C");
    for (const Case& c : cases) {
        nm_state.edit_state = (int16_t)c.mode;
        p_remap = (int16_t)c.remap;
        EXPECT_EQ(keys_for(c.typed), c.keys) << c.what;
    }
}

TEST_F(Mappings, ALongerMappingIsWaitedForUntilTheTimeout) {
    define("nmap", "abc X");
    // "a" alone: more keys could complete "abc"; when none come in time the
    // typed keys are taken as they are.
    EXPECT_EQ(keys_for("a"), "a");
    EXPECT_EQ(keys_for("ab"), "ab");
    EXPECT_EQ(keys_for("abc"), "X");
    EXPECT_EQ(keys_for("abd"), "abd");

    // The lookup itself: a partial match, and the longest prefix of a
    // mismatch.
    typeahead_insert("ab", 0, 0, FALSE);
    MapEntry* mp = nullptr;
    int longest = -1;
    EXPECT_EQ(map_find(&typeahead, &mp, &longest), MAP_FIND_PARTIAL);
    EXPECT_STREQ(mp->lhs, "abc");
    typeahead_insert("d", 0, 2, FALSE);
    EXPECT_EQ(map_find(&typeahead, &mp, &longest), MAP_FIND_NONE);
    EXPECT_EQ(longest, 2);
    fake_gui::clear_input();

    // Keys marked not remappable are not looked up.
    typeahead_insert("abc", -1, 0, TRUE);
    EXPECT_EQ(map_find(&typeahead, &mp, &longest), MAP_FIND_NONE);
}

TEST_F(Mappings, ARecursiveMappingStopsAtTheLimitAndTypedKeysStay) {
    define("nmap", "a b");
    define("nmap", "b a");
    p_maxmapdepth = 50;
    std::string keys;
    std::string messages = messages_of([&] { keys = keys_for("az"); });
    EXPECT_EQ(messages, "recursive mapping\n");
    EXPECT_EQ(keys, "z");
}

TEST_F(Mappings, AbbreviationLeftHandSidesFollowTheWordRules) {
    struct Case {
        const char* lhs;
        int valid;
    } cases[] = {
        {"foo", TRUE},     // keyword characters only
        {"#i", TRUE},      // non-keyword characters, then a keyword character
        {"..f", TRUE},
        {"$/7", TRUE},
        {"#$", TRUE},      // ends in a non-keyword character: anything goes
        {"a#", TRUE},
        {"a#b", FALSE},    // kinds mixed before the final keyword character
        {"#ab", FALSE},
        {"a b", FALSE},    // no blanks
        {"a\tb#", FALSE},
        {"x", TRUE},
    };
    for (const Case& c : cases) EXPECT_EQ(abbr_lhs_valid(c.lhs, (int)strlen(c.lhs)), c.valid) << c.lhs;
    EXPECT_EQ(define("cabbrev", "a#b x"), MAP_INVALID);
    EXPECT_EQ(define("cabbrev", "#i x"), MAP_OK);
}

TEST_F(Mappings, TheWordBeforeTheCursor) {
    struct Case {
        const char* line;
        int min_col;
        const char* word;
    } cases[] = {
        {"say foo", 0, "foo"},
        {"say x#i", 0, "#i"},     // non-keyword characters before a final keyword one
        {"say ##i", 0, "##i"},
        {"say a#", 0, "a#"},      // non-keyword end: every non-blank
        {"say a.b#", 0, "a.b#"},
        {"foo", 1, "oo"},         // not before the start of the insertion
        {"say ", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        int col = (int)strlen(c.line);
        int start = abbr_word_start(c.line, col, c.min_col);
        EXPECT_EQ(std::string(c.line + start, (size_t)(col - start)), c.word) << c.line;
    }
}

TEST_F(Mappings, AnAbbreviationPutsItsExpansionInFrontOfTheTypeahead) {
    define("cabbrev", "foo bar");
    define("iabbrev", "ins INS");
    define("cnoreabbrev", "nr x");
    nm_state.edit_state = MODE_CMDLINE;
    struct Case {
        const char* line;
        int key;
        int expanded;
        const char* typeahead;
        int noremap_from;   // first not-remappable byte of the expansion, -1 none
    } cases[] = {
        {"say foo", ' ', TRUE, "\b\b\bbar ", 3},
        {"say foo", 0x100 + '\r', TRUE, "\b\b\bbar\r", 3},     // handled keys act again
        {"say foo", 0x1d, TRUE, "\b\b\bbar", -1},              // CTRL-] inserts nothing
        {"say foo", 1, TRUE, "\b\b\bbar\x16\x01", 3},          // a control key with CTRL-V
        {"say xfoo", ' ', FALSE, "", -1},
        {"say ins", ' ', FALSE, "", -1},                        // Insert mode only
        {"say nr", ' ', TRUE, "\b\bx ", 0},                     // noremap: all fixed
    };
    for (const Case& c : cases) {
        fake_gui::clear_input();
        EXPECT_EQ(abbr_check(c.key, c.line, (int)strlen(c.line), 0), c.expanded) << c.line;
        EXPECT_EQ(pending(), c.typeahead) << c.line;
        if (!c.expanded) continue;
        EXPECT_EQ(typeahead.mapped_len, typeahead.length);
        // The deletions are fixed; the replacement is remappable unless noremap.
        std::string erase = c.typeahead;
        int word = (int)(erase.find_first_not_of('\b'));
        for (int i = 0; i < typeahead.length; ++i) {
            int fixed = typeahead.noremap[typeahead.offset + i] != 0;
            int rhs_len = (int)strlen(c.noremap_from == 0 ? "x" : "bar");
            int want = i < word || i >= word + rhs_len || c.noremap_from == 0;
            EXPECT_EQ(fixed, want) << c.line << " byte " << i;
        }
        // Expanded text does not expand again.
        EXPECT_GT(typeahead.no_abbr_count, 0);
        EXPECT_FALSE(abbr_check(' ', c.line, (int)strlen(c.line), 0));
    }
    // Removing by the left-hand side, typed after it was expanded.
    fake_gui::clear_input();
    EXPECT_EQ(define("cunabbrev", "bar"), MAP_OK);
    EXPECT_EQ(define("cunabbrev", "foo"), MAP_NO_SUCH);
}

TEST_F(Mappings, TheTablesAreWrittenAsCommands) {
    define("nmap", "<F2> :set ts=3<CR>");
    define("noremap", "Q x|y");
    define("vmap", "<C-Up> <Nop>");
    define("omap", "o <lt>");
    define("map", "m mm");
    define("nunmap", "m");      // Visual and Operator-pending stay
    define("cmap", "\\\x16\x01 z");
    define("noremap", "N y", TRUE);
    define("iabbrev", "teh the");
    define("abbreviate", "adn and");

    char path[] = "/tmp/kez-maps-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w+b");
    ASSERT_EQ(map_write_commands(f), OK);
    rewind(f);
    std::string text;
    int c;
    while ((c = getc(f)) != EOF) text += (char)c;
    fclose(f);
    remove(path);
    // By list (the first byte, XOR 0x80 for Insert and Command-line
    // entries), newest first; then the abbreviations.
    EXPECT_EQ(text,
              "noremap Q x\x16|y\r\n"
              "omap m mm\r\n"
              "vmap m mm\r\n"
              "omap o \x16<\r\n"
              "set cpo=B\r\n"
              "vmap <C-Up> <Nop>\r\n"
              "nmap <F2> :set ts=3\x16\r\r\n"
              "cmap \x16\x16\x16\x01 z\r\n"
              "noremap! N y\r\n"
              "abbr adn and\r\n"
              "iabbr teh the\r\n"
              // 'cpoptions' written back as it is (no variables here).
              "set cpo=" + std::string(p_cpoptions ? p_cpoptions : "") + "\r\n");

    // A mode set no command gives.
    map_free_all();
    define("nmap", "z y");
    map_state.buckets[(uint8_t)'z']->modes = MODE_NORMAL | MODE_INSERT;
    FILE* g = tmpfile();
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(map_write_commands(g), FAIL); }), "makemap: Illegal mode\n");
    fclose(g);
}

TEST_F(Mappings, EscapedTextReadsBackTheSame) {
    struct Case {
        const char* text;
        int for_set;
        const char* written;
    } cases[] = {
        {"", FALSE, "<Nop>"},
        {"", TRUE, ""},
        {"a b\\\"", TRUE, "a\\ b\\\\\\\""},
        {"a\nb", FALSE, "a<NL>b"},
        {"a\nb", TRUE, "a\\\x16\nb"},
        {"<x|\x01", FALSE, "\x16<x\x16|\x16\x01"},
        {"\x80ku", FALSE, "<Up>"},
        {"\x80\xfc\x04\x80kr", FALSE, "<C-Right>"},
        {"\x80\xfeX", FALSE, "\x80"},
    };
    for (const Case& c : cases) {
        FILE* f = tmpfile();
        ASSERT_EQ(map_write_escaped(f, c.text, c.for_set), OK);
        rewind(f);
        std::string text;
        int ch;
        while ((ch = getc(f)) != EOF) text += (char)ch;
        fclose(f);
        EXPECT_EQ(text, c.written) << c.text;
    }
}

TEST_F(Mappings, TheDefaultMappings) {
    map_init_defaults();
    int entries = count_entries();
    EXPECT_EQ(entries, 31);
    // <S-Insert> in Insert and Command-line mode puts the clipboard register.
    nm_state.edit_state = MODE_INSERT;
    // The GUI sends the key with its own lead byte.
    EXPECT_EQ(keys_for("\x9b#3"), "\x12*");
}

}  // namespace
