// KERNEL: the program loader. WinExec starts a host process; the task stays
// "loaded" (module usage 1) until the process has ended and been reaped, and
// its real exit status is kept for the editor's "%d returned".
#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/win16/w16_internal.h"

struct W16Task {
    pid_t pid;
    int16_t ended;
    int16_t uses_terminal;  // a command of the DOS-shell stand-in
    int16_t keep_output;    // its output stays in view until the next key
    int32_t status;
};

namespace {

bool keep_command_output;

// Ended tasks whose status nobody asked for (programs started without
// waiting) are forgotten beyond this many.
constexpr size_t MAX_ENDED_TASKS = 32;

std::vector<HINSTANCE>& tasks = *new std::vector<HINSTANCE>;  // kept for the whole run

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The next word of a command line; double quotes group blanks and are
// dropped.
std::string take_word(const char** p) {
    const char* s = *p;
    while (is_blank(*s)) ++s;
    std::string word;
    bool quoted = false;
    for (; *s && (quoted || !is_blank(*s)); ++s) {
        if (*s == '"') quoted = !quoted;
        else word += *s;
    }
    while (is_blank(*s)) ++s;
    *p = s;
    return word;
}

bool same_program(const std::string& word, const char* env_name) {
    const char* value = getenv(env_name);
    return value && *value && word == value;
}

std::string base_name(const std::string& word) {
    size_t slash = word.find_last_of('/');
    return slash == std::string::npos ? word : word.substr(slash + 1);
}

// The shells of the host by their program names, and the DOS shell's names,
// which the host's /bin/sh stands in for.
bool is_dos_shell_name(const std::string& word) {
    for (const char* name : {"command.com", "command", "cmd.exe", "cmd"})
        if (strcasecmp(word.c_str(), name) == 0) return true;
    return false;
}

bool is_shell(const std::string& word) {
    if (same_program(word, "SHELL") || is_dos_shell_name(word)) return true;
    std::string base = base_name(word);
    for (const char* name : {"sh", "bash", "dash", "ash", "ksh", "mksh", "zsh", "yash", "fish", "csh", "tcsh"})
        if (base == name) return true;
    return false;
}

// The shell's flag before a command: a word of options ("-c", "-ic"), or the
// DOS shell's "/c"; followed by a blank or the end.
size_t command_flag_length(const char* p) {
    size_t n = 0;
    if (p[0] == '/' && (p[1] == 'c' || p[1] == 'C')) n = 2;
    else if (p[0] == '-' && isalpha((unsigned char)p[1]))
        for (n = 1; isalpha((unsigned char)p[n]); ++n) {
        }
    return n && (is_blank(p[n]) || !p[n]) ? n : 0;
}

int loader_error(int err) {
    switch (err) {
        case ENOENT: return 2;   // file not found
        case ENOTDIR: return 3;  // path not found
        case ENOMEM: return 0;   // out of memory
        default: return 11;      // not a program that can run
    }
}

// A command of the DOS shell uses the terminal while it runs; Ctrl-C and
// Ctrl-\ typed there are the command's, not the editor's.
void command_begins(const HostBackend* host, bool keep_output) {
    host_hold_interrupts(1);
    host->command_begin(keep_output);
}

void command_ends(const HostBackend* host, bool keep_output) {
    host->command_end(keep_output);
    host_hold_interrupts(0);
}

void reap(HINSTANCE t) {
    if (t->ended) return;
    int status;
    pid_t r = waitpid(t->pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return;
    t->ended = 1;
    if (r < 0) t->status = -1;  // reaped by someone else: nothing is known
    else if (WIFEXITED(status)) t->status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) t->status = 128 + WTERMSIG(status);
    else t->status = -1;
    if (t->uses_terminal) command_ends(host_get(), t->keep_output);
}

bool known(HINSTANCE t) { return t && std::find(tasks.begin(), tasks.end(), t) != tasks.end(); }

void forget(HINSTANCE t) {
    tasks.erase(std::find(tasks.begin(), tasks.end(), t));
    delete t;
}

void forget_old_ended() {
    size_t ended = 0;
    for (HINSTANCE t : tasks) ended += t->ended;
    for (size_t i = 0; ended > MAX_ENDED_TASKS && i < tasks.size();) {
        if (tasks[i]->ended) {
            forget(tasks[i]);
            --ended;
        } else {
            ++i;
        }
    }
}

}  // namespace

HINSTANCE WinExec(LPCSTR command_line, UINT) {
    const HostBackend* host = host_get();
    const char* p = command_line;
    std::string program = take_word(&p);
    if (program.empty()) return (HINSTANCE)(uintptr_t)2;
    // Inside the sandbox no program runs: it could change anything.
    if (dos_sandbox_active()) return (HINSTANCE)(uintptr_t)5;

    // A shell with its command flag gets the rest of the line as one
    // argument, the command, as the editor's 'shell' and 'shellcmdflag' put
    // it together; a shell alone is an interactive shell. The DOS shell's
    // names run the host's /bin/sh. Any other program gets its words.
    std::vector<std::string> args;
    bool shell = is_shell(program);
    if (shell) {
        args.push_back(is_dos_shell_name(program) ? "/bin/sh" : program);
        if (size_t n = command_flag_length(p)) {
            std::string flag(p, n);
            p += n;
            while (is_blank(*p)) ++p;
            if (*p) {
                args.push_back(flag[0] == '/' ? "-c" : flag);
                args.push_back(p);
            }
        }
    } else {
        args.push_back(program);
        while (*p) args.push_back(take_word(&p));
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return (HINSTANCE)(uintptr_t)0;
    if (shell) command_begins(host, keep_command_output);
    pid_t pid = fork();
    if (pid == 0) {
        // The program gets the default signal actions (the editor ignores
        // SIGPIPE and SIGXFSZ and catches the others), and no keyboard when
        // the keyboard is standard input.
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (host->keyboard_on_stdin) {
            int null_fd = open("/dev/null", O_RDONLY);
            if (null_fd >= 0 && null_fd != 0) {
                dup2(null_fd, 0);
                close(null_fd);
            }
        }
        execvp(argv[0], argv.data());
        int err = errno;
        (void)!write(report[1], &err, sizeof err);
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        if (shell) command_ends(host, false);
        return (HINSTANCE)(uintptr_t)0;
    }
    int err = 0;
    ssize_t got;
    do {
        got = read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == (ssize_t)sizeof err) {
        // exec failed: the program cannot be started.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (shell) command_ends(host, false);
        return (HINSTANCE)(uintptr_t)loader_error(err);
    }
    HINSTANCE t = new W16Task{pid, 0, (int16_t)shell, (int16_t)(shell && keep_command_output), -1};
    tasks.push_back(t);
    forget_old_ended();
    return t;
}

void kernel_keep_command_output(BOOL keep) { keep_command_output = keep != 0; }

int GetModuleUsage(HINSTANCE instance) {
    if (!known(instance)) return 0;
    reap(instance);
    return instance->ended ? 0 : 1;
}

int32_t kernel_task_exit_status(HINSTANCE instance) {
    if (!known(instance)) return -1;
    reap(instance);
    if (!instance->ended) return -1;
    int32_t status = instance->status;
    forget(instance);
    return status;
}

BOOL kernel_reap_tasks() {
    bool any = false;
    for (HINSTANCE t : tasks) {
        if (t->ended) continue;
        reap(t);
        any = any || t->ended;
    }
    forget_old_ended();
    return any;
}

int kernel_running_tasks() {
    int n = 0;
    for (HINSTANCE t : tasks) n += !t->ended;
    return n;
}
