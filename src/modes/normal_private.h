// What the files of Normal mode share: the command table, the handlers and
// small helpers for the cursor.
#pragma once

#include "core/types.h"
#include "modes/normal.h"
#include "util/ctrl_keys.h"

#define POUND 0xA3

// Flags of a command table entry.
#define NMF_SECOND 0x01         // a second key is always read
#define NMF_SECOND_NOOP 0x02    // a second key is read when no operator is pending
#define NMF_KEEPREG 0x04        // the register name stays for the next command
#define NMF_STARTSEL_SHIFT 0x10 // with 'keymodel' "startsel" the key with Shift starts a selection
#define NMF_STOPSEL 0x20        // with 'keymodel' "stopsel" the key without Shift ends Visual mode

typedef void (*NmHandler)(CommandArgs* cap);

struct NmCommand {
    int16_t key;
    NmHandler handler;
    int16_t flags;
    int16_t arg;                // handed to the handler as CommandArgs.arg
};

// The entry of a key, or null.
const NmCommand* nm_find_command(int key);

// --- Shared helpers -----------------------------------------------------------

LineNr nm_line_count();
// Clears the pending operator with a beep when the motion failed (FAIL).
void nm_motion_failed(CommandArgs* cap);
// The cursor moved to another line (vertical motion): cached rows are stale.
void nm_cursor_line_changed();
// Puts the cursor on a column of its line in Normal mode rules.
void nm_adjust_cursor(OperatorArgs* oap);
// The characterwise end of a motion in Visual mode with 'selection'
// "exclusive".
void nm_adjust_for_sel(CommandArgs* cap);
// The editor is in Visual mode with 'selection' "exclusive".
int nm_sel_exclusive();
// Edit a line with Insert mode: the least Insert mode returns on ESC.
int nm_edit(int command, int start_of_line, int32_t count);
// Starts an operator from a handler (x, D, ... are built this way).
void nm_stuff_op(CommandArgs* cap, const char* keys);

// --- Handlers, one per group -------------------------------------------------

// normal_motions.cpp
void nv_left(CommandArgs* cap);
void nv_right(CommandArgs* cap);
void nv_up(CommandArgs* cap);
void nv_down(CommandArgs* cap);
void nv_home(CommandArgs* cap);
void nv_end(CommandArgs* cap);
void nv_pipe(CommandArgs* cap);
void nv_beginline(CommandArgs* cap);
void nv_dollar(CommandArgs* cap);
void nv_lineop(CommandArgs* cap);
void nv_goto(CommandArgs* cap);
void nv_scroll_hml(CommandArgs* cap);
void nv_wordcmd(CommandArgs* cap);
void nv_bck_word(CommandArgs* cap);
void nv_csearch(CommandArgs* cap);
void nv_percent(CommandArgs* cap);
void nv_brace(CommandArgs* cap);
void nv_findpar(CommandArgs* cap);
void nv_brackets(CommandArgs* cap);
void nv_gomark(CommandArgs* cap);
void nv_pcmark(CommandArgs* cap);
void nv_search(CommandArgs* cap);
void nv_next(CommandArgs* cap);
// g motions, used by the g commands.
void nm_screen_line_motion(CommandArgs* cap, int down);
void nm_screen_row_position(CommandArgs* cap, int which);

// normal_commands.cpp
void nv_operator(CommandArgs* cap);
void nv_abbrev(CommandArgs* cap);
void nv_replace(CommandArgs* cap);
void nv_join(CommandArgs* cap);
void nv_tilde(CommandArgs* cap);
void nv_put(CommandArgs* cap);
void nv_paste(CommandArgs* cap);
void nv_addsub(CommandArgs* cap);
void nv_edit(CommandArgs* cap);
void nv_open(CommandArgs* cap);
void nv_Replace(CommandArgs* cap);
void nv_undo(CommandArgs* cap);
void nv_redo(CommandArgs* cap);
void nv_Undo(CommandArgs* cap);
void nv_dot(CommandArgs* cap);
void nv_mark(CommandArgs* cap);
void nv_regname(CommandArgs* cap);
void nv_record(CommandArgs* cap);
void nv_at(CommandArgs* cap);
void nv_colon(CommandArgs* cap);
void nv_exmode(CommandArgs* cap);
void nv_help(CommandArgs* cap);
void nv_clear(CommandArgs* cap);
void nv_ctrlg(CommandArgs* cap);
void nv_hat(CommandArgs* cap);
void nv_Zet(CommandArgs* cap);
void nv_ident(CommandArgs* cap);
void nv_tagpop(CommandArgs* cap);
void nv_optrans_amp(CommandArgs* cap);
void nv_suspend(CommandArgs* cap);
void nv_window(CommandArgs* cap);
void nv_ctrlo(CommandArgs* cap);
void nv_esc(CommandArgs* cap);
void nv_ctrlbsl(CommandArgs* cap);
void nv_ignore(CommandArgs* cap);
void nv_mouse(CommandArgs* cap);
void nv_scrollbar(CommandArgs* cap);
void nv_g_cmd(CommandArgs* cap);

// normal_scroll.cpp
void nv_scroll_line(CommandArgs* cap);
void nv_page(CommandArgs* cap);
void nv_halfpage(CommandArgs* cap);
void nv_zet(CommandArgs* cap);
void nv_wheel(CommandArgs* cap);

// normal_visual.cpp
void nv_visual(CommandArgs* cap);
void nv_select(CommandArgs* cap);
void nv_visual_corner(CommandArgs* cap);   // "o" and "O" in Visual mode
void nm_reselect(CommandArgs* cap, int select);   // "gv"
void nm_visual_shortcut(CommandArgs* cap, int key);  // x X D C s S Y in Visual mode

// g h, g H, g CTRL-H: Visual mode of the kind in its Select form.
void nv_select_mode_start(CommandArgs* cap, int kind);
// gd and gD.
void nm_goto_definition(CommandArgs* cap, int from_first_line);
