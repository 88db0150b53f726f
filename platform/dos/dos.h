// The DOS file services and C run-time subset the editor uses, on the host's
// file system. A name is a host path: "/" separates its components, there are
// no drive letters, and names are matched exactly, with case, as the file
// system matches them.
#pragma once

#include <cstddef>
#include <cstdint>

#define DOS_ATTR_READONLY 0x01
#define DOS_ATTR_HIDDEN 0x02
#define DOS_ATTR_SYSTEM 0x04
#define DOS_ATTR_DIRECTORY 0x10
#define DOS_ATTR_ARCHIVE 0x20
// The DOS attribute bits of an attribute word; above them dos_get_attributes
// carries the host's permission bits (DOS_ATTR_HOST_MODE set), so that a file
// written anew and given the attributes of the file it replaces keeps the
// host's mode (a rewritten script stays executable).
#define DOS_ATTR_MASK 0xFF
#define DOS_ATTR_HOST_MODE 0x1000000
#define DOS_ATTR_MODE_SHIFT 8

#define DOS_PATH_MAX 1024

// The host path of a name (a copy): 0 when it does not fit in `len` bytes.
// Relative names stay relative to the current directory.
int dos_host_path(const char* name, char* out, size_t len);

// A folder (host form) outside which no file may be created, written,
// renamed, removed or have its attributes changed, and in which no program
// may be started: the fuzz targets run the editor on hostile input with
// their own folder as the only place it may change. Null lifts the limit.
void dos_set_sandbox(const char* host_dir);
int dos_sandbox_active();
// 1 when the host path may be changed: no sandbox, or its folder lies
// inside the sandbox. Otherwise 0 with errno EACCES.
int dos_sandbox_allows(const char* host_path);

// Ends the program with `status`, as DOS's terminate does: under Windows the
// task's display is given back first (the host's terminal restored, its
// screen dump written).
[[noreturn]] void dos_exit(int status);

// The current directory ("/home/me"); changing it.
int dos_getcwd(char* buf, size_t len);
int dos_chdir(const char* name);

// The absolute form of a name ("/dir/name"), "." and ".." resolved as text.
int dos_fullpath(const char* name, char* buf, size_t len);

// Attributes of a name with its host mode (see DOS_ATTR_MASK), or -1 when
// it does not exist. A name that is there but cannot be reached (a loop of
// symbolic links, a directory on the way that may not be searched) is a
// plain file: it exists, and opening it fails.
int dos_get_attributes(const char* name);
// The attributes a host file of this mode has; `tail` is the last component
// of its name (a name starting with a dot is hidden), or null.
int dos_attributes_of_mode(unsigned mode, const char* tail);
// Sets the read-only bit; the rest of the host mode is kept, or taken from
// the attribute word when it carries one.
int dos_set_attributes(const char* name, int attributes);
// The permission bits to create a file with that takes the place of one
// with these attributes: the host mode they carry, else 0666 (less the
// umask, as for any new file); -1 gives 0666 too.
int dos_create_mode(int attributes);

// Find-first/find-next over one directory with DOS wildcards ("*" any run,
// "?" one character; "*.*" matches every name).
struct DosFind {
    char pattern[DOS_PATH_MAX];
    char dir_host[DOS_PATH_MAX];
    void* dir;                  // host directory stream
    int attributes;             // wanted: directories are found only with DOS_ATTR_DIRECTORY
    char name[256];             // the name found
    int found_attributes;
};
int dos_find_first(const char* pattern, int attributes, DosFind* find);
int dos_find_next(DosFind* find);
void dos_find_close(DosFind* find);
int dos_wildcard_match(const char* pattern, const char* name);

// The environment: the host's; an unset KEZRUNTIME
// reads as the runtime directory of an installed program (PREFIX/share/kez
// beside PREFIX/bin), when the program is installed so.
const char* dos_getenv(const char* name);
// "NAME=value" sets a variable (the string becomes part of the
// environment); "NAME=" removes it.
int dos_putenv(char* assignment);

// The name of the machine and of the user the process runs as; 1 when
// known, else 0 (and an empty user name).
int dos_host_name(char* buf, size_t len);
int dos_user_name(char* buf, size_t len);

// Opening files by name (fopen modes).
void* dos_fopen(const char* name, const char* mode);
