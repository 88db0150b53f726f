// The time from starting the editor on a large file to its first complete
// screen, against the bare load of the same file into the line store.
//
//   kez_bench_screen [DIR]   the files of kez_bench in DIR (default
//                            /tmp/kez-bench; made when missing)
//
// The editor runs as the user starts it: build/kez FILE on the headless
// host, with ":qa!" typed. The keys are read only once the main loop has
// drawn the first screen (the file's first rows and the file message), so
// the run's wall time is the time to the first complete screen plus reading
// one command and exiting; the same run on a one-line file gives that fixed
// part. The screen dump is checked: the file's first line on the first row,
// the file message with the line count on the last. The bare load is
// kez_bench's "--load" (the line store filled in a process of its own).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_files.h"

extern char** environ;

namespace {

// Runs argv with the given environment and standard input; the wall time,
// and the exit status in *status.
double run(const std::vector<std::string>& args, const std::vector<std::string>& env, const char* input,
           int* status) {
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
    waitpid(pid, status, 0);
    double t = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

// The bare load of kez_bench: seconds, and the line count.
double bare_load(const std::string& bin_dir, const std::string& path, long* lines) {
    std::string out = path + ".load";
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        int status;
        run({bin_dir + "/kez_bench", "--load", path, out}, {}, nullptr, &status);
        double load, get;
        long rss, swap;
        unsigned long long sum;
        FILE* f = fopen(out.c_str(), "r");
        if (!f || fscanf(f, "%lf %lf %ld %ld %llu %ld", &load, &get, lines, &rss, &sum, &swap) != 6) {
            fprintf(stderr, "kez_bench --load %s failed (is kez_bench built?)\n", path.c_str());
            exit(1);
        }
        fclose(f);
        unlink(out.c_str());
        if (load < best) best = load;
    }
    return best;
}

// The editor started on the file until its first screen (best of three);
// the screen dump of the last run in *dump.
double first_screen(const std::string& bin_dir, const std::string& dir, const std::string& path, std::string* dump) {
    std::string home = dir + "/home";
    mkdir(home.c_str(), 0755);
    std::string keys = dir + "/keys";
    FILE* k = fopen(keys.c_str(), "w");
    fputs(":qa!\n", k);
    fclose(k);
    std::string dump_path = dir + "/screen.dump";
    std::vector<std::string> env = {"KEZ_HOST=headless", "KEZ_SCREEN_DUMP=" + dump_path, "HOME=" + home,
                                    "PATH=/usr/bin:/bin", "TMPDIR=" + dir};
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        unlink(dump_path.c_str());
        int status;
        // Started in the file's directory with its short name, so that the
        // file message fits on one row.
        double t = run({bin_dir + "/kez", path.substr(path.rfind('/') + 1)}, env, keys.c_str(), &status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "the editor on %s did not end with exit code 0\n", path.c_str());
            exit(1);
        }
        if (t < best) best = t;
    }
    *dump = read_file(dump_path);
    return best;
}

// The dump shows the file's first line first and the file message last.
bool screen_complete(const std::string& dump, const std::string& path, long lines) {
    FILE* f = fopen(path.c_str(), "rb");
    char first[4096] = "";
    if (!f || !fgets(first, sizeof first, f)) return false;
    fclose(f);
    std::string line = first;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.size() > 80) line.resize(80);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::string row0 = dump.substr(0, dump.find('\n'));
    size_t end = dump.size() >= 2 ? dump.rfind('\n', dump.size() - 2) : std::string::npos;
    std::string last = end == std::string::npos ? dump : dump.substr(end + 1);
    char count[64];
    snprintf(count, sizeof count, " %ld lines,", lines);
    return row0 == line && last.find(count) != std::string::npos;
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

    std::string small = dir + "/one-line.txt";
    FILE* s = fopen(small.c_str(), "w");
    fputs("one line\n", s);
    fclose(s);
    std::string dump;
    double fixed = first_screen(bin_dir, dir, small, &dump);
    printf("starting and ending on a one-line file: %.3f s\n", fixed);
    printf("%-15s %9s %8s %9s %9s %11s\n", "file", "lines", "load s", "screen s", "less fixed", "screen/load");

    const FileShape shapes[] = {{"short-10M.txt", 10, 0, 80},
                          {"long-10M.txt", 10, 1000, 3000},
                          {"short-100M.txt", 100, 0, 80},
                          {"long-100M.txt", 100, 1000, 3000}};
    for (const FileShape& shape : shapes) {
        std::string path = dir + "/" + shape.name;
        generate(path, shape);
        long lines;
        double load = bare_load(bin_dir, path, &lines);
        double screen = first_screen(bin_dir, dir, path, &dump);
        if (!screen_complete(dump, path, lines)) {
            fprintf(stderr, "%s: the screen dump does not show the file's start and message:\n%s", shape.name,
                    dump.c_str());
            return 1;
        }
        printf("%-15s %9ld %8.3f %9.3f %9.3f %11.2f\n", shape.name, lines, load, screen, screen - fixed,
               (screen - fixed) / load);
        fflush(stdout);
    }
    return 0;
}
