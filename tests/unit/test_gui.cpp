// The GUI on the headless host: the output stream drawn in the text area,
// the cursor shapes, the scrollbars, the window size, keys and mouse turned
// into input, dropped files, fonts, colours and the clipboard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor_state.h"
#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "gui/gui_cursor.h"
#include "gui/selection.h"
#include "gui/w16_private.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/register_clip.h"
#include "options/option.h"
#include "os/os_services.h"
#include "platform/host/headless/headless.h"
#include "platform/win16/w16_internal.h"
#include "startup/startup.h"
#include "storage/line_store.h"
#include "temp_dir.h"
#include "util/memory.h"

namespace {

std::vector<std::string> text;

char* test_line(Buffer*, LineNr lnum, int) {
    static char empty[1];
    if (lnum < 1 || lnum > (LineNr)text.size()) return empty;
    return text[(size_t)lnum - 1].data();
}

constexpr int16_t SHIFT = HOST_MOD_SHIFT, CTRL = HOST_MOD_CTRL, ALT = HOST_MOD_ALT;

// The editor with one window on one buffer, its window open on the
// headless host: 24 rows of 80 cells of 8 x 16 pixels, the right
// scrollbars of the default 'guioptions'.
struct Gui : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("KEZ_HOST", "headless", 1);
        setenv("HOME", dir.c_str(), 1);
        unsetenv("GKEZINIT");
        host_select();
        headless_set_keyboard(-1);
        headless_reset();
        w16_input_ended = FALSE;

        open_first_window();
        opt_init_startup();
        set_text({""});
        scr_get_line = test_line;
        scr_grid.rows = 24;
        scr_grid.columns = 80;
        p_lines = 24;
        p_columns = 80;
        scr_alloc(FALSE);
        cur_window->height = 23;
        mp_state.command_row = 23;
        nm_state.edit_state = MODE_NORMAL;
        mp_history_clear();
        mp_state.need_hit_return = FALSE;
        mp_state.message_started = FALSE;
        mp_state.scrolled_lines = 0;
        mp_state.line_has_output = FALSE;

        main_modes.gkezrc_file = (char*)"NONE";
        main_modes.redraw_blocked = TRUE;
        gx_prepare();
        gx_parse_cursor_shapes();
        gx_start();
        main_modes.redraw_blocked = FALSE;
        ASSERT_TRUE(gui.in_use);
        tc_start_fullscreen();
        pump();
        tc_input_discard();
    }

    void TearDown() override {
        tc_flush();
        gx_exit();
        pump_windowless();
        tc_input_discard();
        full_screen_active = FALSE;
        scr_get_line = ml_get;
        text.clear();
        main_modes.gkezrc_file = nullptr;
        nm_state.edit_state = MODE_NORMAL;
        vis_state.active = FALSE;
        main_flags.interrupt_pending = FALSE;
        bl_free_all();
        for (int i = 0; i < arglist_state.arg_count; ++i) mem_free(arglist_state.arg_list[i]);
        mem_free(arglist_state.arg_list);
        arglist_state.arg_list = nullptr;
        arglist_state.arg_count = 0;
        TempDirTest::TearDown();
    }

    static void pump_windowless() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    void set_text(std::vector<std::string> lines) {
        text = std::move(lines);
        cur_buffer->store.line_count = (LineNr)text.size();
    }

    // Takes every waiting message, as the editor does between commands.
    static void pump() { gx_wait_input(0); }

    static void inject(HostEvent ev) { headless_inject(&ev); }

    static HostEvent key(int vk, int16_t mods = 0, int16_t ch = -1) {
        HostEvent ev{};
        ev.kind = HOST_EVENT_KEY_PRESS;
        ev.vk = (int16_t)vk;
        ev.mods = mods;
        ev.ch = ch;
        return ev;
    }

    // A pointer event at a cell of the text area (its middle).
    static HostEvent mouse(int16_t kind, int row, int col, int16_t button = 0, int16_t mods = 0) {
        POINT p = {col * 8 + 4, row * 16 + 8};
        ClientToScreen(w16.text_area, &p);
        HostEvent ev{};
        ev.kind = kind;
        ev.x = p.x;
        ev.y = p.y;
        ev.button = button;
        ev.mods = mods;
        ev.ch = -1;
        return ev;
    }

    // What the window put into the input buffer.
    static std::string input() {
        pump();
        char buf[512];
        int n = gx_read_input(buf, sizeof buf);
        return std::string(buf, (size_t)n);
    }

    static std::string screen() {
        char buf[8192];
        headless_screen_text(buf, sizeof buf);
        return buf;
    }

    static std::string row(int r) {
        std::string s = screen();
        size_t at = 0;
        for (int i = 0; i < r && at != std::string::npos; ++i) {
            at = s.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        if (at == std::string::npos) return "";
        return s.substr(at, s.find('\n', at) - at);
    }

    static HeadlessCell cell(int r, int c) {
        HeadlessCell hc{};
        headless_cell(w16.text_area->id, r, c, &hc);
        return hc;
    }

    static std::string last_message() {
        std::string r;
        for (MessageHistoryEntry* e = mp_state.history; e; e = e->next) r = e->text;
        return r;
    }
};

// ---- The output stream ----

// Output written straight to the text area, with the screen not shown (so
// that the cursor is not drawn and nothing is taken from the screen grid).
struct Output : Gui {
    void SetUp() override {
        Gui::SetUp();
        full_screen_active = FALSE;
        gx_write("\x1b|C", 3);
    }
    static void write(const std::string& s) { gx_write(s.data(), (int)s.size()); }
    static std::string rows(int n) {
        std::string out;
        for (int r = 0; r < n; ++r) out += row(r) + "|";
        return out;
    }
};

TEST_F(Output, TextAndControlCharactersMoveTheOutputCursor) {
    struct Case {
        const char* stream;
        const char* rows;  // the first four rows, each ended by "|"
    } cases[] = {
        {"abc", "abc||||"},
        {"abc\rX", "Xbc||||"},
        {"abc\bX", "abX||||"},
        {"a\fX", "a X||||"},
        {"ab\ncd", "ab|cd|||"},
        {"\x1b|2;5Mhere", "||     here||"},
        {"\x07" "a\x01" "b", "ab||||"},  // BEL rings; other controls are ignored
        {"abcdef\x1b|0;2M\x1b|$", "ab||||"},
        {"x\x1b|qy", "xqy||||"},  // not a sequence: ESC "|" skipped
        {"row0\x1b|1;0Mrow1\x1b|C", "||||"},
        {"\x1b|C" "home", "home||||"},
    };
    for (const Case& c : cases) {
        write("\x1b|C");
        write(c.stream);
        EXPECT_EQ(rows(4), c.rows) << c.stream;
    }
    EXPECT_EQ(headless_bell_count(), 1);
}

TEST_F(Output, ARunPastTheRightEdgeWrapsToTheNextRow) {
    write("\x1b|0;78M" "abcd");
    EXPECT_EQ(row(0), std::string(78, ' ') + "ab");
    EXPECT_EQ(row(1), "cd");
    EXPECT_EQ(gui.out_row, 1);
    EXPECT_EQ(gui.out_col, 2);
}

TEST_F(Output, LinesAreInsertedAndDeletedInsideTheScrollRegion) {
    auto fill = [] {
        write("\x1b|C");
        for (int r = 0; r < 6; ++r) write("\x1b|" + std::to_string(r) + ";0M" + std::string(1, (char)('a' + r)));
    };
    struct Case {
        const char* stream;
        const char* rows;
    } cases[] = {
        // The region is rows 1..4: row 0 and row 5 stay where they are.
        {"\x1b|4;1R\x1b|1;0M\x1b|d", "a|c|d|e||f|"},
        {"\x1b|1;4R\x1b|2;0M\x1b|2D", "a|b|e|||f|"},
        {"\x1b|1;4R\x1b|1;0M\x1b|i", "a||b|c|d|f|"},
        {"\x1b|1;4R\x1b|2;0M\x1b|2I", "a|b|||c|f|"},
        // More lines than the region holds from the row: they are cleared.
        {"\x1b|1;4R\x1b|3;0M\x1b|5D", "a|b|c|||f|"},
        // A newline on the region's last row scrolls the region up.
        {"\x1b|1;4R\x1b|4;0M\nz", "a|c|d|e|z|f|"},
        // Outside the region nothing moves.
        {"\x1b|1;4R\x1b|5;0M\x1b|d", "a|b|c|d|e|f|"},
    };
    for (const Case& c : cases) {
        fill();
        write(c.stream);
        EXPECT_EQ(rows(6), c.rows) << c.stream;
        write("\x1b|0;23R");
    }
}

TEST_F(Output, HighlightingChangesTheColoursOfWhatIsDrawn) {
    const GuiColor fg = gui.fg_color, bg = gui.bg_color;
    write("n\x1b|1hr\x1b|2hb\x1b|1Hx\x1b|31Hn\x1b|16hs\x1b|16H\x1b|40ha\x1b|40Hn");
    struct Case {
        int col;
        GuiColor fg, bg;
    } cases[] = {
        {0, fg, bg},  // normal
        {1, bg, fg},  // reverse
        {2, bg, fg},  // reverse and bold
        {3, fg, bg},  // bold only
        {4, fg, bg},  // all stopped
        {5, bg, fg},  // standout
        {6, fg, bg},  // an attribute without an entry: the normal colours
        {7, fg, bg},
    };
    for (const Case& c : cases) {
        HeadlessCell hc = cell(0, c.col);
        EXPECT_EQ(hc.fg, (uint32_t)c.fg) << c.col;
        EXPECT_EQ(hc.bg, (uint32_t)c.bg) << c.col;
    }
    EXPECT_EQ(row(0), "nrbxnsan");
}

TEST_F(Output, TheVisualBellFlashesTheTextArea) {
    int32_t before = headless_flash_count();
    write("\x1b|f");
    EXPECT_EQ(headless_flash_count(), before + 1);
    EXPECT_EQ(cell(0, 0).inverted, 0);  // inverted back
}

// ---- UTF-8 text ('encoding' "utf-8") ----

struct Utf8Screen : Output {
    void SetUp() override {
        Output::SetUp();
        std::string arg = "encoding=utf-8";
        ASSERT_EQ(opt_set_command(arg.data(), FALSE), OK);
    }
    void TearDown() override {
        std::string arg = "encoding=latin1";
        opt_set_command(arg.data(), FALSE);
        Output::TearDown();
    }
    static std::string text(HeadlessCell hc) { return std::string(hc.text, strnlen(hc.text, sizeof hc.text)); }
};

TEST_F(Utf8Screen, TheOutputDrawsACharacterInItsCells) {
    // e acute, a wide character, x with a combining mark, an emoji (wide).
    write("a\xc3\xa9\xe4\xb8\xadx\xcc\x81\xf0\x9f\x98\x80z");
    EXPECT_EQ(row(0), "a\xc3\xa9\xe4\xb8\xadx\xcc\x81\xf0\x9f\x98\x80z");
    EXPECT_EQ(text(cell(0, 1)), "\xc3\xa9");
    EXPECT_EQ(text(cell(0, 2)), "\xe4\xb8\xad");
    EXPECT_EQ(cell(0, 3).ch, 0);   // the second cell of the wide character
    EXPECT_EQ(text(cell(0, 4)), "x\xcc\x81");
    EXPECT_EQ(cell(0, 7).ch, 'z');
    EXPECT_EQ(gui.out_col, 8);
    // A wide character that finds one cell left starts the next row.
    write("\x1b|0;79M\xe4\xb8\xadq");
    EXPECT_EQ(row(1), "\xe4\xb8\xadq");
    EXPECT_EQ(gui.out_col, 3);
}

TEST_F(Utf8Screen, TheGridTheOutputAndARepaintAgree) {
    full_screen_active = TRUE;
    // What is written over a wide character takes all of it: the half left
    // over becomes a space.
    struct Case {
        const char* before;
        int col;
        const char* put;
        const char* after;
    } cases[] = {
        {"a\xe4\xb8\xad\xe6\x96\x87" "b", 2, "x", "a x\xe6\x96\x87" "b"},
        {"a\xe4\xb8\xad\xe6\x96\x87" "b", 1, "x", "ax \xe6\x96\x87" "b"},
        {"a\xe4\xb8\xad\xe6\x96\x87" "b", 2, "\xc3\xa9\xc3\xa9", "a \xc3\xa9\xc3\xa9 b"},
        {"a\xe4\xb8\xad\xe6\x96\x87" "b", 2, "\xf0\x9f\x98\x80", "a \xf0\x9f\x98\x80 b"},
        {"abcdef", 1, "\xcc\x81y", "a \xcc\x81ydef"},   // a lone mark over a space of its own
        {"abc", 79, "\xe4\xb8\xad", nullptr},   // no room at the right edge: ">"
    };
    for (const Case& c : cases) {
        scr_fill(2, 3, 0, scr_grid.columns, ' ', ' ', 0);
        scr_puts(c.before, 2, 0, 0);
        scr_puts(c.put, 2, c.col, 0);
        tc_flush();
        std::string want = c.after ? c.after : std::string("abc") + std::string(76, ' ') + ">";
        std::string grid = scr_row_text(2);
        EXPECT_EQ(grid.substr(0, grid.find_last_not_of(' ') + 1), want) << c.before << " @" << c.col;
        EXPECT_EQ(row(2), want) << c.before << " @" << c.col;
        gx_redraw_block(2, 0, 2, scr_grid.columns - 1);
        EXPECT_EQ(row(2), want) << "repainted: " << c.before << " @" << c.col;
    }
    // A repaint from the second half of a wide character draws all of it.
    scr_puts("\xe4\xb8\xadz", 3, 0, 0);
    tc_flush();
    gx_redraw_block(3, 1, 3, 1);
    EXPECT_EQ(row(3), "\xe4\xb8\xadz");
}

// A single byte of the Windows character set put into a cell (a typed key
// echoed by a prompt) shows as its character, also the two bytes whose
// values mark cells of the grid.
TEST_F(Utf8Screen, ABytePutIntoACellShowsAsItsCharacter) {
    full_screen_active = TRUE;
    scr_fill(4, 5, 0, scr_grid.columns, ' ', ' ', 0);
    scr_putc(0xE9, 4, 0, 0);
    scr_putc(0xFE, 4, 1, 0);
    scr_putc(0xFF, 4, 2, 0);
    scr_putc('z', 4, 3, 0);
    tc_flush();
    const char* want = "\xc3\xa9\xc3\xbe\xc3\xbfz";
    std::string grid = scr_row_text(4);
    EXPECT_EQ(grid.substr(0, grid.find_last_not_of(' ') + 1), want);
    EXPECT_EQ(row(4), want);
}

TEST_F(Utf8Screen, MessagesKeepTheCellsOfTheirText) {
    // A wide character finding one cell left shows ">" in each half, so
    // that what follows stays in the column its cells give.
    full_screen_active = TRUE;
    mp_state.row = 5;
    mp_state.col = 78;
    mp_puts_attr("\xc3\xa9\xe4\xb8\xadz\xcc\x81!", 0);
    tc_flush();
    EXPECT_EQ(row(5), std::string(78, ' ') + "\xc3\xa9>");
    EXPECT_EQ(row(6), ">z\xcc\x81!");
    EXPECT_EQ(mp_state.col, 3);
}

// ---- The cursor ----

struct CursorShapes : Gui {
    const char* set(const char* value) {
        opt_set_string_direct(-1, "guicursor", value, TRUE);
        return gx_parse_cursor_shapes();
    }
    void TearDown() override {
        set("n-v-c:block-Cursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor,r-cr:hor20-Cursor,"
            "sm:block-Cursor-blinkwait175-blinkoff150-blinkon175");
        Gui::TearDown();
    }
};

TEST_F(CursorShapes, TheDefaultValueGivesEachModeItsShape) {
    struct Case {
        int mode;
        int16_t shape, percentage;
        int32_t wait, on, off;
    } cases[] = {
        {SHAPE_N, SHAPE_BLOCK, -1, 700, 400, 250},  {SHAPE_V, SHAPE_BLOCK, -1, 700, 400, 250},
        {SHAPE_VE, SHAPE_VER, 35, 700, 400, 250},   {SHAPE_O, SHAPE_HOR, 50, 700, 400, 250},
        {SHAPE_I, SHAPE_VER, 25, 700, 400, 250},    {SHAPE_CI, SHAPE_VER, 25, 700, 400, 250},
        {SHAPE_R, SHAPE_HOR, 20, 700, 400, 250},    {SHAPE_CR, SHAPE_HOR, 20, 700, 400, 250},
        {SHAPE_C, SHAPE_BLOCK, -1, 700, 400, 250},  {SHAPE_SM, SHAPE_BLOCK, -1, 175, 175, 150},
    };
    for (const Case& c : cases) {
        const CursorShape& s = cursor_shapes[c.mode];
        EXPECT_EQ(s.shape, c.shape) << s.name;
        if (c.percentage >= 0) {
            EXPECT_EQ(s.percentage, c.percentage) << s.name;
        }
        EXPECT_EQ(s.blink_wait, c.wait) << s.name;
        EXPECT_EQ(s.blink_on, c.on) << s.name;
        EXPECT_EQ(s.blink_off, c.off) << s.name;
        EXPECT_GT(s.hl_id, 0) << s.name;
    }
    EXPECT_EQ(cursor_shapes[SHAPE_N].hl_id, cursor_shapes[SHAPE_I].hl_id);  // both "Cursor"
}

TEST_F(CursorShapes, ErrorsKeepTheShapesOfTheOldValue) {
    struct Case {
        const char* value;
        const char* error;
    } cases[] = {
        {"i:ver0", "Illegal percentage"},
        {"i:ver", "digit expected"},
        {"n:blinkwait", "digit expected"},
        {"x:block", "Illegal mode"},
        {"nv:block", "Illegal mode"},
        {"n-v", "Missing colon"},
        {"n:block,i", "Missing colon"},
    };
    for (const Case& c : cases) {
        const char* e = set(c.value);
        EXPECT_STREQ(e ? e : "(none)", c.error) << c.value;
        EXPECT_EQ(cursor_shapes[SHAPE_I].shape, SHAPE_VER) << c.value;
        EXPECT_EQ(cursor_shapes[SHAPE_I].percentage, 25) << c.value;
    }
}

TEST_F(CursorShapes, NamedModesStartFromTheBlockAndVeFollowsV) {
    ASSERT_EQ(set("a:blinkon0,n-i:hor10,v:ver15-blinkwait9"), nullptr);
    EXPECT_EQ(cursor_shapes[SHAPE_N].shape, SHAPE_HOR);
    EXPECT_EQ(cursor_shapes[SHAPE_N].percentage, 10);
    // "a" sets blinkon in every mode; naming "n" again resets its times.
    EXPECT_EQ(cursor_shapes[SHAPE_N].blink_on, 400);
    EXPECT_EQ(cursor_shapes[SHAPE_R].blink_on, 0);
    EXPECT_EQ(cursor_shapes[SHAPE_V].shape, SHAPE_VER);
    EXPECT_EQ(cursor_shapes[SHAPE_V].blink_wait, 9);
    // Without a part of its own "ve" is a copy of "v".
    EXPECT_EQ(cursor_shapes[SHAPE_VE].shape, SHAPE_VER);
    EXPECT_EQ(cursor_shapes[SHAPE_VE].percentage, 15);
    EXPECT_STREQ(cursor_shapes[SHAPE_VE].name, "ve");
    // The blink times in effect are those of Normal mode.
    EXPECT_EQ(gui.blink_wait_ms, 700);
    EXPECT_EQ(gui.blink_on_ms, 400);
}

TEST_F(CursorShapes, TheShapeFollowsTheEditorsState) {
    struct Case {
        int16_t state;
        int16_t visual;
        const char* selection;
        int shape;
    } cases[] = {
        {MODE_NORMAL, FALSE, "inclusive", SHAPE_N}, {MODE_INSERT, FALSE, "inclusive", SHAPE_I},
        {MODE_REPLACE, FALSE, "inclusive", SHAPE_R}, {MODE_VREPLACE, FALSE, "inclusive", SHAPE_R},
        {MODE_CMDLINE, FALSE, "inclusive", SHAPE_C}, {MODE_SHOWMATCH, FALSE, "inclusive", SHAPE_SM},
        {MODE_NORMAL, TRUE, "inclusive", SHAPE_V},  {MODE_NORMAL, TRUE, "exclusive", SHAPE_VE},
    };
    for (const Case& c : cases) {
        nm_state.edit_state = c.state;
        vis_state.active = c.visual;
        opt_set_string_direct(-1, "selection", c.selection, TRUE);
        EXPECT_EQ(gx_cursor_shape_index(), c.shape) << c.state;
    }
}

// The cursor as the screen shows it: the screen grid holds "abc".
struct CursorDrawing : Gui {
    void SetUp() override {
        Gui::SetUp();
        set_text({"abc"});
        scr_update(REDRAW_ALL_LINES);
        scr_goto(0, 1);
        tc_flush();
    }
};

TEST_F(CursorDrawing, ABlockShowsTheCellInvertedUntilItMoves) {
    HeadlessCell under = cell(0, 1);
    EXPECT_EQ(under.ch, 'b');
    EXPECT_EQ(under.fg, (uint32_t)gui.bg_color);
    EXPECT_EQ(under.bg, (uint32_t)gui.fg_color);
    scr_goto(0, 2);
    tc_flush();
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.bg_color);
    EXPECT_EQ(cell(0, 2).bg, (uint32_t)gui.fg_color);
    EXPECT_EQ(row(0), "abc");
}

TEST_F(CursorDrawing, OnEitherHalfOfAWideCharacterTheBlockShowsAllOfIt) {
    std::string enc = "encoding=utf-8";
    ASSERT_EQ(opt_set_command(enc.data(), FALSE), OK);
    set_text({"a\xe4\xb8\xad" "b"});
    scr_update(REDRAW_ALL_LINES);
    for (int col : {1, 2}) {
        scr_goto(0, col);
        tc_flush();
        HeadlessCell left = cell(0, 1), right = cell(0, 2);
        EXPECT_EQ(std::string(left.text, strnlen(left.text, sizeof left.text)), "\xe4\xb8\xad") << col;
        EXPECT_EQ(left.bg, (uint32_t)gui.fg_color) << col;
        EXPECT_EQ(right.ch, 0) << col;   // the second cell of the character, not a space
        EXPECT_EQ(row(0), "a\xe4\xb8\xad" "b") << col;
    }
    scr_goto(0, 3);
    tc_flush();
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.bg_color);
    EXPECT_EQ(row(0), "a\xe4\xb8\xad" "b");
    enc = "encoding=latin1";
    opt_set_command(enc.data(), FALSE);
}

TEST_F(CursorDrawing, ARequestedCursorUpdateRedrawsItInPlace) {
    // Something painted over the cursor cell without the GUI knowing.
    w16_set_fg_color(gui.fg_color);
    w16_set_bg_color(gui.bg_color);
    w16_draw_string(0, 1, "b", 1, 0);
    gx_write("\x1b|0;1M", 6);
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.bg_color);  // in place: not drawn again
    gx_write("\x1b|s", 3);
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.fg_color);
}

TEST_F(CursorDrawing, ABarOrAWindowWithoutFocusLeavesTheCharacterAsItIs) {
    nm_state.edit_state = MODE_INSERT;
    gx_draw_cursor(TRUE, FALSE);
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.bg_color);
    nm_state.edit_state = MODE_NORMAL;
    gx_focus_event(FALSE);
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.bg_color);
    gx_focus_event(TRUE);
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.fg_color);
}

TEST_F(CursorDrawing, TheCursorBlinksWhileTheEditorWaits) {
    opt_set_string_direct(-1, "guicursor", "a:blinkwait20-blinkon20-blinkoff20", TRUE);
    ASSERT_EQ(gx_parse_cursor_shapes(), nullptr);
    gx_draw_cursor(TRUE, FALSE);
    int on = 0, off = 0;
    w16_start_blink();
    for (int i = 0; i < 40 && (on < 2 || off < 2); ++i) {
        w16_wait_input(15);
        if (cell(0, 1).bg == (uint32_t)gui.fg_color) ++on; else ++off;
    }
    w16_stop_blink();
    EXPECT_GE(on, 2);
    EXPECT_GE(off, 2);
    // Stopping leaves the cursor drawn.
    EXPECT_EQ(cell(0, 1).bg, (uint32_t)gui.fg_color);
    EXPECT_EQ(gui.blink_phase, GX_BLINK_NONE);
    opt_set_string_direct(-1, "guicursor", "n-v-c:block-Cursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor,"
                                          "r-cr:hor20-Cursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175", TRUE);
    gx_parse_cursor_shapes();
}

// ---- Scrollbars and the window's size ----

struct Scrollbars : Gui {
    void SetUp() override {
        Gui::SetUp();
        std::vector<std::string> lines;
        for (int i = 1; i <= 100; ++i) lines.push_back("line " + std::to_string(i));
        set_text(lines);
        scr_update(REDRAW_ALL_LINES);
        tc_flush();
    }
    static HWND right() { return (HWND)cur_window->scrollbars[GX_SB_RIGHT].handle; }
    static int32_t pos() { return GetScrollPos(right(), SB_CTL); }
    static int32_t range_max() {
        int32_t lo, hi;
        GetScrollRange(right(), SB_CTL, &lo, &hi);
        return hi;
    }
    static void scroll(UINT code, int32_t thumb = 0) {
        SendMessage(w16.frame, WM_VSCROLL, MAKE_SCROLL_WPARAM(code, thumb), (LPARAM)right());
    }
};

TEST_F(Scrollbars, TheRightScrollbarFollowsTheWindowsView) {
    ASSERT_NE(right(), nullptr);
    EXPECT_FALSE(cur_window->scrollbars[GX_SB_LEFT].handle && IsWindowVisible((HWND)cur_window->scrollbars[GX_SB_LEFT].handle));
    EXPECT_TRUE(IsWindowVisible(right()));
    EXPECT_EQ(range_max(), 100 + 23 - 2);
    EXPECT_EQ(pos(), 0);
    // Beside the text area, as high as the window's rows.
    RECT r;
    GetWindowRect(right(), &r);
    POINT origin = {0, 0};
    ClientToScreen(w16.frame, &origin);
    EXPECT_EQ(r.left - origin.x, 640);
    EXPECT_EQ(r.bottom - r.top, 23 * 16);

    scr_set_top_line(cur_window, 31);
    gx_sync_scrollbars(FALSE);
    EXPECT_EQ(pos(), 30);
}

// Each window has scrollbars of its own beside its rows and status line;
// closing a window destroys them and the window left takes the rows.
TEST_F(Scrollbars, EachWindowHasItsOwnAndClosingOneDestroysThem) {
    ASSERT_EQ(layout_split(0, FALSE, FALSE), OK);
    Window* top = first_window;
    Window* bottom = last_window;
    ASSERT_NE(top, bottom);
    HWND top_bar = (HWND)top->scrollbars[GX_SB_RIGHT].handle;
    HWND bottom_bar = (HWND)bottom->scrollbars[GX_SB_RIGHT].handle;
    ASSERT_NE(top_bar, nullptr);
    ASSERT_NE(bottom_bar, nullptr);
    EXPECT_NE(top_bar, bottom_bar);
    gx_sync_scrollbars(FALSE);
    RECT r;
    POINT origin = {0, 0};
    ClientToScreen(w16.frame, &origin);
    GetWindowRect(top_bar, &r);
    EXPECT_EQ(r.top - origin.y, top->win_row * 16);
    EXPECT_EQ(r.bottom - r.top, (top->height + 1) * 16);
    GetWindowRect(bottom_bar, &r);
    EXPECT_EQ(r.top - origin.y, bottom->win_row * 16);
    EXPECT_EQ(r.bottom - r.top, (bottom->height + 1) * 16);

    layout_close(FALSE, top);
    EXPECT_FALSE(IsWindow(top_bar));
    gx_sync_scrollbars(FALSE);
    GetWindowRect(bottom_bar, &r);
    EXPECT_EQ(r.top - origin.y, 0);
    EXPECT_EQ(r.bottom - r.top, 23 * 16);
}

TEST_F(Scrollbars, MovingTheScrollbarScrollsTheWindow) {
    scroll(SB_LINEDOWN);
    EXPECT_EQ(cur_window->top_line, 2);
    scroll(SB_PAGEDOWN);
    EXPECT_EQ(cur_window->top_line, 2 + 21);
    scroll(SB_THUMBTRACK, 50);
    EXPECT_EQ(cur_window->top_line, 51);
    EXPECT_EQ(gui.sb_being_dragged, GX_SB_RIGHT);
    scroll(SB_ENDSCROLL);
    EXPECT_EQ(gui.sb_being_dragged, GX_SB_NONE);
    scroll(SB_TOP);
    EXPECT_EQ(cur_window->top_line, 1);
    // The cursor stays inside the window; the window shows the new lines.
    scroll(SB_THUMBTRACK, 60);
    EXPECT_GE(cur_window->cursor.lnum, 61);
    tc_flush();
    EXPECT_EQ(row(0), "line 61");
}

TEST_F(Scrollbars, AtTheHitReturnPromptTheScrollbarDoesNotScroll) {
    nm_state.edit_state = MODE_HIT_RETURN;
    scroll(SB_THUMBTRACK, 40);
    scroll(SB_ENDSCROLL);
    EXPECT_EQ(cur_window->top_line, 1);
    nm_state.edit_state = MODE_NORMAL;
    gx_sync_scrollbars(FALSE);
    EXPECT_EQ(pos(), 0);  // back where the window is
}

TEST_F(Scrollbars, WithoutSideScrollbarsTheWindowIsNarrowerWithTheSameColumns) {
    RECT before, after;
    GetClientRect(w16.frame, &before);
    EXPECT_EQ(before.right, 80 * 8 + 16);
    opt_set_string_direct(-1, "guioptions", "g", TRUE);
    gx_choose_components();
    pump();
    GetClientRect(w16.frame, &after);
    EXPECT_EQ(after.right, 80 * 8);
    EXPECT_EQ(scr_grid.columns, 80);
    EXPECT_FALSE(IsWindowVisible(right()));

    opt_set_string_direct(-1, "guioptions", "lrb", TRUE);
    gx_choose_components();
    pump();
    GetClientRect(w16.frame, &after);
    EXPECT_EQ(after.right, 80 * 8 + 2 * 16);
    EXPECT_EQ(after.bottom, 24 * 16 + 16);
    EXPECT_EQ(scr_grid.columns, 80);
    EXPECT_EQ(scr_grid.rows, 24);
    EXPECT_TRUE(IsWindowVisible((HWND)gui.bottom_scrollbar.handle));
}

TEST_F(Scrollbars, ResizingRoundsToTheNearestRowAndCutsWholeCells) {
    int32_t base_w = gx_base_width();
    gx_resize(base_w + 80 * 8, 20 * 16 + 8);
    EXPECT_EQ(scr_grid.rows, 21);
    gx_resize(base_w + 80 * 8, 20 * 16 + 7);
    EXPECT_EQ(scr_grid.rows, 20);
    EXPECT_EQ(p_lines, 20);

    // The user drags the frame to a size of no whole cells: the window
    // keeps whole cells and the screen follows it.
    HostEvent ev{};
    ev.kind = HOST_EVENT_RESIZE;
    ev.window = w16.frame->id;
    ev.w = base_w + 60 * 8 + 5;
    ev.h = 18 * 16 + 11;
    inject(ev);
    pump();
    RECT client;
    GetClientRect(w16.frame, &client);
    EXPECT_EQ(client.right, base_w + 60 * 8);
    EXPECT_EQ(client.bottom, 18 * 16);
    EXPECT_EQ(scr_grid.columns, 60);
    EXPECT_EQ(scr_grid.rows, 18);
    EXPECT_EQ(p_columns, 60);
}

TEST_F(Scrollbars, ASizeThatComesDuringAScreenUpdateWaitsForItsEnd) {
    int32_t base_w = gx_base_width();
    scr_state.update_busy = TRUE;
    gx_resize(base_w + 50 * 8, 12 * 16);
    EXPECT_EQ(scr_grid.columns, 80);
    scr_state.update_busy = FALSE;
    pump();
    EXPECT_EQ(scr_grid.columns, 50);
    EXPECT_EQ(scr_grid.rows, 12);
}

TEST_F(Scrollbars, SettingLinesAndColumnsResizesTheWindow) {
    opt_set_by_name("lines", 30, nullptr);
    opt_set_by_name("columns", 100, nullptr);
    pump();
    RECT client;
    GetClientRect(w16.frame, &client);
    EXPECT_EQ(client.right, 100 * 8 + 16);
    EXPECT_EQ(client.bottom, 30 * 16);
    EXPECT_EQ(scr_grid.rows, 30);
    EXPECT_EQ(scr_grid.columns, 100);
    // Larger than the screen: the window fits the screen.
    opt_set_by_name("lines", 200, nullptr);
    pump();
    EXPECT_EQ(scr_grid.rows, (768 - 8 - 20) / 16);
}

// A drag of the thumb makes its value the top line and keeps it: the
// cursor comes into the view ('scrolloff' lines from its edges), so that
// the next command does not scroll back to it.
TEST_F(Scrollbars, ADraggedThumbLeavesItsTopLineWithTheCursorInView) {
    struct Case {
        const char* what;
        LineNr lines, cursor;
        int32_t so, value;
    } cases[] = {
        {"up from the end of a large file", 100000, 100000, 0, 49999},
        {"up with scrolloff", 100000, 100000, 5, 20000},
        {"down from the start", 100000, 1, 0, 70000},
        {"down with scrolloff", 100000, 1, 3, 123},
        {"to the top", 5000, 4000, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (LineNr i = 1; i <= c.lines; ++i) lines.push_back(std::to_string(i));
        set_text(lines);
        p_scrolloff = c.so;
        cur_window->cursor = {c.cursor, 0};
        scr_set_top_line(cur_window, c.cursor > 23 ? c.cursor - 22 : 1);
        scr_update(REDRAW_ALL_LINES);
        tc_flush();
        gx_sync_scrollbars(TRUE);
        scroll(SB_THUMBTRACK, c.value);
        scroll(SB_THUMBPOSITION, c.value);
        scroll(SB_ENDSCROLL);
        LineNr top = c.value + 1;
        EXPECT_EQ(cur_window->top_line, top) << c.what;
        LineNr margin = top == 1 ? 0 : c.so;
        EXPECT_GE(cur_window->cursor.lnum, top + margin) << c.what;
        EXPECT_LT(cur_window->cursor.lnum, top + 23 - c.so) << c.what;
        // What the main loop does before the next command.
        scr_scroll_to_cursor();
        scr_update(REDRAW_VALID);
        EXPECT_EQ(cur_window->top_line, top) << c.what;
        tc_flush();
        EXPECT_EQ(row(0), std::to_string(top)) << c.what;
    }
    p_scrolloff = 0;
}

// The window tells the host how it may be sized: at least 12 columns by 2
// rows, in whole cells over what is not text.
TEST_F(Scrollbars, TheWindowGivesItsSizeHints) {
    const HostWindow* hw = host_window(w16.frame->id);
    ASSERT_NE(hw, nullptr);
    EXPECT_EQ(hw->step_w, 8);
    EXPECT_EQ(hw->step_h, 16);
    EXPECT_EQ(hw->base_w, 16);  // the right scrollbar
    EXPECT_EQ(hw->base_h, 0);
    EXPECT_EQ(hw->min_w, 16 + 12 * 8);
    EXPECT_EQ(hw->min_h, 2 * 16);
    opt_set_string_direct(-1, "guioptions", "lrb", TRUE);
    gx_choose_components();
    pump();
    hw = host_window(w16.frame->id);
    EXPECT_EQ(hw->base_w, 2 * 16);
    EXPECT_EQ(hw->base_h, 16);
    EXPECT_EQ(hw->min_h, 16 + 2 * 16);
}

// A smaller window keeps its top line while the cursor stays in it; when
// the cursor would leave it, the cursor keeps its place relative to the
// height.
TEST_F(Scrollbars, AShrinkKeepsTheTopLineWhileTheCursorStaysInView) {
    struct Case {
        const char* what;
        LineNr top, cursor;
        int rows;
        LineNr want_top;
    } cases[] = {
        {"cursor on line 3", 1, 3, 12, 1},
        {"cursor near the bottom of the new height", 1, 10, 12, 1},
        {"cursor below the new height", 1, 20, 12, 0},
        {"scrolled, cursor in view", 30, 35, 8, 30},
    };
    int32_t base_w = gx_base_width();
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (int i = 1; i <= 100; ++i) lines.push_back("line " + std::to_string(i));
        set_text(lines);
        gx_resize(base_w + 80 * 8, 24 * 16);
        scr_set_top_line(cur_window, c.top);
        cur_window->cursor = {c.cursor, 0};
        scr_update(REDRAW_ALL_LINES);
        gx_resize(base_w + 80 * 8, c.rows * 16);
        scr_scroll_to_cursor();
        scr_update(REDRAW_VALID);
        EXPECT_EQ(cur_window->height, c.rows - 1) << c.what;
        if (c.want_top)
            EXPECT_EQ(cur_window->top_line, c.want_top) << c.what;
        else
            EXPECT_NE(cur_window->top_line, c.top) << c.what;
        EXPECT_LT(cur_window->cursor.lnum, cur_window->top_line + cur_window->height) << c.what;
    }
}

// ---- Keys ----

using Keys = Gui;

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += (char)b;
    return s;
}

TEST_F(Keys, KeyPressesBecomeInputBytes) {
    struct Case {
        const char* what;
        HostEvent ev;
        std::string input;
    } cases[] = {
        {"Ctrl-6", key('6', CTRL), bytes({30})},
        {"Ctrl-minus", key(VK_OEM_MINUS, CTRL), bytes({31})},
        {"Ctrl-a", key('A', CTRL), bytes({1})},
        {"a", key('A'), "a"},
        {"Shift-a", key('A', SHIFT), "A"},
        {"Up", key(VK_UP), bytes({0x9B, 'k', 'u'})},
        {"Shift-Up", key(VK_UP, SHIFT), bytes({0x9B, KEY_SUB_EXTRA, 0x04})},
        {"Ctrl-Up", key(VK_UP, CTRL), bytes({0x9B, KEY_SUB_MODIFIER, MOD_CTRL, 0x9B, 'k', 'u'})},
        {"F10", key(VK_F10), bytes({0x9B, 'k', ';'})},
        {"F12", key(VK_F1 + 11), bytes({0x9B, 'F', '2'})},
        {"F20", key(VK_F1 + 19), bytes({0x9B, 'F', 'A'})},
        {"End", key(VK_END), bytes({0x9B, '@', '7'})},
        {"Return", key(VK_RETURN), "\r"},
        {"Escape", key(VK_ESCAPE), "\x1b"},
        {"Shift-Tab", key(VK_TAB, SHIFT), bytes({0x9B, KEY_SUB_EXTRA, '5'})},
        {"Ctrl-Space", key(VK_SPACE, CTRL), bytes({0x9B, KEY_SUB_MODIFIER, MOD_CTRL, ' '})},
        {"keypad plus", key(VK_ADD), bytes({0x9B, 'K', '6'})},
        {"Alt-a", key('A', ALT), bytes({'a' | 0x80})},
        {"Alt-Shift-a", key('A', ALT | SHIFT), bytes({0x9B, KEY_SUB_MODIFIER, MOD_SHIFT, 'A' | 0x80})},
        {"Alt-Shift-9", key('9', ALT | SHIFT), bytes({'(' | 0x80})},
    };
    for (const Case& c : cases) {
        inject(c.ev);
        EXPECT_EQ(input(), c.input) << c.what;
    }
}

TEST_F(Keys, ADeadKeyCombinesWithALetterOrGivesItsAccent) {
    HostEvent accent = key(VK_OEM_7);
    accent.kind = HOST_EVENT_KEY_DOWN;
    accent.dead = '\xb4' & 0xFF;  // acute accent
    HostEvent up = accent;
    up.kind = HOST_EVENT_KEY_UP;
    inject(accent);
    inject(up);
    inject(key('E'));
    EXPECT_EQ(input(), bytes({0xE9}));
    inject(accent);
    inject(up);
    inject(key('1'));
    EXPECT_EQ(input(), bytes({0xB4, '1'}));
}

TEST_F(Keys, ControlCInterruptsAndDropsWhatWasTyped) {
    inject(key('A'));
    inject(key('B'));
    pump();
    inject(key('C', CTRL));
    EXPECT_EQ(input(), bytes({3}));
    EXPECT_TRUE(main_flags.interrupt_pending);
    main_flags.interrupt_pending = FALSE;
    inject(key('A'));
    inject(key(VK_CANCEL, CTRL));
    std::string in = input();
    EXPECT_EQ(in.substr(0, 1), bytes({3}));
    EXPECT_EQ(in.find('a'), std::string::npos);
    EXPECT_TRUE(main_flags.interrupt_pending);
}

TEST_F(Keys, TypingHidesThePointerWithMousehide) {
    p_mousehide = TRUE;
    inject(key('A'));
    pump();
    EXPECT_TRUE(w16.pointer_hidden);
    inject(mouse(HOST_EVENT_MOTION, 3, 3));
    pump();
    EXPECT_FALSE(w16.pointer_hidden);
    p_mousehide = FALSE;
}

// ---- Mouse ----

struct Mouse : Gui {
    void SetUp() override {
        Gui::SetUp();
        p_mousetime = 500;
    }
    // The mouse codes in the input: "button@row,col" each.
    static std::string events() {
        std::string in = input(), out;
        for (size_t i = 0; i + 5 < in.size() + 0 && (uint8_t)in[i] == 0x9B && (uint8_t)in[i + 1] == KEY_SUB_MOUSE; i += 6) {
            char b[32];
            snprintf(b, sizeof b, "%s%02x@%d,%d", out.empty() ? "" : " ", (uint8_t)in[i + 3], (uint8_t)in[i + 5] - 33,
                     (uint8_t)in[i + 4] - 33);
            out += b;
        }
        return out;
    }
    static void click(int row, int col, int16_t button = 0, int16_t mods = 0) {
        inject(mouse(HOST_EVENT_BUTTON_DOWN, row, col, button, mods));
        inject(mouse(HOST_EVENT_BUTTON_UP, row, col, button, mods));
    }
};

TEST_F(Mouse, LeftThenRightWithinMousetimeIsTheMiddleButton) {
    inject(mouse(HOST_EVENT_BUTTON_DOWN, 2, 5, 0));
    inject(mouse(HOST_EVENT_BUTTON_DOWN, 2, 5, 2));
    EXPECT_EQ(events(), "03@2,5 21@2,5");
}

TEST_F(Mouse, AFirstPressWaitsForTheReleaseOrAMove) {
    inject(mouse(HOST_EVENT_BUTTON_DOWN, 1, 1));
    EXPECT_EQ(events(), "");
    inject(mouse(HOST_EVENT_MOTION, 1, 4));
    // The held press, then a drag to the new cell; a drag in the same cell
    // is not sent.
    EXPECT_EQ(events(), "20@1,1 43@1,4");
    inject(mouse(HOST_EVENT_MOTION, 1, 4));
    inject(mouse(HOST_EVENT_BUTTON_UP, 1, 4));
    EXPECT_EQ(events(), "03@1,4");
}

TEST_F(Mouse, RepeatedClicksOnOneCellAreCountedUpToFour) {
    for (int i = 0; i < 5; ++i) click(3, 7);
    EXPECT_EQ(events(), "20@3,7 03@3,7 60@3,7 03@3,7 a0@3,7 03@3,7 e0@3,7 03@3,7 20@3,7 03@3,7");
    // A click elsewhere starts counting again; so does one after 'mousetime'.
    click(3, 8);
    EXPECT_EQ(events(), "20@3,8 03@3,8");
    p_mousetime = 0;
    click(3, 8);
    EXPECT_EQ(events(), "20@3,8 03@3,8");
}

TEST_F(Mouse, ModifiersAreAddedToTheButtonByte) {
    click(0, 0, 0, SHIFT | CTRL);
    EXPECT_EQ(events(), "34@0,0 17@0,0");
}

TEST_F(Mouse, WhereMouseIsOffTheEventIsNotPassedOn) {
    opt_set_string_direct(-1, "mouse", "i", TRUE);
    click(2, 2);
    EXPECT_EQ(events(), "");
    // The middle button always pastes.
    click(2, 2, 1);
    EXPECT_EQ(events(), "21@2,2");
    // In the command-line area while editing, the click does not count.
    opt_set_string_direct(-1, "mouse", "a", TRUE);
    click(23, 2);
    EXPECT_EQ(events(), "");
}

TEST_F(Mouse, TheExtraButtonsAreKeysOfTheirOwn) {
    gx_queue_mouse_event(GX_MOUSE_X1, 0, 0, FALSE, 0);
    gx_queue_mouse_event(GX_MOUSE_X2, 0, 0, FALSE, GX_MOUSE_CTRL);
    EXPECT_EQ(input(), bytes({0x9B, KEY_SUB_EXTRA, 'C', 0x9B, KEY_SUB_MODIFIER, MOD_CTRL, 0x9B, KEY_SUB_EXTRA, 'D'}));
}

// Each step of the wheel is a key: away from the user <MouseDown>, towards
// the user <MouseUp>, with the modifiers held; over a scrollbar too.
TEST_F(Mouse, TheWheelIsAKeyForEachStep) {
    struct Case {
        const char* what;
        int16_t button, mods;
        bool over_scrollbar;
        std::string input;
    } cases[] = {
        {"away", 0, 0, false, bytes({0x9B, KEY_SUB_EXTRA, 'C'})},
        {"towards", 1, 0, false, bytes({0x9B, KEY_SUB_EXTRA, 'D'})},
        {"towards with Shift", 1, SHIFT, false, bytes({0x9B, KEY_SUB_MODIFIER, MOD_SHIFT, 0x9B, KEY_SUB_EXTRA, 'D'})},
        {"away over the scrollbar", 0, 0, true, bytes({0x9B, KEY_SUB_EXTRA, 'C'})},
    };
    for (const Case& c : cases) {
        HostEvent ev = mouse(HOST_EVENT_WHEEL, 3, 5, c.button, c.mods);
        if (c.over_scrollbar) {
            RECT r;
            GetWindowRect((HWND)cur_window->scrollbars[GX_SB_RIGHT].handle, &r);
            ev.x = r.left + 4;
            ev.y = r.top + 40;
        }
        inject(ev);
        EXPECT_EQ(input(), c.input) << c.what;
    }
}

// ---- Dropped files ----

struct Drops : Gui {
    static void drop(std::vector<std::string> names, int16_t mods = 0) {
        HostEvent ev = mouse(HOST_EVENT_DROP_FILES, 2, 2, 0, mods);
        ev.files = (char**)malloc(sizeof(char*) * names.size());
        for (size_t i = 0; i < names.size(); ++i) ev.files[i] = strdup(names[i].c_str());
        ev.file_count = (int32_t)names.size();
        inject(ev);
        pump();
    }
    std::string cwd() {
        char buf[1024];
        return getcwd(buf, sizeof buf) ? buf : "";
    }
};

TEST_F(Drops, ADroppedDirectoryBecomesTheCurrentDirectory) {
    mkdir((dir + "/sub").c_str(), 0755);
    int16_t args_before = arglist_state.arg_count;
    drop({dir + "/sub"});
    EXPECT_EQ(cwd(), dir + "/sub");
    EXPECT_EQ(arglist_state.arg_count, args_before);
}

TEST_F(Drops, FilesWithShiftChangeToTheFirstFilesDirectory) {
    mkdir((dir + "/sub").c_str(), 0755);
    touch("sub/a.txt");
    touch("sub/b.txt");
    drop({dir + "/sub/a.txt", dir + "/sub/b.txt"}, SHIFT);
    EXPECT_EQ(cwd(), dir + "/sub");
    ASSERT_EQ(arglist_state.arg_count, 2);
    EXPECT_STREQ(arglist_state.arg_list[0], "a.txt");
    EXPECT_STREQ(arglist_state.arg_list[1], "b.txt");
}

TEST_F(Drops, FilesBecomeTheArgumentListRelativeToTheCurrentDirectory) {
    mkdir((dir + "/sub").c_str(), 0755);
    touch("sub/a.txt");
    drop({dir + "/sub/a.txt", "/etc/hostname"});
    EXPECT_EQ(cwd(), dir);
    ASSERT_EQ(arglist_state.arg_count, 2);
    EXPECT_STREQ(arglist_state.arg_list[0], "sub/a.txt");
    EXPECT_STREQ(arglist_state.arg_list[1], "/etc/hostname");
    // The unchanged, unnamed buffer gives way to the first file.
    EXPECT_STREQ(cur_buffer->name, "sub/a.txt");
}

TEST_F(Drops, AChangedBufferKeepsItsWindowAndTheFileGetsANewOne) {
    touch("a.txt");
    cur_buffer->changed = TRUE;
    Buffer* before = cur_buffer;
    Window* old = cur_window;
    drop({dir + "/a.txt"});
    ASSERT_EQ(arglist_state.arg_count, 1);
    ASSERT_NE(cur_window, old);
    EXPECT_EQ(old->buffer, before);
    EXPECT_TRUE(before->changed);
    EXPECT_STREQ(cur_buffer->name, "a.txt");
}

TEST_F(Drops, WithCtrlEachFileGetsAWindow) {
    touch("a.txt");
    touch("b.txt");
    touch("c.txt");
    // Each file's message ends in a hit-return prompt: Enter answers it.
    stuff_string("\r\r\r\r");
    drop({dir + "/a.txt", dir + "/b.txt", dir + "/c.txt"}, CTRL);
    input_flush(TRUE);
    ASSERT_EQ(arglist_state.arg_count, 3);
    std::vector<std::string> shown;
    for (Window* w = first_window; w; w = w->next) shown.push_back(w->buffer->name ? w->buffer->name : "");
    EXPECT_EQ(shown, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(cur_window, first_window);
}

TEST_F(Drops, OnTheCommandLineTheNamesAreTyped) {
    mkdir((dir + "/sub").c_str(), 0755);
    touch("a.txt");
    nm_state.edit_state = MODE_CMDLINE;
    drop({dir + "/a.txt", dir + "/sub"});
    EXPECT_EQ(input(), "a.txt sub/");
    EXPECT_EQ(cwd(), dir);
}

// ---- Colours and fonts ----

using Colours = Gui;

TEST_F(Colours, NamesHexValuesSystemColoursAndTheColourFile) {
    std::string runtime = std::string(KEZ_SOURCE_DIR) + "/runtime";
    setenv("KEZRUNTIME", runtime.c_str(), 1);
    struct Case {
        const char* name;
        GuiColor colour;
    } cases[] = {
        {"#ff0000", 255},
        {"#FF0000", 255},
        {"#00ff80", (GuiColor)RGB(0, 255, 0x80)},
        {"#ff00zz", GX_NO_COLOR},
        {"#ff00000", GX_NO_COLOR},  // not 7 characters: looked up as a name
        {"red", (GuiColor)RGB(255, 0, 0)},
        {"seagreen", (GuiColor)RGB(0x2E, 0x8B, 0x57)},
        {"LightGrey", (GuiColor)RGB(0xE0, 0xE0, 0xE0)},
        {"sys_window", (GuiColor)GetSysColor(COLOR_WINDOW)},
        {"AliceBlue", (GuiColor)RGB(240, 248, 255)},  // from rgb.txt
        {"alice blue", (GuiColor)RGB(240, 248, 255)},
        {"gray50", (GuiColor)RGB(127, 127, 127)},
        {"NoSuchColour", GX_NO_COLOR},
    };
    for (const Case& c : cases) EXPECT_EQ(w16_get_color(c.name), c.colour) << c.name;
    setenv("KEZRUNTIME", dir.c_str(), 1);
    EXPECT_EQ(w16_get_color("AliceBlue"), GX_NO_COLOR);
    unsetenv("KEZRUNTIME");
    EXPECT_STREQ(w16_color_text(RGB(0x12, 0xab, 0xff)), "#12abff");
    EXPECT_EQ(w16_lightness(RGB(255, 255, 255)), 255);
    EXPECT_EQ(w16_lightness(RGB(0, 0, 255)), 25);
}

TEST_F(Colours, TheNormalColoursAreMadeToDiffer) {
    gui.fg_color = gui.bg_color = RGB(9, 9, 9);
    gx_resolve_colors();
    EXPECT_EQ(gui.bg_color, (GuiColor)RGB(255, 255, 255));
    EXPECT_EQ(gui.fg_color, (GuiColor)RGB(9, 9, 9));
    gui.fg_color = gui.bg_color = RGB(255, 255, 255);
    gx_resolve_colors();
    EXPECT_EQ(gui.fg_color, (GuiColor)RGB(0, 0, 0));
}

using Fonts = Gui;

TEST_F(Fonts, FaceNamesSizesAndOptions) {
    LOGFONT lf;
    ASSERT_EQ(w16_get_logfont(&lf, "Courier_New:h10"), OK);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfHeight, -13);
    ASSERT_EQ(w16_get_logfont(&lf, "Courier::h10.5:w6:s:u:b:i"), OK);
    EXPECT_EQ(lf.lfHeight, -14);
    EXPECT_EQ(lf.lfWidth, 8);
    EXPECT_TRUE(lf.lfStrikeOut);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(w16_get_logfont(&lf, "Arial"), FAIL);  // proportional
    EXPECT_EQ(w16_get_logfont(&lf, "Nonesuch"), FAIL);
    EXPECT_EQ(w16_get_logfont(&lf, "Terminal"), OK);  // OEM character set
    EXPECT_EQ(w16_get_logfont(&lf, "Courier:q"), OK);
    EXPECT_EQ(last_message(), "Illegal char 'q' in font name \"Courier:q\"");
    EXPECT_EQ(w16_get_logfont(&lf, nullptr), OK);
    EXPECT_STREQ(lf.lfFaceName, "Fixedsys");
}

TEST_F(Fonts, TheFirstFontOfTheListThatLoadsIsUsed) {
    EXPECT_EQ(gx_load_font("Nonesuch,Courier:h9,Fixedsys"), OK);
    EXPECT_EQ(w16.font_height, -12);
    EXPECT_EQ(gx_load_font("Nonesuch"), FAIL);  // the current font stays
    EXPECT_EQ(gx_load_font(""), OK);
    // ":set guifont=" with a font that does not exist keeps the old value.
    opt_set_by_name("guifont", 0, "Courier");
    opt_set_by_name("guifont", 0, "Nonesuch");
    EXPECT_EQ(last_message(), "Cannot set font(s)");
    EXPECT_STREQ(p_guifont, "Courier");
}

TEST_F(Fonts, TheFontDialogsChoiceBecomesTheOptionsValue) {
    inject(key('C'));  // the first fixed-pitch face starting with "C"
    inject(key(VK_RETURN));
    opt_set_by_name("guifont", 0, "*");
    EXPECT_STREQ(p_guifont, "Courier:h9");
    // Cancelled: the value "*" stays, without an error.
    mp_history_clear();
    inject(key(VK_ESCAPE));
    opt_set_by_name("guifont", 0, "*");
    EXPECT_STREQ(p_guifont, "*");
    EXPECT_EQ(last_message(), "");
}

// ---- The clipboard ----

using Clipboard = Gui;

TEST_F(Clipboard, RegisterStarGoesToTheClipboardAndComesBack) {
    const char lines[] = "one\ntwo\n";
    reg_clip_store(MOTION_LINE, lines, (int32_t)strlen(lines));
    w16_clip_set();
    char* data;
    int32_t len;
    ASSERT_TRUE(host_headless.clip_get(nullptr, &data, &len));
    EXPECT_EQ(std::string(data, (size_t)len), "one\r\ntwo\r\n");
    free(data);
    ASSERT_TRUE(host_headless.clip_get(W16_CLIP_FORMAT_NAME, &data, &len));
    EXPECT_EQ(std::string(data, (size_t)len), "Lone\r\ntwo\r\n");
    free(data);

    // Another program's text: line-wise when it ends in a line break,
    // characters otherwise, also over several lines.
    struct Case {
        const char* text;
        int type;
        const char* back;
    } cases[] = {
        {"a\r\nb\r\n", MOTION_LINE, "a\r\nb\r\n"},
        {"a\r\nb\rc", MOTION_CHAR, "a\r\nb\rc"},
        {"xy", MOTION_CHAR, "xy"},
    };
    for (const Case& c : cases) {
        HostClipItem plain = {nullptr, c.text, (int32_t)strlen(c.text)};
        host_headless.clip_put(&plain, 1);
        w16_clip_request();
        char* back;
        int32_t back_len;
        EXPECT_EQ(reg_clip_text(&back, &back_len), c.type) << c.text;
        EXPECT_EQ(std::string(back, (size_t)back_len), c.back) << c.text;
        mem_free(back);
    }
}

// ---- Highlight groups ----

// The text area draws each occasion in its group's colours: an error
// message in ErrorMsg (White on Red), the Visual area in Visual (reverse,
// Grey as the text colour and the normal text colour as the background).
TEST_F(Gui, ErrorMessagesAndTheVisualAreaShowTheirGroupsColours) {
    hlg_reset();
    hlg_init_defaults(TRUE);
    hlg_gui_started();
    set_text({"abcdef"});
    cur_window->cursor = {1, 3};
    vis_state.active = TRUE;
    vis_state.kind = 'v';
    vis_state.anchor = {1, 1};
    scr_update(REDRAW_ALL_LINES);
    mp_state.append_messages = 0;   // the message starts on the command line
    mp_state.row = mp_state.command_row;
    mp_state.col = 0;
    mp_error("Boom");
    tc_flush();

    const GuiColor red = w16_get_color("Red"), white = w16_get_color("White"), grey = w16_get_color("Grey");
    HeadlessCell e = cell(23, 0);
    EXPECT_EQ(e.ch, 'B');
    EXPECT_EQ(e.fg, (uint32_t)white);
    EXPECT_EQ(e.bg, (uint32_t)red);
    // Reverse swaps the group's colours: the text in the normal text
    // colour on Grey.
    HeadlessCell v = cell(0, 2);
    EXPECT_EQ(v.ch, 'c');
    EXPECT_EQ(v.fg, (uint32_t)gui.fg_color);
    EXPECT_EQ(v.bg, (uint32_t)grey);
    HeadlessCell outside = cell(0, 5);
    EXPECT_EQ(outside.fg, (uint32_t)gui.fg_color);
    EXPECT_EQ(outside.bg, (uint32_t)gui.bg_color);

    // A group changed by ":highlight" draws in its new colours.
    hlg_command("ErrorMsg guibg=Blue", FALSE, FALSE);
    hlg_occasions_changed();
    mp_state.row = mp_state.command_row;
    mp_state.col = 0;
    mp_puts_attr("Again", hlg_attr('e'));
    tc_flush();
    EXPECT_EQ(cell(23, 0).bg, (uint32_t)w16_get_color("Blue"));
    hlg_reset();
}

// ---- Closing ----

TEST_F(Gui, ClosingTheWindowWithAModifiedBufferIsRefused) {
    cur_buffer->changed = TRUE;
    gx_add_to_input("\r", 1);  // for a prompt, should one come
    SendMessage(w16.frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(w16.frame));
    EXPECT_EQ(last_message(), "No write since last change for buffer \"No File\"");
    cur_buffer->changed = FALSE;
    EXPECT_EXIT(SendMessage(w16.frame, WM_CLOSE, 0, 0), ::testing::ExitedWithCode(0), "");
}

TEST_F(Gui, TheEndOfTheSessionExitsWithOne) {
    HostEvent ev{};
    ev.kind = HOST_EVENT_END_SESSION;
    inject(ev);
    EXPECT_EXIT(pump(), ::testing::ExitedWithCode(1), "");
}

// ---- The modeless selection ----

// With the mouse off in Normal mode, presses and drags select screen cells:
// inverted on the text area, copied into register "*" and onto the system
// clipboard on release.
struct Selection : Mouse {
    void SetUp() override {
        Mouse::SetUp();
        opt_set_string_direct(-1, "mouse", "", TRUE);
        set_text({"abc def", "second row   ", "third", "(((  x"});
        scr_update(REDRAW_ALL_LINES);
        pump();
    }
    void TearDown() override {
        sel_clear();
        Mouse::TearDown();
    }
    static void press(int r, int c, int16_t button = 0) { inject(mouse(HOST_EVENT_BUTTON_DOWN, r, c, button)); pump(); }
    static void move(int r, int c) { inject(mouse(HOST_EVENT_MOTION, r, c)); pump(); }
    static void up(int r, int c, int16_t button = 0) { inject(mouse(HOST_EVENT_BUTTON_UP, r, c, button)); pump(); }
    // The inverted cells of a row as '#', others '.'.
    static std::string inverted(int r, int width = 14) {
        std::string out;
        for (int c = 0; c < width; ++c) out += cell(r, c).inverted ? '#' : '.';
        return out;
    }
    static std::string clipboard() {
        char* data;
        int32_t len;
        if (!host_headless.clip_get(nullptr, &data, &len)) return "<none>";
        std::string t(data, (size_t)len);
        free(data);
        return t;
    }
    static std::string star() {
        char* t;
        int32_t n;
        if (reg_clip_text(&t, &n) < 0) return "<empty>";
        std::string out(t, (size_t)n);
        mem_free(t);
        return out;
    }
};

TEST_F(Selection, DraggingSelectsCellsAndTheReleaseCopiesThem) {
    press(0, 0);
    move(0, 4);
    // The cell under the pointer is included.
    EXPECT_EQ(inverted(0), "#####.........");
    EXPECT_EQ(clip_state.sel_phase, SEL_DRAGGING);
    up(0, 4);
    EXPECT_EQ(clip_state.sel_phase, SEL_MADE);
    EXPECT_EQ(clipboard(), "abc d");
    EXPECT_EQ(star(), "abc d");
    // Nothing went to the editor as keys.
    EXPECT_EQ(events(), "");

    // Across rows, past the end of a row's text: to the right edge, the
    // trailing spaces dropped, the pieces joined by newlines.
    p_mousetime = 0;   // not a double click
    press(0, 5);
    p_mousetime = 500;
    move(1, 2);
    EXPECT_EQ(inverted(0), ".....#########");   // the old selection is gone
    move(2, 30);
    EXPECT_EQ(inverted(0), ".....#########");
    EXPECT_EQ(inverted(2, 6), "######");
    up(2, 30);
    EXPECT_EQ(clipboard(), "ef\r\nsecond row\r\nthird\r\n");
}

TEST_F(Selection, APressAndReleaseOnOneCellSelectsNothing) {
    HostClipItem before = {nullptr, "kept", 4};
    host_headless.clip_put(&before, 1);
    press(1, 3);
    up(1, 3);
    EXPECT_EQ(clip_state.sel_phase, SEL_NONE);
    EXPECT_EQ(inverted(1), "..............");
    EXPECT_EQ(clipboard(), "kept");
}

TEST_F(Selection, DoubleAndTripleClicksSelectWordsAndRows) {
    struct Case {
        int row, col, clicks;
        const char* text;
    } cases[] = {
        {0, 5, 2, "def"},
        {3, 1, 2, "((("},
        {3, 3, 2, "  "},
        {1, 1, 3, "second row\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (int i = 0; i < c.clicks; ++i) {
            press(c.row, c.col);
            up(c.row, c.col);
        }
        EXPECT_EQ(clipboard(), c.text);
        inject(mouse(HOST_EVENT_BUTTON_DOWN, 10, 10 + c.row));   // a plain click between cases
        inject(mouse(HOST_EVENT_BUTTON_UP, 10, 10 + c.row));
        pump();
        p_mousetime = 0;
        pump();
        p_mousetime = 500;
    }
}

TEST_F(Selection, TheRightButtonMovesTheNearerEnd) {
    press(1, 2);
    move(1, 6);
    up(1, 6);
    EXPECT_EQ(clipboard(), "cond ");
    // After the end: the end moves.
    press(1, 8, 2);
    up(1, 8, 2);
    EXPECT_EQ(clipboard(), "cond ro");
    // Before the start: the start moves.
    press(1, 0, 2);
    up(1, 0, 2);
    EXPECT_EQ(clipboard(), "second ro");
    EXPECT_EQ(inverted(1), "#########.....");
}

TEST_F(Selection, RedrawingOneOfItsRowsRemovesTheSelection) {
    press(0, 0);
    move(1, 2);
    up(1, 2);
    EXPECT_EQ(clip_state.sel_phase, SEL_MADE);
    // Another row drawn: it stays.
    sel_clear_rows(3, 3);
    EXPECT_EQ(clip_state.sel_phase, SEL_MADE);
    sel_clear_rows(1, 1);
    EXPECT_EQ(clip_state.sel_phase, SEL_NONE);
    EXPECT_EQ(inverted(0), "..............");
    EXPECT_EQ(inverted(1), "..............");
}

TEST_F(Selection, ScrollingMovesItWithTheText) {
    press(2, 0);
    move(3, 1);
    up(3, 1);
    sel_scroll(1);
    EXPECT_EQ(clip_state.start.row, 1);
    EXPECT_EQ(clip_state.end.row, 2);
    EXPECT_EQ(clip_state.sel_phase, SEL_MADE);
    sel_scroll(3);
    EXPECT_EQ(clip_state.sel_phase, SEL_NONE);
}

TEST_F(Selection, RegisterStarReadsTheClipboardAndAYankWritesIt) {
    HostClipItem other = {nullptr, "from elsewhere", 14};
    host_headless.clip_put(&other, 1);
    reg_clip_fetch();
    EXPECT_EQ(star(), "from elsewhere");
    const char text[] = "mine\n";
    reg_clip_store(MOTION_LINE, text, 5);
    clip_hand_over();
    EXPECT_EQ(clipboard(), "mine\r\n");
}


}  // namespace
