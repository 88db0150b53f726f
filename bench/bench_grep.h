// What the benchmarks set against grep -c share: a measured piece of work
// in a process of its own, grep's count and time, and the verdict printed
// at the end of a result line.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_files.h"

// Runs work() in a child process (so that its peak resident size is its
// own) and hands its result, a plain record, back through a pipe; then
// the child runs done() and ends. `failed` when no result comes back.
template <typename Result, typename Work, typename Done>
Result in_child_process(Work work, Done done, Result failed) {
    int fds[2];
    if (pipe(fds) != 0) exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Result r = work();
        if (write(fds[1], &r, sizeof r) != (ssize_t)sizeof r) _exit(1);
        done();
        _exit(0);
    }
    close(fds[1]);
    Result r = failed;
    if (read(fds[0], &r, sizeof r) != (ssize_t)sizeof r) r = failed;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

// LC_ALL=C grep -c with the pattern (quoted for the shell) on the file:
// the count (-1 when grep gives none) and the wall time in *seconds.
inline long grep_count(const char* grep_args, const std::string& path, double* seconds) {
    std::string cmd = std::string("LC_ALL=C grep -c ") + grep_args + " '" + path + "'";
    double t0 = now();
    FILE* p = popen(cmd.c_str(), "r");
    long count = -1;
    if (p) {
        if (fscanf(p, "%ld", &count) != 1) count = -1;
        pclose(p);
    }
    *seconds = now() - t0;
    return count;
}

// The end of a result line: the lines found, grep's count when it differs
// from the one wanted, and "MISSED" when the count, the ratio to grep's
// time or the peak resident size (under 32 MB) is not met; *ok tells which.
inline std::string grep_verdict(long matched, long want, long grep_matched, double ratio, double target,
                                long peak_kb, int* ok) {
    int same = matched == want;
    *ok = same && ratio <= target && peak_kb < 32 * 1024;
    std::string s = std::to_string(matched);
    if (!same) s += " (grep: " + std::to_string(grep_matched) + ")";
    if (!*ok) s += "  MISSED";
    return s;
}
