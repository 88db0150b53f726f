// Operating-system services on the DOS layer.
#include "gui/os_services.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "display/message.h"
#include "display/termout.h"
#include "gui/gui_core.h"
#include "platform/dos/dos.h"
#include "storage/line_store.h"
#include "util/memory.h"

void os_init() {}

void os_slash_to_backslash(char* name) {
    for (; *name; ++name)
        if (*name == '/') *name = '\\';
}

// If dos_fullpath fails, buf still gets the name as given, with slashes turned into backslashes,
// and FAIL is returned. On success a directory gets a trailing backslash only when n + 1 < len
// leaves room for it and the NUL: with len 10 and n 8, bytes 8 and 9 are written.
int os_absolute_name(const char* name, char* buf, int len, int force) {
    if (!dos_fullpath(name, buf, (size_t)len)) {
        snprintf(buf, (size_t)len, "%s", name);
        os_slash_to_backslash(buf);
        return FAIL;
    }
    size_t n = strlen(buf);
    if (n > 0 && buf[n - 1] != '\\' && (int)n + 1 < len && os_is_dir(buf)) {
        buf[n] = '\\';
        buf[n + 1] = 0;
    }
    return OK;
}

// A drive letter, colon and separator are taken as absolute at once; any other name is absolute
// only when its full form is the same text, so "sub\x" (which expands) is not.
int os_is_absolute(const char* name) {
    if (isalpha((uint8_t)name[0]) && name[1] == ':' && (name[2] == '\\' || name[2] == '/')) return TRUE;
    char full[DOS_PATH_MAX];
    if (!dos_fullpath(name, full, sizeof full)) return FALSE;
    return strcmp(full, name) == 0;
}

int os_current_dir(char* buf, int len) { return dos_getcwd(buf, (size_t)len) ? OK : FAIL; }

// A leading drive letter switches the drive first; "C:" alone only changes the drive, while
// "C:dir" then changes directory on that drive.
int os_chdir(const char* name) {
    if (isalpha((uint8_t)name[0]) && name[1] == ':') {
        if (!dos_set_drive(name[0])) return FAIL;
        if (name[2] == 0) return OK;
    }
    return dos_chdir(name) ? OK : FAIL;
}

// A trailing separator is dropped unless it follows a drive colon: "dir\" is tested as "dir", but
// "C:\" stays whole. A negative attribute value means the name was not found.
int os_is_dir(const char* name) {
    std::string n = name;
    if (n.size() > 1 && (n.back() == '\\' || n.back() == '/') && n[n.size() - 2] != ':') n.pop_back();
    int a = dos_get_attributes(n.c_str());
    return a >= 0 && (a & DOS_ATTR_DIRECTORY) ? TRUE : FALSE;
}

int os_get_attributes(const char* name) { return dos_get_attributes(name); }

// The archive bit is set on every call, whatever perm holds.
int os_set_attributes(const char* name, int perm) {
    return dos_set_attributes(name, perm | DOS_ATTR_ARCHIVE) ? OK : FAIL;
}

// Attributes are cleared first so that a read-only file can still be removed. Returns -1 when no
// host path exists, otherwise the result of remove().
int os_remove(const char* name) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host)) return -1;
    dos_set_attributes(name, 0);
    return remove(host);
}

int os_rename(const char* from, const char* to) {
    char a[DOS_PATH_MAX], b[DOS_PATH_MAX];
    if (!dos_host_path(from, a, sizeof a) || !dos_host_path(to, b, sizeof b)) return -1;
    return rename(a, b);
}

int os_has_wildcard(const char* name) { return strpbrk(name, "?*$~") != nullptr; }

// The list grows 30 pointers at a time: old pointers are copied into the new block and the old
// block freed. Each entry is a new copy of name, so the list owns its strings.
static int add_name(const char* name, char*** list, int* count, int* room) {
    if (*count >= *room) {
        int new_room = *room + 30;
        char** n = (char**)mem_alloc_report(new_room * (int32_t)sizeof(char*));
        if (!n) return FAIL;
        if (*list) {
            memcpy(n, *list, sizeof(char*) * (size_t)*count);
            mem_free(*list);
        }
        *list = n;
        *room = new_room;
    }
    char* copy = text_save(name);
    if (!copy) return FAIL;
    (*list)[(*count)++] = copy;
    return OK;
}

// Flags as for path_expand_list: 1 directories wanted.
int os_expand_wildcards(const char* path, int flags, char*** list, int* count, int* room) {
    // Copy up to the first component holding a wildcard. A backslash is a
    // path separator, also before a wildcard: a DOS name cannot hold "*" or
    // "?", so there is nothing to escape.
    std::string p = path;
    // start ends up just past the last separator (or drive colon) before the first component
    // holding "*" or "?", and i at the separator after that component. For "src\*.c\x" that gives
    // dir "src\", comp "*.c", rest "\x".
    size_t start = 0, i = 0;
    bool wild = false;
    for (; i < p.size(); ++i) {
        if (p[i] == '/' || p[i] == '\\' || (i == 1 && p[i] == ':')) {
            if (wild) break;
            start = i + 1;
        } else if (p[i] == '*' || p[i] == '?') {
            wild = true;
        }
    }
    // A path with no "*" or "?" adds nothing and returns 0.
    if (!wild) return 0;
    size_t end = i;  // end of the wildcard component
    std::string dir = p.substr(0, start);
    std::string comp = p.substr(start, end - start);
    std::string rest = end < p.size() ? p.substr(end) : std::string();
    // A component ending in "*" without a "." also matches names with an extension.
    if (!comp.empty() && comp.back() == '*' && comp.find('.') == std::string::npos) comp += ".*";
    bool more = !rest.empty();
    DosFind f;
    std::vector<std::string> names;
    // Directories are found too when more components follow, since they must be descended into, or
    // when flag 1 asks for them.
    int attrs = DOS_ATTR_HIDDEN | ((more || (flags & 1)) ? DOS_ATTR_DIRECTORY : 0);
    if (dos_find_first((dir + comp).c_str(), attrs, &f)) {
        do {
            // "." and ".." are skipped and every name is lowercased before the names are sorted
            // without regard to case.
            if (!strcmp(f.name, ".") || !strcmp(f.name, "..")) continue;
            std::string n = f.name;
            for (char& c : n) c = (char)tolower((uint8_t)c);
            names.push_back(n);
        } while (dos_find_next(&f));
    }
    dos_find_close(&f);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    int added = 0;
    for (const std::string& n : names) {
        std::string full = dir + n + rest;
        // When the remaining components still hold a wildcard, each match is expanded again.
        // Otherwise a match is kept only if dir + name + rest exists, so a directory lacking rest
        // adds nothing.
        if (more && strpbrk(rest.c_str(), "*?")) {
            added += os_expand_wildcards(full.c_str(), flags, list, count, room);
        } else if (dos_get_attributes(full.c_str()) >= 0) {
            if (add_name(full.c_str(), list, count, room) == OK) ++added;
        }
    }
    // The count includes names added by the recursive calls.
    return added;
}

// The name is uppercased in a 64-byte copy, so anything past 63 characters is cut off. An unset
// KEZ falls back to HOME.
const char* os_getenv(const char* name) {
    char upper[64];
    snprintf(upper, sizeof upper, "%s", name);
    for (char* s = upper; *s; ++s) *s = (char)toupper((uint8_t)*s);
    const char* v = dos_getenv(upper);
    if (!v && strcmp(upper, "KEZ") == 0) v = dos_getenv("HOME");
    return v;
}

int os_program_path(char* buf, int len) {
    char host[DOS_PATH_MAX];
    // readlink() does not end the text with a NUL, so one byte is kept free for it and written
    // below.
    ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
    if (n <= 0) return FAIL;
    host[n] = 0;
    dos_from_host(host, buf, (size_t)len);
    return OK;
}

// Text from os_errmsg_collect() builds up here until os_errmsg_show() prints and empties it.
static std::string collected_errors;

void os_errmsg_collect(const char* text) { collected_errors += text; }

// Without a window to show them in, collected errors go to standard error.
void os_errmsg_show() {
    bool blank = true;
    for (char c : collected_errors)
        if (!isspace((uint8_t)c)) blank = false;
    // Text holding only white space is not printed, but it is cleared all the same.
    if (!blank) fputs(collected_errors.c_str(), stderr);
    collected_errors.clear();
}

// The pending stderr line is ended and flushed, memory lines are discarded and the GUI is stopped
// before the terminal output and stdout are flushed for exit().
void os_exit(int status) {
    mp_end_stderr_line();
    fflush(stderr);
    ml_discard_all(TRUE);
    gx_stop();
    tc_out_flush();
    fflush(stdout);
    exit(status);
}
