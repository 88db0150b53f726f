// Loading files into the line store and reading every line back, timed
// against copying the file with cp and loading it into ed.
//
//   kez_bench [DIR]          generate the files in DIR (default /tmp/kez-bench)
//                            and run everything
//   kez_bench --load FILE    load one file in this process and report
//   kez_bench --load-fio FILE
//                            the same through the file reader (the buffer's
//                            file read as a new edit, as the editor loads it)
//
// Every load runs in a process of its own, so that its peak resident size
// is its own.  Options are the defaults: 'maxmem' 256, 'maxmemtot' 5120,
// 'updatecount' 200, a swap file allowed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_buffer.h"
#include "bench_files.h"
#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "options/option.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "util/memory.h"

extern char** environ;

namespace {

// A checksum of the lines, cheap enough not to hide the time of reading
// them: eight bytes at a time.
uint64_t hash_line(const char* p, size_t n, uint64_t h) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    }
    uint64_t w = n;
    for (; i < n; ++i) w = (w << 8) | (uint8_t)p[i];
    return (h ^ w) * 0x9E3779B97F4A7C15ull + 1;
}

// Lines and checksum of a file, as plain bytes.
void file_summary(const std::string& path, long* lines, uint64_t* sum) {
    FILE* f = fopen(path.c_str(), "rb");
    std::string carry;
    std::vector<char> chunk(1 << 16);
    uint64_t h = 14695981039346656037ull;
    long n = 0;
    size_t got;
    while ((got = fread(chunk.data(), 1, chunk.size(), f)) > 0) {
        const char* p = chunk.data();
        const char* end = p + got;
        while (const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p))) {
            carry.append(p, (size_t)(nl - p));
            h = hash_line(carry.data(), carry.size(), h);
            carry.clear();
            ++n;
            p = nl + 1;
        }
        carry.append(p, (size_t)(end - p));
    }
    fclose(f);
    *lines = n;
    *sum = h;
}

// ---- running other programs ----

// Wall time of running argv (standard input from `input` when given); the
// best of `runs`.
double time_command(std::vector<const char*> argv, const char* input, int runs) {
    argv.push_back(nullptr);
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input) posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        double start = now();
        pid_t pid;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, (char* const*)argv.data(), environ) != 0) {
            perror(argv[0]);
            exit(1);
        }
        int status;
        waitpid(pid, &status, 0);
        double t = now() - start;
        posix_spawn_file_actions_destroy(&actions);
        if (t < best) best = t;
    }
    return best;
}

struct LoadResult {
    double load = 0, get = 0;
    long lines = 0;
    long rss_kb = 0;
    unsigned long long sum = 0;
    long swap_pages = 0;
};

LoadResult run_load(const char* self, const std::string& path, const char* mode = "--load") {
    std::string out = path + ".result";
    const char* argv[] = {self, mode, path.c_str(), out.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, self, nullptr, nullptr, (char* const*)argv, environ) != 0) {
        perror("spawn");
        exit(1);
    }
    int status;
    waitpid(pid, &status, 0);
    LoadResult r;
    FILE* f = fopen(out.c_str(), "r");
    if (!f || fscanf(f, "%lf %lf %ld %ld %llu %ld", &r.load, &r.get, &r.lines, &r.rss_kb, &r.sum,
                     &r.swap_pages) != 6) {
        fprintf(stderr, "load of %s failed\n", path.c_str());
        exit(1);
    }
    fclose(f);
    unlink(out.c_str());
    return r;
}

// ---- the load itself (in its own process) ----

// Reads every line back, checks the sum and writes the figures.
int report_load(Buffer* buf, double start, double loaded, const char* out) {
    uint64_t h = 14695981039346656037ull;
    for (LineNr l = 1; l <= buf->store.line_count; ++l) {
        const char* text = ml_get(buf, l, FALSE);
        h = hash_line(text, strlen(text), h);
    }
    double got_all = now();

    FILE* o = fopen(out, "w");
    fprintf(o, "%f %f %ld %ld %llu %ld\n", loaded - start, got_all - loaded, (long)buf->store.line_count,
            peak_rss_kb(), (unsigned long long)h, (long)buf->store.block_file->pages_in_file);
    fclose(o);
    ml_discard(buf, TRUE);
    return 0;
}

// The buffer's file read by the file reader, as loading a buffer does.
int load_file_fio(const char* path, const char* out) {
    Buffer* buf = new_file_buffer(path);

    double start = now();
    if (buffer_open(FALSE) == FAIL) return 1;
    return report_load(buf, start, now(), out);
}

int load_file(const char* path, const char* out) {
    p_maxmem = 256;
    p_maxmemtot = 5120;
    p_updatecount = 200;
    Buffer* buf = (Buffer*)calloc(1, sizeof(Buffer));
    Window* win = (Window*)calloc(1, sizeof(Window));
    buf->p_swapfile = TRUE;
    win->buffer = buf;
    first_buffer = last_buffer = cur_buffer = buf;
    first_window = last_window = cur_window = win;
    if (ml_new_store() == FAIL) return 1;

    double start = now();
    if (append_file_lines(path) == FAIL) return 1;
    return report_load(buf, start, now(), out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--load") == 0) return load_file(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "--load-fio") == 0) return load_file_fio(argv[2], argv[3]);
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    mkdir(dir.c_str(), 0755);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;

    const FileShape shapes[] = {{"short-10M.txt", 10, 0, 80},
                          {"long-10M.txt", 10, 1000, 3000},
                          {"short-100M.txt", 100, 0, 80},
                          {"long-100M.txt", 100, 1000, 3000}};
    printf("%-15s %9s %8s %8s %8s %8s %7s %7s %8s %9s %8s %7s %8s\n", "file", "lines", "cp s", "ed s",
           "load s", "get s", "load/cp", "load/ed", "rss MB", "swap MB", "fio s", "fio/cp", "fio MB");
    for (const FileShape& shape : shapes) {
        std::string path = dir + "/" + shape.name;
        generate(path, shape);
        long lines;
        uint64_t sum;
        file_summary(path, &lines, &sum);

        std::string copy = dir + "/copy.tmp";
        double cp = time_command({"cp", path.c_str(), copy.c_str()}, nullptr, 5);
        unlink(copy.c_str());
        std::string q = dir + "/q.ed";
        FILE* qf = fopen(q.c_str(), "w");
        fputs("q\n", qf);
        fclose(qf);
        double ed = time_command({"ed", "-s", path.c_str()}, q.c_str(), 2);

        LoadResult best;
        for (int r = 0; r < 5; ++r) {
            LoadResult lr = run_load(self, path);
            if (lr.lines != lines || lr.sum != sum) {
                fprintf(stderr, "%s: the lines read back differ from the file\n", shape.name);
                return 1;
            }
            if (r == 0 || lr.load < best.load) best = lr;
        }
        LoadResult fio;
        for (int r = 0; r < 5; ++r) {
            LoadResult lr = run_load(self, path, "--load-fio");
            if (lr.lines != lines || lr.sum != sum) {
                fprintf(stderr, "%s: the lines read by the file reader differ from the file\n", shape.name);
                return 1;
            }
            if (r == 0 || lr.load < fio.load) fio = lr;
        }
        printf("%-15s %9ld %8.3f %8.3f %8.3f %8.3f %7.2f %7.2f %8.1f %9.1f %8.3f %7.2f %8.1f\n", shape.name,
               lines, cp, ed, best.load, best.get, best.load / cp, best.load / ed, best.rss_kb / 1024.0,
               best.swap_pages * 4096.0 / (1024 * 1024), fio.load, fio.load / cp, fio.rss_kb / 1024.0);
        fflush(stdout);
    }
    return 0;
}
