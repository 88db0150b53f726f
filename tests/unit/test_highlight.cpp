// Highlight groups: the attribute numbers of the three kinds of display,
// colour-terminal colours, links, the default rule, the occasion table from
// 'highlight', and the full attribute tables.
#include <gtest/gtest.h>

#include <string>

#include "core/option_vars.h"
#include "display/highlight.h"
#include "gui/gui_core.h"
#include "messages_of.h"
#include "option_text.h"
#include "options/option.h"
#include "owned_codes.h"

namespace {

class Highlight : public ::testing::Test {
protected:
    void SetUp() override {
        set_option_text("cpoptions", "");   // <...> notation in "start" and "stop"
        hlg_reset();
        release_codes();
        gui.in_use = FALSE;
        set_option_text("highlight", "");
        opt_set_string_direct(-1, "background", "light", TRUE);
    }
    void TearDown() override {
        hlg_reset();
        release_codes();
        opt_set_string_direct(-1, "background", "light", TRUE);
    }
    static HighlightGroup* group(const char* name) { return hlg_group(hlg_find(name)); }
    static std::string run(const char* command, int force = FALSE) {
        return messages_of([&] { hlg_command(command, force, FALSE); });
    }
};

TEST_F(Highlight, EachKindOfDisplayGetsItsAttribute) {
    run("Mine term=bold,underline cterm=reverse gui=italic");
    HighlightGroup* g = group("mine");
    ASSERT_NE(g, nullptr);
    // Mode bits alone are attribute numbers by themselves.
    EXPECT_EQ(g->term_attr, HLG_BOLD | HLG_UNDERLINE);
    EXPECT_EQ(g->cterm_attr, HLG_REVERSE);
    EXPECT_EQ(g->gui_attr, HLG_ITALIC);
    int id = hlg_find("MINE");
    EXPECT_EQ(hlg_id_to_attr(id), HLG_BOLD | HLG_UNDERLINE);    // plain terminal
    store_code(TC_Co, "8");
    EXPECT_EQ(hlg_id_to_attr(id), HLG_REVERSE);                 // colour terminal
    gui.in_use = TRUE;
    EXPECT_EQ(hlg_id_to_attr(id), HLG_ITALIC);                  // the GUI
    gui.in_use = FALSE;

    // Colours and codes make entries; equal ones are shared.
    run("Mine ctermfg=Red guibg=#102030 start=<Esc>[1m stop=t_me");
    run("Other gui=italic guibg=#102030");
    g = group("Mine");
    EXPECT_GE(g->cterm_attr, 32);
    EXPECT_GE(g->term_attr, 32);
    EXPECT_GE(g->gui_attr, 32);
    EXPECT_EQ(group("Other")->gui_attr, g->gui_attr);
    HlgGuiEntry* e = hlg_gui_entry(g->gui_attr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mode, HLG_ITALIC);
    EXPECT_EQ(e->bg, 0x302010 + 1);
    HlgTermEntry* t = hlg_term_entry(g->term_attr);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->start, "\x1b[1m");
    EXPECT_EQ(hlg_gui_entry(31 + 100), nullptr);
}

TEST_F(Highlight, ColourTerminalColours) {
    struct Case {
        const char* colors;   // 't_Co'
        const char* arg;
        int fg;               // stored colour + 1
        int bold;             // bold added
    } cases[] = {
        {"16", "LightRed", 12 + 1, FALSE},
        {"8", "LightRed", 1 + 1, TRUE},      // bright: bold and the low 3 bits
        {"8", "DarkRed", 1 + 1, FALSE},
        {"8", "Blue", 4 + 1, TRUE},
        {"8", "7", 7 + 1, FALSE},
        {"16", "NONE", 0, FALSE},
    };
    for (const Case& c : cases) {
        store_code(TC_Co, c.colors);
        EXPECT_EQ(run((std::string("G ctermfg=") + c.arg).c_str()), "") << c.arg;
        HighlightGroup* g = group("G");
        EXPECT_EQ(g->cterm_fg, c.fg) << c.arg;
        EXPECT_EQ(g->cterm_bold_added, c.bold) << c.arg;
        EXPECT_EQ((g->cterm_mode & HLG_BOLD) != 0, c.bold) << c.arg;
    }
    EXPECT_EQ(run("G ctermfg=fg"), "FG color unknown\n");
    // The Normal group's background decides 'background'.
    store_code(TC_Co, "16");
    run("Normal ctermbg=DarkBlue");
    EXPECT_STREQ(p_background, "dark");
    EXPECT_EQ(hlg_state.normal_cterm_bg, 1 + 1);
    run("Normal ctermbg=White");
    EXPECT_STREQ(p_background, "light");
    EXPECT_EQ(run("G ctermbg=bg"), "");
    EXPECT_EQ(group("G")->cterm_bg, 15 + 1);
}

TEST_F(Highlight, LinksAndTheirRefusals) {
    run("Base gui=bold");
    run("Has guifg=#ffffff");
    EXPECT_EQ(run("link Has Base"), "group has settings, highlight link ignored\n");
    EXPECT_EQ(group("Has")->link, 0);
    EXPECT_EQ(run("link Has Base", TRUE), "");
    EXPECT_EQ(group("Has")->link, hlg_find("Base"));
    EXPECT_EQ(run("link New Base"), "");
    int new_id = hlg_find("New");
    EXPECT_EQ(hlg_follow_links(new_id), hlg_find("Base"));
    gui.in_use = TRUE;
    EXPECT_EQ(hlg_id_to_attr(new_id), HLG_BOLD);
    gui.in_use = FALSE;
    // Setting a key removes the link; NONE as the target removes it too.
    run("New gui=underline");
    EXPECT_EQ(group("New")->link, 0);
    run("link Has NONE");
    EXPECT_EQ(group("Has")->link, 0);
    // A loop of links ends after 100 steps.
    run("link A B");
    run("link B A");
    EXPECT_NE(hlg_follow_links(hlg_find("A")), 0);
    EXPECT_EQ(hlg_follow_links(999), 0);
}

TEST_F(Highlight, DefaultsNeverOverrideWhatTheUserSet) {
    hlg_init_defaults(TRUE);
    HighlightGroup* search = group("Search");
    ASSERT_NE(search, nullptr);
    EXPECT_STREQ(search->gui_bg_name, "Yellow");
    EXPECT_EQ(search->gui_fg_name, nullptr);   // light: guifg=NONE
    run("Search guibg=Green term=bold");
    opt_set_string_direct(-1, "background", "dark", TRUE);
    hlg_init_defaults(FALSE);
    search = group("Search");
    EXPECT_STREQ(search->gui_bg_name, "Green");   // set by the user
    EXPECT_EQ(search->gui_fg_name, nullptr);      // the GUI part is the user's
    EXPECT_EQ(search->cterm_fg, 0 + 1);           // the dark default: Black
    EXPECT_EQ(search->term_mode, HLG_BOLD);
    EXPECT_STREQ(group("Directory")->gui_fg_name, "Cyan");
    // A link the user made stays too.
    run("link Title Search", TRUE);
    hlg_command("link Title Directory", FALSE, TRUE);
    EXPECT_EQ(group("Title")->link, hlg_find("Search"));
}

TEST_F(Highlight, TheOccasionTableFollowsHighlight) {
    hlg_init_defaults(TRUE);
    ASSERT_EQ(hlg_occasions_changed(), OK);
    // The default value gives every occasion its group.
    EXPECT_EQ(hlg_attr('e'), hlg_id_to_attr(hlg_find("ErrorMsg")));
    EXPECT_EQ(hlg_attr('s'), HLG_REVERSE | HLG_BOLD);
    EXPECT_EQ(hlg_attr('h'), 0);
    EXPECT_EQ(hlg_attr('x'), 0);
    struct Case {
        const char* value;
        int ok;
        int letter;
        int attr;      // -1: the ModeMsg attribute
    } cases[] = {
        {"e:ModeMsg", OK, 'e', -1},
        {"eb", OK, 'e', HLG_BOLD},
        {"eb,su", OK, 's', HLG_UNDERLINE},
        {"e-", OK, 'e', 0},
        {"e bi", OK, 'e', HLG_BOLD | HLG_ITALIC},
        {"x:ModeMsg", FAIL, 0, 0},       // no such occasion
        {"e", FAIL, 0, 0},               // a letter with nothing after it
        {"eq", FAIL, 0, 0},              // an unknown flag
        {"eb:ModeMsg", FAIL, 0, 0},      // a group only as the first flag
    };
    for (const Case& c : cases) {
        set_option_text("highlight", c.value);
        EXPECT_EQ(hlg_occasions_changed(), c.ok) << c.value;
        if (c.ok != OK) continue;
        int want = c.attr < 0 ? hlg_id_to_attr(hlg_find("ModeMsg")) : c.attr;
        EXPECT_EQ(hlg_attr(c.letter), want) << c.value;
    }
    // The group name runs to the comma.
    set_option_text("highlight", "e:Error Msg,mb");
    EXPECT_EQ(hlg_occasions_changed(), OK);
    EXPECT_NE(hlg_find("Error Msg"), 0);
    EXPECT_EQ(hlg_attr('m'), HLG_BOLD);
}

TEST_F(Highlight, FullTablesAreRebuiltOnceThenRefused) {
    // 224 different colours fill the GUI table.
    char command[64];
    for (int i = 0; i < 224; ++i) {
        snprintf(command, sizeof command, "G%d guibg=#%06x", i, i + 1);
        ASSERT_EQ(run(command), "") << i;
    }
    EXPECT_EQ(group("G223")->gui_attr, 32 + 223);
    // Changing a group frees its old entry only when the tables are built
    // again: one more colour rebuilds them and fits.
    snprintf(command, sizeof command, "G0 guibg=#abcdef");
    EXPECT_EQ(run(command), "");
    EXPECT_GE(group("G0")->gui_attr, 32);
    // With every entry in use a new one is refused.
    EXPECT_EQ(run("Extra guibg=#fedcba"), "Too many different highlighting attributes in use\n");
    EXPECT_EQ(group("Extra")->gui_attr, 0);
}

TEST_F(Highlight, AGuiColourTheGuiCannotFindLeavesTheOldOne) {
    gui.in_use = TRUE;
    run("G guifg=#010203");
    EXPECT_EQ(run("G guifg=NoSuchColour"), "");
    EXPECT_EQ(group("G")->gui_fg, 0x030201 + 1);
    EXPECT_STREQ(group("G")->gui_fg_name, "#010203");
    run("G guifg=NONE");
    EXPECT_EQ(group("G")->gui_fg, 0);
    EXPECT_EQ(group("G")->gui_fg_name, nullptr);
    gui.in_use = FALSE;
}

}  // namespace
