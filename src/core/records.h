// The buffer and window records and the globals that reach them.
// Fields are in the order the rest of the editor relies on; both records are
// allocated zero-filled.
#pragma once

#include "core/types.h"

#define BUF_RECOVERED 0x01
#define BUF_CHECK_READONLY 0x02
#define BUF_NEVER_LOADED 0x04
#define BUF_NOT_EDITED 0x08
#define BUF_NEW_FILE 0x10
#define BUF_NEW_FILE_WARNED 0x20
#define BUF_READ_ERROR 0x40
#define BUF_LINES_SPLIT 0x80  // lines of its file too long to keep were split on reading

struct Scrollbar;
struct Block;
struct BlockFile;

// ---- The line store of a buffer (storage/line_store.h works on it) ----

#define LS_EMPTY_BUFFER 1
#define LS_COPY_CHANGED 2
#define LS_BLOCK_CHANGED 4
#define LS_BLOCK_NEEDS_PLACE 8

// One pointer block on the way from the root to the locked data block.
struct PathEntry {
    int32_t block_number;       // the pointer block
    LineNr low;                 // first and last line below it
    LineNr high;
    int16_t index;              // its entry that leads on down
};

struct LineStore {
    LineNr line_count;          // an empty buffer has 1 (empty) line
    BlockFile* block_file;      // null: the buffer is not loaded
    int16_t flags;              // LS_ bits
    PathEntry* path;            // pointer blocks from the root to the locked data block
    int16_t path_top;           // entries of path in use
    int16_t path_size;          // entries of path allocated
    LineNr cached_lnum;         // 0: no cached line
    char* cached_line;          // the line being changed, a copy of its own
    Block* locked_block;        // the data block last worked on, kept in memory
    LineNr locked_first_line;   // the lines it holds
    LineNr locked_last_line;
    int16_t locked_uncounted;   // lines inserted (+) or removed (-) not yet counted in the path
};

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
    LineStore store;              // the lines: the block file and its tree
    Buffer* next;                 // the buffer list, in order of the numbers
    Buffer* prev;
    int16_t changed;              // modified since read or written ('modified')
    int16_t window_count;         // windows that show it (0: hidden or unloaded)
    int16_t flags;                // BUF_ bits
    char* full_name;              // the file's full name, or null
    char* short_name;             // the name relative to the current directory
    char* name;                   // points to short_name; not owned
    int16_t number;               // the buffer number, fixed for its life
    BufferPosition* positions;    // the last cursor position in each window
    int32_t file_time;            // the file's time when it was last read or written
    int32_t file_time_read;       // the file's time when it was read (the swap file's check)
    int32_t file_time_nsec;       // the nanoseconds of file_time
    int64_t file_size;            // the file's size at file_time
    int32_t file_time_read_nsec;  // the nanoseconds of file_time_read
    int64_t file_size_read;       // the file's size at file_time_read
    Pos named_marks[26];          // marks 'a' to 'z' (lnum 0: not set)
    Pos visual_start;             // the last Visual area, for "gv" and '< '>
    Pos visual_end;
    int16_t visual_mode;          // its kind: 'v', 'V' or CTRL-V
    Pos last_left_pos;            // the cursor when the buffer was last left (mark '"')
    uint8_t keyword_chars[256];   // the bytes 'iskeyword' makes keyword characters
    Pos change_start;             // the lines of the last change: marks '[ and ']
    Pos change_end;

    // undo history (storage/undo.h)
    UndoHeader* undo_newest;      // the newest step of the history
    UndoHeader* undo_oldest;      // the oldest step kept
    UndoHeader* undo_current;     // the step the next undo or redo works on
    int32_t undo_count;           // steps in the history
    int16_t undo_step_closed;     // the next change opens a new step
    char* undo_line;              // pool copy of the line for "U", or null
    LineNr undo_line_lnum;        // 0: no line kept
    ColNr undo_line_col;          // the cursor column of the line kept for "U"
    UndoPool* undo_pool;          // what the history is allocated from; null until used

    int16_t options_initialised;  // its local options were taken from another buffer once

    // buffer-local options, each the value of the option of that name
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

    int16_t start_fileformat;     // first letter of 'fileformat' when read (0: none); a change modifies
    int16_t swap_allowed;         // it may have a swap file ('swapfile' and 'updatecount')
    int16_t readonly_warned;      // the warning of changing a read-only file was given
    int16_t is_help;              // a help buffer
};

// The buffer differs from its file: its text changed, or its 'fileformat' is
// another than the one the file was read or written with (writing would
// change the file). A buffer that was never loaded has no format to compare
// with. Every floor that shows or checks the modified state reads it here.
inline int buffer_is_changed(const Buffer* buf) {
    if (buf->changed) return TRUE;
    int ff = buf->p_fileformat ? (uint8_t)buf->p_fileformat[0] : 0;
    return buf->start_fileformat != 0 && ff != buf->start_fileformat;
}

#define JUMP_LIST_SIZE 50
#define TAG_STACK_SIZE 20

struct JumpEntry {
    Pos pos;                // the position jumped from
    int16_t buffer_number;  // in this buffer
};

struct TagStackEntry {
    char* tag_name;         // the tag jumped to; owned
    Pos pos;                // where to return to
    int16_t buffer_number;  // in this buffer
    int16_t match_index;    // which of the tag's matches was taken
};

struct Window {
    Buffer* buffer;               // the buffer shown
    Window* prev;                 // the windows from top to bottom
    Window* next;
    Pos cursor;                   // the cursor in the buffer
    int16_t valid;                // CACHED_ bits: what of the cursor's screen place is known
    Pos cached_cursor;            // the cursor those bits speak of
    int16_t cached_left_col;      // and the left column
    int16_t cursor_row;           // the cursor's row in the window
    int16_t cursor_col;           // and column on the screen
    int16_t cursor_line_height;   // the rows of the cursor line
    int16_t cursor_line_row;      // the row where the cursor line starts
    int16_t virtual_col;          // the cursor's column in cells from the line start
    int16_t wanted_col;           // the column vertical moves try to keep
    int16_t set_wanted_col;       // the wanted column is taken from the cursor next

    // Visual memory of the last screen update
    LineNr old_cursor_line;       // the cursor line then
    Pos old_visual_start;         // the Visual start then
    int16_t old_visual_mode;      // the Visual mode then (0: none)
    int16_t old_wanted_col;       // the wanted column then (a block to the line end)
    int16_t old_block_left;       // the block's columns then
    int16_t old_block_right;

    LineNr top_line;              // the first line shown
    LineNr bottom_line;           // the line below the last one shown in full
    int16_t empty_rows;           // rows below the last line ("~" rows)
    int16_t win_row;              // the window's first screen row
    int16_t height;               // its rows without the status line
    int16_t status_height;        // 1 with a status line, else 0
    int16_t redraw_status;        // the status line is to be drawn again
    int16_t redraw_kind;          // REDRAW_ value wanted at the next update
    LineNr redraw_from_line;      // first line changed since the last drawing (0: none)
    ColNr left_col;               // the first column shown without 'wrap'
    ColNr skip_col;               // cells of the top line scrolled away with 'wrap'
    int16_t rows_valid;           // entries of row_line and row_count that are right
    LineNr* row_line;             // the line drawn in each window row, from the last update
    uint8_t* row_count;           // and how many rows it takes
    int16_t row_table_rows;       // entries row_line and row_count have
    int16_t alt_number;           // the alternate buffer's number (0: none)
    int16_t arg_index;            // the argument-list entry edited
    int16_t arg_index_invalid;    // the buffer is not that entry's file

    // window-local options, each the value of the option of that name
    int16_t p_list;
    int16_t p_number;
    int16_t p_wrap;
    int32_t p_scroll;

    int16_t is_preview;           // the preview window
    Pos context_mark;             // mark "''": where the last jump came from
    Pos prev_context_mark;        // the one before, for undoing a jump's mark
    JumpEntry jumps[JUMP_LIST_SIZE];  // the jump list, oldest first
    int16_t jump_count;           // entries of it in use
    int16_t jump_index;           // the entry CTRL-O and CTRL-I go from
    TagStackEntry tag_stack[TAG_STACK_SIZE];  // the tag jumps made in the window
    int16_t tag_stack_index;      // the next entry to use
    int16_t tag_stack_len;        // entries in use
    int16_t fraction;             // the cursor row as a part of the height (of 16384)
    int16_t fraction_row;         // the cursor row that fraction was taken at
    Scrollbar* scrollbars;        // [2]: left and right, in the window's own allocation
};

extern Buffer* cur_buffer;            // the current buffer: always cur_window->buffer
extern Window* cur_window;            // the window with the cursor
extern Buffer* first_buffer;          // the buffer list
extern Buffer* last_buffer;
extern Window* first_window;          // the windows, top to bottom
extern Window* last_window;
extern Window* prev_window;           // the window that was current before (CTRL-W p)
