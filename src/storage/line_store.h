// The line store of a buffer: its lines in a tree of blocks of the block file.
//
// Block 0 of the block file is the swap-file header, block 1 the root
// pointer block; the leaves are data blocks holding the text of consecutive
// lines.  Every line is read through ml_get and changed only through
// ml_insert_line, ml_change_line and ml_remove_line.
#pragma once

#include "core/records.h"
#include "storage/block_layout.h"

struct BlockFile;
struct Buffer;
struct Block;

// A data block holds at most 8 pages: its offsets must fit in 15 bits.  The
// longest line (with its NUL) is what such a block holds.
#define DATA_MAX_PAGES 8
#define ML_MAX_LINE_BYTES (DATA_MAX_PAGES * 4096 - DATA_HEADER_SIZE - 2)

// Lines a buffer holds at the most: line numbers and the line counts of the
// blocks are 32-bit.  An insertion past it is refused with ML_FULL_MESSAGE.
#define ML_MAX_LINES (INT32_MAX - 1)
#define ML_FULL_MESSAGE "Too many lines: a buffer holds at most 2147483646"

// Actions of ml_find_block.
#define ML_FIND 1
#define ML_INSERT 2
#define ML_REMOVE 3
#define ML_FLUSH 4

// No line below it is marked; 0 when no line is marked.
extern LineNr first_marked_hint;

// Makes bf the block file of buf's store; it gets the buffer's swap file
// when it must release memory.
void ml_attach_block_file(Buffer* buf, BlockFile* bf);
// An empty line store with one empty line for the current buffer.
int ml_new_store();
// Closes a buffer's block file, deleting its swap file when asked.
void ml_discard(Buffer* buf, int delete_swap);
// Closes the line stores of all buffers.
void ml_discard_all(int delete_swap);

// The text of line lnum of buf; valid until the next line-store call for buf.
// With will_change the caller may change the bytes in place (not the length).
char* ml_get(Buffer* buf, LineNr lnum, int will_change);
// The same for the current buffer: line lnum, the text at a position, the
// cursor line, and the text from the cursor on.
char* ml_get_line(LineNr lnum);
// A run of consecutive lines that lie in one data block, for reading many
// lines at a time: the texts with their lengths (the NUL not counted).
#define LINE_RUN_MAX 512
struct LineRun {
    int count;
    const char* text[LINE_RUN_MAX];
    int32_t len[LINE_RUN_MAX];
    // All texts of the run, their NULs included, lie in these bytes.
    const char* bytes;
    int32_t byte_count;
};
// Fills `run` with the lines from lnum on that share lnum's data block, at
// most through line `last` and at most LINE_RUN_MAX of them; the texts are
// valid until the next line-store call for buf.  Returns the number of
// lines, 0 on failure (the error is given as by ml_get).
int ml_get_run(Buffer* buf, LineNr lnum, LineNr last, LineRun* run);
char* ml_get_pos(const Pos* pos);
char* ml_get_curline();
char* ml_get_cursor();

// Inserts a line after line lnum (0: before line 1) of the current buffer.
// len counts the NUL (0: computed).  for_reading: the line comes from a file
// being read in (its block needs no place in the swap file yet).
int ml_insert_line(LineNr lnum, const char* text, int32_t len, int for_reading);
// Inserts `count` lines one after another after line lnum, as that many
// ml_insert_line calls would (the same blocks result), the lines that fit
// into one block put there together.  len[i] counts the NUL, which text[i]
// need not have.  Returns the number of lines inserted: fewer on failure.
int ml_insert_lines(LineNr lnum, const char* const* text, const int32_t* len, int count,
                    int for_reading);
// Replaces line lnum of the current buffer.  With copy the text is copied;
// without it the line store takes the text over (also when it fails).
int ml_change_line(LineNr lnum, char* text, int copy);
// Removes line lnum of the current buffer; removing the only line leaves an
// empty buffer, with "--No lines in buffer--" kept for after the redraw when
// `message` is set.
int ml_remove_line(LineNr lnum, int message);
// Removes `count` lines from lnum on (fewer when the buffer ends first, or
// becomes empty): as many as one data block holds at a time.  The number
// of lines removed.
LineNr ml_remove_lines(LineNr lnum, LineNr count, int message);

// The `marked` flags of ":global".
void ml_mark_line(LineNr lnum);
LineNr ml_take_marked();
void ml_clear_marks();
// Takes the next marked line as ml_take_marked does, and the marked lines
// right after it, at most `max` lines in all; their number in *count.
LineNr ml_take_marked_run(LineNr* count, LineNr max);


// Writes the cached line back into its data block.
void ml_flush_cached(Buffer* buf);
// Finds the data block of a line and keeps it locked (ML_ actions; ML_FLUSH
// only returns the locked block to the block file).  Null on failure and
// for ML_FLUSH.
Block* ml_find_block(Buffer* buf, LineNr lnum, int action);
// Updates the header's `modified` byte and writes the header.
void ml_set_modified(Buffer* buf, int modified);
// Records the buffer's 'fileformat' in the header of its swap file.
void ml_header_set_format(Buffer* buf);
// Fills a new header block for the buffer.
void ml_header_fill(Buffer* buf, char* header);
// Puts the buffer's file name and the file's time into a header block (also
// into the buffer's file_time and file_time_read); the `modified` byte is
// left alone.
void ml_header_set_file(Buffer* buf, char* header);
// The buffer's file_time and file_time_read with their nanoseconds and the
// size, from the file `name` as it is now (all 0 when it cannot be
// examined, or `name` is null).
void ml_stamp_file(Buffer* buf, const char* name);
// Whether the file `name` is not as the buffer read or last wrote it: it
// cannot be examined, or its time (to the nanosecond) or size differs.
int ml_file_differs(const Buffer* buf, const char* name);
