// Mouse commands of Normal, Visual and the Insert modes, and the screen
// cell of the last mouse event.
#pragma once

#include "core/types.h"

struct OperatorArgs;

// What the mouse commands keep between mouse events.
struct MouseState {
    // The screen cell of the last mouse event, set when a mouse code is decoded.
    int16_t screen_row;
    int16_t screen_col;
    // What the last positioning hit: rows below the last buffer line, a
    // column beyond the end of its line.
    int16_t below_last_line;
    int16_t beyond_line_end;
    LineNr prev_top_line;         // the window's top line when the last press put the cursor into it
    Pos paste_start_pos;          // where the last middle-button paste started while Insert mode resumes
    // Rows below the window's text where the last press happened (0 in the
    // text, 1 on the status line).
    int16_t status_offset;
    int16_t prev_row = -1;        // the cell of the last positioning (-1 at start)
    int16_t prev_col = -1;
};

extern MouseState mouse_state;

// Flags of mouse_jump.
#define MJ_KEEP_WINDOW 0x01     // stay in the current window (a drag or release)
#define MJ_MAY_START_VISUAL 0x02
#define MJ_ONLY_IF_MOVED 0x04   // nothing when the cell did not change
#define MJ_SET_POSITION 0x08    // only remember the cell
#define MJ_MAY_STOP_VISUAL 0x10
// Results of mouse_jump.
#define MJ_OUTSIDE 1
#define MJ_IN_BUFFER 2
#define MJ_IN_STATUS_LINE 3
#define MJ_CURSOR_MOVED 0x100

// Handles one mouse key in Normal, Visual, Insert or Replace mode; oap is
// null in the Insert modes (direction -1, count 1). TRUE when the cursor
// moved.
int nm_mouse(OperatorArgs* oap, int key, int direction, int32_t count, int fix_indent);
// Puts the cursor at the cell of the last mouse event (MJ_ flags); sets
// *inclusive_out when given. An MJ_ result.
int mouse_jump(int flags, int16_t* inclusive_out);
// The class of a character for selecting words by double clicks.
int mouse_word_class(int c);
