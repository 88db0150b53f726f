// DOS file services on the host file system.
#include "platform/dos/dos.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Names are built in buffers of fixed size on the stack, never on the heap:
// these services run when memory may be exhausted, and must not fail (or
// throw) for want of it.  A name that does not fit fails like a bad name.

#include "platform/host/host.h"

namespace {

// A name being built, at most DOS_PATH_MAX - 1 bytes; `ok` turns false for
// good when something did not fit.
struct NameBuf {
    char s[DOS_PATH_MAX];
    size_t n = 0;
    bool ok = true;
    NameBuf() { s[0] = 0; }
    void add(const char* text, size_t len) {
        if (!ok || n + len >= sizeof s) {
            ok = false;
            return;
        }
        memcpy(s + n, text, len);
        n += len;
        s[n] = 0;
    }
    void add(const char* text) { add(text, strlen(text)); }
    void add(char c) { add(&c, 1); }
    char last() const { return n ? s[n - 1] : 0; }
};

}  // namespace

namespace {

char sandbox_root[DOS_PATH_MAX];

}  // namespace

void dos_set_sandbox(const char* host_dir) {
    sandbox_root[0] = 0;
    if (host_dir && !realpath(host_dir, sandbox_root)) sandbox_root[0] = 0;
}

int dos_sandbox_active() { return sandbox_root[0] != 0; }

int dos_sandbox_allows(const char* host_path) {
    if (!sandbox_root[0]) return 1;
    // The folder of the name, with every link and ".." resolved, must be
    // the sandbox or below it; the last component must be a plain name.
    char dir[DOS_PATH_MAX];
    snprintf(dir, sizeof dir, "%s", host_path);
    char* slash = strrchr(dir, '/');
    const char* base = slash ? slash + 1 : dir;
    char resolved[PATH_MAX];
    int ok = 0;
    if (*base && strcmp(base, ".") != 0 && strcmp(base, "..") != 0) {
        if (slash == dir) {
            ok = 0;  // a file in the root folder
        } else {
            if (slash) *slash = 0;
            if (realpath(slash ? dir : ".", resolved)) {
                size_t n = strlen(sandbox_root);
                ok = strncmp(resolved, sandbox_root, n) == 0 && (resolved[n] == 0 || resolved[n] == '/');
            }
        }
    }
    if (!ok) errno = EACCES;
    return ok;
}

int dos_host_path(const char* name, char* out, size_t len) {
    size_t n = strlen(name);
    if (n + 1 > len || n >= DOS_PATH_MAX) return 0;
    memcpy(out, name, n + 1);
    return 1;
}

int dos_getcwd(char* buf, size_t len) {
    char host[DOS_PATH_MAX];
    if (!getcwd(host, sizeof host) || strlen(host) + 1 > len) return 0;
    strcpy(buf, host);
    return 1;
}

int dos_chdir(const char* name) {
    if (name[0] == 0) return 1;
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host)) return 0;
    return chdir(host) == 0 ? 1 : 0;
}

int dos_fullpath(const char* name, char* buf, size_t len) {
    NameBuf path;
    if (name[0] != '/') {
        char cwd[DOS_PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        path.add(cwd);
        path.add('/');
    }
    path.add(name);
    if (!path.ok) return 0;
    // Resolve "." and ".." textually, as the run time's full-path function
    // does: the components kept are (start, length) pairs into `path`.
    size_t starts[256], lengths[256];
    int n = 0;
    size_t i = 0;
    while (i <= path.n) {
        const char* slash = strchr(path.s + i, '/');
        size_t j = slash ? (size_t)(slash - path.s) : path.n;
        size_t clen = j - i;
        const char* comp = path.s + i;
        if (clen == 0 || (clen == 1 && comp[0] == '.')) {
        } else if (clen == 2 && comp[0] == '.' && comp[1] == '.') {
            if (n > 0) --n;
        } else if (n < 256) {
            starts[n] = i;
            lengths[n++] = clen;
        } else {
            return 0;
        }
        i = j + 1;
    }
    NameBuf r;
    if (n == 0) r.add('/');
    for (int k = 0; k < n; ++k) {
        r.add('/');
        r.add(path.s + starts[k], lengths[k]);
    }
    if (!r.ok || r.n + 1 > len) return 0;
    memcpy(buf, r.s, r.n + 1);
    return 1;
}

int dos_get_attributes(const char* name) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host)) return -1;
    struct stat st;
    if (stat(host[0] ? host : ".", &st) != 0)
        return errno == ELOOP || errno == EACCES ? DOS_ATTR_ARCHIVE : -1;
    const char* tail = host;
    for (const char* s = host; *s; ++s)
        if (*s == '/' && s[1]) tail = s + 1;
    return dos_attributes_of_mode(st.st_mode, tail) | DOS_ATTR_HOST_MODE |
           (int)((st.st_mode & 07777) << DOS_ATTR_MODE_SHIFT);
}

int dos_attributes_of_mode(unsigned mode, const char* tail) {
    int a = S_ISDIR(mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!(mode & S_IWUSR)) a |= DOS_ATTR_READONLY;
    if (tail && tail[0] == '.' && strcmp(tail, ".") != 0 && strcmp(tail, "..") != 0 &&
        strcmp(tail, "./") != 0 && strcmp(tail, "../") != 0)
        a |= DOS_ATTR_HIDDEN;
    return a;
}

int dos_set_attributes(const char* name, int attributes) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host) || !dos_sandbox_allows(host)) return 0;
    struct stat st;
    if (stat(host, &st) != 0) return 0;
    mode_t mode = st.st_mode & 07777;
    if (attributes & DOS_ATTR_HOST_MODE) mode = (mode_t)((attributes >> DOS_ATTR_MODE_SHIFT) & 07777);
    if (attributes & DOS_ATTR_READONLY) mode &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    return chmod(host, mode) == 0 ? 1 : 0;
}

int dos_create_mode(int attributes) {
    if (attributes < 0 || !(attributes & DOS_ATTR_HOST_MODE)) return 0666;
    int mode = (attributes >> DOS_ATTR_MODE_SHIFT) & 0777;
    if (attributes & DOS_ATTR_READONLY) mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    return mode;
}

int dos_wildcard_match(const char* pattern, const char* name) {
    if (strcmp(pattern, "*.*") == 0) return 1;
    // Iterative "*" and "?" matching; case counts, as in the host's names.
    const char* p = pattern;
    const char* s = name;
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*s) {
        if (*p == '?') {
            ++p;
            ++s;
        } else if (*p == '*') {
            star = p++;
            retry = s;
        } else if (*p == *s) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            s = ++retry;
        } else {
            return 0;
        }
    }
    while (*p == '*') ++p;
    // "name.*" also matches a name without an extension, as on DOS.
    if (p[0] == '.' && p[1] == '*' && p[2] == 0) return 1;
    return *p == 0;
}

int dos_find_first(const char* pattern, int attributes, DosFind* find) {
    memset(find, 0, sizeof *find);
    const char* tail = pattern;
    for (const char* s = pattern; *s; ++s)
        if (*s == '/') tail = s + 1;
    NameBuf dir;
    dir.add(pattern, (size_t)(tail - pattern));
    if (dir.n == 0) dir.add('.');
    if (!dir.ok || !dos_host_path(dir.s, find->dir_host, sizeof find->dir_host)) return 0;
    if (find->dir_host[0] == 0) strcpy(find->dir_host, ".");
    snprintf(find->pattern, sizeof find->pattern, "%s", tail);
    find->attributes = attributes;
    find->dir = opendir(find->dir_host);
    if (!find->dir) return 0;
    return dos_find_next(find);
}

int dos_find_next(DosFind* find) {
    if (!find->dir) return 0;
    while (dirent* e = readdir((DIR*)find->dir)) {
        if (!dos_wildcard_match(find->pattern, e->d_name)) continue;
        NameBuf full;
        full.add(find->dir_host);
        full.add('/');
        full.add(e->d_name);
        struct stat st;
        if (!full.ok || stat(full.s, &st) != 0) continue;
        int a = dos_attributes_of_mode(st.st_mode, e->d_name);
        if ((a & DOS_ATTR_DIRECTORY) && !(find->attributes & DOS_ATTR_DIRECTORY)) continue;
        if ((a & DOS_ATTR_HIDDEN) && !(find->attributes & DOS_ATTR_HIDDEN)) continue;
        snprintf(find->name, sizeof find->name, "%s", e->d_name);
        find->found_attributes = a;
        return 1;
    }
    dos_find_close(find);
    return 0;
}

void dos_find_close(DosFind* find) {
    if (find->dir) closedir((DIR*)find->dir);
    find->dir = nullptr;
}

// An installed program lives in PREFIX/bin and its runtime files (help
// pages, colour names) in PREFIX/share/kez.  Where KEZRUNTIME is not set,
// the environment gives that directory, as the installation's start-up
// environment would, so that an installed (or moved) program finds its help
// without any variable set.  Null when the program is not installed so.
static const char* installed_runtime_dir() {
    static char dir[DOS_PATH_MAX];
    static int looked;
    if (looked) return dir[0] ? dir : nullptr;
    looked = 1;
    char exe[DOS_PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return nullptr;
    exe[n] = 0;
    char* slash = strrchr(exe, '/');
    if (!slash) return nullptr;
    *slash = 0;  // the program's directory
    slash = strrchr(exe, '/');
    if (!slash || strcmp(slash, "/bin") != 0) return nullptr;
    *slash = 0;  // the prefix
    char runtime[DOS_PATH_MAX];
    char help[DOS_PATH_MAX];
    struct stat st;
    if (snprintf(runtime, sizeof runtime, "%s/share/kez", exe) >= (int)sizeof runtime) return nullptr;
    if (snprintf(help, sizeof help, "%s/doc/help.txt", runtime) >= (int)sizeof help) return nullptr;
    if (stat(help, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    snprintf(dir, sizeof dir, "%s", runtime);
    return dir;
}

const char* dos_getenv(const char* name) {
    const char* v = getenv(name);
    if (!v && strcmp(name, "KEZRUNTIME") == 0) return installed_runtime_dir();
    return v;
}

int dos_putenv(char* assignment) {
    // As in DOS, assigning nothing removes the variable.
    const char* eq = strchr(assignment, '=');
    if (eq && eq[1] == 0) {
        char name[DOS_PATH_MAX];
        size_t len = (size_t)(eq - assignment);
        if (len >= sizeof name) return 0;
        memcpy(name, assignment, len);
        name[len] = 0;
        return unsetenv(name) == 0 ? 1 : 0;
    }
    return putenv(assignment) == 0 ? 1 : 0;
}

void* dos_fopen(const char* name, const char* mode) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host)) return nullptr;
    if (strpbrk(mode, "wa+") && !dos_sandbox_allows(host)) return nullptr;
    return fopen(host, mode);
}

void dos_exit(int status) {
    host_stop();
    exit(status);
}

int dos_host_name(char* buf, size_t len) {
    if (len == 0) return 0;
    char host[256];
    if (gethostname(host, sizeof host) != 0) return 0;
    host[sizeof host - 1] = 0;
    snprintf(buf, len, "%s", host);
    return 1;
}

int dos_user_name(char* buf, size_t len) {
    if (len == 0) return 0;
    buf[0] = 0;
    // The account the process runs as; the login name of the environment
    // when the password database does not know it.
    char room[4096];
    struct passwd pw;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, room, sizeof room, &found) == 0 && found && found->pw_name[0]) {
        snprintf(buf, len, "%s", found->pw_name);
        return 1;
    }
    for (const char* var : {"USER", "LOGNAME"}) {
        const char* v = getenv(var);
        if (v && *v) {
            snprintf(buf, len, "%s", v);
            return 1;
        }
    }
    return 0;
}
