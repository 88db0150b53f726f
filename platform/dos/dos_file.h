// File handles of the DOS run time: open, read, write, seek, close and
// duplicate by handle, plus removing, renaming, the modification time and
// temporary names.  Names are host paths (see dos.h); handles are small
// integers, -1 for none.
#pragma once

#include <cstddef>
#include <cstdint>

// Open modes, as the C run time of DOS numbers them.
#define DOS_O_RDONLY 0x0000
#define DOS_O_WRONLY 0x0001
#define DOS_O_RDWR 0x0002
#define DOS_O_APPEND 0x0008
#define DOS_O_CREAT 0x0100
#define DOS_O_TRUNC 0x0200
#define DOS_O_EXCL 0x0400
// Not of DOS: a symbolic link at the name is not followed, the open fails
// (swap files, which another user may have planted a link for).
#define DOS_O_NOFOLLOW 0x0800
#define DOS_O_TEXT 0x4000
#define DOS_O_BINARY 0x8000

#define DOS_SEEK_SET 0
#define DOS_SEEK_CUR 1
#define DOS_SEEK_END 2

// Opens a file; `mode` holds the permission bits used when it is created
// (0600 for a private file).  Returns the handle or -1.  As on DOS a
// directory cannot be opened, and the access is judged by the owner's
// permission bits alone (also when running as the superuser): an existing
// file without write permission (read-only) cannot be opened for writing,
// one without read permission cannot be opened for reading.
int dos_open(const char* name, int flags, int mode);
// Reads or writes up to n bytes; the count done, or -1 on an error.
int32_t dos_read(int handle, void* buf, uint32_t n);
int32_t dos_write(int handle, const void* buf, uint32_t n);
// Moves the file position; the new position, or -1.  Offsets and positions
// are 64-bit, as the host's are: a file or swap file may pass 2 and 4 GB.
int64_t dos_lseek(int handle, int64_t offset, int whence);
// Closes a handle: 0, or -1 on an error.  Closing a duplicated handle makes
// the system commit the file's data to the disk, as DOS does; a commit that
// fails is an error of the close.
int dos_close(int handle);
// Commits the file's data to the disk (DOS's commit-file call): 0 when all
// of it is there, -1 when the system could not write it.
int dos_commit(int handle);
// A second handle for the same open file, or -1.
int dos_dup(int handle);
// Makes handle `to` another handle of the file of `from` (closing what `to`
// had), as DOS's forced duplicate does; the handle stays open for started
// programs. 0 on success, -1 on failure.
int dos_force_dup(int from, int to);

// 1 when something has the name: a file, a directory, or a symbolic link
// even when it points nowhere; else 0.
int dos_name_taken(const char* name);

// Gives the file open as `to` the group of the file open as `from`, where
// the system allows it; where it does not, the group's permission bits of
// `to` become those of others, so that the group it has gets no more than
// anyone. 1 when the groups now agree, else 0.
int dos_copy_group(int from, int to);

// 0 on success, -1 on failure.
int dos_remove(const char* name);
int dos_rename(const char* from, const char* to);

// The modification time (seconds since 1970) of a file; 1 when the file
// could be examined, else 0.
int dos_stat_mtime(const char* name, int32_t* mtime);
// The same with the nanoseconds of the time and the file's size in bytes:
// what tells a file written again by another program within the same
// second. 1 when the file could be examined, else 0.
int dos_stat_stamp(const char* name, int32_t* mtime, int32_t* nsec, int64_t* size);

// What the run time's stat tells about a file: its size in bytes (64-bit,
// whatever the file's size), its modification time and its
// DOS attributes; `shared` is 1 when the name is a symbolic link or the file
// has more than one name (hard links), so that it must be written in place.
struct DosStat {
    int64_t size;
    int32_t mtime;
    int attributes;
    int shared;
};
// By name and by handle (handle 0 is the standard input); 1 when the file
// could be examined, else 0.
int dos_stat(const char* name, DosStat* st);
int dos_fstat(int handle, DosStat* st);

// Makes a new, empty file with a unique name in the temporary directory (the
// host directory named by TMP, else by TEMP, else /tmp) and gives its name
// as a host path ("/tmp/NAME"); 1 on success, else 0.
int dos_temp_name(char* buf, size_t len);

// The run time's number for the error of the last call that failed (errno),
// to be taken at once, and its text ("Permission denied", "No space left on
// device"); 0 gives "".
int dos_last_error();
const char* dos_error_text(int error);
