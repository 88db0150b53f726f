// Typing text in Insert mode into a large file, and undoing it.
//
//   kez_bench_insert [DIR]   files in DIR (default /tmp/kez-bench; made when
//                            missing)
//
// The editor runs headless on a 100 MB file (build/kez FILE) with typed
// input: "50%" to go to the middle, "o", 100,000 characters with a line
// break after every 59 letters (every 60th character is CR), ESC, ":qa!".
// The same run with only "50%" and ":qa!" gives the fixed part (loading,
// the jump, exiting); the difference is the typing. A third run adds "u"
// after the ESC: its difference to the typing run is the undo. Best of
// three runs each (wall time and processor time); the peak resident size
// is the largest of the runs with keys. A 1 MB run writes its buffer after
// the typing and again after "u": the first must hold the typed lines, the
// second must equal the original file.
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

const int CHAR_COUNT = 100000;
const int LINE_EVERY = 60;

std::string typed_text() {
    std::string text;
    for (int i = 1; i <= CHAR_COUNT; ++i) text += i % LINE_EVERY == 0 ? '\r' : (char)('a' + i % 26);
    return text;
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

long count_lines(const std::string& s) {
    long n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// The 1 MB run: the typed lines are there, and "u" takes them all away.
void check_written(const std::string& original, const std::string& typed, const std::string& undone) {
    std::string a = read_file(original), t = read_file(typed), u = read_file(undone);
    long want = count_lines(a) + CHAR_COUNT / LINE_EVERY + 1;
    if (count_lines(t) != want) {
        fprintf(stderr, "the typing was not all executed: %ld lines written, %ld expected\n", count_lines(t), want);
        exit(1);
    }
    if (u != a) {
        fprintf(stderr, "undoing the typing did not give back the file\n");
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
    std::string typing = "50%o" + typed_text() + "\x1b";
    std::string base_path = dir + "/insert-base";
    std::string keys_path = dir + "/insert-keys";
    std::string undo_path = dir + "/insert-undo";
    std::string check_path = dir + "/insert-check";
    write_keys(base_path, "50%:qa!\r");
    write_keys(keys_path, typing + ":qa!\r");
    write_keys(undo_path, typing + "u:qa!\r");

    printf("%d characters typed in Insert mode (a line break every %d) in the middle of the file\n", CHAR_COUNT,
           LINE_EVERY);
    printf("%-15s %9s %9s %10s %12s %9s %11s %10s\n", "file", "fixed s", "typing s", "chars/s", "CPU chars/s",
           "undo s", "undo CPU s", "peak MB");
    const FileShape shapes[] = {{"short-1M.txt", 1, 0, 80}, {"short-100M.txt", 100, 0, 80}};
    for (const FileShape& shape : shapes) {
        std::string path = dir + "/" + shape.name;
        generate(path, shape);
        if (shape.megabytes == 1) {
            std::string typed = dir + "/insert-typed.txt", undone = dir + "/insert-undone.txt";
            write_keys(check_path, typing + ":w! " + typed + "\ru:w! " + undone + "\r:qa!\r");
            run_editor(bin_dir, dir, shape.name, check_path);
            check_written(path, typed, undone);
            unlink(typed.c_str());
            unlink(undone.c_str());
        }
        RunResult base = best_of_three(bin_dir, dir, shape.name, base_path);
        RunResult keys = best_of_three(bin_dir, dir, shape.name, keys_path);
        RunResult undo = best_of_three(bin_dir, dir, shape.name, undo_path);
        double typing_s = keys.seconds - base.seconds;
        double typing_cpu = keys.cpu_seconds - base.cpu_seconds;
        // Undoing one step is far below the noise of a run: negative
        // differences are shown as they are.
        double undo_s = undo.seconds - keys.seconds;
        double undo_cpu = undo.cpu_seconds - keys.cpu_seconds;
        long peak = keys.peak_kb > undo.peak_kb ? keys.peak_kb : undo.peak_kb;
        printf("%-15s %9.3f %9.3f %10.0f %12.0f %9.3f %11.3f %10.1f\n", shape.name, base.seconds, typing_s,
               typing_s > 0 ? CHAR_COUNT / typing_s : 0.0, typing_cpu > 0 ? CHAR_COUNT / typing_cpu : 0.0, undo_s,
               undo_cpu, peak / 1024.0);
        fflush(stdout);
    }
    return 0;
}
