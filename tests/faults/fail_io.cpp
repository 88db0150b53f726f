// A fault-injection shim loaded with LD_PRELOAD: one kind of call on files
// whose path ends in a given text fails with EIO, as a failing disk would
// make it fail.
//
//   KEZ_FAIL_CALL    write, fsync, close or rename; or "immutable": the
//                    file can be read but not opened for writing, renamed
//                    or removed (EPERM), as a file the system keeps
//   KEZ_FAIL_SUFFIX  the end of the path of the file (for rename: of the
//                    name moved away or of the new name)
//   KEZ_MODE_LOG     a file that gets a line with the permission bits (in
//                    octal) the file has at each write to it
//
// A failing close still closes the descriptor; a failing fsync also covers
// fdatasync.  Anything else passes through to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

static int ends_with(const char* s, const char* tail) {
    size_t n = strlen(s), m = strlen(tail);
    return m > 0 && n >= m && strcmp(s + n - m, tail) == 0;
}

static int call_fails(const char* call) {
    const char* want = getenv("KEZ_FAIL_CALL");
    return want && strcmp(want, call) == 0;
}

static int path_matches(const char* path) {
    const char* tail = getenv("KEZ_FAIL_SUFFIX");
    return path && tail && ends_with(path, tail);
}

static int fd_matches(int fd) {
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = 0;
    return path_matches(path);
}

ssize_t write(int fd, const void* buf, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (call_fails("write") && fd_matches(fd)) {
        errno = EIO;
        return -1;
    }
    const char* log = getenv("KEZ_MODE_LOG");
    struct stat st;
    if (log && fd_matches(fd) && fstat(fd, &st) == 0) {
        if (FILE* f = fopen(log, "a")) {
            fprintf(f, "%o\n", (unsigned)(st.st_mode & 07777));
            fclose(f);
        }
    }
    return real(fd, buf, count);
}

static int failing_sync(int fd, const char* name) {
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, name);
    if (call_fails("fsync") && fd_matches(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int fsync(int fd) { return failing_sync(fd, "fsync"); }
int fdatasync(int fd) { return failing_sync(fd, "fdatasync"); }

int close(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    int fails = call_fails("close") && fd_matches(fd);
    int r = real(fd);
    if (fails) {
        errno = EIO;
        return -1;
    }
    return r;
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if ((call_fails("rename") || call_fails("immutable")) && (path_matches(from) || path_matches(to))) {
        errno = call_fails("rename") ? EIO : EPERM;
        return -1;
    }
    return real(from, to);
}

int unlink(const char* name) {
    static int (*real)(const char*);
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    if (call_fails("immutable") && path_matches(name)) {
        errno = EPERM;
        return -1;
    }
    return real(name);
}

static int opened(const char* real_name, const char* name, int flags, mode_t mode) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, real_name);
    if (call_fails("immutable") && (flags & (O_WRONLY | O_RDWR | O_TRUNC)) && path_matches(name)) {
        errno = EPERM;
        return -1;
    }
    return real(name, flags, mode);
}

// The mode argument, there only when a file may be created.
#define MODE_ARGUMENT(flags, mode)                \
    mode_t mode = 0;                              \
    if ((flags) & (O_CREAT | O_TMPFILE)) {        \
        va_list ap;                               \
        va_start(ap, flags);                      \
        mode = (mode_t)va_arg(ap, int);           \
        va_end(ap);                               \
    }

int open(const char* name, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return opened("open", name, flags, mode);
}

int open64(const char* name, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return opened("open64", name, flags, mode);
}

}  // extern "C"
