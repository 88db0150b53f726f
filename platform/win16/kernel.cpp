// KERNEL services on the host: free memory, global memory blocks, the
// current task. The program loader is in loader.cpp.
//
// GetFreeSpace: the free global memory of Windows becomes what the host can
// still give this process: the memory the kernel reports as available,
// bounded by the memory limit of the process's control group (limit minus
// current use, on every level up to the root of the hierarchy) and by the
// address-space and data-size resource limits minus what is already used.
//
// The allocator asks after every 8192 bytes it hands out, so the answer is
// kept for a short while (FREE_SPACE_KEEP_NS) instead of reading /proc and
// the control-group files on every call, as long as it is large
// (FREE_SPACE_KEEP_ABOVE): close to a limit every question is answered
// afresh, so that the allocator sees the limit before the heap fails.  The files are read with plain
// system calls into buffers on the stack: the query runs inside the
// allocator and must not allocate itself.
#include "platform/win16/kernel.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"

namespace {

constexpr int64_t FREE_SPACE_KEEP_NS = 100 * 1000 * 1000;  // 100 ms
constexpr uint32_t FREE_SPACE_KEEP_ABOVE = 64u << 20;      // 64 MB
constexpr int MAX_CGROUP_LEVELS = 16;
constexpr int CGROUP_PATH_MAX = 512;

uint32_t (*free_space_hook)(void);

int16_t have_cached_space;
int64_t cached_space_time;
uint32_t cached_space;

// Limit and usage files of the process's memory control group and of each
// group above it; found once.
struct CgroupLevel {
    char limit_file[CGROUP_PATH_MAX];
    char usage_file[CGROUP_PATH_MAX];
};
CgroupLevel cgroup_levels[MAX_CGROUP_LEVELS];
int cgroup_level_count;
int16_t cgroups_found;

int64_t now_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

// Reads a whole (small) file into buf as a NUL-terminated text; the length,
// or -1 when it cannot be read.
int read_small_file(const char* path, char* buf, int size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int len = 0;
    while (len < size - 1) {
        ssize_t n = read(fd, buf + len, (size_t)(size - 1 - len));
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) break;
        len += (int)n;
    }
    close(fd);
    buf[len] = 0;
    return len;
}

// The number after "key" at the start of a line of a "Key:   value kB" file
// (such as /proc/meminfo), in bytes; FALSE when the key is missing.
int find_kb_field(const char* text, const char* key, uint64_t* bytes) {
    size_t key_len = strlen(key);
    for (const char* line = text; *line;) {
        if (strncmp(line, key, key_len) == 0) {
            *bytes = strtoull(line + key_len, nullptr, 10) * 1024;
            return 1;
        }
        const char* nl = strchr(line, '\n');
        if (!nl) break;
        line = nl + 1;
    }
    return 0;
}

// A file holding one number; FALSE when missing or not a number ("max").
int read_number_file(const char* path, uint64_t* value) {
    char buf[64];
    if (read_small_file(path, buf, sizeof buf) <= 0) return 0;
    if (buf[0] < '0' || buf[0] > '9') return 0;
    *value = strtoull(buf, nullptr, 10);
    return 1;
}

// Splits the next line off text (in place); null at the end.
char* next_line(char** text) {
    char* line = *text;
    if (!*line) return nullptr;
    char* nl = strchr(line, '\n');
    if (nl) {
        *nl = 0;
        *text = nl + 1;
    } else {
        *text = line + strlen(line);
    }
    return line;
}

// The n-th field (from 0) of a line separated by `sep`, copied into out.
int get_field(const char* line, char sep, int n, char* out, int size) {
    const char* p = line;
    for (int i = 0; i < n; ++i) {
        p = strchr(p, sep);
        if (!p) return 0;
        ++p;
    }
    int len = 0;
    while (p[len] && p[len] != sep && p[len] != '\n') ++len;
    if (len >= size) return 0;
    memcpy(out, p, (size_t)len);
    out[len] = 0;
    return 1;
}

int has_word(const char* list, const char* word) {
    size_t wlen = strlen(word);
    for (const char* p = list; *p;) {
        const char* comma = strchr(p, ',');
        size_t len = comma ? (size_t)(comma - p) : strlen(p);
        if (len == wlen && strncmp(p, word, wlen) == 0) return 1;
        if (!comma) break;
        p = comma + 1;
    }
    return 0;
}

// Adds the levels from mount_point + rel up to mount_point.
void add_cgroup_levels(const char* mount_point, const char* rel, const char* limit_name,
                       const char* usage_name) {
    char dir[CGROUP_PATH_MAX];
    if (snprintf(dir, sizeof dir, "%s%s", mount_point, rel) >= (int)sizeof dir) return;
    size_t root_len = strlen(mount_point);
    for (;;) {
        size_t len = strlen(dir);
        while (len > root_len && dir[len - 1] == '/') dir[--len] = 0;
        if (cgroup_level_count == MAX_CGROUP_LEVELS) return;
        CgroupLevel* lv = &cgroup_levels[cgroup_level_count];
        if (snprintf(lv->limit_file, CGROUP_PATH_MAX, "%s/%s", dir, limit_name) < CGROUP_PATH_MAX &&
            snprintf(lv->usage_file, CGROUP_PATH_MAX, "%s/%s", dir, usage_name) < CGROUP_PATH_MAX &&
            access(lv->limit_file, R_OK) == 0)
            ++cgroup_level_count;
        if (len <= root_len) return;
        char* slash = strrchr(dir, '/');
        if (!slash || (size_t)(slash - dir) < root_len) return;
        *slash = 0;
    }
}

// Finds the memory control groups of the process (unified hierarchy and the
// older per-controller one), from /proc/self/cgroup and the mount table.
void find_cgroups() {
    cgroups_found = 1;
    static char groups[4096];
    static char mounts[65536];
    if (read_small_file("/proc/self/cgroup", groups, sizeof groups) <= 0) return;
    if (read_small_file("/proc/self/mountinfo", mounts, sizeof mounts) <= 0) return;

    char unified_path[CGROUP_PATH_MAX] = "";
    char memory_path[CGROUP_PATH_MAX] = "";
    char* text = groups;
    for (char* line; (line = next_line(&text));) {
        char id[16], controllers[256], path[CGROUP_PATH_MAX];
        if (!get_field(line, ':', 0, id, sizeof id) ||
            !get_field(line, ':', 1, controllers, sizeof controllers) ||
            !get_field(line, ':', 2, path, sizeof path))
            continue;
        if (strcmp(id, "0") == 0 && controllers[0] == 0)
            strcpy(unified_path, path);
        else if (has_word(controllers, "memory"))
            strcpy(memory_path, path);
    }

    text = mounts;
    for (char* line; (line = next_line(&text));) {
        // "id parent major:minor root mount-point options ... - type source super-options"
        char root[CGROUP_PATH_MAX], mount_point[CGROUP_PATH_MAX];
        const char* dash = strstr(line, " - ");
        if (!dash) continue;
        char type[32] = "", super_options[256];
        if (!get_field(dash + 3, ' ', 0, type, sizeof type) ||
            !get_field(dash + 3, ' ', 2, super_options, sizeof super_options))
            super_options[0] = 0;
        if (!get_field(line, ' ', 3, root, sizeof root) ||
            !get_field(line, ' ', 4, mount_point, sizeof mount_point))
            continue;
        const char* path;
        const char* limit_name;
        const char* usage_name;
        if (strcmp(type, "cgroup2") == 0 && unified_path[0]) {
            path = unified_path;
            limit_name = "memory.max";
            usage_name = "memory.current";
        } else if (strcmp(type, "cgroup") == 0 && memory_path[0] &&
                   has_word(super_options, "memory")) {
            path = memory_path;
            limit_name = "memory.limit_in_bytes";
            usage_name = "memory.usage_in_bytes";
        } else {
            continue;
        }
        // The group's path is relative to the root of the hierarchy; the
        // mount shows the part below `root`.
        size_t root_len = strcmp(root, "/") == 0 ? 0 : strlen(root);
        if (strncmp(path, root, root_len) != 0) continue;
        add_cgroup_levels(mount_point, path + root_len, limit_name, usage_name);
    }
}

uint64_t min_u64(uint64_t a, uint64_t b) { return a < b ? a : b; }

uint64_t host_free_bytes() {
    char buf[8192];
    uint64_t free_bytes = UINT64_MAX;

    uint64_t available;
    if (read_small_file("/proc/meminfo", buf, sizeof buf) > 0 &&
        find_kb_field(buf, "MemAvailable:", &available))
        free_bytes = available;
    else
        free_bytes = (uint64_t)sysconf(_SC_AVPHYS_PAGES) * (uint64_t)sysconf(_SC_PAGESIZE);

    if (!cgroups_found) find_cgroups();
    for (int i = 0; i < cgroup_level_count; ++i) {
        uint64_t limit, usage;
        if (!read_number_file(cgroup_levels[i].limit_file, &limit)) continue;
        if (!read_number_file(cgroup_levels[i].usage_file, &usage)) usage = 0;
        free_bytes = min_u64(free_bytes, limit > usage ? limit - usage : 0);
    }

    struct rlimit as_limit, data_limit;
    int limit_as = getrlimit(RLIMIT_AS, &as_limit) == 0 && as_limit.rlim_cur != RLIM_INFINITY;
    int limit_data = getrlimit(RLIMIT_DATA, &data_limit) == 0 && data_limit.rlim_cur != RLIM_INFINITY;
    if ((limit_as || limit_data) && read_small_file("/proc/self/status", buf, sizeof buf) > 0) {
        uint64_t used;
        if (limit_as && find_kb_field(buf, "VmSize:", &used))
            free_bytes = min_u64(free_bytes, as_limit.rlim_cur > used ? as_limit.rlim_cur - used : 0);
        if (limit_data && find_kb_field(buf, "VmData:", &used))
            free_bytes =
                min_u64(free_bytes, data_limit.rlim_cur > used ? data_limit.rlim_cur - used : 0);
    }
    return free_bytes;
}

}  // namespace

uint32_t GetFreeSpace(uint16_t flags) {
    (void)flags;
    if (free_space_hook) return free_space_hook();
    int64_t now = now_ns();
    if (have_cached_space && now - cached_space_time < FREE_SPACE_KEEP_NS &&
        cached_space >= FREE_SPACE_KEEP_ABOVE)
        return cached_space;
    uint64_t bytes = host_free_bytes();
    cached_space = bytes > UINT32_MAX ? UINT32_MAX : (uint32_t)bytes;
    cached_space_time = now;
    have_cached_space = 1;
    return cached_space;
}

void kernel_set_free_space_hook(uint32_t (*hook)(void)) {
    free_space_hook = hook;
    have_cached_space = 0;
}

// ---- Global memory ----
//
// Blocks of the clipboard. "Moveable" blocks never move here: a lock just
// gives the block's address and counts.  The blocks are kept in a list
// made with malloc: running out of memory gives a null handle, as on
// Windows, and nothing is thrown.

struct GlobalBlock {
    DWORD size;
    int32_t locks;
    UINT flags;
    char* data;
    GlobalBlock* next;
};

namespace {

GlobalBlock* global_blocks;
UINT error_mode;

bool valid_block(HGLOBAL mem) {
    for (GlobalBlock* b = global_blocks; b; b = b->next)
        if (b == mem) return true;
    return false;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    char* data = (char*)calloc(bytes ? bytes : 1, 1);
    if (!data) return nullptr;
    GlobalBlock* mem = (GlobalBlock*)malloc(sizeof(GlobalBlock));
    if (!mem) {
        free(data);
        return nullptr;
    }
    *mem = GlobalBlock{bytes, 0, flags, data, global_blocks};
    global_blocks = mem;
    return mem;
}

LPVOID GlobalLock(HGLOBAL mem) {
    if (!valid_block(mem)) return nullptr;
    ++mem->locks;
    return mem->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    if (!valid_block(mem)) return 0;
    if (mem->locks > 0) --mem->locks;
    return mem->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    for (GlobalBlock** link = &global_blocks; *link; link = &(*link)->next) {
        if (*link == mem) {
            *link = mem->next;
            free(mem->data);
            free(mem);
            return nullptr;
        }
    }
    return mem;
}

DWORD GlobalSize(HGLOBAL mem) { return valid_block(mem) ? mem->size : 0; }

// ---- Tasks ----

HTASK GetCurrentTask() { return (HTASK)getpid(); }

// The host shows no critical-error dialogs; the mode is only remembered.
UINT SetErrorMode(UINT mode) {
    UINT old = error_mode;
    error_mode = mode;
    return old;
}

int GetModuleFileName(HINSTANCE, LPSTR name, int size) {
    char host[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
    if (n <= 0 || size <= 0) return 0;
    host[n] = 0;
    snprintf(name, (size_t)size, "%s", host);
    return (int)strlen(name);
}
