/*
 * Unit tests for the option layer. The Options fixture builds a one-buffer, one-window editor
 * state before each test. The tests then set options through the ":set" parser or the direct
 * setters and check stored values, the rendered error lines and side effects on other globals.
 * SetUp must run before any option call: it installs the current buffer and window, the screen
 * size and the secure state, calls opt_init_startup and then sets 'term'. TearDown frees every
 * listed buffer's options and the window; a test that needs a fresh state mid-way calls TearDown
 * and then SetUp, in that order. set_error rebuilds the error line a ":set" would show by feeding
 * items to opt_set_item one at a time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/records.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/help.h"
#include "excmds/source.h"
#include "options/option.h"
#include "options/option_internal.h"
#include "util/mbchar.h"
#include "util/memory.h"

namespace {

// A buffer as the buffer list makes one: not loaded, one empty line.
Buffer* new_buffer() {
    // calloc zero-fills, so every option field starts at zero or null and the prev and next links
    // are null; a line count of 1 stands for the single empty line.
    Buffer* b = (Buffer*)calloc(1, sizeof(Buffer));
    b->store.line_count = 1;
    return b;
}

struct Options : ::testing::Test {
    Buffer* buf = nullptr;
    Window* win = nullptr;

    void SetUp() override {
        buf = new_buffer();
        win = (Window*)calloc(1, sizeof(Window));
        win->buffer = buf;
        win->height = 20;
        win->cursor.lnum = 1;
        win->top_line = 1;
        // The one buffer is first, last and current at once, so the list has exactly one entry
        // until add_buffer appends more.
        cur_buffer = first_buffer = last_buffer = buf;
        cur_window = first_window = last_window = win;
        // Set again on every SetUp, so a test that changes the row count leaves no trace in the
        // next test; ScrollFollowsTheScreen still restores 24 itself before rerunning the
        // screen-derived defaults.
        scr_grid.rows = 24;
        scr_grid.columns = 80;
        // With the full screen off, the scroll and line-count checks are skipped;
        // ChecksThatNeedTheFullScreen turns it on to reach them.
        full_screen_active = FALSE;
        // Zero means the program and path options in the first test are accepted unless a test
        // raises the state itself.
        source_state.secure_state = 0;
        // Runs only after cur_buffer and cur_window point at the new objects;
        // EncodingDefaultsFromTheLocale calls it again later to re-derive the defaults from the
        // environment.
        opt_init_startup();
        // The terminal is chosen by the terminal-code layer at startup.
        opt_set_string_direct(-1, "term", "ansi", TRUE);
    }

    void TearDown() override {
        // next is read before the buffer is freed, because the loop cannot follow b->next
        // afterwards; this also frees every buffer that add_buffer appended.
        for (Buffer* b = first_buffer; b;) {
            Buffer* next = b->next;
            opt_free_buffer_options(b);
            free(b);
            b = next;
        }
        // The window came from calloc, so these row arrays go through mem_free and the window
        // itself through free.
        mem_free(win->row_line);
        mem_free(win->row_count);
        free(win);
        // The globals are cleared so no later code sees pointers to freed memory.
        cur_buffer = first_buffer = last_buffer = nullptr;
        cur_window = first_window = last_window = nullptr;
    }

    // Adds a second buffer to the list.
    Buffer* add_buffer() {
        // Appends at the tail and links both ways; cur_buffer stays on the first buffer unless a
        // test moves it.
        Buffer* b = new_buffer();
        last_buffer->next = b;
        b->prev = last_buffer;
        last_buffer = b;
        return b;
    }

    // opt_set_command takes a writable char*, so the const literal is copied first; it returns OK
    // or FAIL for the whole line.
    static int set(const char* arg, int from_modeline = FALSE) {
        std::string copy = arg;
        return opt_set_command(copy.data(), from_modeline);
    }

    // The error line that ":set arg" gives, or "" without error.
    static std::string set_error(const char* arg, int from_modeline = FALSE) {
        // Works on a writable copy like set, because opt_set_item advances the char* it is given
        // through the text.
        std::string copy = arg;
        char* p = copy.data();
        int shown = FALSE;
        char error_buffer[80];
        // Items are handled one after another. The shown flag and error_buffer are shared by all
        // of them, as they would be within a single ":set".
        while (*p) {
            char* start = p;
            const char* err = opt_set_item(&p, from_modeline, &shown, error_buffer);
            if (err) {
                char line[300];
                // The line joins the error with the text from the item's start up to where parsing
                // stopped, e.g. "ic=1" gives "Invalid argument: ic=1".
                opt_set_error_text(line, sizeof line, err, start, p);
                // Returns at the first error and leaves later items unparsed, matching how
                // SetCommandStopsAtTheFirstError expects ":set" to stop.
                return line;
            }
            while (*p && *p != ' ') ++p;
            while (*p == ' ') ++p;
        }
        return "";
    }

    // The value as ":set" renders it: booleans as "1" or "0", numbers in decimal, strings without
    // escapes.
    static std::string value(const char* name) { return opt_value_string(opt_find(name)); }
};

// Options that name a program the editor runs or a place it puts or finds
// its files are refused from a modeline, and while a tag's search command
// or a startup file read under 'secure' runs; the value stays. Other
// options are set as usual, and 'exrc' and 'secure' stay refused from a
// modeline only.
TEST_F(Options, FilesTheUserDidNotWriteChooseNoProgramsOrPlaces) {
    struct Row {
        const char* arg;
        const char* name;
        // The refusal message names the option as typed, so "kp" stays "kp" rather than
        // "keywordprg".
        const char* shown;  // the name as the error shows it
    } refused[] = {
        {"keywordprg=touch\\ x", "keywordprg", "keywordprg"},
        {"kp=touch", "keywordprg", "kp"},
        {"ep=touch", "equalprg", "ep"},
        {"formatprg=touch", "formatprg", "formatprg"},
        {"fp+=x", "formatprg", "fp"},
        {"shell=sh", "shell", "shell"},
        {"shcf=-c", "shellcmdflag", "shcf"},
        {"shq=x", "shellquote", "shq"},
        {"srr=x", "shellredir", "srr"},
        {"sxq=x", "shellxquote", "sxq"},
        {"bdir=/tmp", "backupdir", "bdir"},
        {"directory=/tmp", "directory", "directory"},
        {"dir^=/tmp", "directory", "dir"},
        {"hf=/tmp/help.txt", "helpfile", "hf"},
        {"helpfile&", "helpfile", "helpfile"},
    };
    // Pass 0 sets from a modeline with the secure state off; pass 1 sets from the command line
    // with the secure state on. Every row is refused both ways.
    for (int secure : {0, 1}) {
        for (const Row& r : refused) {
            SCOPED_TRACE(std::string(r.arg) + (secure ? " under the secure state" : " from a modeline"));
            // Captured before the attempt so the check can show the refused set left the old value
            // in place.
            std::string before = value(r.name);
            source_state.secure_state = (int16_t)secure;
            std::string err = set_error(r.arg, !secure);
            // Cleared straight away so value() and the next row run outside the secure state.
            source_state.secure_state = 0;
            EXPECT_EQ(err, std::string("Not allowed in a modeline: ") + r.shown);
            EXPECT_EQ(value(r.name), before);
        }
        source_state.secure_state = (int16_t)secure;
        // Ordinary options pass both ways; 'tabstop' must read 3 after each pass.
        EXPECT_EQ(set_error("ts=3 sw=2", !secure), "");
        source_state.secure_state = 0;
        EXPECT_EQ(value("tabstop"), "3");
    }
    // Run with the secure state off, so these refusals come from the modeline flag alone.
    EXPECT_EQ(set_error("exrc", TRUE), "Not allowed in a modeline: exrc");
    EXPECT_EQ(set_error("secure", TRUE), "Not allowed in a modeline: secure");
    // From the command line with the secure state off, the same program option is accepted.
    EXPECT_EQ(set_error("kp=man"), "");
    EXPECT_EQ(value("keywordprg"), "man");
}

TEST_F(Options, LookupFindsEveryNameAndAbbreviation) {
    int options = 0, codes = 0;
    // The table ends at an entry whose full name is null; every name and abbreviation must map
    // back to its own index.
    for (int i = 0; option_table[i].full_name; ++i) {
        const OptionDef& def = option_table[i];
        EXPECT_EQ(opt_find(def.full_name), i) << def.full_name;
        if (def.short_name) {
            EXPECT_EQ(opt_find(def.short_name), i) << def.short_name;
        }
        (strncmp(def.full_name, "t_", 2) ? options : codes)++;
    }
    EXPECT_EQ(options, 236);  // the edition's 235 and 'encoding'
    EXPECT_EQ(codes, 50);
    // Out of alphabetical order, abbreviated with another letter.
    EXPECT_STREQ(option_table[opt_find("ulo")].full_name, "kezinfo");
    // Terminal codes differ in case only.
    EXPECT_NE(opt_find("t_AL"), opt_find("t_al"));
    // "Ts" differs from "ts" only in case and is not found, so lookup is case-sensitive for
    // ordinary names too.
    EXPECT_EQ(opt_find("Ts"), -1);
    EXPECT_EQ(opt_find("t_zz"), -1);
    // A longer name that starts with a real one is not found, so there is no prefix matching.
    EXPECT_EQ(opt_find("tabstopx"), -1);
}

TEST_F(Options, LocalOptionsLiveInTheCurrentBufferAndWindow) {
    // Buffer-local and window-local options resolve through cur_buffer and cur_window at the time
    // of the call.
    EXPECT_EQ(opt_value_loc(opt_find("ts")), &buf->p_tabstop);
    EXPECT_EQ(opt_value_loc(opt_find("scroll")), &win->p_scroll);
    // 'ttytype' shares storage with 'term'; WholeTableWalk and AllToDefaultsSkipsSizeAndTerminal
    // both rely on this.
    EXPECT_EQ(opt_value_loc(opt_find("ttytype")), opt_value_loc(opt_find("term")));
    // 'aleph' has no storage, so setting it is accepted and ignored, and the table walk skips it.
    EXPECT_EQ(opt_value_loc(opt_find("aleph")), nullptr);
    Buffer* other = add_buffer();
    // Moving cur_buffer moves where the same option index points.
    cur_buffer = other;
    EXPECT_EQ(opt_value_loc(opt_find("ts")), &other->p_tabstop);
    // Restored so the rest of the fixture still works on the first buffer.
    cur_buffer = buf;
}

// One row of SetFormsAndErrors: the item in before must succeed, then arg is set, and the error
// line and one option's value are checked.
struct SetCase {
    const char* before;  // applied first
    const char* arg;
    int from_modeline;
    const char* error;   // the error line, "" for none
    const char* name;    // option to look at afterwards
    const char* value;   // its value as shown
};

TEST_F(Options, SetFormsAndErrors) {
    // Numeric operators work on the current value: from the default 8, "ts+=2" gives 10, "ts^=3"
    // multiplies to 24 and "ts-=3" gives 5. String "+=" and "^=" append and prepend with a comma,
    // so ".,," becomes ".,,,x" or "x,.,,". "-=" removes one whole comma-separated entry, so "a"
    // leaves "ab" alone. For 'whichwrap' a number is read as bits: 3 gives "b,s" and 31 gives all
    // eight flags.
    const SetCase cases[] = {
        // booleans
        {"", "ic", 0, "", "ignorecase", "1"},
        {"ic", "noic", 0, "", "ignorecase", "0"},
        {"", "invic", 0, "", "ignorecase", "1"},
        {"ic", "ic!", 0, "", "ignorecase", "0"},
        {"ic", "ic&", 0, "", "ignorecase", "0"},
        {"", "ic?", 0, "", "ignorecase", "0"},
        {"", "ic=1", 0, "Invalid argument: ic=1", "ignorecase", "0"},
        {"", "ic:1", 0, "Invalid argument: ic:1", "ignorecase", "0"},
        {"", "ic!x", 0, "Trailing characters: ic!x", "ignorecase", "0"},
        {"", "nowrap", 0, "", "wrap", "0"},
        // numbers
        {"", "ts=4", 0, "", "tabstop", "4"},
        {"", "ts:5", 0, "", "tabstop", "5"},
        {"", "ts =6", 0, "", "tabstop", "6"},
        {"", "ts+=2", 0, "", "tabstop", "10"},
        {"", "ts^=3", 0, "", "tabstop", "24"},
        {"", "ts-=3", 0, "", "tabstop", "5"},
        {"ts=4", "ts&", 0, "", "tabstop", "8"},
        {"", "ts", 0, "", "tabstop", "8"},
        {"", "ts=x", 0, "Number required after =: ts=x", "tabstop", "8"},
        {"", "ts=4x", 0, "Invalid argument: ts=4x", "tabstop", "8"},
        {"", "nots", 0, "Invalid argument: nots", "tabstop", "8"},
        {"", "ts!", 0, "", "tabstop", "8"},  // shown: no operator from "=:&"
        {"", "ts=0", 0, "Argument must be positive: ts=0", "tabstop", "8"},
        {"ts=4", "sw=0", 0, "Argument must be positive: sw=0", "shiftwidth", "4"},
        {"", "co=5", 0, "Need at least 12 columns: co=5", "columns", "12"},
        // below a number's least value: the table's replacement
        {"", "report=-1", 0, "Argument must be positive: report=-1", "report", "1"},
        {"", "uc=-1", 0, "Argument must be positive: uc=-1", "updatecount", "100"},
        {"", "ut=-5", 0, "Argument must be positive: ut=-5", "updatetime", "2000"},
        {"", "ch=0", 0, "Argument must be positive: ch=0", "cmdheight", "1"},
        {"", "sts=-1", 0, "Argument must be positive: sts=-1", "softtabstop", "0"},
        {"", "tw=-1", 0, "Argument must be positive: tw=-1", "textwidth", "0"},
        {"", "tm=-1", 0, "Argument must be positive: tm=-1", "timeoutlen", "0"},
        {"", "hh=-1", 0, "Argument must be positive: hh=-1", "helpheight", "0"},
        {"", "wmh=-1", 0, "Argument must be positive: wmh=-1", "winminheight", "0"},
        // above a screen size's largest value: the largest, without a message
        {"", "co=99999", 0, "", "columns", "32767"},
        {"", "wcm=0", 0, "Invalid argument: wcm=0", "tabstop", "8"},
        // strings
        {"", "path=a,b", 0, "", "path", "a,b"},
        {"", "pa+=x", 0, "", "path", ".,,,x"},
        {"", "pa^=x", 0, "", "path", "x,.,,"},
        {"pa=", "pa+=x", 0, "", "path", "x"},
        {"pa=a,b,c", "pa-=b", 0, "", "path", "a,c"},
        {"pa=a,b", "pa-=a", 0, "", "path", "b"},
        {"pa=a,b", "pa-=b", 0, "", "path", "a"},
        {"pa=ab,b", "pa-=a", 0, "", "path", "ab,b"},
        {"su=a\\\\\\,b,b", "su-=b", 0, "", "suffixes", "a\\,b"},
        {"pa=a", "pa&", 0, "", "path", ".,,"},
        {"", "sect=a\\ b", 0, "", "sections", "a b"},
        {"", "def=a\\\\b", 0, "", "define", "a\\b"},
        {"", "pa=c:\\tmp", 0, "", "path", "c:\\tmp"},
        {"", "pa=a\\ b", 0, "", "path", "a b"},
        {"", "dir=>c:\\tmp", 0, "", "directory", "c:\\tmp"},
        {"", "ww=3", 0, "", "whichwrap", "b,s"},
        {"", "ww=31", 0, "", "whichwrap", "b,s,h,l,<,>,[,]"},
        {"shm=at", "shm=fz", 0, "Illegal character <z>: shm=fz", "shortmess", "at"},
        {"", "bg=blue", 0, "Invalid argument: bg=blue", "background", "light"},
        {"", "ff=unix", 0, "", "textmode", "0"},
        {"", "sel=", 0, "Invalid argument: sel=", "selection", "inclusive"},
        {"", "bs=2", 0, "", "backspace", "2"},
        {"", "bs=indent,eol", 0, "", "backspace", "indent,eol"},
        {"", "bs=3", 0, "Invalid argument: bs=3", "backspace", ""},
        {"", "mps=<:>", 0, "", "matchpairs", "<:>"},
        {"", "mps=<>", 0, "Invalid argument: mps=<>", "matchpairs", "(:),{:},[:]"},
        {"", "nopath", 0, "Invalid argument: nopath", "path", ".,,"},
        {"bex=.orig", "pm=orig", 0, "'backupext' and 'patchmode' are equal: pm=orig", "patchmode", ""},
        {"", "term=", 0, "Cannot set 'term' to empty string: term=", "term", "ansi"},
        {"", "term=gui", 0, "Use \":gui\" to start the GUI: term=gui", "term", "ansi"},
        {"", "t_ce=x", 0, "", "t_ce", "x"},
        // names
        {"", "xyzzy", 0, "Unknown option: xyzzy", "path", ".,,"},
        {"", "xyzzy=3", 0, "Unknown option: xyzzy", "path", ".,,"},
        {"", "aleph=7", 0, "", "path", ".,,"},
        {"", "novice", 0, "", "path", ".,,"},
        // modelines
        {"", "sh=evil", 1, "Not allowed in a modeline: sh", "shell", ""},
        {"", "ts=2", 1, "", "tabstop", "2"},
    };
    // Each case starts from a fresh fixture, so defaults such as 'tabstop' 8 and 'path' ".,," hold
    // before the case runs.
    for (const SetCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " / " + c.arg);
        TearDown();
        SetUp();
        if (*c.before) {
            ASSERT_EQ(set(c.before), OK);
        }
        // For 'shell' the row's value is not used; the check is only that the refused modeline set
        // left the earlier value unchanged.
        std::string shell_before = value("shell");
        EXPECT_EQ(set_error(c.arg, c.from_modeline), c.error);
        if (!strcmp(c.name, "shell"))
            EXPECT_EQ(value("shell"), shell_before);
        else
            EXPECT_EQ(value(c.name), c.value);
    }
}

TEST_F(Options, SetCommandStopsAtTheFirstError) {
    EXPECT_EQ(set("ts=4 sw=2 ai"), OK);
    EXPECT_EQ(buf->p_tabstop, 4);
    EXPECT_EQ(buf->p_shiftwidth, 2);
    EXPECT_EQ(buf->p_autoindent, 1);
    // "ts=6" is applied before "bogus" fails, and "sw=3" after it is never reached, so
    // 'shiftwidth' keeps 2.
    EXPECT_EQ(set("ts=6 bogus sw=3"), FAIL);
    EXPECT_EQ(buf->p_tabstop, 6);
    EXPECT_EQ(buf->p_shiftwidth, 2);
    // opt_was_set records options a ":set" touched; 'tw' was never set in this test.
    EXPECT_TRUE(opt_was_set("ts"));
    EXPECT_FALSE(opt_was_set("tw"));
    // Items without an operator are shown and leave the next item alone.
    EXPECT_EQ(set("ts sw  ai?"), OK);
    EXPECT_EQ(buf->p_tabstop, 6);
    EXPECT_EQ(buf->p_shiftwidth, 2);
}

TEST_F(Options, SetFromProgramCode) {
    // opt_set_by_name takes the number for booleans and numbers and the string for string options;
    // an unknown name is passed over without a result being checked.
    opt_set_by_name("ts", 3, nullptr);
    opt_set_by_name("ff", 0, "unix");
    opt_set_by_name("ro", 1, nullptr);
    opt_set_by_name("nosuchoption", 1, nullptr);
    EXPECT_EQ(buf->p_tabstop, 3);
    EXPECT_STREQ(buf->p_fileformat, "unix");
    // Setting 'fileformat' to "unix" also clears 'textmode' in the same buffer.
    EXPECT_EQ(buf->p_textmode, 0);
    EXPECT_EQ(buf->p_readonly, 1);
    opt_set_by_name("ff", 0, "amiga");  // refused: the old value stays
    EXPECT_STREQ(buf->p_fileformat, "unix");
}

TEST_F(Options, ScrollFollowsTheScreen) {
    scr_grid.rows = 30;
    // 'scroll' is derived from the screen: 30 rows give 15.
    opt_init_after_screen();
    EXPECT_EQ(win->p_scroll, 15);
    // "scr&" goes back to the screen-derived value rather than a fixed one, so 4 returns to 15.
    EXPECT_EQ(set("scr=4 scr&"), OK);
    EXPECT_EQ(win->p_scroll, 15);
    // Puts back the 24-row screen and reruns the derived defaults for the rest of the test.
    scr_grid.rows = 24;
    opt_init_after_screen();
}

TEST_F(Options, WildcharTakesKeys) {
    // Caret notation gives the control code, so "^E" is 5; a single character is taken as itself,
    // and digits as a decimal key code.
    EXPECT_EQ(set("wc=^E"), OK);
    EXPECT_EQ(p_wildchar, 5);
    EXPECT_EQ(set("wc=x"), OK);
    EXPECT_EQ(p_wildchar, 'x');
    EXPECT_EQ(set("wc=26"), OK);
    EXPECT_EQ(p_wildchar, 26);
}

TEST_F(Options, ChecksThatNeedTheFullScreen) {
    // The checks against the window (20 rows) and the screen size apply only while the full screen
    // is active.
    full_screen_active = TRUE;
    // 30 is more than the 20-row window, so the jump is refused and keeps its default of 1.
    EXPECT_EQ(set_error("sj=30"), "Invalid scroll size: sj=30");
    EXPECT_EQ(p_scrolljump, 1);
    EXPECT_EQ(set_error("so=-1"), "Invalid scroll size: so=-1");
    EXPECT_EQ(p_scrolloff, 0);
    // A line count below 2 is refused and stored as 2.
    EXPECT_EQ(set_error("lines=1"), "Need at least 2 lines: lines=1");
    EXPECT_EQ(p_lines, 2);
    EXPECT_EQ(set_error("scr=50"), "Invalid scroll size: scr=50");
    EXPECT_EQ(win->p_scroll, 10);
    // Zero is accepted without error and leaves the earlier 10 in place.
    EXPECT_EQ(set_error("scr=0"), "");
    EXPECT_EQ(win->p_scroll, 10);
    // Without the full screen the same values stand.
    full_screen_active = FALSE;
    // With the full screen off, the same 30 is stored unchecked.
    EXPECT_EQ(set_error("sj=30"), "");
    EXPECT_EQ(p_scrolljump, 30);
}

TEST_F(Options, HeightsKeepTheirOrder) {
    // Zero is refused and replaced by 1.
    EXPECT_EQ(set_error("wh=0"), "Argument must be positive: wh=0");
    EXPECT_EQ(p_winheight, 1);
    EXPECT_EQ(set("wh=5 wmh=3"), OK);
    // 'winminheight' may not go above 'winheight' (5); after the refusal it is held at 5.
    EXPECT_EQ(set_error("wmh=7"), "'winheight' cannot be smaller than 'winminheight': wmh=7");
    EXPECT_EQ(p_winminheight, 5);
    // Going the other way is refused too: 'winheight' 2 would fall below 'winminheight' 5, so
    // 'winheight' keeps 5.
    EXPECT_EQ(set_error("wh=2"), "'winheight' cannot be smaller than 'winminheight': wh=2");
    EXPECT_EQ(p_winheight, 5);
}

TEST_F(Options, SecureModeKeepsSecure) {
    // Under the secure state 'secure' cannot be changed, and the refusal uses its own message
    // rather than the modeline text.
    source_state.secure_state = 1;
    EXPECT_EQ(set_error("secure"), "not allowed here: secure");
    EXPECT_EQ(p_secure, 0);
    source_state.secure_state = 0;
    EXPECT_EQ(set_error("secure"), "");
    EXPECT_EQ(p_secure, 1);
}

TEST_F(Options, ListcharsIsParsedWhole) {
    // The default listchars gives end-of-line the '$' mark.
    EXPECT_EQ(lcs_eol, '$');
    EXPECT_EQ(set("lcs=tab:>-,trail:~"), OK);
    EXPECT_EQ(lcs_tab1, '>');
    EXPECT_EQ(lcs_tab2, '-');
    EXPECT_EQ(lcs_trail, '~');
    // A new value replaces the whole set, so 'eol' not listed drops to 0.
    EXPECT_EQ(lcs_eol, 0);
    // A bad item anywhere leaves everything as it was.
    const char* bad[] = {"lcs=eol:$,foo:x", "lcs=tab:>", "lcs=eol:", "lcs=eol:ab", "lcs=trail"};
    // Each bad value fails as a whole, so the parsed characters and the stored text stay as the
    // good value left them.
    for (const char* b : bad) {
        EXPECT_EQ(set_error(b), std::string("Invalid argument: ") + b);
        EXPECT_EQ(lcs_tab1, '>');
        EXPECT_EQ(lcs_trail, '~');
        EXPECT_EQ(value("listchars"), "tab:>-,trail:~");
    }
}

TEST_F(Options, WildmodeParts) {
    EXPECT_EQ(set("wim=longest:full,list"), OK);
    // Each comma-separated part becomes one entry; a colon joins flags within a part.
    EXPECT_EQ(wildmode_flags[0], WIM_LONGEST | WIM_FULL);
    EXPECT_EQ(wildmode_flags[1], WIM_LIST);
    // Entry 3 also holds WIM_LIST, so the last part given fills the remaining slots.
    EXPECT_EQ(wildmode_flags[3], WIM_LIST);
    // Refused: five parts, an unknown word, three words in one part, and an empty trailing part;
    // after all of them the first entry still has the earlier flags.
    const char* bad[] = {"wim=full,list,full,list,full", "wim=lst", "wim=full:list:longest", "wim=full,"};
    for (const char* b : bad) EXPECT_EQ(set_error(b), std::string("Invalid argument: ") + b);
    EXPECT_EQ(wildmode_flags[0], WIM_LONGEST | WIM_FULL);
}

TEST_F(Options, SideEffectsOfBooleans) {
    // 'binary' saves and zeroes 'textwidth', 'wrapmargin', 'expandtab' and 'modeline'.
    EXPECT_EQ(set("tw=70 wm=5 et ml"), OK);
    EXPECT_EQ(set("bin"), OK);
    EXPECT_EQ(buf->p_textwidth, 0);
    EXPECT_EQ(buf->p_wrapmargin, 0);
    EXPECT_EQ(buf->p_expandtab, 0);
    EXPECT_EQ(buf->p_modeline, 0);
    // A second "bin" while already on does not save the zeros, so "nobin" restores 70, 5, 1 and 1.
    EXPECT_EQ(set("bin"), OK);  // already on: the saved values stay
    EXPECT_EQ(set("nobin"), OK);
    EXPECT_EQ(buf->p_textwidth, 70);
    EXPECT_EQ(buf->p_wrapmargin, 5);
    EXPECT_EQ(buf->p_expandtab, 1);
    EXPECT_EQ(buf->p_modeline, 1);

    // Turning 'textmode' off sets 'fileformat' to "unix", turning 'textauto' off empties
    // 'fileformats', and a non-empty 'fileformats' turns 'textauto' back on.
    EXPECT_EQ(set("notx"), OK);
    EXPECT_EQ(value("fileformat"), "unix");
    EXPECT_EQ(set("nota"), OK);
    EXPECT_EQ(value("fileformats"), "");
    EXPECT_EQ(set("ffs=unix"), OK);
    EXPECT_EQ(p_textauto, 1);

    // 'terse' adds "s" to 'shortmess' only once, and 'noterse' removes it.
    EXPECT_EQ(set("shm=at terse"), OK);
    EXPECT_EQ(value("shortmess"), "ats");
    EXPECT_EQ(set("terse"), OK);
    EXPECT_EQ(value("shortmess"), "ats");
    EXPECT_EQ(set("noterse"), OK);
    EXPECT_EQ(value("shortmess"), "at");

    // 'weirdinvert' is mirrored in the terminal code table entry for TC_xs.
    EXPECT_EQ(set("wiv"), OK);
    EXPECT_STREQ(term_codes[TC_xs], "y");
    EXPECT_EQ(set("nowiv"), OK);
    EXPECT_STREQ(term_codes[TC_xs], "");

    // "nomod" takes the current 'fileformat' as the file's own, stored as its first letter 'm'.
    EXPECT_EQ(set("ff=mac nomod"), OK);
    EXPECT_EQ(buf->start_fileformat, 'm');
}

TEST_F(Options, PasteSavesEveryBufferAndRestores) {
    // The second buffer has its own values, and they must come back after paste is cleared.
    Buffer* other = add_buffer();
    other->p_textwidth = 50;
    other->p_autoindent = 1;
    // These values are what 'paste' will save and 'nopaste' will restore.
    EXPECT_EQ(set("tw=70 sts=4 ai sm"), OK);
    // 'paste' zeroes these options in every listed buffer, not only the current one, and clears
    // 'showmatch'.
    EXPECT_EQ(set("paste"), OK);
    for (Buffer* b : {buf, other}) {
        EXPECT_EQ(b->p_textwidth, 0);
        EXPECT_EQ(b->p_softtabstop, 0);
        EXPECT_EQ(b->p_autoindent, 0);
    }
    EXPECT_EQ(p_showmatch, 0);
    // Setting 'paste' again while on zeroes the new 20, but the saved 70 stays.
    EXPECT_EQ(set("tw=20 paste"), OK);  // set again: values cleared, saved ones kept
    EXPECT_EQ(buf->p_textwidth, 0);
    // Each buffer gets back its own saved values: 70 for the first and 50 for the second.
    EXPECT_EQ(set("nopaste"), OK);
    EXPECT_EQ(buf->p_textwidth, 70);
    EXPECT_EQ(buf->p_softtabstop, 4);
    EXPECT_EQ(buf->p_autoindent, 1);
    EXPECT_EQ(other->p_textwidth, 50);
    EXPECT_EQ(other->p_autoindent, 1);
    EXPECT_EQ(p_showmatch, 1);
}

TEST_F(Options, CompatibleChoosesTheDefaults) {
    // With 'compatible' on, 'history' is 0, 'wildchar' is Ctrl-E (5) and 'iskeyword' has no
    // high-byte ranges.
    EXPECT_EQ(p_compatible, 1);
    EXPECT_EQ(p_history, 0);
    EXPECT_EQ(p_wildchar, 5);
    EXPECT_EQ(value("iskeyword"), "@,48-57,_");
    // Set by hand before the switch, to show which user values survive a change of 'compatible'.
    EXPECT_EQ(set("ic hls"), OK);
    EXPECT_EQ(set("nocp"), OK);
    EXPECT_EQ(p_history, 20);
    EXPECT_EQ(p_wildchar, 9);
    EXPECT_EQ(value("iskeyword"), "@,48-57,_,128-167,224-235");
    EXPECT_EQ(value("cpoptions"), "aABceFs");
    EXPECT_EQ(p_ignorecase, 1);  // same default in both modes: kept
    EXPECT_EQ(p_hlsearch, 1);
    EXPECT_EQ(set("cp"), OK);
    EXPECT_EQ(p_hlsearch, 0);  // Kez options go back to the Ulo default
    EXPECT_EQ(p_ignorecase, 1);
    EXPECT_EQ(p_history, 0);
}

TEST_F(Options, StartupFileSwitchesCompatibleOffUnlessSetExplicitly) {
    EXPECT_EQ(set("hi=50"), OK);
    // A startup file turns 'compatible' off and loads the other defaults, but 'history' was set by
    // the user and keeps 50.
    opt_startup_file_found();
    EXPECT_EQ(p_compatible, 0);
    EXPECT_EQ(p_history, 50);  // set by the user: kept
    EXPECT_EQ(p_wildchar, 9);

    TearDown();
    SetUp();
    // After an explicit change the startup file leaves 'compatible' as it is; a later explicit
    // FALSE still loads the non-compatible 'wildchar' 9.
    opt_change_compatible(TRUE);
    opt_startup_file_found();
    EXPECT_EQ(p_compatible, 1);
    EXPECT_EQ(p_wildchar, 5);
    opt_change_compatible(FALSE);
    EXPECT_EQ(p_wildchar, 9);
}

TEST_F(Options, AllToDefaultsSkipsSizeAndTerminal) {
    // 'lines', 'columns', 'term', 'ttytype' and 'ttymouse' are left alone by "all&"; other options
    // such as 'tabstop' and 'scroll' return to their defaults.
    EXPECT_EQ(set("lines=30 co=100 ts=3 ttym=xterm"), OK);
    EXPECT_EQ(set("all&"), OK);
    EXPECT_EQ(p_lines, 30);
    EXPECT_EQ(p_columns, 100);
    EXPECT_EQ(value("term"), "ansi");
    EXPECT_EQ(value("ttytype"), "ansi");
    EXPECT_EQ(value("ttymouse"), "xterm");
    EXPECT_EQ(buf->p_tabstop, 8);
    EXPECT_EQ(win->p_scroll, 10);
}

TEST_F(Options, TerminalCodeDefaultsFollowTheTerminal) {
    // opt_term_defaults_from_current takes the current codes as the defaults, so "t_ce&" returns
    // to "abc" rather than the terminal's own.
    EXPECT_EQ(set("t_ce=abc"), OK);
    opt_term_defaults_from_current();
    EXPECT_EQ(set("t_ce=xyz"), OK);
    EXPECT_EQ(set("t_ce&"), OK);
    EXPECT_STREQ(term_codes[TC_ce], "abc");
}

TEST_F(Options, CopyBufferOptions) {
    // The string options set here are copied later as separate allocations.
    EXPECT_EQ(set("sw=3 ts=5 lisp nf=hex isk=a-z"), OK);
    Buffer* other = add_buffer();
    opt_copy_buffer_options(other, buf, COPY_ALWAYS);
    EXPECT_EQ(other->p_shiftwidth, 3);
    EXPECT_EQ(other->p_tabstop, 5);
    // 'lisp' is not carried over: the new buffer keeps 0 although the source has it set.
    EXPECT_EQ(other->p_lisp, 0);
    EXPECT_STREQ(other->p_nrformats, "hex");
    // A separate copy, so freeing one buffer's options leaves the other's strings intact.
    EXPECT_NE(other->p_nrformats, buf->p_nrformats);
    EXPECT_STREQ(other->p_fileformat, "unix");
    EXPECT_STREQ(other->p_iskeyword, "a-z");
    // 'cpoptions' has "s": without COPY_ALWAYS the buffer counts as not yet
    // initialised and nothing is copied.
    EXPECT_EQ(other->options_initialised, 0);
    Buffer* third = add_buffer();
    // With flags 0 and "s" in 'cpoptions' nothing is copied: shiftwidth stays 0 from calloc and
    // 'matchpairs' reads as empty.
    opt_copy_buffer_options(third, buf, 0);
    EXPECT_EQ(third->p_shiftwidth, 0);
    EXPECT_STREQ(third->p_matchpairs, "");
    // Entering initialises it once.
    opt_copy_buffer_options(third, buf, COPY_ON_ENTER);
    EXPECT_EQ(third->p_shiftwidth, 3);
    EXPECT_EQ(third->options_initialised, 1);
    // With "S" in 'cpoptions' every entering copies; without it only the first.
    EXPECT_EQ(set("sw=7"), OK);
    opt_copy_buffer_options(third, buf, COPY_ON_ENTER);
    EXPECT_EQ(third->p_shiftwidth, 7);
    // With "S" removed, a buffer already initialised is not copied again on entering, so 7 stays.
    EXPECT_EQ(set("sw=9 cpo-=S"), OK);
    opt_copy_buffer_options(third, buf, COPY_ON_ENTER);
    EXPECT_EQ(third->p_shiftwidth, 7);
    // A buffer outside the list is left alone.
    Buffer stray{};
    opt_copy_buffer_options(&stray, buf, COPY_ALWAYS);
    EXPECT_EQ(stray.p_fileformat, nullptr);
}

TEST_F(Options, CopyFromHelpBuffer) {
    EXPECT_EQ(set("isk=a-z ts=8"), OK);
    // While the source is a help buffer, the saved help_state values are copied instead of its own
    // 'iskeyword' and 'tabstop'.
    buf->is_help = TRUE;
    help_state.saved_iskeyword = strdup("@,48-57");
    help_state.saved_tabstop = 4;
    Buffer* other = add_buffer();
    opt_copy_buffer_options(other, buf, COPY_ALWAYS);
    EXPECT_STREQ(other->p_iskeyword, "@,48-57");
    EXPECT_EQ(other->p_tabstop, 4);
    EXPECT_EQ(other->is_help, 0);
    // Going between help and other buffers with COPY_SKIP_HELP keeps them.
    opt_copy_buffer_options(other, buf, COPY_ALWAYS | COPY_SKIP_HELP);
    EXPECT_STREQ(other->p_iskeyword, "@,48-57");
    EXPECT_EQ(other->p_tabstop, 4);
    // A tag followed from help keeps the help buffer's values.
    keep_help_options = TRUE;
    opt_copy_buffer_options(other, buf, COPY_ALWAYS);
    keep_help_options = FALSE;
    EXPECT_STREQ(other->p_iskeyword, "a-z");
    EXPECT_EQ(other->is_help, 1);
    // Freed here because help_state is global and outlives the fixture.
    free(help_state.saved_iskeyword);
    help_state.saved_iskeyword = nullptr;
}

TEST_F(Options, FlagTests) {
    EXPECT_EQ(set("shm=at"), OK);
    EXPECT_TRUE(opt_shortmess_has('t'));
    EXPECT_TRUE(opt_shortmess_has('x'));  // "a" stands for rmfixlnw
    EXPECT_FALSE(opt_shortmess_has('T'));
    struct {
        const char* value;
        int indent, eol, start;
    } cases[] = {
        {"0", 0, 0, 0}, {"1", 1, 1, 0}, {"2", 1, 1, 1}, {"eol,start", 0, 1, 1}, {"", 0, 0, 0}};
    for (auto& c : cases) {
        opt_set_string_direct(-1, "backspace", c.value, TRUE);
        EXPECT_EQ(opt_can_backspace('i'), c.indent) << c.value;
        EXPECT_EQ(opt_can_backspace('o'), c.eol) << c.value;
        EXPECT_EQ(opt_can_backspace('s'), c.start) << c.value;
    }
}

// Appends each listed row to the vector passed as context.
int collect(const char* row, void* context) {
    ((std::vector<std::string>*)context)->push_back(row);
    return TRUE;
}

TEST_F(Options, ListingRunsDownTheColumns) {
    // Only options that differ from their defaults are listed in mode 0, which is why 'term' and
    // 'ttytype' appear as well.
    EXPECT_EQ(set("ic nu ts=4 nowrap path=/a/very/long/directory/name"), OK);
    struct {
        int columns;
        std::vector<std::string> rows;
    } cases[] = {
        {40,
         {"  ignorecase          term=ansi", "  number              ttytype=ansi",
          "  tabstop=4         nowrap", "  path=/a/very/long/directory/name"}},
        {80,
         {"  ignorecase          tabstop=4           ttytype=ansi",
          "  number              term=ansi         nowrap", "  path=/a/very/long/directory/name"}},
        {10,
         {"  ignorecase", "  number", "  tabstop=4", "  term=ansi", "  ttytype=ansi", "nowrap",
          "  path=/a/very/long/directory/name"}},
    };
    for (auto& c : cases) {
        std::vector<std::string> rows;
        opt_list_rows(0, c.columns, collect, &rows);
        EXPECT_EQ(rows, c.rows) << c.columns;
    }
    // All options: no terminal codes and no options without a value.
    std::vector<std::string> all;
    // Mode 1 lists every option that has a value; mode 2 lists only the terminal codes.
    opt_list_rows(1, 80, collect, &all);
    std::string joined;
    for (auto& r : all) joined += r + "\n";
    EXPECT_NE(joined.find("  shiftwidth=8"), std::string::npos);
    EXPECT_EQ(joined.find("t_"), std::string::npos);
    EXPECT_EQ(joined.find("aleph"), std::string::npos);
    std::vector<std::string> codes;
    opt_list_rows(2, 80, collect, &codes);
    // 50 codes in four columns need ceil(50/4) = 13 rows.
    EXPECT_EQ(codes.size(), 13u);  // 50 codes in four columns
}

TEST_F(Options, WriteForStartupFile) {
    EXPECT_EQ(set("ai ts=4 pa=a\\ b mod"), OK);
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    // Only changed options are written, in table order, with CRLF line ends and the blank escaped;
    // 'modified' is left out.
    EXPECT_TRUE(opt_write_all(f));
    rewind(f);
    char text[512] = {0};
    size_t n = fread(text, 1, sizeof text - 1, f);
    text[n] = 0;
    fclose(f);
    EXPECT_STREQ(text, "set autoindent\r\nset path=a\\ b\r\nset tabstop=4\r\n");
}

// Every option can be shown, set to its own value and reset to its default,
// under both sets of defaults.
TEST_F(Options, WholeTableWalk) {
    // Runs with the compatible defaults first, then the others.
    for (int compatible = 1; compatible >= 0; --compatible) {
        SCOPED_TRACE(compatible);
        opt_change_compatible(compatible);
        char error_buffer[80];
        for (int i = 0; option_table[i].full_name; ++i) {
            const OptionDef& def = option_table[i];
            SCOPED_TRACE(def.full_name);
            void* loc = opt_value_loc(i);
            // Shown before the storage check, so options without storage are shown as well.
            opt_show_one(i);
            if (!loc) continue;
            // Setting an option to its current value must pass that option's own check.
            if (def.flags & OPT_BOOL)
                EXPECT_EQ(opt_set_bool(i, *(int16_t*)loc), nullptr);
            else if (def.flags & OPT_NUMBER)
                EXPECT_EQ(opt_set_number(i, error_buffer, *(int32_t*)loc, loc), nullptr);
            else
                EXPECT_EQ(opt_check_string(i, text_save(*(char**)loc), error_buffer, *(char**)loc, loc),
                          nullptr);
            // 'term' has no default until a terminal is chosen.
            if (loc == opt_value_loc(opt_find("term"))) continue;
            // After "&" the option must no longer count as changed under the defaults in force.
            std::string reset = std::string(def.full_name) + "&";
            EXPECT_EQ(set(reset.c_str()), OK);
            EXPECT_FALSE(opt_differs_from_default(i));
        }
    }
}

}  // namespace

namespace {

TEST_F(Options, TerminalKeyCodes) {
    // With the key codes cleared, "t_ku?" does not find the option.
    tc_clear_codes();
    EXPECT_EQ(set_error("t_ku?"), "Unknown option: t_ku");
    EXPECT_EQ(set_error("t_ku=\x1b[\\ A"), "");  // a backslash takes the next character
    EXPECT_EQ(tc_find_code("ku") >= 0, true);
    EXPECT_STREQ(tc_code_string(tc_find_code("ku")), "\x1b[ A");
    // "<Up>&" removes the key code; a second attempt reports it as not found.
    EXPECT_EQ(set_error("<Up>&"), "");
    EXPECT_LT(tc_find_code("ku"), 0);
    EXPECT_EQ(set_error("<Up>&"), "Not found in termcap: <Up>&");
}

}  // namespace

namespace {

TEST_F(Options, ModifiedIsTheBuffersChangedFlag) {
    // One state: the option sets and clears the flag, and shows it.
    EXPECT_EQ(set("mod"), OK);
    // 'modified' has no storage of its own; it reads and writes the buffer's changed flag.
    EXPECT_EQ(buf->changed, 1);
    EXPECT_EQ(set("nomod"), OK);
    EXPECT_EQ(buf->changed, 0);
    buf->changed = TRUE;
    EXPECT_EQ(value("modified"), "1");
    EXPECT_EQ(set("invmod"), OK);
    EXPECT_EQ(buf->changed, 0);

    // A 'fileformat' other than the file's shows as modified; clearing
    // 'modified' makes it the file's.
    buf->start_fileformat = 'd';
    // The flag stays 0, but 'modified' reads 1 because 'mac' differs from the file's 'd'.
    EXPECT_EQ(set("ff=mac"), OK);
    EXPECT_EQ(buf->changed, 0);
    EXPECT_EQ(value("modified"), "1");
    EXPECT_TRUE(opt_differs_from_default(opt_find("modified")));
    // Clearing 'modified' makes 'mac' the file's format, so 'modified' reads 0 again.
    EXPECT_EQ(set("nomod"), OK);
    EXPECT_EQ(value("modified"), "0");
    EXPECT_EQ(buf->start_fileformat, 'm');
}

TEST_F(Options, NumbersAreHeldTo32Bits) {
    const struct {
        const char* set;
        const char* name;
        const char* value;
    } cases[] = {
        {"ts=8 ts^=2147483647", "tabstop", "2147483647"},
        {"sw=8 sw+=2147483647", "shiftwidth", "2147483647"},
        {"tw=0 tw-=-2147483648", "textwidth", "2147483647"},
        {"ul=-5 ul-=2147483647", "undolevels", "-2147483648"},
        {"ul=-2 ul^=2147483647", "undolevels", "-2147483648"},
        {"mm=99999999999", "maxmem", "2147483647"},
        {"mm=-99999999999999999999999", "maxmem", "-2147483648"},
        {"co=40000", "columns", "32767"},
        {"lines=70000", "lines", "32767"},
    };
    // Saved and restored by hand because SetUp does not reset 'lines' and 'columns'.
    int32_t saved_lines = p_lines, saved_columns = p_columns;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(set_error(c.set), "");
        EXPECT_EQ(value(c.name), c.value);
    }
    p_lines = saved_lines;
    p_columns = saved_columns;
}

}  // namespace

// 'encoding' changes how the text is read, whichever way it is set: ":set",
// "&" and the defaults of every option (as a fresh start and the fuzz
// reset use them).
TEST_F(Options, EncodingDefaultsFromTheLocale) {
    // LC_ALL, LC_CTYPE, LANG: the first that is set and not empty decides.
    struct {
        // A null member unsets the variable; an empty string sets it, but it is skipped like an
        // unset one.
        const char *all, *ctype, *lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "C", "latin1"},
        {nullptr, nullptr, nullptr, "latin1"},
        {nullptr, nullptr, "en_GB.UTF-8", "utf-8"},
        {nullptr, nullptr, "C.utf8", "utf-8"},
        {nullptr, "de_DE.Utf-8", "C", "utf-8"},
        {"C", "C.UTF-8", "C.UTF-8", "latin1"},
        {"", "", "ja_JP.UTF8", "utf-8"},
        {nullptr, "fr_FR.ISO-8859-1", "C.UTF-8", "latin1"},
    };
    for (const auto& c : cases) {
        const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
        const char* values[] = {c.all, c.ctype, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        // Reruns the startup defaults so 'encoding' is derived again from the environment just
        // set.
        opt_init_startup();
        EXPECT_EQ(value("encoding"), c.expected) << (c.lang ? c.lang : "-");
        EXPECT_EQ(enc_utf8, strcmp(c.expected, "utf-8") == 0);
    }
    // Leaves LANG at "C" for later tests, so a fresh start gives latin1.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    opt_init_startup();
    EXPECT_FALSE(enc_utf8);
}

TEST_F(Options, EncodingFollowsEveryWayOfSettingIt) {
    EXPECT_EQ(value("encoding"), "latin1");
    EXPECT_FALSE(enc_utf8);
    EXPECT_EQ(set("enc=utf-8"), OK);
    EXPECT_TRUE(enc_utf8);
    // "utf8" is refused and the earlier UTF-8 state stays.
    EXPECT_EQ(set_error("enc=utf8"), "Invalid argument: enc=utf8");
    EXPECT_TRUE(enc_utf8);
    EXPECT_EQ(set("enc&"), OK);
    EXPECT_FALSE(enc_utf8);
    EXPECT_EQ(set("enc=utf-8"), OK);
    // Resetting every option to its default also restores the latin1 'encoding' and clears
    // enc_utf8.
    opt_set_all_defaults(TRUE);
    EXPECT_FALSE(enc_utf8);
    EXPECT_EQ(value("enc"), "latin1");
}
