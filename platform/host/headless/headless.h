// The headless host's test interface: events injected as if the user made
// them, the keyboard's file descriptor, and what was drawn, rung and copied.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

// Character cells of every headless font.
#define HEADLESS_CELL_WIDTH 8
#define HEADLESS_CELL_HEIGHT 16

struct HeadlessCell {
    char ch;          // ' ' where nothing was drawn; 0 in the second cell of
                      // a wide character
    uint32_t fg, bg;  // colours it was drawn in
    int16_t inverted; // inverted an odd number of times since
    char text[8];     // a character drawn from UTF-8 text with its marks
                      // (NUL-padded; ch is its first byte), else empty
};

// The event comes before anything typed on the keyboard.
void headless_inject(const HostEvent* event);
// Reads the keyboard from `fd` (standard input at the start; -1: none) and
// forgets that the input had ended.
void headless_set_keyboard(int fd);

int32_t headless_bell_count();
// Times the whole text of a window was inverted (the visual bell).
int32_t headless_flash_count();

// The cell at (row, col) of a window's character grid; FALSE when the
// window drew no text there.
int headless_cell(int32_t window, int row, int col, HeadlessCell* cell);
// The screen dump's text: the grid of the text area (the first window that
// drew text, kept after the window is gone), one line per row, trailing
// blanks removed; a cell drawn from UTF-8 text gives its UTF-8, any other
// its byte of the Windows set. Writes at most size - 1 bytes and a NUL; gives the length.
int headless_screen_text(char* buf, int size);
int headless_write_screen_dump(const char* path);
// Writes the screen dump to `path` when the process ends (exit, or a fatal
// signal once the host runs); KEZ_SCREEN_DUMP asks for it at the start.
void headless_dump_at_exit(const char* path);

// Forgets grids, counters, the clipboard, the selection and injected
// events.
void headless_reset();
// The host has a selection besides the clipboard (as X11's PRIMARY) and
// keeps its text; off after a reset.
void headless_keep_selection(int on);
// The selection's text, as another program gets it: offered text is made
// first.
const char* headless_selection();
// How many times the text was given to the selection since the reset or
// headless_keep_selection.
int32_t headless_selection_puts();
