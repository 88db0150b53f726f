// Mouse commands of Normal, Visual and the Insert modes, and the screen
// cell of the last mouse event.
#pragma once

#include "core/types.h"

struct OperatorArgs;

// What the last positioning hit: rows below the last buffer line, a column
// beyond the end of its line.
extern int16_t mouse_below_last_line;
extern int16_t mouse_beyond_line_end;
// The top line of the window when the last press put the cursor into it.
extern LineNr mouse_prev_top_line;
// Where the last middle-button paste started while Insert mode resumes.
extern Pos paste_start_pos;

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
