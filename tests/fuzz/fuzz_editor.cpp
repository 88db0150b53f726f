// The editor inside a fuzz target: started once in a sandbox folder, fed
// keys through the GUI input hooks, put back in its starting state between
// inputs.
#include "fuzz_editor.h"

#include "../unit/file_bytes.h"

#include <dirent.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/globals.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "excmds/source.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "os/os_services.h"
#include "platform/dos/dos.h"
#include "startup/core_reset.h"
#include "startup/main_loop.h"
#include "startup/startup.h"
#include "storage/block_file.h"

namespace {

std::string sandbox;
bool started;

// The file every run starts on.
const char start_name[] = "start.txt";
const char start_text[] =
    "first line of the file\n"
    "\tint x = 42;  /* a comment */\n"
    "(parentheses [brackets] {braces})\n"
    "\n"
    "The quick brown fox. Jumps over; the lazy dog!\n"
    "0x1F 0777 -12 word_with_underscores\n"
    "caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 x\xcc\x81 \xf0\x9f\x98\x80 \xe2\x82\xac \xff end\n"
    "last line\n";

// The keys of the current run, and where reading is.
const char* feed;
size_t feed_len, feed_pos;
// Keys typed to get back to Normal mode once the run's keys are used up.
int drain_rounds;
// When the editor last read or waited for a key: a command that runs on and
// on (a register that executes itself, a huge count) is interrupted as a
// user would, with CTRL-C.
long long busy_since;

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

const char drain_keys[] = "\x1b\x1c\x0e";
// In Ex mode a lone "." first ends the lines an ":append", ":insert" or
// ":change" is reading (elsewhere it only prints the cursor line).
const char drain_ex_keys[] = ".\rvisual\r";

int fz_wait(long wait_ms) {
    long long now = now_ms();
    if (wait_ms == 0) {
        // The editor looks for a typed CTRL-C while it works: after two
        // seconds of work without reading a key, one comes.
        if (now - busy_since > 2000) {
            main_flags.interrupt_pending = TRUE;
            busy_since = now;
        }
        return feed_pos < feed_len ? OK : FAIL;
    }
    // Waiting for keys: the editor is not busy.
    busy_since = now;
    if (feed_pos < feed_len) return OK;
    if (wait_ms > 0) return FAIL;
    if (++drain_rounds > 500) {
        fprintf(stderr,
                "fuzz: the editor keeps waiting for keys that do not bring it back to Normal mode "
                "(state %#x, ex mode %d, visual %d, operator %d, hit-return %d, stuffed %d, typeahead %d)\n",
                nm_state.edit_state, main_modes.ex_mode_on, vis_state.active, loop_operator.op_kind, mp_state.need_hit_return, !stuff_is_empty(),
                typeahead.length);
        abort();
    }
    if (main_modes.ex_mode_on) {
        feed = drain_ex_keys;
        feed_len = sizeof drain_ex_keys - 1;
    } else {
        feed = drain_keys;
        feed_len = sizeof drain_keys - 1;
    }
    feed_pos = 0;
    return OK;
}

int fz_read(char* buf, int max) {
    busy_since = now_ms();
    int n = 0;
    while (n < max && feed_pos < feed_len) {
        char c = feed[feed_pos++];
        if (c == 0x03) {
            // CTRL-C: the GUI raises the interrupt and drops what was typed
            // before it.
            main_flags.interrupt_pending = TRUE;
            return 0;
        }
        buf[n++] = c;
    }
    return n;
}

// A command that ends the editor ends the run instead: the process stays,
// the editor as it was when it would have ended.
jmp_buf exit_jump;
bool exit_armed;
bool run_exited;

// The frames the jump abandons held what the commands on the way had
// allocated (a command line, a command file's reader): the process would
// have ended there, so those objects are not the editor's leaks. Every word
// of the abandoned stack that points at the start of a heap object marks it
// as kept on purpose.
uintptr_t run_stack_top;

__attribute__((noinline, no_sanitize("address"))) void keep_abandoned_objects() {
    volatile char here = 0;
    uintptr_t low = (uintptr_t)&here & ~(uintptr_t)(sizeof(void*) - 1);
    for (uintptr_t at = low; at < run_stack_top; at += sizeof(void*)) {
        const void* p = *(const void* const*)at;
        if (p && __sanitizer_get_ownership(p)) __lsan_ignore_object(p);
    }
}

// Files a command file left open when the run ended inside it are closed:
// every handle into the sandbox that is not a swap file.
void close_abandoned_files() {
    DIR* d = opendir("/proc/self/fd");
    if (!d) return;
    int own = dirfd(d);
    while (struct dirent* e = readdir(d)) {
        int fd = atoi(e->d_name);
        if (fd <= 2 || fd == own) continue;
        char link[4096];
        std::string path = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        link[n] = 0;
        if (strncmp(link, sandbox.c_str(), sandbox.size()) != 0 || link[sandbox.size()] != '/') continue;
        bool swap = false;
        for (Buffer* b = first_buffer; b; b = b->next)
            if (b->store.block_file && b->store.block_file->handle == fd) swap = true;
        if (!swap) close(fd);
    }
    closedir(d);
}

void fz_exit(int) {
    if (!exit_armed) return;
    exit_armed = false;
    run_exited = true;
    keep_abandoned_objects();
    longjmp(exit_jump, 1);
}

// After an ending command: what the commands on the way had open is
// forgotten, the editor is in Normal mode with nothing pending.
void after_exit() {
    // The counts and flags of the commands, scripts, prompts and modes that
    // were under way: none is.
    int16_t* const under_way[] = {
        &main_flags.app_is_exiting, &source_state.source_depth, &ex_state.cmdline_depth, &ex_state.if_skip_level, &source_state.secure_state, &main_flags.global_running,
        &main_modes.ex_mode_on, &vis_state.active, &mp_state.need_hit_return, &mp_state.hit_return_deferred, &mp_state.in_key_read, &mp_state.no_more_prompt,
        &mp_state.errors_off, &mp_state.redirect_paused, &mp_state.history_suspended, &main_modes.redraw_blocked,
    };
    close_abandoned_files();
    for (int16_t* flag : under_way) *flag = 0;
    nm_state.edit_state = MODE_NORMAL;
    nm_clear_op(&loop_operator);
    // The run's keys not yet read are dropped with the rest.
    input_flush(TRUE);
    input_state.pushed_back_key = -1;
    input_state.mapping_off = input_state.keys_allowed = 0;
    input_state.executing_register = 0;
}

void install_hooks() {
    input_gui_wait = fz_wait;
    input_gui_read = fz_read;
    os_exit_hook = fz_exit;
}

bool back_in_normal_mode() {
    return feed_pos >= feed_len && stuff_is_empty() && typeahead.length == 0 && input_state.pushed_back_key < 0 &&
           nm_state.edit_state == MODE_NORMAL &&
           !main_modes.ex_mode_on && !vis_state.active && loop_operator.op_kind == OPR_NONE && !mp_state.need_hit_return;
}

// The keys the next run types (none: only the keys that bring the editor
// back to Normal mode).
void start_feed(const char* keys, size_t len) {
    install_hooks();
    feed = keys;
    feed_len = len;
    feed_pos = 0;
    drain_rounds = 0;
    busy_since = now_ms();
}

// Runs body(arg) until it returns or a command in it ends the editor.
void run_guarded(void (*body)(const void*), const void* arg) {
    exit_armed = true;
    volatile char top = 0;
    run_stack_top = (uintptr_t)&top;
    if (setjmp(exit_jump) == 0) body(arg);
    else after_exit();
    exit_armed = false;
}

// Removes every file of the sandbox but the starting file and the swap file
// of the current buffer; folders go with their contents.
void remove_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            while (struct dirent* e = readdir(d)) {
                if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
                remove_tree(path + "/" + e->d_name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

void clean_sandbox() {
    const char* keep_swap = nullptr;
    if (cur_buffer && cur_buffer->store.block_file) keep_swap = cur_buffer->store.block_file->file_name;
    const char* keep_base = keep_swap ? strrchr(keep_swap, '/') : nullptr;
    keep_base = keep_base ? keep_base + 1 : keep_swap;
    DIR* d = opendir(sandbox.c_str());
    if (!d) return;
    while (struct dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || !strcmp(e->d_name, start_name)) continue;
        if (keep_base && !strcmp(e->d_name, keep_base)) continue;
        remove_tree(sandbox + "/" + e->d_name);
    }
    closedir(d);
}

}  // namespace

bool fuzz_exited() { return run_exited; }

void fuzz_write_file(const char* name, const uint8_t* data, size_t len) {
    std::string path = sandbox + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        if (len) fwrite(data, 1, len, f);
        fclose(f);
    }
}

std::string fuzz_read_file(const char* name) {
    return read_file(sandbox + "/" + name);
}

void fuzz_start() {
    if (started) return;
    started = true;
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kezfuzz.XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made) {
        perror("fuzz: mkdtemp");
        abort();
    }
    sandbox = made;
    if (chdir(made) != 0) abort();
    setenv("HOME", made, 1);
    setenv("TMP", made, 1);
    setenv("TEMP", made, 1);
    setenv("KEZ_HOST", "headless", 1);
    setenv("KEZRUNTIME", KEZ_SOURCE_DIR "/runtime", 1);
    unsetenv("KEZINIT");
    unsetenv("EXINIT");
    unsetenv("KEZ_SCREEN_DUMP");
    unsetenv("KEZ");
    setenv("SHELL", "/nonexistent/shell", 1);
    // The C locale: 'encoding' is "latin1" unless a target sets it.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    fuzz_write_file(start_name, (const uint8_t*)start_text, sizeof start_text - 1);
    dos_set_sandbox(made);

    // The fuzzer's own signal handlers (crashes, time-outs) stay: the
    // editor's, which end the session, are taken back after its start.
    static struct sigaction fuzzer_actions[NSIG];
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &fuzzer_actions[sig]);
    install_hooks();
    static char arg0[] = "rkez";
    static char arg1[] = "start.txt";
    static char* argv[] = {arg0, arg1, nullptr};
    main_startup_prepare(2, argv);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &fuzzer_actions[sig], nullptr);
    install_hooks();
    fuzz_type("", 0);
    // The sandbox folder is removed when the target ends.
    atexit([] { remove_tree(sandbox); });
}

void fuzz_type(const char* keys, size_t len) {
    start_feed(keys, len);
    run_guarded(
        [](const void*) {
            while (!back_in_normal_mode()) main_loop_step();
        },
        nullptr);
    start_feed(nullptr, 0);
}

void fuzz_ex(const std::string& lines) {
    std::string name = sandbox + "/commands.kez";
    fuzz_write_file("commands.kez", (const uint8_t*)lines.data(), lines.size());
    start_feed(nullptr, 0);
    run_guarded([](const void* file) { source_file((const char*)file, FALSE, FALSE); }, name.c_str());
    fuzz_type("", 0);
}

void fuzz_begin() {
    start_feed(nullptr, 0);
    run_exited = false;
}

void fuzz_reset() {
    fuzz_begin();
    fuzz_type("", 0);
    if (chdir(sandbox.c_str()) != 0) abort();
    dos_set_sandbox(sandbox.c_str());

    // Everything the last run changed or gathered (windows and buffers,
    // options, mappings, registers, highlight groups, what it inserted,
    // repeated or recorded) goes with the editor's one reset, and the editor
    // starts again on the starting file, written anew in a sandbox that
    // holds nothing else.
    core_reset();
    main_modes.restricted_mode = TRUE;
    main_modes.readonly_mode = FALSE;
    clean_sandbox();
    fuzz_write_file(start_name, (const uint8_t*)start_text, sizeof start_text - 1);
    install_hooks();
    main_restart(start_name);
    fuzz_type("", 0);
}
