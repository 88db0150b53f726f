// DOS file services on the host file system.
#include "platform/dos/dos.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::string lower(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = (char)tolower((unsigned char)c);
    return r;
}

// The names of the directory last searched, by their lower-case form (the
// first in directory order wins), kept while the directory is unchanged: a
// run of lookups in one large directory reads it once, not once a name.
struct DirNames {
    std::string dir;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {0, 0};
    bool valid = false;
    std::unordered_map<std::string, std::string> names;
};

const DirNames* dir_names(const std::string& dir) {
    static DirNames cache;
    const char* path = dir.empty() ? "." : dir.c_str();
    struct stat st;
    if (stat(path, &st) != 0) return nullptr;
    if (cache.valid && cache.dir == path && cache.dev == st.st_dev && cache.ino == st.st_ino &&
        cache.mtime.tv_sec == st.st_mtim.tv_sec && cache.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return &cache;
    DIR* d = opendir(path);
    if (!d) return nullptr;
    cache.valid = false;
    cache.names.clear();
    while (dirent* e = readdir(d)) cache.names.emplace(lower(e->d_name), e->d_name);
    closedir(d);
    cache.dir = path;
    cache.dev = st.st_dev;
    cache.ino = st.st_ino;
    cache.mtime = st.st_mtim;
    cache.valid = true;
    return &cache;
}

// Looks up one component in a directory without regard to case; gives the
// name as it is on disk, or the given name when there is no match.
std::string find_component(const std::string& dir, const std::string& comp) {
    if (comp == "." || comp == "..") return comp;
    if (exists(dir.empty() ? comp : dir + "/" + comp)) return comp;
    const DirNames* names = dir_names(dir);
    if (!names) return comp;
    auto it = names->names.find(lower(comp));
    return it == names->names.end() ? comp : it->second;
}

}  // namespace

int dos_host_path(const char* name, char* out, size_t len) {
    const char* p = name;
    std::string host;
    if (isalpha((unsigned char)p[0]) && p[1] == ':') {
        if (toupper((unsigned char)p[0]) != 'C') return 0;
        p += 2;
        if (!is_sep(*p)) {
            // "C:name" is relative to the current directory of drive C.
        }
    }
    bool absolute = is_sep(*p);
    std::string path;
    for (const char* s = p; *s; ++s) path += is_sep(*s) ? '/' : *s;
    if (!exists(path)) {
        // Resolve each component without regard to case.
        std::string built = absolute ? "/" : "";
        size_t i = absolute ? 1 : 0;
        bool first = true;
        while (i <= path.size()) {
            size_t j = path.find('/', i);
            if (j == std::string::npos) j = path.size();
            std::string comp = path.substr(i, j - i);
            if (!comp.empty()) {
                std::string dir = built;
                if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
                std::string real = find_component(dir, comp);
                if (!first && built.back() != '/') built += '/';
                built += real;
                first = false;
            }
            if (j < path.size() && j + 1 == path.size()) built += '/';
            i = j + 1;
        }
        path = built;
    }
    if (path.size() + 1 > len) return 0;
    memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

void dos_from_host(const char* host, char* out, size_t len) {
    std::string r;
    if (host[0] == '/') r = "C:";
    for (const char* s = host; *s; ++s) r += *s == '/' ? '\\' : *s;
    if (len == 0) return;
    size_t n = r.size() < len - 1 ? r.size() : len - 1;
    memcpy(out, r.c_str(), n);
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
    std::string path;
    if (host[0] != '/') {
        char cwd[DOS_PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        path = cwd;
        path += '/';
    }
    path += host;
    // Resolve "." and ".." textually, as the run time's full-path function does.
    std::string parts[256];
    int n = 0;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string comp = path.substr(i, j - i);
        if (comp.empty() || comp == ".") {
        } else if (comp == "..") {
            if (n > 0) --n;
        } else if (n < 256) {
            parts[n++] = comp;
        }
        i = j + 1;
    }
    std::string r = "C:";
    if (n == 0) r += '\\';
    for (int k = 0; k < n; ++k) r += "\\" + parts[k];
    if (r.size() + 1 > len) return 0;
    memcpy(buf, r.c_str(), r.size() + 1);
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
    return dos_attributes_of_mode(st.st_mode, tail);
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
    if (!dos_host_path(name, host, sizeof host)) return 0;
    struct stat st;
    if (stat(host, &st) != 0) return 0;
    mode_t mode = st.st_mode & 07777;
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
    std::string dir(pattern, tail);
    if (dir.empty()) dir = ".";
    if (!dos_host_path(dir.c_str(), find->dir_host, sizeof find->dir_host)) return 0;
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
        std::string full = std::string(find->dir_host) + "/" + e->d_name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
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

const char* dos_getenv(const char* name) {
    const char* v = getenv(name);
    if (!v) return nullptr;
    static const char* const converted[] = {"HOME", "KEZ", "KEZRUNTIME", "TMP", "TEMP"};
    static std::string values[5];
    for (int i = 0; i < 5; ++i) {
        if (strcmp(name, converted[i]) == 0 && v[0] == '/') {
            char buf[DOS_PATH_MAX];
            dos_from_host(v, buf, sizeof buf);
            values[i] = buf;
            return values[i].c_str();
        }
    }
    return v;
}

int dos_putenv(char* assignment) { return putenv(assignment) == 0 ? 1 : 0; }

void* dos_fopen(const char* name, const char* mode) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host)) return nullptr;
    return fopen(host, mode);
}
