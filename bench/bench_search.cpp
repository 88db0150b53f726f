// The search command over a 100 MB buffer, timed against grep -c with the
// same pattern on the same file.
//
//   kez_bench_search [DIR [N]]  the file of kez_bench_regexp in DIR (default
//                            /tmp/kez-bench), made when missing; with N only
//                            the N-th pattern (from 1)
//
// Each pattern runs in a process of its own (so its peak resident size is
// its own): the file is loaded into a buffer by the file reader with the
// default memory options ('maxmem' 256 KB: most of the buffer lives in the
// swap file), then timed:
// - the literal: one "/" search command from line 1 (search_command with
//   the options of "/"), which finds the only match in the last line;
// - the others: search_buffer from the start of the line after each match
//   (SRCH_START, 'nowrapscan') until it fails: every matching line is
//   visited, as grep -c does, and the visited lines are counted.
// grep runs with LC_ALL=C and must count the same lines.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_buffer.h"
#include "bench_grep.h"
#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "options/option.h"
#include "os/os_services.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/memory.h"

namespace {

struct Case {
    const char* what;
    const char* pattern;     // the editor's pattern ('magic')
    const char* grep_args;   // grep's pattern, quoted for the shell
    int whole_file;          // count every matching line
    double target;           // the most times grep's time that is acceptable
};

const Case CASES[] = {
    {"/ literal, last line only", "KEZNEEDLE", "'KEZNEEDLE'", 0, 3},
    {"/ character class", "[0-9][0-9][0-9]", "'[0-9][0-9][0-9]'", 1, 10},
    {"/ back reference", "\\([a-z]\\)\\1\\1", "'\\([a-z]\\)\\1\\1'", 1, 10},
};

struct Result {
    double seconds;
    double load_seconds;
    double get_seconds;   // ml_get of every line alone, for comparison
    long matched;
    long peak_kb;
};

// Loads the file into the current buffer as the editor does.
int load(const std::string& path) {
    new_file_buffer(path.c_str());
    if (buffer_open(FALSE) == FAIL) return FAIL;
    os_init_case_tables();
    return classes_build();
}

// The timed search in this process.
Result search(const Case& c) {
    Result r = {0, 0, 0, -1, 0};
    Buffer* buf = cur_buffer;
    cur_window->cursor = {1, 0};
    p_wrapscan = FALSE;
    double t0 = now();
    if (!c.whole_file) {
        int found = search_command('/', c.pattern, 1, SRCH_OFFSET | SRCH_MSG | SRCH_NFMSG, nullptr);
        r.matched = found ? (cur_window->cursor.lnum == buf->store.line_count ? 1 : 0) : 0;
    } else {
        // From column 0 of the line after each match, a match at that
        // position counting (SRCH_START); past the last line it fails.
        Pos pos = {1, 0};
        const char* pattern = c.pattern;
        long n = 0;
        while (search_buffer(buf, &pos, FORWARD, pattern, 1, SRCH_START, PAT_LAST) == OK) {
            ++n;
            pos.lnum += 1;
            pos.col = 0;
            pattern = "";        // the remembered pattern
        }
        r.matched = n;
    }
    r.seconds = now() - t0;
    t0 = now();
    size_t sum = 0;
    for (LineNr l = 1; l <= buf->store.line_count; ++l) sum += (size_t)*ml_get(buf, l, FALSE);
    r.get_seconds = now() - t0 + (double)(sum & 1) * 1e-12;
    return r;
}

Result run_in_child(const Case& c, const std::string& path) {
    return in_child_process(
        [&] {
            double t0 = now();
            Result r = {0, 0, 0, -1, 0};
            if (load(path) == OK) {
                double loaded = now();
                r = search(c);
                r.load_seconds = loaded - t0;
            }
            r.peak_kb = peak_rss_kb();
            return r;
        },
        [] { ml_discard(cur_buffer, TRUE); }, Result{0, 0, 0, -1, 0});
}

Result run_grep(const char* grep_args, const std::string& path) {
    Result r = {0, 0, 0, 0, 0};
    r.matched = grep_count(grep_args, path, &r.seconds);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    std::string path = dir + "/regexp-100M.txt";
    if (access(path.c_str(), R_OK) != 0) {
        fprintf(stderr, "%s is missing: run kez_bench_regexp %s first, it makes the file\n", path.c_str(), dir.c_str());
        return 2;
    }
    run_grep("'KEZNEEDLE'", path);

    printf("%-26s %9s %9s %8s %7s %8s %8s %8s  %s\n", "search", "kez s", "grep s", "ratio", "target", "peak MB",
           "load s", "get s", "lines");
    int all_ok = 1;
    int only = argc > 2 ? atoi(argv[2]) : 0;
    for (const Case& c : CASES) {
        if (only && &c != &CASES[only - 1]) continue;
        Result best = {1e9, 0, 0, 0, 0}, grep_best = {1e9, 0, 0, 0, 0};
        for (int run = 0; run < 2; ++run) {
            Result r = run_in_child(c, path);
            Result g = run_grep(c.grep_args, path);
            if (r.seconds < best.seconds) best = r;
            if (g.seconds < grep_best.seconds) grep_best = g;
        }
        long want = c.whole_file ? grep_best.matched : 1;
        double ratio = best.seconds / grep_best.seconds;
        int ok;
        std::string verdict = grep_verdict(best.matched, want, grep_best.matched, ratio, c.target, best.peak_kb, &ok);
        all_ok &= ok;
        printf("%-26s %9.3f %9.3f %8.2f %7.0fx %8.1f %8.2f %8.3f  %s\n", c.what, best.seconds, grep_best.seconds,
               ratio, c.target, best.peak_kb / 1024.0, best.load_seconds, best.get_seconds, verdict.c_str());
    }
    return all_ok ? 0 : 1;
}
