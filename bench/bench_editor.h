// Running build/kez (or another program) as a process of its own from a
// benchmark: the working place, spawning with typed keys as standard input,
// and the best of several runs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"

// Makes DIR and the working directory; *bin_dir becomes the directory of
// the running benchmark, where kez and the other benchmarks are built.
// false when either cannot be had.
inline bool enter_bench_dir(const std::string& dir, std::string* bin_dir) {
    mkdir(dir.c_str(), 0755);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = 0;
    *bin_dir = self;
    bin_dir->resize(bin_dir->rfind('/'));
    if (chdir(dir.c_str()) != 0) {
        perror(dir.c_str());
        return false;
    }
    return true;
}

// Runs args with the given environment, standard input from the file
// `input` (nullptr: /dev/null), output and errors to /dev/null; the wall
// time, the exit status in *status and, when asked, the resources used.
inline double spawn_wait(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const char* input, int* status, rusage* usage = nullptr) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back((char*)e.c_str());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input ? input : "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    double start = now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        perror(argv[0]);
        exit(1);
    }
    wait4(pid, status, 0, usage);
    double t = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

struct RunResult {
    double seconds;       // wall time
    double cpu_seconds;   // user and system time
    long peak_kb;
};

// The editor headless on `file` (relative to the working directory) with
// the keys in keys_path typed; it must end with exit code 0.
inline RunResult run_editor(const std::string& bin_dir, const std::string& dir, const std::string& file,
                            const std::string& keys_path) {
    std::string home = dir + "/home";
    mkdir(home.c_str(), 0755);
    std::vector<std::string> env = {"KEZ_HOST=headless", "HOME=" + home, "PATH=/usr/bin:/bin", "TMPDIR=" + dir};
    int status;
    struct rusage usage;
    double t = spawn_wait({bin_dir + "/kez", file}, env, keys_path.c_str(), &status, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the editor on %s did not end with exit code 0\n", file.c_str());
        exit(1);
    }
    double cpu = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + (double)usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    return {t, cpu, usage.ru_maxrss};
}

// The best wall and processor times of three runs, the largest peak.
inline RunResult best_of_three(const std::string& bin_dir, const std::string& dir, const std::string& file,
                               const std::string& keys_path) {
    RunResult best = {1e9, 1e9, 0};
    for (int r = 0; r < 3; ++r) {
        RunResult one = run_editor(bin_dir, dir, file, keys_path);
        if (one.seconds < best.seconds) best.seconds = one.seconds;
        if (one.cpu_seconds < best.cpu_seconds) best.cpu_seconds = one.cpu_seconds;
        if (one.peak_kb > best.peak_kb) best.peak_kb = one.peak_kb;
    }
    return best;
}

// Writes the keys to be typed into the file at path.
inline void write_keys(const std::string& path, const std::string& keys) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        exit(1);
    }
    fwrite(keys.data(), 1, keys.size(), f);
    fclose(f);
}

inline long count_lines(const std::string& s) {
    long n = 0;
    for (char c : s) n += c == '\n';
    return n;
}
