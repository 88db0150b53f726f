// Writing a 100 MB buffer with ":w" (also half of it, and appended to a
// file) and recovering a 100 MB swap file with "-r", whole editor processes
// against cp of the same data.
//
//   kez_bench_write [DIR] [ROUNDS]
//
// The commands run in turn, round after round, and each ratio is taken
// within its round; the medians are printed with the peak resident sizes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_files.h"

extern char** environ;

namespace {

std::string kez_path;

struct Run {
    double seconds;
    long rss_kb;
    int status;
};

// Runs argv in `dir` with `input` as standard input; the editor headless.
Run run(const std::vector<std::string>& args, const std::string& dir, const std::string& input) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    std::string keys = dir + "/keys.tmp";
    FILE* f = fopen(keys.c_str(), "wb");
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, keys.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env_text = {"KEZ_HOST=headless", "HOME=" + dir, "TMP=" + dir, "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back((char*)e.c_str());
    env.push_back(nullptr);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) exit(1);
    double start = now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
        perror(argv[0]);
        exit(1);
    }
    int status = 0;
    rusage ru;
    wait4(pid, &status, 0, &ru);
    Run r = {now() - start, ru.ru_maxrss, status};
    if (chdir(cwd) != 0) exit(1);
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

}  // namespace

int main(int argc, char** argv) {
    char self[4096];
    if (!realpath(argv[0], self)) return 1;
    kez_path = std::string(self).substr(0, std::string(self).rfind('/') + 1) + "kez";
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    int rounds = argc > 2 ? atoi(argv[2]) : 7;
    mkdir(dir.c_str(), 0755);
    std::string work = dir + "/write";
    mkdir(work.c_str(), 0755);
    FileShape shape = {"short-100MB", 100, 0, 80};
    std::string source = dir + "/" + shape.name + ".txt";
    generate(source, shape);

    // ":w" of the buffer's own file: the load and quit alone, and the load,
    // ":w" and quit; the difference is the write.
    std::string file = work + "/big.txt";
    std::vector<double> write_ratio, write_seconds, cp_seconds;
    long write_rss = 0, load_rss = 0;
    for (int r = 0; r < rounds; ++r) {
        run({"cp", source, file}, work, "");
        Run cp = run({"cp", source, work + "/copy.tmp"}, work, "");
        Run load = run({kez_path, "big.txt"}, work, ":q\r");
        Run write = run({kez_path, "big.txt"}, work, ":w\r:q\r");
        if (file_size(file) != file_size(source)) {
            fprintf(stderr, "the written file has the wrong size\n");
            return 1;
        }
        double w = write.seconds - load.seconds;
        cp_seconds.push_back(cp.seconds);
        write_seconds.push_back(w);
        write_ratio.push_back(w / cp.seconds);
        write_rss = std::max(write_rss, write.rss_kb);
        load_rss = std::max(load_rss, load.rss_kb);
    }
    printf(":w of 100 MB    cp %.3f s   :w %.3f s   :w/cp %.2f (median of %d rounds)   peak RSS %.1f MB (load alone %.1f MB)\n",
           median(cp_seconds), median(write_seconds), median(write_ratio), rounds, write_rss / 1024.0,
           load_rss / 1024.0);

    // The first half of the lines written to another file (":1,1200000w", about half), and
    // all of them appended to a file that holds a copy already (":w >>"):
    // seconds per byte against cp's, which copies the whole file.
    long size = file_size(source);
    std::string part = work + "/part.txt", appended = work + "/appended.txt";
    std::vector<double> range_ratio, append_ratio;
    for (int r = 0; r < rounds; ++r) {
        unlink(part.c_str());
        run({"cp", source, appended}, work, "");
        Run cp = run({"cp", source, work + "/copy.tmp"}, work, "");
        Run load = run({kez_path, "big.txt"}, work, ":q\r");
        Run range = run({kez_path, "big.txt"}, work, ":1,1200000w part.txt\r:q\r");
        Run append = run({kez_path, "big.txt"}, work, ":w >> appended.txt\r:q\r");
        long part_size = file_size(part);
        if (part_size <= 0 || part_size >= size || file_size(appended) != 2 * size) {
            fprintf(stderr, "the range or the appended file has the wrong size\n");
            return 1;
        }
        double cp_per_byte = cp.seconds / (double)size;
        range_ratio.push_back((range.seconds - load.seconds) / (double)part_size / cp_per_byte);
        append_ratio.push_back((append.seconds - load.seconds) / (double)size / cp_per_byte);
    }
    printf("per byte against cp: :1,1200000w %.2f   :w >> %.2f   (median of %d rounds)\n", median(range_ratio),
           median(append_ratio), rounds);
    unlink(part.c_str());
    unlink(appended.c_str());

    // "-r" of a complete swap file of the same text: the text read from
    // standard input is kept in the swap file at the end of input.
    std::string swap = work + "/big.swp";
    if (file_size(swap) <= 0) {
        run({"sh", "-c", kez_path + " - < " + source}, work, "");
        if (rename((work + "/.No File.swp").c_str(), swap.c_str()) != 0) {
            perror("no swap file made");
            return 1;
        }
    }
    std::vector<double> rec_ratio, rec_seconds, cp2_seconds;
    long rec_rss = 0;
    for (int r = 0; r < rounds; ++r) {
        Run cp = run({"cp", swap, work + "/copy.tmp"}, work, "");
        Run rec = run({kez_path, "-r", "big.swp"}, work, "\r:q!\r");
        cp2_seconds.push_back(cp.seconds);
        rec_seconds.push_back(rec.seconds);
        rec_ratio.push_back(rec.seconds / cp.seconds);
        rec_rss = std::max(rec_rss, rec.rss_kb);
    }
    printf("-r of %ld MB swap   cp %.3f s   -r %.3f s   -r/cp %.2f (median of %d rounds)   peak RSS %.1f MB\n",
           file_size(swap) / (1024 * 1024), median(cp2_seconds), median(rec_seconds), median(rec_ratio), rounds,
           rec_rss / 1024.0);
    unlink((work + "/copy.tmp").c_str());
    return 0;
}
