// Terminal codes: the codes of the current terminal (the 't_' options),
// the built-in terminals they come from, the key codes recognised in typed
// input, the output buffer and the formatting of cursor-motion and colour
// codes, full-screen mode and the screen size.
#pragma once

#include "core/option_vars.h"
#include "core/types.h"

// The terminal codes are the values of the terminal-code options ("t_"
// names), `term_codes` indexed by the TC_ numbers of options/option_vars.h.
// Entry 0 is not used: the terminal name is 'term'. An empty string (or,
// before the options are initialised, null) means the terminal lacks the
// code. The option code owns the strings.

// The two-character names of the codes ("ce" for TC_ce); entry 0 is "".
extern const char* const tc_code_names[TC_COUNT];

// The value of code `index`, "" when the terminal lacks it.
const char* tc_code(int index);

// Stores `value` as terminal code `index` (an owned copy, through the option
// code, which owns the option strings). Tests may put their own store here.
extern void (*tc_code_store)(int index, const char* value);
// The store the editor starts with: the terminal-code options' own setter.
void tc_store_through_options(int index, const char* value);

// --- Terminals -----------------------------------------------------------

// TRUE for the names of the built-in GUI terminal ("builtin_gui" and "gui").
int tc_is_gui_term(const char* name);
// Selects the terminal `name` ("builtin_" ignored): its codes, key codes,
// the checks of the codes and the screen size. OK or FAIL.
int tc_select_terminal(const char* name);
// Sets 'term' to `name` ("win32" when empty) and selects that terminal.
void tc_init_term(const char* name);
// The index in the built-in table of the entry that names terminal `name`
// ("builtin_" ignored), or -1.
int tc_builtin_lookup(const char* name);
// Copies the codes of built-in terminal `name` into the codes that are still
// empty and its key codes into the key-code table where not present. OK, or
// FAIL when there is no such terminal.
int tc_load_builtin(const char* name);
// Checks the codes after a change: essential codes, pairs that only work
// together, and modes derived from others when missing.
void tc_test(int pairs);
// The names of the built-in terminals, in table order, ending with null.
extern const char* const tc_builtin_names[];

// --- Key codes -------------------------------------------------------------

// The key-code table: for each two-character key name the bytes the key
// sends. Kept sorted by the name's first and then second character.
void tc_add_code(const char* name, const char* string);  // "" deletes
int tc_find_code(const char* name);                      // index, or -1
void tc_remove_code(const char* name);
void tc_clear_codes();
// The code string of table entry `index` (null when out of range).
const char* tc_code_string(int index);
// The key whose code starts text (the first in table order), with the
// code's length in *length; 0 when no code starts there.
int tc_key_at(const char* text, int* length);
// Makes sure key `name` has a code: an existing one stays (unless force),
// else the current built-in terminal's code is added. In the GUI only the
// keys the GUI itself produces exist. OK, or FAIL with "No \"%s\" entry in
// termcap" (not reported while a file is sourced).
int tc_code_at(const char* name, int force);
// Recognises key codes in the first buflen bytes of buf, looking at the
// positions before max (all of them when max <= 0). The first code found is
// replaced in place by its key in stream form (0x80 and the two name
// bytes, after a modifier prefix where the code carries modifiers); buf has
// room for bufsize bytes. Returns the new length, 0 when no code was found,
// or -1 when more input is needed to decide.
int tc_match_codes(int max, char* buf, int buflen, int bufsize);
// The key part of ":set termcap".
void tc_list_codes();
// Shows one key code as the listing does.
void tc_show_code(int index);

// --- Typed input ---------------------------------------------------------

// The input buffer the GUI fills with typed bytes (256 bytes, grown when
// more bytes come at once: none is dropped, unless memory runs out, which
// gives "Out of memory!").
void tc_input_add(const char* bytes, int len);
// More than 249 bytes are waiting: the message loop leaves further messages
// in its queue.
int tc_input_full();
int tc_input_available();
// Takes up to max bytes; returns the count.
int tc_input_take(char* buf, int max);
void tc_input_discard();

// --- Output ----------------------------------------------------------------

#define TC_OUT_SIZE 2047

void tc_write_char(int c);
void tc_write_str(const char* s);
// len bytes in one piece: never split between two writes of the output
// (the UTF-8 of a character with its marks).
void tc_write_bytes(const char* s, int len);
// Hands the buffered output to the GUI's text area.
void tc_flush();
// Drops output not yet flushed.
void tc_discard_output();

// A code with its "%" escapes replaced by the two arguments: "%d" the
// current argument in decimal, "%i" adds 1 to both, "%+" and a character
// outputs that character plus the argument, "%%" a "%"; any other escape
// gives "OOPS". In a static buffer that the next call overwrites.
const char* tc_format_code(const char* code, int arg1, int arg2);
// Output cursor motion to (row, col), colours, line insertion and deletion,
// moving right and the scroll region, from the current codes.
void tc_goto(int row, int col);
void tc_fg_color(int n);
void tc_bg_color(int n);
void tc_insert_lines(int n);
void tc_delete_lines(int n);
void tc_cursor_right(int n);
void tc_set_scroll_region(int top, int bot);

void tc_cursor_on();
void tc_cursor_off();

#define TC_MODE_COOKED 0
#define TC_MODE_RAW 1

// Full-screen mode is on: the screen grid is what the user sees. Before it
// starts (and after it stops) messages go to the standard error stream.
extern int16_t full_screen_active;

// The screen cell of the last mouse event, set when a mouse code is decoded.
extern int16_t mouse_screen_row;
extern int16_t mouse_screen_col;

void tc_set_mode(int mode);
void tc_start_fullscreen();
void tc_stop_fullscreen();

// TRUE for the names of the built-in GUI terminal ("builtin_gui" and "gui").
int tc_is_gui_term(const char* name);

// --- Screen size -----------------------------------------------------------

// A new screen size (the GUI window was resized, 'lines' or 'columns' were
// set): the screen is cleared and rebuilt for it.
void tc_apply_size(int width, int height, int force_size);
// Keeps the size within the limits the editor needs.
void tc_check_size();
// Takes the size from the GUI; OK when it gave one.
int tc_query_size();
