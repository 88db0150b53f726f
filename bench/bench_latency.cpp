// The terminal host's latency: from a key written to the terminal to the
// first byte the editor writes back, on a 100 MB file.
//
//   kez_bench_latency [DIR] [SAMPLES]   files in DIR (default /tmp/kez-bench;
//                                       made when missing), SAMPLES keys of
//                                       each kind (default 200)
//
// The editor runs on the terminal host in a pseudo-terminal of 80 x 24
// cells, in the middle of the file ("50%"). The benchmark is the terminal:
// it answers the editor's questions at the start, once as a terminal
// without the keyboard protocol that gives Escape a code of its own (only
// the attributes are answered) and once as one with it ("CSI ? 1 u", and
// Escape then typed as "CSI 27 u"). For each kind of key it writes one key,
// times the wait for the first byte of output, and then reads until the
// output has been quiet for a while, so that each key starts from rest:
//
//   moves    j, k, w, b, l, h in turn
//   edits    x and P in turn (a character deleted and put back)
//   Escape   from Insert mode (entered by "i" before each sample)
//
// It prints the median and the 99th percentile of each kind in
// milliseconds. Without the keyboard protocol a lone ESC is Escape only
// after the escape wait (50 ms): that is the floor of its figure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_editor.h"

namespace {

// Output quiet this long: the editor is at rest.
const int QUIET_MS = 40;
// The longest wait for anything (the start on 100 MB included).
const int LONGEST_MS = 120000;

struct Terminal {
    int master = -1;
    pid_t pid = -1;
    bool keyboard_protocol = false;
    std::string seen;  // output not yet looked at for questions
};

// Answers the editor's questions in the output: the keyboard protocol's
// flags (only with the protocol) and the attributes (always, last). The
// colour questions stay unanswered, as many terminals leave them.
void answer_questions(Terminal* t, const char* buf, ssize_t n) {
    t->seen.append(buf, (size_t)n);
    for (;;) {
        size_t flags = t->seen.find("\x1b[?u");
        size_t attrs = t->seen.find("\x1b[c");
        if (flags == std::string::npos && attrs == std::string::npos) break;
        if (flags != std::string::npos && (attrs == std::string::npos || flags < attrs)) {
            if (t->keyboard_protocol) (void)!write(t->master, "\x1b[?1u", 5);
            t->seen.erase(0, flags + 4);
        } else {
            (void)!write(t->master, "\x1b[?62;22c", 9);
            t->seen.erase(0, attrs + 3);
        }
    }
    if (t->seen.size() > 16) t->seen.erase(0, t->seen.size() - 16);
}

// Reads what is there within `wait_ms`; false on time-out.
bool read_some(Terminal* t, int wait_ms) {
    pollfd p = {t->master, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(t->master, buf, sizeof buf);
    if (n <= 0) return false;
    answer_questions(t, buf, n);
    return true;
}

// Reads until nothing comes for QUIET_MS (after something came, when
// `first` is true).
void drain(Terminal* t, bool first) {
    if (first && !read_some(t, LONGEST_MS)) {
        fprintf(stderr, "the editor wrote nothing\n");
        exit(1);
    }
    while (read_some(t, QUIET_MS)) {
    }
}

Terminal start(const std::string& bin_dir, const std::string& dir, const std::string& file, bool protocol) {
    Terminal t;
    t.keyboard_protocol = protocol;
    t.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) {
        perror("posix_openpt");
        exit(1);
    }
    std::string slave = ptsname(t.master);
    std::string home = dir + "/home";
    mkdir(home.c_str(), 0755);
    t.pid = fork();
    if (t.pid == 0) {
        setsid();
        int fd = open(slave.c_str(), O_RDWR);
        if (fd < 0) _exit(127);
        ioctl(fd, TIOCSCTTY, 0);
        winsize ws = {24, 80, 0, 0};
        ioctl(fd, TIOCSWINSZ, &ws);
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        if (fd > 2) close(fd);
        std::string kez = bin_dir + "/kez";
        std::string home_env = "HOME=" + home;
        std::string tmp_env = "TMPDIR=" + dir;
        char* envp[] = {(char*)"KEZ_HOST=tty", (char*)"TERM=xterm-256color", (char*)home_env.c_str(),
                        (char*)tmp_env.c_str(), (char*)"PATH=/usr/bin:/bin", nullptr};
        char* argv[] = {(char*)kez.c_str(), (char*)"-u", (char*)"NONE", (char*)file.c_str(), nullptr};
        execve(argv[0], argv, envp);
        _exit(127);
    }
    return t;
}

void type(Terminal* t, const char* keys) { (void)!write(t->master, keys, strlen(keys)); }

// Milliseconds from writing `key` to the first byte written back; then the
// output is read until quiet.
double time_key(Terminal* t, const char* key) {
    double start = now();
    type(t, key);
    if (!read_some(t, LONGEST_MS)) {
        fprintf(stderr, "no answer to a key\n");
        exit(1);
    }
    double ms = (now() - start) * 1000.0;
    drain(t, false);
    return ms;
}

struct Figures {
    double median, p99;
};

Figures figures(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {v[n / 2], v[std::min(n - 1, (size_t)((double)n * 0.99))]};
}

void run(const std::string& bin_dir, const std::string& dir, const std::string& file, bool protocol, int samples) {
    Terminal t = start(bin_dir, dir, file, protocol);
    drain(&t, true);
    type(&t, "50%");
    drain(&t, true);

    static const char* const MOVES[] = {"j", "k", "w", "b", "l", "h"};
    static const char* const EDITS[] = {"x", "P"};
    std::vector<double> moves, edits, escapes;
    for (int i = 0; i < samples; ++i) moves.push_back(time_key(&t, MOVES[i % 6]));
    for (int i = 0; i < samples; ++i) edits.push_back(time_key(&t, EDITS[i % 2]));
    const char* escape = protocol ? "\x1b[27u" : "\x1b";
    for (int i = 0; i < samples; ++i) {
        type(&t, "i");
        drain(&t, true);
        escapes.push_back(time_key(&t, escape));
    }
    type(&t, ":qa!\r");
    drain(&t, false);
    int status;
    waitpid(t.pid, &status, 0);
    close(t.master);

    const char* name = protocol ? "with the keyboard protocol" : "without the keyboard protocol";
    Figures m = figures(moves), e = figures(edits), x = figures(escapes);
    printf("%-30s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", name, m.median, m.p99, e.median, e.p99, x.median, x.p99);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    int samples = argc > 2 ? atoi(argv[2]) : 200;
    if (samples < 1) samples = 1;
    std::string bin_dir;
    if (!enter_bench_dir(dir, &bin_dir)) return 1;
    const FileShape shape = {"short-100M.txt", 100, 0, 80};
    generate(dir + "/" + shape.name, shape);
    signal(SIGPIPE, SIG_IGN);

    printf("Key to first output byte on the terminal host, %s, %d keys of each kind, milliseconds\n", shape.name,
           samples);
    printf("%-30s %8s %8s %8s %8s %8s %8s\n", "terminal", "move", "p99", "edit", "p99", "Escape", "p99");
    run(bin_dir, dir, shape.name, false, samples);
    run(bin_dir, dir, shape.name, true, samples);
    return 0;
}
