// Reading files into buffers, the line-ending formats, the file messages
// shared with writing, short file names and file patterns.
#pragma once

#include "core/types.h"

struct Buffer;

// Line-ending formats: the values of 'fileformat' "unix", "dos" and "mac";
// selected in 'fileformats' by the letters 'x', 'd' and 'm'.
#define FF_UNKNOWN (-1)
#define FF_UNIX 0   // NL
#define FF_DOS 1    // CR NL
#define FF_MAC 2    // CR

// Flags of fio_read_file.
#define RD_NEW 1      // the buffer is loaded with this file (a fresh edit)
#define RD_FILTER 2   // the input is the output of a filter command
#define RD_STDIN 4    // read the standard input (handle 0)

// A count of lines that means "all of them".
#define LINES_ALL ((LineNr)2147483647)

// The most bytes read at once; an unfinished line that grows to this size
// is cut there.
#define READ_CHUNK_SIZE 32752

// Replaces every byte `from` in the n bytes at p by `to`, sixteen bytes
// looked at a time: a file with long runs of NUL bytes (a file with holes)
// costs no call per byte.
void fio_replace_byte(char* p, size_t n, char from, char to);

// Reads a file (or the standard input with RD_STDIN) into the current
// buffer after line `insert_after`, skipping `skip` lines and storing at
// most `count`.  `short_name` is the name for messages (null: `name`).
// Returns OK or FAIL.
int fio_read_file(const char* name, const char* short_name, LineNr insert_after, LineNr skip,
                  LineNr count, int flags);

// The format a buffer's options ask for ('binary' means Unix).
int ff_from_option(Buffer* buf);
// The format named first in 'fileformats' (Unix when it is empty).
int ff_default();
// Sets 'fileformat' and 'textmode' of the current buffer for `format`.
void ff_set(int format);

// The file message: the quoted name followed by `text`, cut at the front
// to fit, in `attr`.  While the buffers are loaded at startup the file
// messages are postponed: the last one becomes the kept message, which the
// main loop shows after its first redraw.
void fio_file_message(int attr, const char* text, const char* name, Buffer* buf);
int fio_message_postponed();
// The pieces of the file messages, built in io_buffer: the quoted name
// ("-stdin-" for null) starts it, the others append.
void fio_add_file_name(Buffer* buf, const char* name);
// The system's reason for a failed open, read, write, rename or delete
// (dos_last_error taken when it failed) after ": ", on Linux; nothing for 0.
void fio_add_reason(int error);
// The error message `text` with the system's reason after ": ".
void fio_error_reason(const char* text, int error);
void fio_add_eol();
// TRUE when something was appended (Unix, the system's own format, appends
// nothing).
int fio_add_format(int format);
void fio_add_lines(int space, LineNr lines, int64_t characters);

// Gives buffers short names relative to the current directory where their
// files lie below it (else the full name): the buffers whose short name is
// missing or not a full path, or every buffer with `force`.
void fio_shorten_names(int force);

// A regular expression (owned by the caller) that matches the file names
// the file pattern from `pattern` up to `end` matches; null when there is
// no memory or the braces do not balance (reported).
char* fio_pattern_to_regex(const char* pattern, const char* end);

// Checks every buffer's file for changes made outside the editor; with
// focus set the check comes from the window getting the focus.
void fio_check_outside_changes(int focus);
// Checks one buffer's file; 1 when the warning was given as an error.
int fio_check_buffer_time(Buffer* buf);

// --- Writing -----------------------------------------------------------------

// Writes lines first .. last of buf to the file `name` (a full name;
// `short_name` for messages).  append_mode: add to the end of the file;
// force: the "!" of the command; reset_modified: writing the whole buffer
// saves it; to_filter: the text goes to a filter command (no messages).
int fio_write_file(Buffer* buf, const char* name, const char* short_name, LineNr first, LineNr last,
                   int append_mode, int force, int reset_modified, int to_filter);
// Why buf may not overwrite its own file without "!" ('readonly', or lines
// split on reading); null when it may.
const char* fio_overwrite_refusal(const Buffer* buf, int force);
// ":write" and ":update": the checks before writing lines first .. last of
// the current buffer to `arg` (empty: the buffer's own file).
int fio_write_command(LineNr first, LineNr last, int force, int append_mode, const char* arg);
// The buffer has unsaved changes (its 'fileformat' changed counts too).
int buf_is_modified(Buffer* buf);

// A name for a file derived from `fname` (null or empty: the current
// directory) with the extension `ext`, fit for 8.3 names; owned, or null.
char* fio_make_name(const char* fname, const char* ext);
// The name of a backup or first version of `fname`: the name with `ext`
// added, or with 'shortname' the 8.3 name of fio_make_name; owned, or null.
char* fio_derived_name(const char* fname, const char* ext);
// The swap-file name of `fname` (null or empty: a buffer without a name,
// "No File") in the 'directory' entry `entry`, ending in `ext` (".swp", or
// ".sw?" as a pattern): ".NAME.swp" beside the file, the full path with "%"
// for "/" in another directory; with `short_form` the 8.3 name. Owned.
char* fio_swap_name(const char* fname, const char* entry, const char* ext, int short_form);
// `fname` placed in the 'directory' or 'backupdir' entry `entry`; owned.
char* fio_file_in_dir(const char* fname, const char* entry);
// Moves a file, copying it when it cannot be renamed; 0 or -1.
int fio_rename(const char* source, const char* target);
// Copies the bytes of source to target: a new file, or with into_existing
// the file already there, emptied and written in place (its links stay).
// The word for what failed ("" when a file could not be opened, *shown then
// names the file), or null when every byte arrived.
const char* fio_copy_file(const char* source, const char* target, int into_existing, const char** shown);
