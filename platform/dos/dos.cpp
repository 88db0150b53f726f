// DOS file services on the host file system.
#include "platform/dos/dos.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Names are built in buffers of fixed size on the stack, never on the heap:
// these services run when memory may be exhausted, and must not fail (or
// throw) for want of it.  A name that does not fit fails like a bad name.

#include "platform/host/host.h"

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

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

bool exists(const char* p) {
    struct stat st;
    return lstat(p, &st) == 0;
}

// The names of the directory last searched, kept while the directory is
// unchanged: a run of lookups in one large directory reads it once, not once
// a name. The names lie one after the other in one block from malloc; an
// open-addressing table of their offsets is hashed on the lower-case form.
// When memory is short there is simply no cache and the directory is read.
struct DirNames {
    char dir[DOS_PATH_MAX];
    dev_t dev;
    ino_t ino;
    struct timespec mtime;
    bool valid;
    char* text;        // the names, each NUL-terminated
    size_t text_len, text_room;
    uint32_t* slots;   // offset + 1 into text, 0 for an empty slot
    size_t slot_count; // a power of two
    size_t used;
};

DirNames dir_cache;

uint32_t name_hash(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s; ++s) h = (h ^ (uint8_t)tolower((unsigned char)*s)) * 16777619u;
    return h;
}

void dir_cache_drop() {
    free(dir_cache.text);
    free(dir_cache.slots);
    dir_cache.text = nullptr;
    dir_cache.slots = nullptr;
    dir_cache.text_len = dir_cache.text_room = dir_cache.slot_count = dir_cache.used = 0;
    dir_cache.valid = false;
}

// Adds one name; the first of names equal without regard to case wins.
bool dir_cache_add(const char* name) {
    DirNames& c = dir_cache;
    if ((c.used + 1) * 2 > c.slot_count) {
        size_t count = c.slot_count ? c.slot_count * 2 : 256;
        uint32_t* slots = (uint32_t*)calloc(count, sizeof *slots);
        if (!slots) return false;
        for (size_t i = 0; i < c.slot_count; ++i) {
            if (!c.slots[i]) continue;
            size_t j = name_hash(c.text + c.slots[i] - 1) & (count - 1);
            while (slots[j]) j = (j + 1) & (count - 1);
            slots[j] = c.slots[i];
        }
        free(c.slots);
        c.slots = slots;
        c.slot_count = count;
    }
    size_t len = strlen(name) + 1;
    if (c.text_len + len > c.text_room) {
        size_t room = c.text_room ? c.text_room * 2 : 8192;
        while (room < c.text_len + len) room *= 2;
        if (room > UINT32_MAX - 1) return false;
        char* text = (char*)realloc(c.text, room);
        if (!text) return false;
        c.text = text;
        c.text_room = room;
    }
    size_t j = name_hash(name) & (c.slot_count - 1);
    while (c.slots[j]) {
        if (strcasecmp(c.text + c.slots[j] - 1, name) == 0) return true;
        j = (j + 1) & (c.slot_count - 1);
    }
    memcpy(c.text + c.text_len, name, len);
    c.slots[j] = (uint32_t)c.text_len + 1;
    c.text_len += len;
    ++c.used;
    return true;
}

// The cache for `dir` (empty: the current directory), read anew when the
// directory changed; null when it cannot be read or memory is short.
const DirNames* dir_names(const char* dir) {
    const char* path = *dir ? dir : ".";
    struct stat st;
    if (stat(path, &st) != 0 || strlen(path) >= sizeof dir_cache.dir) return nullptr;
    DirNames& c = dir_cache;
    if (c.valid && strcmp(c.dir, path) == 0 && c.dev == st.st_dev && c.ino == st.st_ino &&
        c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return &c;
    dir_cache_drop();
    DIR* d = opendir(path);
    if (!d) return nullptr;
    bool ok = true;
    while (dirent* e = readdir(d))
        if (!(ok = dir_cache_add(e->d_name))) break;
    closedir(d);
    if (!ok) {
        dir_cache_drop();
        return nullptr;
    }
    strcpy(c.dir, path);
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.mtime = st.st_mtim;
    c.valid = true;
    return &c;
}

// The name in the cache equal to `comp` without regard to case, or null.
const char* dir_names_find(const DirNames* c, const char* comp) {
    size_t j = name_hash(comp) & (c->slot_count - 1);
    while (c->slots[j]) {
        const char* name = c->text + c->slots[j] - 1;
        if (strcasecmp(name, comp) == 0) return name;
        j = (j + 1) & (c->slot_count - 1);
    }
    return nullptr;
}

// Looks up one component in a directory without regard to case; gives the
// name as it is on disk, or the given name when there is no match.
void find_component(const char* dir, const char* comp, NameBuf* out) {
    out->add(comp);
    if (strcmp(comp, ".") == 0 || strcmp(comp, "..") == 0) return;
    NameBuf whole;
    if (*dir) {
        whole.add(dir);
        whole.add('/');
    }
    whole.add(comp);
    if (!whole.ok || exists(whole.s)) return;
    if (const DirNames* names = dir_names(dir)) {
        // Same length: it fits where the given name was.
        if (const char* found = dir_names_find(names, comp)) memcpy(out->s + out->n - strlen(comp), found, strlen(comp));
        return;
    }
    DIR* d = opendir(*dir ? dir : ".");
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, comp) == 0) {
            memcpy(out->s + out->n - strlen(comp), e->d_name, strlen(comp));
            break;
        }
    }
    closedir(d);
}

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
    const char* p = name;
    if (isalpha((unsigned char)p[0]) && p[1] == ':') {
        if (toupper((unsigned char)p[0]) != 'C') return 0;
        // "C:name" is relative to the current directory of drive C.
        p += 2;
    }
    bool absolute = is_sep(*p);
    NameBuf path;
    for (const char* s = p; *s; ++s) path.add(is_sep(*s) ? '/' : *s);
    if (!path.ok) return 0;
    if (!exists(path.s)) {
        // Resolve each component without regard to case.
        NameBuf built;
        if (absolute) built.add('/');
        size_t i = absolute ? 1 : 0;
        bool first = true;
        while (i <= path.n) {
            const char* slash = strchr(path.s + i, '/');
            size_t j = slash ? (size_t)(slash - path.s) : path.n;
            if (j > i) {
                char comp[DOS_PATH_MAX];
                memcpy(comp, path.s + i, j - i);
                comp[j - i] = 0;
                char dir[DOS_PATH_MAX];
                memcpy(dir, built.s, built.n + 1);
                if (built.n > 1 && dir[built.n - 1] == '/') dir[built.n - 1] = 0;
                NameBuf real;
                find_component(dir, comp, &real);
                if (!first && built.last() != '/') built.add('/');
                built.add(real.s);
                first = false;
            }
            if (j < path.n && j + 1 == path.n) built.add('/');
            i = j + 1;
        }
        if (!built.ok) return 0;
        path = built;
    }
    if (path.n + 1 > len) return 0;
    memcpy(out, path.s, path.n + 1);
    return 1;
}

void dos_from_host(const char* host, char* out, size_t len) {
    if (len == 0) return;
    size_t n = 0;
    if (host[0] == '/') {
        for (const char* d = "C:"; *d && n < len - 1; ++d) out[n++] = *d;
    }
    for (const char* s = host; *s && n < len - 1; ++s) out[n++] = *s == '/' ? '\\' : *s;
    out[n] = 0;
}

int dos_get_drive() { return 'C'; }

int dos_set_drive(int letter) { return toupper(letter) == 'C' ? 1 : 0; }

int dos_getcwd(char* buf, size_t len) {
    char host[DOS_PATH_MAX];
    if (!getcwd(host, sizeof host)) return 0;
    dos_from_host(host, buf, len);
    return 1;
}

int dos_chdir(const char* name) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host)) return 0;
    if (host[0] == 0) return 1;
    return chdir(host) == 0 ? 1 : 0;
}

int dos_fullpath(const char* name, char* buf, size_t len) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host)) return 0;
    NameBuf path;
    if (host[0] != '/') {
        char cwd[DOS_PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        path.add(cwd);
        path.add('/');
    }
    path.add(host);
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
        }
        i = j + 1;
    }
    NameBuf r;
    r.add("C:");
    if (n == 0) r.add('\\');
    for (int k = 0; k < n; ++k) {
        r.add('\\');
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

int dos_wildcard_match(const char* pattern, const char* name) {
    if (strcmp(pattern, "*.*") == 0) return 1;
    // Iterative "*" and "?" matching without regard to case.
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
        } else if (tolower((unsigned char)*p) == tolower((unsigned char)*s)) {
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
        if (is_sep(*s) || (s == pattern + 1 && *s == ':')) tail = s + 1;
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
    dos_from_host(runtime, dir, sizeof dir);
    return dir;
}

const char* dos_getenv(const char* name) {
    const char* v = getenv(name);
    if (!v && strcmp(name, "KEZRUNTIME") == 0) return installed_runtime_dir();
    if (!v) return nullptr;
    static const char* const converted[] = {"HOME", "KEZ", "KEZRUNTIME", "TMP", "TEMP"};
    static char values[5][DOS_PATH_MAX];
    for (int i = 0; i < 5; ++i) {
        if (strcmp(name, converted[i]) == 0 && v[0] == '/') {
            dos_from_host(v, values[i], sizeof values[i]);
            return values[i];
        }
    }
    return v;
}

int dos_putenv(char* assignment) { return putenv(assignment) == 0 ? 1 : 0; }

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
