// The buffer and window records and the globals that reach them.
// Fields are in the order the rest of the editor relies on; both records are
// allocated zero-filled.
#pragma once

#include "gui/scrollbar.h"
#include "storage/line_store.h"
#include "util/types.h"

#define BUF_RECOVERED 0x01
#define BUF_CHECK_READONLY 0x02
#define BUF_NEVER_LOADED 0x04
#define BUF_NOT_EDITED 0x08
#define BUF_NEW_FILE 0x10
#define BUF_NEW_FILE_WARNED 0x20
#define BUF_READ_ERROR 0x40
#define BUF_LINES_SPLIT 0x80  // lines of its file too long to keep were split on reading

struct Window;
struct UndoHeader;
struct UndoPool;

// Remembered cursor position of a buffer for one window.
struct BufferPosition {
    BufferPosition* next;
    BufferPosition* prev;
    Window* window;
    LineNr lnum;
    ColNr col;
};

struct Buffer {
    LineStore store;
    Buffer* next;
    Buffer* prev;
    int16_t changed;
    int16_t window_count;
    int16_t flags;                // BUF_ bits
    char* full_name;
    char* short_name;
    char* name;                   // points to short_name; not owned
    int16_t number;
    BufferPosition* positions;
    int32_t file_time;
    int32_t file_time_read;
    Pos named_marks[26];
    Pos visual_start;
    Pos visual_end;
    int16_t visual_mode;
    Pos last_left_pos;
    uint8_t keyword_chars[256];
    Pos change_start;
    Pos change_end;

    // undo history (storage/undo.h)
    UndoHeader* undo_newest;
    UndoHeader* undo_oldest;
    UndoHeader* undo_current;     // the step the next undo or redo works on
    int32_t undo_count;           // steps in the history
    int16_t undo_step_closed;     // the next change opens a new step
    char* undo_line;              // pool copy of the line for "U", or null
    LineNr undo_line_lnum;        // 0: no line kept
    ColNr undo_line_col;
    UndoPool* undo_pool;          // what the history is allocated from; null until used

    int16_t options_initialised;

    // buffer-local options
    int16_t p_autoindent;
    int16_t p_binary;
    int16_t p_endofline;
    int16_t p_expandtab;
    char* p_fileformat;
    char* p_formatoptions;
    int16_t p_infercase;
    char* p_iskeyword;
    int16_t p_lisp;
    int16_t p_modeline;
    char* p_matchpairs;
    char* p_nrformats;
    int16_t p_readonly;
    int32_t p_softtabstop;
    int16_t p_swapfile;
    int32_t p_shiftwidth;
    int32_t p_tabstop;
    int32_t p_textwidth;
    int16_t p_textmode;
    int32_t p_wrapmargin;

    int16_t start_fileformat;
    int16_t swap_allowed;
    int16_t readonly_warned;
    int16_t is_help;
};

#define JUMP_LIST_SIZE 50
#define TAG_STACK_SIZE 20

struct JumpEntry {
    Pos pos;
    int16_t buffer_number;
};

struct TagStackEntry {
    char* tag_name;
    Pos pos;                // where to return to
    int16_t buffer_number;
    int16_t match_index;
};

struct Window {
    Buffer* buffer;
    Window* prev;
    Window* next;
    Pos cursor;
    int16_t valid;                // CACHED_ bits
    Pos cached_cursor;
    int16_t cached_left_col;
    int16_t cursor_row;
    int16_t cursor_col;
    int16_t cursor_line_height;
    int16_t cursor_line_row;
    int16_t virtual_col;
    int16_t wanted_col;
    int16_t set_wanted_col;

    // Visual memory of the last screen update
    LineNr old_cursor_line;
    Pos old_visual_start;
    int16_t old_visual_mode;
    int16_t old_wanted_col;
    int16_t old_block_left;
    int16_t old_block_right;

    LineNr top_line;
    LineNr bottom_line;
    int16_t empty_rows;
    int16_t win_row;
    int16_t height;
    int16_t status_height;
    int16_t redraw_status;
    int16_t redraw_kind;
    LineNr redraw_from_line;  // first line changed since the last drawing (0: none)
    ColNr left_col;
    ColNr skip_col;
    int16_t rows_valid;
    LineNr* row_line;
    uint8_t* row_count;
    int16_t alt_number;
    int16_t arg_index;
    int16_t arg_index_invalid;

    // window-local options
    int16_t p_list;
    int16_t p_number;
    int16_t p_wrap;
    int32_t p_scroll;

    int16_t is_preview;
    Pos context_mark;
    Pos prev_context_mark;
    JumpEntry jumps[JUMP_LIST_SIZE];
    int16_t jump_count;
    int16_t jump_index;
    TagStackEntry tag_stack[TAG_STACK_SIZE];
    int16_t tag_stack_index;
    int16_t tag_stack_len;
    int16_t fraction;
    int16_t fraction_row;
    Scrollbar scrollbars[2];      // left, right
};

extern Buffer* cur_buffer;            // the current buffer: always cur_window->buffer
extern Window* cur_window;
extern Buffer* first_buffer;
extern Buffer* last_buffer;
extern Window* first_window;
extern Window* last_window;
extern Window* prev_window;
