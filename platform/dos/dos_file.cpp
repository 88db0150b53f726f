// File handles of the DOS run time on the host's file descriptors.
//
// Opening a FIFO without a writer, or reading one, waits. A signal that ends
// the session or interrupts (host_signal_pending) makes the waiting call
// return EINTR, and the call fails instead of waiting on, so that the
// message loop can take the signal.
#include "platform/dos/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/host/host.h"

namespace {

// Handles made by dos_dup: closing one of them commits the file.
constexpr int MAX_TRACKED_HANDLES = 1024;
bool duplicated[MAX_TRACKED_HANDLES];

int host_flags(int flags) {
    int f = 0;
    switch (flags & 3) {
        case DOS_O_WRONLY: f = O_WRONLY; break;
        case DOS_O_RDWR: f = O_RDWR; break;
        default: f = O_RDONLY; break;
    }
    if (flags & DOS_O_APPEND) f |= O_APPEND;
    if (flags & DOS_O_CREAT) f |= O_CREAT;
    if (flags & DOS_O_TRUNC) f |= O_TRUNC;
    if (flags & DOS_O_EXCL) f |= O_EXCL;
    if (flags & DOS_O_NOFOLLOW) f |= O_NOFOLLOW;
    return f | O_CLOEXEC;  // text and binary are the same on the host
}

}  // namespace

int dos_open(const char* name, int flags, int mode) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host) || host[0] == 0) return -1;
    if (((flags & 3) != DOS_O_RDONLY || (flags & DOS_O_CREAT)) && !dos_sandbox_allows(host)) return -1;
    // The owner's permission bits decide, as the read-only attribute does on
    // DOS; the superuser's right to ignore them does not count.
    struct stat st;
    bool fifo = false;
    if (((flags & DOS_O_NOFOLLOW) ? lstat(host, &st) : stat(host, &st)) == 0) {
        fifo = S_ISFIFO(st.st_mode);
        int access = flags & 3;
        if (S_ISDIR(st.st_mode) || (access != DOS_O_RDONLY && !(st.st_mode & S_IWUSR)) ||
            (access != DOS_O_WRONLY && !(st.st_mode & S_IRUSR))) {
            errno = EACCES;
            return -1;
        }
    }
    // An empty file is not truncated: cutting it to nothing changes nothing,
    // and some file systems take a truncation as the sign of a file being
    // replaced, and then write all of it to the disk when it is closed
    // (which a swap file, made empty and soon deleted, must not pay for).
    int fd;
    for (;;) {
        errno = 0;
        // A FIFO waits for its other end: not when a signal is waiting.
        fd = fifo && host_signal_pending() ? -1 : open(host, host_flags(flags) & ~O_TRUNC, (mode_t)mode);
        if (fd >= 0) break;
        if (errno != EINTR && errno != 0) return -1;
        if (host_signal_pending()) {
            errno = EINTR;
            return -1;
        }
    }
    // A directory made under the same name meanwhile is not opened either.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    if ((flags & DOS_O_TRUNC) && (fstat(fd, &st) != 0 || st.st_size != 0) && ftruncate(fd, 0) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    if (fd < MAX_TRACKED_HANDLES) duplicated[fd] = false;
    return fd;
}

int32_t dos_read(int handle, void* buf, uint32_t n) {
    if (n > INT32_MAX) n = INT32_MAX;
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(handle, (char*)buf + done, n - done);
        if (r < 0) {
            if (errno == EINTR && !host_signal_pending()) continue;
            return done ? (int32_t)done : -1;
        }
        if (r == 0) break;
        done += (size_t)r;
    }
    return (int32_t)done;
}

int32_t dos_write(int handle, const void* buf, uint32_t n) {
    if (n > INT32_MAX) n = INT32_MAX;
    size_t done = 0;
    while (done < n) {
        ssize_t r = write(handle, (const char*)buf + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return done ? (int32_t)done : -1;
        }
        if (r == 0) break;
        done += (size_t)r;
    }
    return (int32_t)done;
}

int64_t dos_lseek(int handle, int64_t offset, int whence) {
    static_assert(sizeof(off_t) == 8, "the host's file offsets are 64-bit");
    int w = whence == DOS_SEEK_END ? SEEK_END : whence == DOS_SEEK_CUR ? SEEK_CUR : SEEK_SET;
    off_t r = lseek(handle, (off_t)offset, w);
    return r < 0 ? -1 : (int64_t)r;
}

int dos_close(int handle) {
    int committed = 0;
    if (handle >= 0 && handle < MAX_TRACKED_HANDLES && duplicated[handle]) {
        duplicated[handle] = false;
        committed = dos_commit(handle);
    }
    return close(handle) == 0 && committed == 0 ? 0 : -1;
}

int dos_commit(int handle) {
    int r;
    do {
        r = fsync(handle);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : -1;
}

int dos_dup(int handle) {
    int fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && fd < MAX_TRACKED_HANDLES) duplicated[fd] = true;
    return fd;
}

int dos_force_dup(int from, int to) {
    int r;
    do {
        r = dup2(from, to);
    } while (r < 0 && errno == EINTR);
    if (r >= 0 && to < MAX_TRACKED_HANDLES) duplicated[to] = false;
    return r < 0 ? -1 : 0;
}

int dos_name_taken(const char* name) {
    char host[DOS_PATH_MAX];
    struct stat st;
    if (!dos_host_path(name, host, sizeof host) || host[0] == 0) return 0;
    return lstat(host, &st) == 0 ? 1 : 0;
}

int dos_copy_group(int from, int to) {
    struct stat a, b;
    if (fstat(from, &a) != 0 || fstat(to, &b) != 0) return 0;
    if (a.st_gid == b.st_gid || fchown(to, (uid_t)-1, a.st_gid) == 0) return 1;
    mode_t mode = b.st_mode & 07777;
    fchmod(to, (mode & ~(mode_t)S_IRWXG) | ((mode & S_IRWXO) << 3));
    return 0;
}

int dos_remove(const char* name) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(name, host, sizeof host) || host[0] == 0 || !dos_sandbox_allows(host)) return -1;
    return unlink(host) == 0 ? 0 : -1;
}

int dos_rename(const char* from, const char* to) {
    char a[DOS_PATH_MAX], b[DOS_PATH_MAX];
    if (!dos_host_path(from, a, sizeof a) || !dos_host_path(to, b, sizeof b)) return -1;
    if (!dos_sandbox_allows(a) || !dos_sandbox_allows(b)) return -1;
    return rename(a, b) == 0 ? 0 : -1;
}

int dos_stat_mtime(const char* name, int32_t* mtime) {
    int32_t nsec;
    int64_t size;
    return dos_stat_stamp(name, mtime, &nsec, &size);
}

int dos_stat_stamp(const char* name, int32_t* mtime, int32_t* nsec, int64_t* size) {
    char host[DOS_PATH_MAX];
    struct stat st;
    if (!dos_host_path(name, host, sizeof host) || host[0] == 0 || stat(host, &st) != 0) return 0;
    *mtime = (int32_t)st.st_mtim.tv_sec;
    *nsec = (int32_t)st.st_mtim.tv_nsec;
    *size = (int64_t)st.st_size;
    return 1;
}

namespace {

void fill_stat(const struct stat& st, const char* tail, DosStat* out) {
    out->size = (int64_t)st.st_size;
    out->mtime = (int32_t)st.st_mtime;
    out->attributes = dos_attributes_of_mode(st.st_mode, tail);
    out->shared = st.st_nlink > 1;
}

}  // namespace

int dos_stat(const char* name, DosStat* out) {
    char host[DOS_PATH_MAX];
    struct stat st;
    if (!dos_host_path(name, host, sizeof host) || host[0] == 0 || stat(host, &st) != 0) return 0;
    const char* tail = strrchr(host, '/');
    fill_stat(st, tail && tail[1] ? tail + 1 : host, out);
    struct stat link;
    if (lstat(host, &link) == 0 && S_ISLNK(link.st_mode)) out->shared = 1;
    return 1;
}

int dos_fstat(int handle, DosStat* out) {
    struct stat st;
    if (fstat(handle, &st) != 0) return 0;
    fill_stat(st, nullptr, out);
    return 1;
}

int dos_temp_name(char* buf, size_t len) {
    // The directory of the run time's temporary names: TMP, else TEMP,
    // when it names an existing directory of the host; else /tmp.
    const char* dir = "/tmp";
    static const char* const vars[] = {"TMP", "TEMP"};
    for (const char* var : vars) {
        const char* value = getenv(var);
        struct stat st;
        if (value && value[0] == '/' && stat(value, &st) == 0 && S_ISDIR(st.st_mode)) {
            dir = value;
            break;
        }
    }
    char name[DOS_PATH_MAX];
    int n = snprintf(name, sizeof name, "%s%skezXXXXXX", dir, dir[strlen(dir) - 1] == '/' ? "" : "/");
    if (n < 0 || (size_t)n >= sizeof name || (size_t)n >= len) return 0;
    int fd = mkstemp(name);
    if (fd < 0) return 0;
    close(fd);
    memcpy(buf, name, (size_t)n + 1);
    return 1;
}

int dos_last_error() { return errno; }

const char* dos_error_text(int error) { return error ? strerror(error) : ""; }
