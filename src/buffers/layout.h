// The window layout: the list of windows stacked on the screen, their
// heights and status lines, and the commands that change them.
#pragma once

#include "core/types.h"

struct Window;
struct Buffer;

// --- Windows ------------------------------------------------------------------

// A new window linked after `after` (first when null): zero-filled, with
// its row table and (in the GUI) its scrollbars. Null when out of memory.
Window* window_new(Window* after);
void window_init(Window* win);
// Unlinks and frees a window with its row table, tag names and scrollbars.
void window_delete(Window* win);
// Puts a window on an empty buffer: cursor and top line at the start.
void window_reset_empty(Window* win);

// --- Splitting and closing ----------------------------------------------------

// Splits the current window; size 0 is half of it. OK or FAIL ("Not enough
// room", the layout unchanged).
int layout_split(int32_t size, int redraw_now, int need_winheight);
// Opens up to count windows for "-o"; the number of windows obtained.
int layout_open_several(int count);
// Closes one window; its rows go to a neighbour.
void layout_close(int free_buffer, Window* win);
// Closes all windows but the current one.
void layout_only(int message, int force);
int layout_one_real_window();
// After lines of the current buffer were deleted: cursor and top line of
// the other windows on it (and the current one when asked) are kept within
// the buffer.
void layout_clamp_to_buffer(int include_current);

// --- Entering -------------------------------------------------------------------

void layout_enter(Window* win, int sync_undo);
void layout_enter_ext(Window* win, int sync_undo, int current_is_invalid);
// As the user's command to go to another window.
void layout_goto(Window* win);
// Enters the first window from the top showing buf; the window or null.
Window* layout_goto_buffer(Buffer* buf);

// --- Reordering -------------------------------------------------------------------

void layout_exchange(int32_t count);
void layout_rotate(int upwards, int32_t count);
void layout_move_below(Window* win, Window* target);

// --- Heights ----------------------------------------------------------------------

void layout_equalize(Window* next_current, int clear_screen);
void layout_set_height(int32_t height);
// The one primitive that changes a window's height, keeping the cursor on
// the same relative row.
void layout_window_height(Window* win, int height);
// Every window's first row from the heights above it; the first row below
// the last window.
int layout_recompute_rows();
// The rules of the window list, for the invariant checks: linked both ways
// from first_window to last_window, the current window one of them with
// the current buffer, no height below zero, a status line of one row or
// none, each window starting on the row after the one above.
bool layout_sound();
// The windows fill the screen down to the command-line area: their rows
// and 'cmdheight' add up to the screen's. (While messages scroll,
// mp_state.command_row follows them: it is not the place to compare with.)
bool layout_rows_sound();
// Moves the current window's status line by offset rows (down when >= 0).
void layout_drag_status(int32_t offset);
// The smallest number of screen rows the layout needs (at most the largest
// screen).
int layout_min_rows();
// Fits the windows to a new 'cmdheight' (the old value given); a command
// line that does not fit gives "Not enough room" and 'cmdheight' becomes
// what could be had.
void layout_cmdheight_changed(int32_t old);
// Fits the windows to a new number of screen rows.
void layout_rows_changed();
// Adds or removes the last window's status line for 'laststatus'.
void layout_update_last_status();
// After 'winheight' or 'winminheight' were set: lowers 'winminheight' until
// the current window can have 'winheight' lines.
void layout_check_minheight();
// The smallest number of screen rows the layout needs (at most the largest
// screen).
int layout_min_rows();

// --- One window per argument or buffer ------------------------------------------

void layout_open_per_argument(int32_t count, int force);
void layout_open_per_buffer(int32_t count, int all);

// --- CTRL-W ---------------------------------------------------------------------------

// The Normal-mode CTRL-W command: count as typed (0: none) and the key.
void ctrl_w_command(int32_t count, int key);
