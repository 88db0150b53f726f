// Operating-system services on the DOS layer.
#include "os/os_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "platform/win16/kernel.h"
#include "platform/win16/user.h"
#include "util/chars.h"
#include "util/memory.h"

void os_init() {
    // No critical-error dialogs of the system: a failing drive is an error
    // of the call. (The window registers the editor's clipboard format.)
    SetErrorMode(1);
    //
    // The screen is assumed to be 25 rows of 80 columns until the GUI knows
    // better: the screen grid keeps its own size until the GUI sets it.
    os_editor.start();
}

// The absolute form of a name; a directory's ends in "/".
int os_absolute_name(const char* name, char* buf, int len, int force) {
    (void)force;
    if (!dos_fullpath(name, buf, (size_t)len)) {
        snprintf(buf, (size_t)len, "%s", name);
        return FAIL;
    }
    size_t n = strlen(buf);
    if (n > 0 && buf[n - 1] != '/' && (int)n + 1 < len && os_is_dir(buf)) {
        buf[n] = '/';
        buf[n + 1] = 0;
    }
    return OK;
}

// A name is absolute when it is its own full name.
int os_is_absolute(const char* name) {
    char full[DOS_PATH_MAX];
    return name[0] == '/' && dos_fullpath(name, full, sizeof full) && strcmp(full, name) == 0;
}

int os_current_dir(char* buf, int len) { return dos_getcwd(buf, (size_t)len) ? OK : FAIL; }

int os_chdir(const char* name) { return dos_chdir(name) ? OK : FAIL; }

int os_is_dir(const char* name) {
    size_t len = strlen(name);
    char* without_slash = len > 1 && name[len - 1] == '/' ? text_save_n(name, (int32_t)len - 1) : nullptr;
    int a = dos_get_attributes(without_slash ? without_slash : name);
    mem_free(without_slash);
    return a >= 0 && (a & DOS_ATTR_DIRECTORY) ? TRUE : FALSE;
}

int os_get_attributes(const char* name) { return dos_get_attributes(name); }

int os_set_attributes(const char* name, int perm) {
    return dos_set_attributes(name, perm | DOS_ATTR_ARCHIVE) ? OK : FAIL;
}

int os_remove(const char* name) {
    dos_set_attributes(name, 0);
    return dos_remove(name);
}

int os_rename(const char* from, const char* to) { return dos_rename(from, to); }

int os_last_error() { return dos_last_error(); }

void os_add_reason(char* text, int size, int error) {
    const char* reason = dos_error_text(error);
    size_t used = strlen(text);
    if (*reason && used + 1 < (size_t)size) snprintf(text + used, (size_t)size - used, ": %s", reason);
}

int os_has_wildcard(const char* name) { return strpbrk(name, "?*$~") != nullptr; }

static int add_name(const char* name, char*** list, int* count, int* room) {
    if (*count >= *room) {
        int new_room = *room + 30;
        char** n = (char**)mem_alloc_report(new_room * (int32_t)sizeof(char*));
        if (!n) return FAIL;
        if (*list) {
            memcpy(n, *list, sizeof(char*) * (size_t)*count);
            mem_free(*list);
        }
        *list = n;
        *room = new_room;
    }
    char* copy = text_save(name);
    if (!copy) return FAIL;
    (*list)[(*count)++] = copy;
    return OK;
}

// A backslash escapes the next character, as in the shell.
static int is_escape(const char* s) { return s[0] == '\\' && s[1]; }

int os_expand_wildcards(const char* path, int flags, char*** list, int* count, int* room) {
    size_t len = strlen(path);
    char* buf = (char*)mem_alloc_report((int32_t)len + 256);
    if (!buf) return 0;
    // Copy up to the end of the first component that holds a wildcard (or
    // the whole name); an escaped character is part of the name.
    char* d = buf;
    char* component = buf;
    int wild = FALSE;
    const char* s = path;
    for (; *s; ++s) {
        if (is_escape(s)) {
            *d++ = *++s;
        } else if (*s == '/') {
            if (wild) break;
            *d++ = *s;
            component = d;
        } else {
            if (*s == '*' || *s == '?') wild = TRUE;
            *d++ = *s;
        }
    }
    *d = 0;
    const char* rest = s;  // the path after the component
    // A name ending in "*" also matches names with an extension.
    if (d > component && d[-1] == '*' && !memchr(component, '.', (size_t)(d - component))) strcpy(d, ".*");

    int first = *count;
    int more = *rest != 0;
    DosFind f;
    int attributes = more || (flags & EXPAND_DIRS) ? DOS_ATTR_DIRECTORY : 0;
    // Dot files (hidden) are found only by a component that starts with a
    // dot, as a shell finds them: ".*" and ".kez*" do, "*" does not.
    if (*component == '.') attributes |= DOS_ATTR_HIDDEN;
    for (int ok = dos_find_first(buf, attributes, &f); ok; ok = dos_find_next(&f)) {
        if (!strcmp(f.name, ".") || !strcmp(f.name, "..")) continue;
        strcpy(component, f.name);
        strcat(component, rest);
        if (more && strpbrk(rest, "*?")) os_expand_wildcards(buf, flags, list, count, room);
        else if (dos_get_attributes(buf) >= 0) add_name(buf, list, count, room);
    }
    dos_find_close(&f);
    mem_free(buf);
    std::sort(*list + first, *list + *count, [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    return *count - first;
}

// The variable of that name, else of its upper-case form ("$home" finds HOME).
const char* os_getenv(const char* name) {
    if (const char* v = dos_getenv(name)) return v;
    char upper[64];
    snprintf(upper, sizeof upper, "%s", name);
    for (char* s = upper; *s; ++s) *s = (char)toupper((uint8_t)*s);
    const char* v = dos_getenv(upper);
    if (!v && strcmp(upper, "KEZ") == 0) v = dos_getenv("HOME");
    return v;
}

int os_program_path(char* buf, int len) {
    return GetModuleFileName(nullptr, buf, len) > 0 ? OK : FAIL;
}

// Error text written before the screen exists, grown by 80 bytes at a time.
static GrowArray collected_errors = {0, 0, 1, 80, nullptr};

void os_errmsg_collect(const char* text) {
    int n = (int)strlen(text);
    if (grow_ensure(&collected_errors, n + 1) == FAIL) return;
    memcpy((char*)collected_errors.data + collected_errors.len, text, (size_t)n + 1);
    collected_errors.len = (int16_t)(collected_errors.len + n);
    collected_errors.room = (int16_t)(collected_errors.room - n);
}

// The text goes into a task-modal message box titled "Kez" (a host without
// a screen writes it to the standard error stream).
void os_errmsg_show() {
    const char* text = (const char*)collected_errors.data;
    int blank = TRUE;
    for (int i = 0; i < collected_errors.len; ++i)
        if (!isspace((uint8_t)text[i])) blank = FALSE;
    if (!blank) MessageBox(nullptr, text, "Kez", MB_TASKMODAL);
    grow_clear(&collected_errors);
}

// The words of os_after_exit, shown by os_exit once the window is gone.
static GrowArray after_exit_words = {0, 0, 1, 80, nullptr};

void os_after_exit(const char* text) {
    if (!user_app_initialized() || user_picture_stays()) return;
    int n = (int)strlen(text);
    int line_end = n == 0 || text[n - 1] != '\n';
    if (grow_ensure(&after_exit_words, n + line_end + 1) == FAIL) return;
    char* at = (char*)after_exit_words.data + after_exit_words.len;
    memcpy(at, text, (size_t)n);
    if (line_end) at[n] = '\n';
    at[n + line_end] = 0;
    after_exit_words.len = (int16_t)(after_exit_words.len + n + line_end);
    after_exit_words.room = (int16_t)(after_exit_words.room - n - line_end);
}

static void show_after_exit_words() {
    if (after_exit_words.len > 0) MessageBox(nullptr, (const char*)after_exit_words.data, "Kez", MB_TASKMODAL);
    grow_clear(&after_exit_words);
}

uint32_t os_free_memory() { return GetFreeSpace(0); }

int os_screen_mode(const char* mode) {
    (void)mode;
    report.error("Screen mode setting not supported");
    return FAIL;
}

// In the GUI the delay is a wait for input that ends early when a key comes.
void os_delay(long ms) {
    os_editor.wait_input(ms);
}

void os_sleep(long ms) {
    os_editor.wait_time(ms);
}

// In the GUI pending window messages are taken in, which brings a typed
// CTRL-C to the key reader.
void os_poll_interrupt() {
    os_editor.wait_input(0);
}

int os_query_window_size() { return OK; }

void (*os_exit_hook)(int status);

void os_exit(int status) {
    if (os_exit_hook) os_exit_hook(status);
    os_editor.before_exit();
    show_after_exit_words();
    fflush(stdout);
    dos_exit(status);
}
