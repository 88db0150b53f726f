// Signals from outside: every signal that would end the process is the end
// of the Windows session (swap files of modified buffers kept, the others
// deleted, the screen dump written, exit code 1); SIGINT is Ctrl-Break;
// SIGPIPE and SIGXFSZ are ignored. Each case runs in a child process, which
// sends itself the signal and then runs the message loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "read_file.h"

#include "core/records.h"
#include "display/termcodes.h"
#include "gui/w16_backend.h"
#include "input/typeahead.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"

namespace {

// What the child reports to the parent, one line each.
struct ChildReport {
    std::string modified_swap, unmodified_swap;
};

// A buffer of its own lines with its swap file, made current.
Buffer* buffer_with_swap_file(const char* const* lines, int count) {
    Buffer* b = (Buffer*)calloc(1, sizeof(Buffer));
    b->p_swapfile = TRUE;
    if (last_buffer) last_buffer->next = b;
    else first_buffer = b;
    b->prev = last_buffer;
    last_buffer = b;
    cur_buffer = b;
    if (ml_new_store() != OK) _exit(90);
    for (int i = 0; i < count; ++i)
        if (ml_insert_line(i, lines[i], 0, FALSE) != OK) _exit(91);
    sw_open_file(b);
    if (!b->store.block_file || b->store.block_file->handle < 0) _exit(92);
    return b;
}

std::string swap_host_name(Buffer* b) {
    char host[DOS_PATH_MAX];
    if (!dos_host_path(b->store.block_file->file_name, host, sizeof host)) _exit(93);
    return host;
}

// Takes the waiting messages until the process ends; 99 when it goes on.
[[noreturn]] void run_messages() {
    for (int i = 0; i < 100; ++i) w16_update();
    _exit(99);
}

// In the child: two buffers with swap files, one modified; the swap names
// go to `report`; then the signal.
void child_with_buffers(int sig, int report, const char* dump) {
    headless_dump_at_exit(dump);
    headless_set_keyboard(-1);
    host_get();
    static const char* const changed[] = {"first changed line", "second changed line"};
    static const char* const kept[] = {"a line never changed"};
    Buffer* modified = buffer_with_swap_file(changed, 2);
    modified->changed = TRUE;
    Buffer* unmodified = buffer_with_swap_file(kept, 1);
    std::string names = swap_host_name(modified) + "\n" + swap_host_name(unmodified) + "\n";
    if (write(report, names.data(), names.size()) != (ssize_t)names.size()) _exit(94);
    close(report);
    raise(sig);
    run_messages();
}

TEST(Signals, EverySignalThatWouldEndTheProcessEndsTheSession) {
    const int signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGRTMIN};
    for (int sig : signals) {
        char dump[] = "/tmp/kez-signal-dump-XXXXXX";
        int dump_fd = mkstemp(dump);
        ASSERT_GE(dump_fd, 0);
        close(dump_fd);
        unlink(dump);
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipe_fds[0]);
            child_with_buffers(sig, pipe_fds[1], dump);
        }
        close(pipe_fds[1]);
        std::string names;
        char buf[512];
        for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) names.append(buf, (size_t)n);
        close(pipe_fds[0]);
        int status;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
            << strsignal(sig) << ": status " << status;
        size_t nl = names.find('\n');
        ASSERT_NE(nl, std::string::npos) << strsignal(sig);
        std::string modified = names.substr(0, nl);
        std::string unmodified = names.substr(nl + 1, names.size() - nl - 2);
        std::string swap = read_file(modified);
        EXPECT_NE(swap.find("first changed line"), std::string::npos) << strsignal(sig);
        EXPECT_NE(swap.find("second changed line"), std::string::npos) << strsignal(sig);
        EXPECT_NE(access(dump, F_OK), -1) << strsignal(sig) << ": no screen dump";
        EXPECT_EQ(access(unmodified.c_str(), F_OK), -1) << strsignal(sig) << ": swap file of an unmodified buffer";
        unlink(modified.c_str());
        unlink(unmodified.c_str());
        unlink(dump);
    }
}

// SIGINT from outside is Ctrl-Break: the interrupt flag the key reader
// acts on is set and CTRL-C is typed. SIGPIPE and SIGXFSZ change nothing:
// the write that caused them fails with an error instead.
TEST(Signals, AnOutsideInterruptIsCtrlBreakAndPipeAndFileSizeAreIgnored) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        headless_set_keyboard(-1);
        host_get();
        tc_input_discard();
        raise(SIGPIPE);
        raise(SIGXFSZ);
        for (int i = 0; i < 10; ++i) w16_update();
        if (main_flags.interrupt_pending || tc_input_available()) _exit(10);
        // A write to a pipe nobody reads fails with EPIPE.
        int p[2];
        if (pipe(p) != 0) _exit(11);
        close(p[0]);
        if (write(p[1], "x", 1) != -1 || errno != EPIPE) _exit(12);
        // A write past the file size limit fails with EFBIG.
        struct rlimit limit = {16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        char name[] = "/tmp/kez-fsize-XXXXXX";
        int fd = mkstemp(name);
        unlink(name);
        char block[64] = {0};
        if (fd < 0 || write(fd, block, sizeof block) != 16 || write(fd, block, sizeof block) != -1 || errno != EFBIG)
            _exit(13);
        raise(SIGINT);
        for (int i = 0; i < 10 && !main_flags.interrupt_pending; ++i) w16_update();
        if (!main_flags.interrupt_pending) _exit(14);
        char got[8];
        int n = tc_input_take(got, sizeof got);
        if (n < 1 || got[0] != 0x03) _exit(15);
        _exit(0);
    }
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed";
}

// Whether the process waits in a system call (its state is "S" and
// /proc tells the call, where it can).
bool waiting_in_call(pid_t pid, long call) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos || stat.compare(paren + 2, 1, "S") != 0) return false;
    std::string syscall = read_file("/proc/" + std::to_string(pid) + "/syscall");
    return syscall.empty() || atol(syscall.c_str()) == call;
}

// Opening a FIFO that has no writer, and reading one whose writer sends
// nothing, wait; the end of the session does not wait with them: the
// call fails and the session ends (exit 1).
TEST(Signals, BlockedFifoCallsGiveWayToTheEndOfTheSession) {
    char dir[] = "/tmp/kez-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string fifo = std::string(dir) + "/f";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    enum { IN_OPEN, IN_READ };
    for (int where : {IN_OPEN, IN_READ}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            headless_set_keyboard(-1);
            host_get();
            int fd = dos_open(fifo.c_str(), DOS_O_RDONLY, 0);
            if (where == IN_READ) {
                char c;
                if (fd < 0 || dos_read(fd, &c, 1) != -1) _exit(20);
            } else if (fd >= 0) {
                _exit(21);
            }
            run_messages();
        }
        int writer = -1;
        if (where == IN_READ) writer = open(fifo.c_str(), O_WRONLY);  // waits for the child's open
        bool waiting = false;
        for (int i = 0; i < 500 && !waiting; ++i) {
            waiting = waiting_in_call(pid, where == IN_OPEN ? SYS_openat : SYS_read);
            if (!waiting) usleep(10000);
        }
        EXPECT_TRUE(waiting) << "the child never waited";
        kill(pid, SIGTERM);
        // A child that does not give way is ended after a generous bound.
        int status = 0;
        pid_t got = 0;
        for (int i = 0; i < 1000 && got == 0; ++i) {
            got = waitpid(pid, &status, WNOHANG);
            if (got == 0) usleep(10000);
        }
        if (got == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << where << ": status " << status;
        if (writer >= 0) close(writer);
    }
    unlink(fifo.c_str());
    rmdir(dir);
}

}  // namespace
