// Normal-mode keys per second in the middle of a large file.
//
//   kez_bench_normal [DIR]   files in DIR (default /tmp/kez-bench; made when
//                            missing)
//
// The editor runs headless on the file (build/kez FILE) with typed input:
// "50%" to go to the middle, then 20,000 Normal-mode keys (motions, x, dd,
// p, ".", counts), then ":qa!". The same run with only "50%" and ":qa!"
// gives the fixed part (loading, the jump, exiting); the difference is the
// time of the 20,000 keys, every one followed by a screen update as when
// typed (wall time, which includes the swap-file syncs every 'updatecount'
// keys, and the processor time). Best of three runs each. The peak resident size is the largest of
// the runs with keys. A 1 MB file beside the 100 MB one shows that the cost
// of a key does not grow with the file's size. A final ":w" of the 1 MB run
// is checked against the edits the keys make, so that the keys are known to
// have been executed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_files.h"

extern char** environ;

namespace {

const int KEY_COUNT = 20000;

// One round of keys; every round leaves one line more than it found (dd
// takes one, p and "." put two). Nothing in it can fail and beep.
const char ROUND[] = "jjwwbx" "dd" "p" "." "3k" "2w" "x" "0" "l" "5l" "k" "j";

std::string keys_text(int key_count, const std::string& tail) {
    std::string keys = "50%";
    size_t round = strlen(ROUND);
    int n = 0;
    while (n + (int)round <= key_count) {
        keys += ROUND;
        n += (int)round;
    }
    while (n < key_count) {
        keys += 'l';
        ++n;
    }
    keys += tail;
    return keys;
}

struct RunResult {
    double seconds;       // wall time
    double cpu_seconds;   // user and system time
    long peak_kb;
};

RunResult run_editor(const std::string& bin_dir, const std::string& dir, const std::string& file,
                     const std::string& keys_path) {
    std::string home = dir + "/home";
    mkdir(home.c_str(), 0755);
    std::vector<std::string> env = {"KEZ_HOST=headless", "HOME=" + home, "PATH=/usr/bin:/bin", "TMPDIR=" + dir};
    std::vector<std::string> args = {bin_dir + "/kez", file};
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back((char*)e.c_str());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, keys_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    double start = now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        perror(argv[0]);
        exit(1);
    }
    int status;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    double t = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the editor on %s did not end with exit code 0\n", file.c_str());
        exit(1);
    }
    double cpu = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + (double)usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    return {t, cpu, usage.ru_maxrss};
}

void write_keys(const std::string& path, const std::string& keys) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        exit(1);
    }
    fwrite(keys.data(), 1, keys.size(), f);
    fclose(f);
}

RunResult best_of_three(const std::string& bin_dir, const std::string& dir, const std::string& file,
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

// The 1 MB run wrote its buffer: every round added one line.
void check_written(const std::string& original, const std::string& written) {
    std::string a = read_file(original), b = read_file(written);
    long lines_a = 0, lines_b = 0;
    for (char c : a) lines_a += c == '\n';
    for (char c : b) lines_b += c == '\n';
    long rounds = KEY_COUNT / (long)strlen(ROUND);
    if (lines_b != lines_a + rounds) {
        fprintf(stderr, "the keys were not all executed: %ld lines written, %ld expected\n", lines_b,
                lines_a + rounds);
        exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    mkdir(dir.c_str(), 0755);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    std::string bin_dir = self;
    bin_dir.resize(bin_dir.rfind('/'));
    if (chdir(dir.c_str()) != 0) {
        perror(dir.c_str());
        return 1;
    }
    std::string keys_path = dir + "/normal-keys";
    std::string base_path = dir + "/normal-base";
    std::string check_path = dir + "/normal-check";
    write_keys(keys_path, keys_text(KEY_COUNT, ":qa!\r"));
    write_keys(base_path, keys_text(0, ":qa!\r"));

    printf("%d Normal-mode keys in the middle of the file, each followed by a screen update\n", KEY_COUNT);
    printf("%-15s %9s %9s %10s %12s %10s\n", "file", "fixed s", "keys s", "keys/s", "CPU keys/s", "peak MB");
    const FileShape shapes[] = {{"short-1M.txt", 1, 0, 80}, {"short-100M.txt", 100, 0, 80}};
    for (const FileShape& shape : shapes) {
        std::string path = dir + "/" + shape.name;
        generate(path, shape);
        if (shape.megabytes == 1) {
            // One run that writes its buffer, to see that every key ran.
            std::string out = dir + "/normal-written.txt";
            write_keys(check_path, keys_text(KEY_COUNT, ":w " + out + "\r:qa!\r"));
            unlink(out.c_str());
            run_editor(bin_dir, dir, shape.name, check_path);
            check_written(path, out);
            unlink(out.c_str());
        }
        RunResult base = best_of_three(bin_dir, dir, shape.name, base_path);
        RunResult keys = best_of_three(bin_dir, dir, shape.name, keys_path);
        double key_seconds = keys.seconds - base.seconds;
        double key_cpu = keys.cpu_seconds - base.cpu_seconds;
        printf("%-15s %9.3f %9.3f %10.0f %12.0f %10.1f\n", shape.name, base.seconds, key_seconds,
               key_seconds > 0 ? KEY_COUNT / key_seconds : 0.0, key_cpu > 0 ? KEY_COUNT / key_cpu : 0.0,
               keys.peak_kb / 1024.0);
        fflush(stdout);
    }
    return 0;
}
