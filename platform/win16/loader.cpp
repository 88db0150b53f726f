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

bool looks_like_dos_path(const char* p) {
    if (isalpha((unsigned char)p[0]) && p[1] == ':' && (p[2] == '\\' || p[2] == '/' || p[2] == 0)) return true;
    return p[0] == '\\';
}

std::string host_form(const std::string& path) {
    if (!looks_like_dos_path(path.c_str())) return path;
    char host[DOS_PATH_MAX];
    if (!dos_host_path(path.c_str(), host, sizeof host)) return path;
    return host;
}

// The words of a shell command line that are DOS names (after a redirection
// or an opening quote) in host form; everything else as it was.
std::string convert_dos_words(const char* cmd) {
    std::string out;
    const char* s = cmd;
    while (*s) {
        if (is_blank(*s)) {
            out += *s++;
            continue;
        }
        // One word: quotes may hold blanks.
        const char* start = s;
        char quote = 0;
        for (; *s && (quote || !is_blank(*s)); ++s) {
            if (quote && *s == quote) quote = 0;
            else if (!quote && (*s == '"' || *s == '\'')) quote = *s;
        }
        std::string word(start, (size_t)(s - start));
        size_t i = 0;
        if (i + 1 < word.size() && isdigit((unsigned char)word[i]) && word[i + 1] == '>') ++i;
        while (i < word.size() && strchr("<>|&", word[i])) ++i;
        char q = 0;
        if (i < word.size() && (word[i] == '"' || word[i] == '\'')) q = word[i++];
        size_t end = q ? word.find(q, i) : word.size();
        if (end == std::string::npos) end = word.size();
        out += word.substr(0, i);
        out += host_form(word.substr(i, end - i));
        out += word.substr(end);
    }
    return out;
}

bool same_program(const std::string& word, const char* env_name) {
    const char* value = getenv(env_name);
    if (!value || !*value) return false;
    if (strcasecmp(word.c_str(), value) == 0) return true;
    return host_form(word) == value;
}

bool is_dos_shell_name(const std::string& word) {
    size_t slash = word.find_last_of("/\\");
    std::string base = slash == std::string::npos ? word : word.substr(slash + 1);
    for (const char* name : {"command.com", "command", "cmd.exe", "cmd"})
        if (strcasecmp(base.c_str(), name) == 0) return true;
    return false;
}

// A shell flag "/c" (or "-c") followed by a blank or the end.
bool is_command_flag(const char* p) {
    return (p[0] == '/' || p[0] == '-') && (p[1] == 'c' || p[1] == 'C') && (is_blank(p[2]) || !p[2]);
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

HINSTANCE WinExec(LPCSTR command_line, UINT show) {
    const HostBackend* host = host_get();
    const char* p = command_line;
    std::string program = take_word(&p);
    if (program.empty()) return (HINSTANCE)(uintptr_t)2;
    // Inside the sandbox no program runs: it could change anything.
    if (dos_sandbox_active()) return (HINSTANCE)(uintptr_t)5;

    // "command.com" or "cmd.exe" always, the shell named by SHELL or COMSPEC
    // with "/c": the host's /bin/sh runs the command (or alone, the shell).
    std::vector<std::string> args;
    bool shell = is_dos_shell_name(program) ||
                 ((same_program(program, "SHELL") || same_program(program, "COMSPEC")) && is_command_flag(p));
    if (shell) {
        args.push_back("/bin/sh");
        if (is_command_flag(p)) {
            p += 2;
            while (is_blank(*p)) ++p;
        }
        if (*p) {
            args.push_back("-c");
            args.push_back(convert_dos_words(p));
        }
    } else {
        args.push_back(host_form(program));
        while (*p) args.push_back(host_form(take_word(&p)));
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
