// ":%s/alpha/ALPHA/g" and ":g/beta/d" on a generated 100 MB file, then ":w",
// against sed writing the same output in the same round; undo of either;
// peak memory with and without undo information.
//
//   kez_bench_line_cmds [DIR] [ROUNDS]
//
// Each editor run is timed whole; the load-and-quit run of the same round is
// taken off, so the figures are the command and the write.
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

// Runs argv in dir with input as standard input (and stdout to out_name
// when given); the editor headless.
Run run(const std::vector<std::string>& args, const std::string& dir, const std::string& input,
        const std::string& out_name = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    // The keys go to one scratch file in dir that every run overwrites, so each child reads only
    // its own input; an empty input gives the child an empty standard input.
    std::string keys = dir + "/keys.tmp";
    FILE* f = fopen(keys.c_str(), "wb");
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, keys.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child gets only this environment, not the caller's. KEZ_HOST selects the headless host,
    // and HOME and TMP point into dir.
    std::vector<std::string> env_text = {"KEZ_HOST=headless", "HOME=" + dir, "TMP=" + dir, "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back((char*)e.c_str());
    env.push_back(nullptr);
    char cwd[4096];
    // The child must start in dir so that relative names such as "words.txt" and "kez_s.out"
    // resolve there; the old directory is restored after the wait.
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) exit(1);
    double start = now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
        perror(argv[0]);
        exit(1);
    }
    int status = 0;
    rusage ru;
    // wait4 rather than waitpid, so that ru_maxrss gives the peak resident size of this child
    // alone, in kilobytes on Linux.
    wait4(pid, &status, 0, &ru);
    Run r = {now() - start, ru.ru_maxrss, status};
    if (chdir(cwd) != 0) exit(1);
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this takes the upper of the two middle values: with four values, index 2.
    // An empty vector gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

// 100 MB of lines of words, some of them "alpha" and "beta".
void generate_words(const std::string& path) {
    struct stat st;
    long want = 100L * 1024 * 1024;
    // A file of at least 100 MB from an earlier run is reused, so the rounds and later invocations
    // read the same bytes.
    if (stat(path.c_str(), &st) == 0 && st.st_size >= want) return;
    FILE* f = fopen(path.c_str(), "wb");
    static const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"};
    // A fixed xorshift seed makes every generated file identical.
    uint64_t x = 88172645463325252ull;
    long written = 0;
    std::string line;
    while (written < want) {
        line.clear();
        // The state left by the previous line picks the word count: x % 12 lies in 0..11, so a
        // line has 4 to 15 words.
        int n = 4 + (int)(x % 12);
        for (int i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            if (i) line += ' ';
            line += words[x % 10];
        }
        line += '\n';
        fwrite(line.data(), 1, line.size(), f);
        // The loop stops at the first line that reaches the target, so the file ends up to one
        // line past 100 MB.
        written += (long)line.size();
    }
    fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    char self[4096];
    if (!realpath(argv[0], self)) return 1;
    // The editor is taken from the directory of this program's resolved path: for
    // /a/b/kez_bench_line_cmds it is /a/b/kez.
    kez_path = std::string(self).substr(0, std::string(self).rfind('/') + 1) + "kez";
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    int rounds = argc > 2 ? atoi(argv[2]) : 3;
    mkdir(dir.c_str(), 0755);
    std::string work = dir + "/linecmds";
    mkdir(work.c_str(), 0755);
    std::string source = work + "/words.txt";
    generate_words(source);
    // Fixed at the target size; the RSS-per-file ratio ignores the extra partial line.
    double file_mb = 100.0;

    std::vector<double> s_ratio, g_ratio, u_ratio, gu_ratio, s_sec, g_sec, u_sec, gu_sec, sed_s_sec, sed_g_sec;
    long s_rss = 0, s_norss = 0, g_rss = 0;
    for (int r = 0; r < rounds; ++r) {
        // Loading and quitting alone gives the fixed cost that is subtracted from the command runs
        // below.
        Run load = run({kez_path, "words.txt"}, work, ":q\r");
        Run sed_s = run({"sed", "s/alpha/ALPHA/g", "words.txt"}, work, "", work + "/sed_s.out");
        Run subst = run({kez_path, "words.txt"}, work, ":%s/alpha/ALPHA/g\r:w! kez_s.out\r:q!\r");
        Run undo = run({kez_path, "words.txt"}, work, ":%s/alpha/ALPHA/g\r:undo\r:w! kez_u.out\r:q!\r");
        // With 'undolevels' at -1 no undo information is kept, which gives the peak for the
        // without-undo figure.
        Run noundo = run({kez_path, "words.txt"}, work, ":set ul=-1\r:%s/alpha/ALPHA/g\r:w! kez_n.out\r:q!\r");
        Run sed_g = run({"sed", "/beta/d", "words.txt"}, work, "", work + "/sed_g.out");
        Run glob = run({kez_path, "words.txt"}, work, ":g/beta/d\r:w! kez_g.out\r:q!\r");
        Run gundo = run({kez_path, "words.txt"}, work, ":g/beta/d\r:undo\r:w! kez_gu.out\r:q!\r");
        // Compared by cmp: a child started while this process held the files
        // would count this process's peak as its own.
        if (run({"cmp", "-s", "sed_s.out", "kez_s.out"}, work, "").status != 0 ||
            run({"cmp", "-s", "sed_g.out", "kez_g.out"}, work, "").status != 0 ||
            run({"cmp", "-s", "kez_u.out", "words.txt"}, work, "").status != 0 ||
            run({"cmp", "-s", "kez_gu.out", "words.txt"}, work, "").status != 0) {
            fprintf(stderr, "the editor's output differs from sed's\n");
            return 1;
        }
        // With the load run's time removed, only the command and the write remain.
        double s = subst.seconds - load.seconds, g = glob.seconds - load.seconds;
        // The undo runs repeat the command, so subtracting the command run leaves roughly the
        // :undo step.
        double u = undo.seconds - subst.seconds, gu = gundo.seconds - glob.seconds;
        s_sec.push_back(s);
        g_sec.push_back(g);
        u_sec.push_back(u);
        gu_sec.push_back(gu);
        sed_s_sec.push_back(sed_s.seconds);
        sed_g_sec.push_back(sed_g.seconds);
        // The ratios are formed per round and their median is reported, which need not equal the
        // ratio of the medians.
        s_ratio.push_back(s / sed_s.seconds);
        g_ratio.push_back(g / sed_g.seconds);
        u_ratio.push_back(u / s);
        gu_ratio.push_back(gu / g);
        // The substitute's peak is taken from the run that keeps undo information and then undoes
        // it; the peak is the largest over all rounds.
        s_rss = std::max(s_rss, undo.rss_kb);
        s_norss = std::max(s_norss, noundo.rss_kb);
        // Both delete runs count, whether or not they undo.
        g_rss = std::max(g_rss, std::max(glob.rss_kb, gundo.rss_kb));
    }
    printf(":%%s/alpha/ALPHA/g + :w   sed %.2f s   kez %.2f s   kez/sed %.2f (goal <= 1.2)\n", median(sed_s_sec),
           median(s_sec), median(s_ratio));
    printf(":g/beta/d + :w           sed %.2f s   kez %.2f s   kez/sed %.2f (goal <= 1.5)\n", median(sed_g_sec),
           median(g_sec), median(g_ratio));
    printf("undo of the substitute   %.2f s   undo/substitute %.2f (target <= 1)\n", median(u_sec), median(u_ratio));
    printf("undo of the delete       %.2f s   undo/delete %.2f (target <= 1)\n", median(gu_sec), median(gu_ratio));
    printf("peak RSS: substitute with undo %.1f MB (%.2f x file, target < 1.5)   undolevels -1 %.1f MB (target < 32)   "
           ":g/beta/d with undo %.1f MB   (median of %d rounds)\n",
           s_rss / 1024.0, s_rss / 1024.0 / file_mb, s_norss / 1024.0, g_rss / 1024.0, rounds);
    return 0;
}
