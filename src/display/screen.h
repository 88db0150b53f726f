// The screen grid and its update.
//
// The grid is a copy of what the screen shows: scr_grid.rows x
// scr_grid.columns cells, each a character byte and an attribute byte. One
// block holds (scr_grid.rows + 1) rows: a row's characters, its attributes,
// and its cell texts (CELL_TEXT_BYTES for each cell); the extra last row is
// the line-build row where a row's new contents are assembled.
//
// With 'encoding' "latin1" a character byte is a byte of the Windows
// character set and the cell texts are not used. With "utf-8" the screen's
// text is UTF-8: a cell below 0x80 is that ASCII character, a cell of
// CELL_TEXT shows its cell text (a character of more than one byte with
// the combining marks that share its cell), and the second cell of a wide
// character is CELL_WIDE_RIGHT, written and output only with the first. The row table screen_lines gives the
// start of each screen row inside the block; inserting and deleting screen
// lines rotates these pointers instead of copying text. A NUL character
// byte marks a cell that must be output again whatever it holds.
//
// Every change of the grid is also sent to the output (the terminal codes),
// cell by cell where cells differ; scrolling uses the terminal's line
// insertion and deletion.
#pragma once

#include "core/types.h"

struct Window;
struct Buffer;

// The most rows or columns a screen can have: both sizes are 16-bit.
#define SCREEN_SIZE_MAX 0x7FFF

#define CELL_TEXT 0xFF
#define CELL_WIDE_RIGHT 0xFE
#define CELL_TEXT_BYTES 8

// The screen's size, its grid and the output's state. The grid is owned
// and follows the size: it is not reset with the rest of the editor.
struct ScreenGrid {
    int16_t rows;
    int16_t columns;
    uint8_t* grid;        // the block; null while there is no grid
    uint8_t** lines;      // start of each screen row in the block
    uint8_t* build_row;   // the extra row after the screen rows
    // Output state: the terminal cursor as last sent (9999: unknown) and
    // the attribute switched on at the output (0: none).
    int16_t term_row;
    int16_t term_col;
    int16_t current_attr;
};
extern ScreenGrid scr_grid;

// The screen's requests and counts: redraws due, updates under way, the
// bells rung.
struct ScreenState {
    int16_t pending_redraw;
    int16_t cmdline_redraw_due;
    int16_t cmdline_clear_due;
    int16_t update_busy;
    int16_t change_end_col;
    int16_t insert_wait_message;
    // Bells rung (scr_beep), all kinds and the visual ones.
    int32_t beep_count;
    int32_t visual_beep_count;
    // While a substitute with confirmation asks about the match at the
    // cursor: the number of bytes from the cursor to show in the IncSearch
    // attribute (the match's length, at least 1). Set by the substitute
    // command; 0 when no match is being asked about.
    int16_t confirm_match_len;
    // Set by the first update of the screen: the introductory screen is
    // shown only then.
    int16_t updated_once;
};
extern ScreenState scr_state;
// Resets scr_state by value, as the editor starts (the unit tests start
// from it).
void scr_reset_state();

// Where the screen reads buffer lines. The line store's ml_get; tests of
// the drawing put lines of their own here.
extern char* (*scr_get_line)(Buffer* buf, LineNr lnum, int will_change);

// --- Redraw requests and updates -------------------------------------------

void scr_request_redraw(int kind);
void scr_request_redraw_all(int kind);
void scr_request_redraw_buffer(int kind);
void scr_redraw_current_buffer_now(int kind);
void scr_update(int kind);
void scr_update_window(Window* win);
void scr_update_cursor_line();
// The status lines marked for redrawing are drawn now, when drawing is possible.
void scr_redraw_status_lines();
// This window and all below it are drawn completely at the next update.
void scr_redraw_windows_from(Window* win);
int scr_can_redraw();
void scr_message_delay(int for_insert);
// Rows buffer line lnum takes in window win, at most the window's height
// (one with 'wrap' off or for an empty line).
int scr_line_rows(Window* win, LineNr lnum);

// --- The grid ---------------------------------------------------------------

int scr_valid(int do_alloc);
// (Re)allocate the grid for the current size; with keep, the old contents
// are carried over (bottom rows aligned). OK, or FAIL with no grid.
int scr_alloc(int keep);
// (Re)allocates a window's row table: a row for each screen row, and at
// least one for each of the window's rows.
int scr_alloc_row_table(Window* win);
void scr_clear();
// With "utf-8" a byte of 0x80 and above given to scr_putc is taken as the
// character of the Windows set it stands for; text given to scr_puts is
// UTF-8 (a byte that is not is taken the same way).
void scr_putc(int c, int row, int col, int attr);
void scr_puts(const char* text, int row, int col, int attr);

// Writes the character at text at (row, col) (nothing off the screen) and
// gives the bytes it takes, its cells in *cells. With "utf-8" that is a
// code point and its marks, in one cell or two for a wide character (which
// shows ">" in the last column when it does not fit before the right
// edge), or a byte that starts no UTF-8, taken as scr_putc takes it;
// otherwise one byte.
int scr_put_text_char(const char* text, int row, int col, int attr, int* cells);
// The cell text of a CELL_TEXT cell of the line-build row, to be filled:
// the character's UTF-8 and marks, at most CELL_TEXT_BYTES. Returns the
// cell's character byte to store (CELL_TEXT, or the byte itself for a
// single ASCII character). A lone combining mark gets a space before it.
int scr_make_cell_text(const char* text, int len, uint8_t* out);
// Fill rows start_row up to (not including) end_row, columns start_col up to
// (not including) end_col: first_char in start_col, other_char in the rest.
void scr_fill(int start_row, int end_row, int start_col, int end_col, int first_char,
              int other_char, int attr);
// Scroll the screen rows offset+row up to (not including) offset+end down
// (insert) or up (delete) by count; the rows that come free are blank.
// FAIL when the terminal cannot do it (the caller then redraws); deletion
// with force ignores the 'ttyscroll' limit.
int scr_insert_lines(int offset, int row, int count, int end);
int scr_delete_lines(int offset, int row, int count, int end, int force);
// Scroll part of one window: the window's rows from `row` down; with
// invalidate the window's row table is emptied, with may_clear the screen
// may be cleared instead when few rows would remain. OK or FAIL.
int scr_win_insert_lines(Window* win, int row, int count, int invalidate, int may_clear);
int scr_win_delete_lines(Window* win, int row, int count, int invalidate, int may_clear);

// --- Output -----------------------------------------------------------------

void scr_goto(int row, int col);
// Forget where the terminal cursor is: the next move is absolute.
void scr_forget_cursor();
void scr_start_attr(int attr);
void scr_stop_attr();
void scr_cursor_on();
void scr_cursor_off();
// Put the terminal cursor where the current window's cursor is shown.
void scr_set_cursor();
// Ring the bell: the visual bell when visual is set, else the audible one.
void scr_beep(int visual);

// --- The command-line area and the introductory screen ----------------------

void scr_mode_message();
void scr_show_recording(int force);
void scr_intro();
void scr_intro_command();

// --- Mouse positions --------------------------------------------------------

// Results of scr_position_to_text: where a screen cell lies, and flags.
#define SCR_POS_TEXT 0           // in the text rows of a window
#define SCR_POS_STATUS_LINE 1    // on a window's status line
#define SCR_POS_BELOW 2          // below the last window
#define SCR_POS_OUTSIDE 3        // in another window than the allowed one
#define SCR_POS_KIND 0x0F
#define SCR_POS_BEYOND_END 0x10  // the column lies beyond the end of the line
#define SCR_POS_EMPTY_LINE 0x20  // the line is empty
#define SCR_POS_BELOW_LAST_LINE 0x40  // a row below the buffer's last line
// On entry pos holds a screen row (lnum) and column (col) and *window_out
// is null, or the only window allowed. On return *window_out is the window
// and pos the buffer position (for SCR_POS_TEXT).
int scr_position_to_text(Pos* pos, Window** window_out);

// --- The cursor position cache (the screen position of the cursor) ---------

#define CACHED_ROW 0x01
#define CACHED_COL 0x02
#define CACHED_VIRTUAL_COL 0x04
#define CACHED_LINE_HEIGHT 0x08
#define CACHED_LINE_ROW 0x10
#define CACHED_BOTTOM 0x20
#define CACHED_BOTTOM_EST 0x40

void scr_scroll_to_cursor();
void scr_note_cursor_moved(Window* win);
void scr_note_change_at_cursor();
void scr_note_change_above_cursor();
void scr_set_top_line(Window* win, LineNr lnum);
void scr_forget_bottom_line();
void scr_forget_bottom_line_of(Window* win);
void scr_estimate_bottom_line();
void scr_ensure_bottom_line();
int scr_cursor_valid();
void scr_ensure_cursor();
void scr_compute_cursor_rows(int do_bottom_line);
void scr_ensure_virtual_col(Window* win);
void scr_compute_cursor_columns(int may_scroll);
void scr_ensure_cursor_line_height();
int scr_cursor_line_shown();

// --- Reading the grid -------------------------------------------------------

// A row's character bytes and attribute bytes (null for a row outside the
// grid), and a row's characters as a string of scr_grid.columns bytes, cells
// to be output again shown as spaces (valid until the next call); with
// "utf-8" the row's UTF-8 text.
uint8_t* scr_row_chars(int row);
uint8_t* scr_row_attrs(int row);
const char* scr_row_text(int row);
// The UTF-8 of a CELL_TEXT cell (NUL-padded CELL_TEXT_BYTES, not
// NUL-terminated when it fills them) of a row of the grid or (row -1) the
// line-build row.
uint8_t* scr_cell_text(int row, int col);
// The bytes of a cell text.
int scr_cell_text_len(const uint8_t* text);
