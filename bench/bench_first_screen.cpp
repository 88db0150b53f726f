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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_editor.h"

namespace {

// The bare load of kez_bench: seconds, and the line count.
double bare_load(const std::string& bin_dir, const std::string& path, long* lines) {
    std::string out = path + ".load";
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        int status;
        spawn_wait({bin_dir + "/kez_bench", "--load", path, out}, {}, nullptr, &status);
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
        double t = spawn_wait({bin_dir + "/kez", path.substr(path.rfind('/') + 1)}, env, keys.c_str(), &status);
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
    std::string bin_dir;
    if (!enter_bench_dir(dir, &bin_dir)) return 1;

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
