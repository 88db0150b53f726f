// The Normal-mode command table: every key with its handler, its flags and
// the argument the handler gets.
#include "input/keycodes.h"
#include "modes/normal_private.h"

// Short names that keep each table row on one line; they are used only in the table below.
#define SEC NMF_SECOND
#define SECN NMF_SECOND_NOOP
#define KEEP NMF_KEEPREG
#define SSS NMF_STARTSEL_SHIFT
#define STS NMF_STOPSEL

// Each row maps a key to its handler, its flags and its arg. Keys can share a handler and differ
// by arg, or the handler can read cap->cmd_key, as nv_halfpage does for CTRL-D and CTRL-U. Row
// order matters only for a key listed twice: both build_index and the linear search in
// nm_find_command pick the earlier row.
static const NmCommand command_table[] = {
    // Scrolling and pages.
    {CTRL_D, nv_halfpage, 0, 0},
    {CTRL_U, nv_halfpage, 0, 0},
    {CTRL_F, nv_page, STS, FORWARD},
    {KEY_PAGEDOWN, nv_page, SSS | STS, FORWARD},
    {KEY_K_PAGEDOWN, nv_page, SSS | STS, FORWARD},
    {KEY_S_DOWN, nv_page, 0, FORWARD},
    {CTRL_B, nv_page, STS, BACKWARD},
    {KEY_PAGEUP, nv_page, SSS | STS, BACKWARD},
    {KEY_K_PAGEUP, nv_page, SSS | STS, BACKWARD},
    {KEY_S_UP, nv_page, 0, BACKWARD},
    {CTRL_E, nv_scroll_line, 0, TRUE},
    {CTRL_Y, nv_scroll_line, 0, FALSE},
    // The wheel turned away from the user (<MouseDown>) shows the lines
    // above, as CTRL-Y and Insert mode's wheel do.
    {KEY_MOUSEDOWN, nv_wheel, 0, FALSE},
    {KEY_MOUSEUP, nv_wheel, 0, TRUE},
    {'z', nv_zet, SECN, 0},

    // Command lines, help, files.
    {':', nv_colon, 0, 0},
    {'Q', nv_exmode, 0, 0},
    {KEY_HELP, nv_help, 0, 0},
    {key_function(1), nv_help, 0, 0},
    {key_extra_function(1), nv_help, 0, 0},
    {CTRL_L, nv_clear, 0, 0},
    {CTRL_G, nv_ctrlg, 0, 0},
    {CTRL_HAT, nv_hat, 0, 0},
    {'Z', nv_Zet, SECN, 0},
    {CTRL_RSB, nv_ident, 0, 0},
    {'K', nv_ident, 0, 0},
    {'*', nv_ident, 0, 0},
    {'#', nv_ident, 0, 0},
    {POUND, nv_ident, 0, 0},
    {CTRL_T, nv_tagpop, 0, 0},

    // Line motions.
    {'G', nv_goto, 0, TRUE},
    {'H', nv_scroll_hml, 0, 0},
    {'L', nv_scroll_hml, 0, 0},
    {'M', nv_scroll_hml, 0, 0},
    {'j', nv_down, 0, FALSE},
    {CTRL_J, nv_down, 0, FALSE},
    {CTRL_N, nv_down, STS, FALSE},
    {KEY_DOWN, nv_down, STS, FALSE},
    {'k', nv_up, 0, FALSE},
    {CTRL_P, nv_up, STS, FALSE},
    {KEY_UP, nv_up, STS, FALSE},
    {'+', nv_down, 0, TRUE},
    {CR, nv_down, 0, TRUE},
    {KEY_K_ENTER, nv_down, 0, TRUE},
    {'-', nv_up, 0, TRUE},
    {'_', nv_lineop, 0, 0},

    // Character motions.
    {'h', nv_left, 0, 0},
    {CTRL_H, nv_left, 0, 0},
    {KEY_BS, nv_left, 0, 0},
    {KEY_LEFT, nv_left, STS, 0},
    {'l', nv_right, 0, 0},
    {' ', nv_right, 0, 0},
    {KEY_RIGHT, nv_right, STS, 0},
    {'0', nv_beginline, 0, 0},
    {KEY_HOME, nv_home, STS, 0},
    {KEY_K_HOME, nv_home, SSS | STS, 0},
    {KEY_X_HOME, nv_home, SSS | STS, 0},
    {KEY_S_HOME, nv_home, 0, 0},
    {'^', nv_beginline, 0, 1},
    {'$', nv_dollar, 0, 0},
    {KEY_END, nv_end, STS, 0},
    {KEY_K_END, nv_end, SSS | STS, 0},
    {KEY_X_END, nv_end, SSS | STS, 0},
    {KEY_S_END, nv_end, 0, 0},
    {'|', nv_pipe, 0, 0},

    // Word motions.
    {'w', nv_wordcmd, 0, FALSE},
    {'W', nv_wordcmd, 0, TRUE},
    {'e', nv_wordcmd, 0, FALSE},
    {'E', nv_wordcmd, 0, TRUE},
    {KEY_S_RIGHT, nv_wordcmd, 0, FALSE},
    {'b', nv_bck_word, 0, FALSE},
    {'B', nv_bck_word, 0, TRUE},
    {KEY_S_LEFT, nv_bck_word, 0, FALSE},

    // Searches.
    {'/', nv_search, 0, 0},
    {'?', nv_search, 0, 0},
    {'n', nv_next, 0, 0},
    {'N', nv_next, 0, 1},
    {'f', nv_csearch, SEC, FALSE},
    {'F', nv_csearch, SEC, TRUE},
    {'t', nv_csearch, SEC, FALSE},
    {'T', nv_csearch, SEC, TRUE},
    {';', nv_csearch, 0, FALSE},
    {',', nv_csearch, 0, TRUE},
    {'[', nv_brackets, SEC, BACKWARD},
    {']', nv_brackets, SEC, FORWARD},
    {'%', nv_percent, 0, 0},
    {'(', nv_brace, 0, BACKWARD},
    {')', nv_brace, 0, FORWARD},
    {'{', nv_findpar, 0, BACKWARD},
    {'}', nv_findpar, 0, FORWARD},

    // Changes.
    {'.', nv_dot, KEEP, 0},
    {'u', nv_undo, 0, 0},
    {KEY_UNDO, nv_undo, 0, 0},
    {CTRL_R, nv_redo, 0, 0},
    {'U', nv_Undo, 0, 0},
    {'r', nv_replace, SECN, 0},
    {'J', nv_join, 0, 0},
    {'p', nv_put, 0, 0},
    {'P', nv_put, 0, 0},
    {CTRL_A, nv_addsub, 0, 0},
    {CTRL_X, nv_addsub, 0, 0},
    {'a', nv_edit, 0, 0},
    {'A', nv_edit, 0, 0},
    {'i', nv_edit, 0, 0},
    {'I', nv_edit, 0, 0},
    {KEY_INS, nv_edit, 0, 0},
    {KEY_PASTE, nv_paste, 0, 0},
    {'o', nv_open, 0, 0},
    {'O', nv_open, 0, 0},
    {'R', nv_Replace, 0, 0},
    {'~', nv_tilde, 0, 0},
    {'d', nv_operator, 0, 0},
    {'y', nv_operator, 0, 0},
    {'c', nv_operator, 0, 0},
    {'<', nv_operator, 0, 0},
    {'>', nv_operator, 0, 0},
    {'!', nv_operator, 0, 0},
    {'=', nv_operator, 0, 0},
    {'x', nv_abbrev, KEEP, 0},
    {'X', nv_abbrev, KEEP, 0},
    {'D', nv_abbrev, KEEP, 0},
    {'C', nv_abbrev, KEEP, 0},
    {'s', nv_abbrev, KEEP, 0},
    {'S', nv_abbrev, KEEP, 0},
    {'Y', nv_abbrev, KEEP, 0},
    {KEY_DEL, nv_abbrev, KEEP, 0},
    {'&', nv_optrans_amp, 0, 0},

    // Marks, jumps, registers.
    {'m', nv_mark, SECN, 0},
    {'\'', nv_gomark, SEC, 0},
    {'`', nv_gomark, SEC, 0},
    {CTRL_O, nv_ctrlo, 0, 0},
    {CTRL_I, nv_pcmark, 0, 0},
    {KEY_TAB, nv_pcmark, 0, 0},
    {'"', nv_regname, SECN | KEEP, 0},
    {'q', nv_record, 0, 0},
    {'@', nv_at, SECN, 0},

    // Modes and windows.
    {'v', nv_visual, 0, 0},
    {'V', nv_visual, 0, 0},
    {CTRL_V, nv_visual, 0, 0},
    {CTRL_Z, nv_suspend, 0, 0},
    {CTRL_W, nv_window, 0, 0},
    {'g', nv_g_cmd, SEC, 0},
    {KEY_SELECT, nv_select, 0, 0},
    {CTRL_BSL, nv_ctrlbsl, SEC, 0},
    {CTRL_C, nv_esc, 0, TRUE},
    {ESC, nv_esc, 0, FALSE},
    {KEY_IGNORE, nv_ignore, 0, 0},

    // The mouse and the scrollbars.
    {KEY_LEFTMOUSE, nv_mouse, 0, 0},
    {KEY_LEFTMOUSE_NM, nv_mouse, 0, 0},
    {KEY_LEFTDRAG, nv_mouse, 0, 0},
    {KEY_LEFTRELEASE, nv_mouse, 0, 0},
    {KEY_LEFTRELEASE_NM, nv_mouse, 0, 0},
    {KEY_MIDDLEMOUSE, nv_mouse, 0, 0},
    {KEY_MIDDLEDRAG, nv_mouse, 0, 0},
    {KEY_MIDDLERELEASE, nv_mouse, 0, 0},
    {KEY_RIGHTMOUSE, nv_mouse, 0, 0},
    {KEY_RIGHTDRAG, nv_mouse, 0, 0},
    {KEY_RIGHTRELEASE, nv_mouse, 0, 0},
    {KEY_VSCROLL, nv_scrollbar, 0, 0},
    {KEY_HSCROLL, nv_scrollbar, 0, 0},
};

// The row count comes from the array itself, so a new row needs no other change.
#define COMMAND_COUNT ((int)(sizeof command_table / sizeof command_table[0]))

// Entry index + 1 of every byte key; 0 for none. Special keys are searched.
static int16_t byte_index[256];
// Set by the first nm_find_command call. The byte index is built lazily on that first lookup
// rather than at start-up.
static int16_t index_built;

static void build_index() {
    // The loop runs from the last row to the first, so when a byte key appears twice the earlier
    // row is written last and wins, the same row the linear search would find. Storing index + 1
    // lets 0 mean "no entry"; row 0, for example, is stored as 1.
    for (int i = COMMAND_COUNT - 1; i >= 0; --i) {
        int key = command_table[i].key;
        if (key >= 0 && key < 256) byte_index[key] = (int16_t)(i + 1);
    }
    index_built = TRUE;
}

const NmCommand* nm_find_command(int key) {
    if (!index_built) build_index();
    // Keys 0 to 255 take a single array lookup, e.g. byte_index['z'] - 1 is the row of 'z'. A byte
    // with no row returns null without searching.
    if (key >= 0 && key < 256) return byte_index[key] ? &command_table[byte_index[key] - 1] : nullptr;
    // Special keys, and any key outside 0..255, are searched from the top in linear time. The key
    // is compared as int16_t, the type of the key field, so it is narrowed the same way the
    // table's own values were.
    for (int i = 0; i < COMMAND_COUNT; ++i)
        if (command_table[i].key == (int16_t)key) return &command_table[i];
    // Null means the key has no Normal-mode command.
    return nullptr;
}
