// The regular-expression matcher over a 100 MB file, line by line, timed
// against grep -c with the same pattern on the same file.
//
//   kez_bench_regexp [DIR [N]]  the file in DIR (default /tmp/kez-bench),
//                            made when missing: the short-line 100 MB file
//                            of kez_bench plus one last line with a literal
//                            that occurs nowhere else; with N only the N-th
//                            pattern (from 1)
//
// Each pattern runs in a process of its own (so its peak resident size is
// its own): the file is read in 1 MB pieces, every line is handed to
// re_exec as a whole line, and the matching lines are counted. grep runs
// with LC_ALL=C (bytes, as the editor matches) and must count the same lines.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_grep.h"
#include "search/regexp.h"
#include "util/memory.h"

namespace {

const char NEEDLE_LINE[] = "the last line holds KEZNEEDLE once\n";

struct Case {
    const char* what;
    const char* pattern;     // the editor's pattern ('magic')
    const char* grep_args;   // grep's pattern, quoted for the shell
    double target;           // the most times grep's time that is acceptable
};

const Case CASES[] = {
    {"literal, last line only", "KEZNEEDLE", "'KEZNEEDLE'", 3},
    {"character class", "[0-9][0-9][0-9]", "'[0-9][0-9][0-9]'", 10},
    {"back reference", "\\([a-z]\\)\\1\\1", "'\\([a-z]\\)\\1\\1'", 10},
};

// The short-line file of kez_bench with the needle line after it.
std::string make_file(const std::string& dir) {
    mkdir(dir.c_str(), 0755);
    std::string base = dir + "/short-100M.txt";
    std::string path = dir + "/regexp-100M.txt";
    generate(base, {"short-100M.txt", 100, 0, 80});
    struct stat st, bst;
    stat(base.c_str(), &bst);
    if (stat(path.c_str(), &st) == 0 && st.st_size == bst.st_size + (off_t)strlen(NEEDLE_LINE)) return path;
    FILE* in = fopen(base.c_str(), "rb");
    FILE* out = fopen(path.c_str(), "wb");
    if (!in || !out) {
        perror(path.c_str());
        exit(1);
    }
    std::vector<char> buf(1 << 20);
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), in)) > 0) fwrite(buf.data(), 1, n, out);
    fputs(NEEDLE_LINE, out);
    fclose(in);
    fclose(out);
    return path;
}

// Runs the pattern over every line of the file; the matching lines, -1 when
// the pattern does not compile.
long count_matching_lines(const char* pattern, const std::string& path) {
    RegProg* prog = re_compile(pattern, TRUE);
    if (!prog) return -1;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return -1;
    const size_t piece = 1 << 20;
    std::vector<char> buf(piece * 2 + 1);
    size_t have = 0;
    long matched = 0;
    for (;;) {
        size_t n = fread(buf.data() + have, 1, piece, f);
        have += n;
        char* p = buf.data();
        char* end = p + have;
        char* nl;
        while ((nl = (char*)memchr(p, '\n', (size_t)(end - p))) != nullptr) {
            *nl = 0;
            if (re_exec(prog, p, TRUE)) ++matched;
            p = nl + 1;
        }
        have = (size_t)(end - p);
        memmove(buf.data(), p, have);
        if (n == 0) {
            if (have > 0) {
                buf[have] = 0;
                if (re_exec(prog, buf.data(), TRUE)) ++matched;
            }
            break;
        }
    }
    fclose(f);
    mem_free(prog);
    return matched;
}

struct Result {
    double seconds;
    long matched;
    long peak_kb;
};

// One pattern in a child process.
Result run_in_child(const char* pattern, const std::string& path) {
    return in_child_process(
        [&] {
            double t0 = now();
            long matched = count_matching_lines(pattern, path);
            Result r = {now() - t0, matched, 0};
            r.peak_kb = peak_rss_kb();
            return r;
        },
        [] {}, Result{0, -1, 0});
}

// grep -c's time and count.
Result run_grep(const char* grep_args, const std::string& path) {
    Result r = {0, 0, 0};
    r.matched = grep_count(grep_args, path, &r.seconds);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    std::string path = make_file(dir);
    // A first pass over the file so that both sides read it from the cache.
    run_grep("'KEZNEEDLE'", path);

    printf("%-26s %9s %9s %8s %7s %8s  %s\n", "pattern", "kez s", "grep s", "ratio", "target", "peak MB",
           "lines");
    int all_ok = 1;
    int only = argc > 2 ? atoi(argv[2]) : 0;
    for (const Case& c : CASES) {
        if (only && &c != &CASES[only - 1]) continue;
        Result best = {1e9, 0, 0}, grep_best = {1e9, 0, 0};
        for (int run = 0; run < 3; ++run) {
            Result r = run_in_child(c.pattern, path);
            Result g = run_grep(c.grep_args, path);
            if (r.seconds < best.seconds) best = r;
            if (g.seconds < grep_best.seconds) grep_best = g;
        }
        double ratio = best.seconds / grep_best.seconds;
        int ok;
        std::string verdict =
            grep_verdict(best.matched, grep_best.matched, grep_best.matched, ratio, c.target, best.peak_kb, &ok);
        all_ok &= ok;
        printf("%-26s %9.3f %9.3f %8.2f %7.0fx %8.1f  %s\n", c.what, best.seconds, grep_best.seconds, ratio,
               c.target, best.peak_kb / 1024.0, verdict.c_str());
    }
    return all_ok ? 0 : 1;
}
