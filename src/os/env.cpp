// Environment variables in file names: "$NAME" and "~" expansion, the
// editor's own variables KEZ and KEZRUNTIME with their fallbacks, and the
// home directory shown as "~".
#include "os/env.h"

#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "util/chars.h"
#include "util/memory.h"

// Only env_get sets these flags, and nothing in this file clears them.
int16_t env_kez_set_by_editor;
int16_t env_kezruntime_set_by_editor;

// Falls back to "/" when HOME is unset or empty, so the lookups and shortening below compare
// against a saved copy rather than the live variable.
void env_find_home() {
    const char* h = os_getenv("HOME");
    home_dir = text_save(h && *h ? h : "/");
}

// Tries dir/kez56, then dir/runtime, and returns the first that exists as a new allocation the
// caller frees. It returns null for a null or empty dir or when neither exists. For example,
// "/opt/kez/" yields "/opt/kez/kez56".
char* env_version_dir(const char* dir) {
    if (!dir || !*dir) return nullptr;
    static const char* const subdirs[] = {"kez56", "runtime"};
    size_t n = strlen(dir);
    for (const char* sub : subdirs) {
        // The extra two bytes hold a possible "/" and the terminator.
        char* p = (char*)mem_alloc_report((int32_t)(n + strlen(sub) + 2));
        if (!p) return nullptr;
        strcpy(p, dir);
        if (!path_is_separator((uint8_t)p[n - 1])) strcat(p, "/");
        strcat(p, sub);
        if (os_is_dir(p)) return p;
        mem_free(p);
    }
    return nullptr;
}

// The assignments the editor handed to the environment, which keeps the
// strings themselves: one a variable, freed when the variable is set again
// or removed. The editor sets two variables (KEZ and KEZRUNTIME).
#define ENV_ASSIGNMENTS 8
static char* env_assignments[ENV_ASSIGNMENTS];

// The slot of name's assignment, else a free slot; null when there is none.
static char** env_slot(const char* name) {
    // Requiring '=' right after the name keeps "KEZ" from matching a "KEZRUNTIME=" slot.
    size_t len = strlen(name);
    char** free_slot = nullptr;
    for (char*& a : env_assignments) {
        if (a && strncmp(a, name, len) == 0 && a[len] == '=') return &a;
        if (!a && !free_slot) free_slot = &a;
    }
    return free_slot;
}

void env_set(const char* name, const char* value) {
    size_t n = strlen(name) + strlen(value) + 2;
    char* s = (char*)mem_alloc_report((int32_t)n);
    if (!s) return;
    snprintf(s, n, "%s=%s", name, value);
    // The environment keeps the pointer s, so s stays allocated and moves into the slot.
    dos_putenv(s);
    // The string the environment held before is no longer part of it.
    char** slot = env_slot(name);
    // When all slots hold other names, s is never freed.
    if (!slot) return;  // kept by the environment for good
    mem_free(*slot);
    *slot = s;
}

void env_unset(const char* name) {
    // A name of 63 bytes or more is cut short here, and the wrong variable would be removed.
    char assignment[64];
    snprintf(assignment, sizeof assignment, "%s=", name);
    dos_putenv(assignment);
    char** slot = env_slot(name);
    if (slot) {
        mem_free(*slot);
        *slot = nullptr;
    }
}

// Removes a trailing directory `dir` from `path` (which ends in a separator
// or not); only a whole component matches.
static void remove_trailing_dir(char* path, const char* dir) {
    // Example: path "/opt/kez/src/" and dir "src" give end 12 and start 9. path[8] is '/', so the
    // path becomes "/opt/kez/". For "/opt/kez/mysrc", path[8] is 'y' and nothing changes.
    size_t n = strlen(path);
    size_t end = n;
    while (end > 0 && path_is_separator((uint8_t)path[end - 1])) --end;
    size_t dl = strlen(dir);
    if (end < dl) return;
    size_t start = end - dl;
    if (!path_names_equal(path + start, dir, (int)dl)) return;
    if (start > 0 && !path_is_separator((uint8_t)path[start - 1])) return;
    path[start] = 0;
}

const char* env_get(const char* name, int* must_free) {
    *must_free = FALSE;
    // HOME always answers with home_dir, never the live environment.
    if (strcmp(name, "HOME") == 0) return home_dir;
    const char* p = os_getenv(name);
    // A set but empty variable counts as unset and falls through to the fallbacks.
    if (p && *p) return p;
    int is_kez = strcmp(name, "KEZ") == 0;
    int is_runtime = strcmp(name, "KEZRUNTIME") == 0;
    if (!is_kez && !is_runtime) return nullptr;

    const char* value = nullptr;
    if (is_runtime) {
        // KEZRUNTIME first comes from KEZ: its version subdirectory if one exists, else KEZ
        // itself.
        const char* kez = os_getenv("KEZ");
        if (kez && *kez) {
            char* vd = env_version_dir(kez);
            if (vd) {
                value = vd;
                *must_free = TRUE;
            } else {
                value = kez;
            }
        }
    }
    if (!value) {
        const char* src;
        int from_helpfile;
        // A 'helpfile' still holding '$' is unexpanded and cannot be used as a path, so the
        // program's own path serves instead.
        if (p_helpfile && !strchr(p_helpfile, '$')) {
            src = p_helpfile;
            from_helpfile = TRUE;
        } else {
            src = program_path;
            from_helpfile = FALSE;
        }
        char* dir = src ? text_save(src) : nullptr;
        if (dir) {
            char* tail = (char*)path_tail(dir);
            *tail = 0;
            remove_trailing_dir(dir, from_helpfile ? "doc" : "src");
            if (is_kez) {
                remove_trailing_dir(dir, "runtime");
                remove_trailing_dir(dir, "kez56");
            }
            size_t n = strlen(dir);
            if (n > 0 && path_is_separator((uint8_t)dir[n - 1])) dir[n - 1] = 0;
            // An empty result or one that is not a directory gives no value at all.
            if (!*dir || !os_is_dir(dir)) {
                mem_free(dir);
                dir = nullptr;
            } else if (is_runtime) {
                char* vd = env_version_dir(dir);
                if (vd) {
                    mem_free(dir);
                    dir = vd;
                }
            }
        }
        if (dir) {
            value = dir;
            *must_free = TRUE;
        }
    }
    if (value) {
        // env_set copies the value into its own string, so the caller may still free it. Later
        // calls then find it through os_getenv.
        env_set(name, value);
        if (is_kez) env_kez_set_by_editor = TRUE;
        else env_kezruntime_set_by_editor = TRUE;
    }
    return value;
}

// Writes at most dstlen - 1 bytes plus the terminator, so dstlen must be at least 1.
void env_expand(const char* src, char* dst, int dstlen) {
    src = skip_white(src);
    int left = dstlen - 1;
    int at_name_start = TRUE;
    while (*src && left > 0) {
        // '~' expands only at the start or after a space or comma, as in "a,~/b".
        if (*src == '$' || (*src == '~' && at_name_start)) {
            const char* tail = nullptr;
            const char* value = nullptr;
            int must_free = FALSE;
            if (*src == '$') {
                char name[NAME_BUFFER_SIZE];
                int n = 0;
                const char* s = src + 1;
                while (*s && is_ident_char((uint8_t)*s) && n < (int)sizeof name - 1) name[n++] = *s++;
                name[n] = 0;
                // A '$' not followed by a name is copied literally.
                if (n > 0) {
                    tail = s;
                    value = env_get(name, &must_free);
                }
            } else {
                char c = src[1];
                // "~name" is left alone; only a bare '~' means the home directory.
                if (c == 0 || path_is_separator((uint8_t)c) || c == ' ' || c == ',' || c == '\t' || c == '\n') {
                    tail = src + 1;
                    value = home_dir;
                }
            }
            // A value that would not fit with the whole rest of src is not inserted, and the '$'
            // or '~' is copied as is.
            if (value && *value && (int)(strlen(value) + strlen(tail)) < left) {
                size_t n = strlen(value);
                memcpy(dst, value, n);
                dst += n;
                left -= (int)n;
                // Drops one separator so value "/opt/" and "$KEZ/x" give "/opt/x", not "/opt//x".
                if (path_is_separator((uint8_t)value[n - 1]) && path_is_separator((uint8_t)*tail)) ++tail;
                if (must_free) mem_free((void*)value);
                src = tail;
                at_name_start = FALSE;
                continue;
            }
            if (must_free) mem_free((void*)value);
        }
        // A backslash is copied with the next character, so "\$HOME" keeps its '$' unexpanded.
        if (*src == '\\' && src[1] && left > 1) {
            *dst++ = *src++;
            --left;
        }
        // This is judged on the character being copied and applies to the one after it.
        at_name_start = (*src == ' ' || *src == ',');
        *dst++ = *src++;
        --left;
    }
    *dst = 0;
}

// Replaces a home-directory prefix of one name by "~"; returns the length
// of the prefix matched (0: none).
static int home_prefix(const char* name, const char* home, int one_name) {
    if (!home || !*home) return 0;
    int n = (int)strlen(home);
    while (n > 1 && path_is_separator((uint8_t)home[n - 1])) --n;
    if (!path_names_equal(name, home, n)) return 0;
    char c = name[n];
    // Home "/home/a" matches "/home/a/x" but not "/home/ab".
    if (c == 0 || path_is_separator((uint8_t)c) || (!one_name && (c == ',' || c == ' '))) return n;
    return 0;
}

void env_shorten_home(Buffer* buf, const char* name, char* dst, int dstlen, int one_name) {
    if (dstlen <= 0) return;
    // Help buffers show only the file's tail.
    if (buf && buf->is_help) {
        snprintf(dst, (size_t)dstlen, "%s", path_tail(name));
        return;
    }
    const char* env_home = os_getenv("HOME");
    char* d = dst;
    int left = dstlen - 1;
    const char* s = name;
    while (*s && left > 0) {
        int n = home_prefix(s, home_dir, one_name);
        // home_dir is tried first, then HOME as it stands now, which may differ.
        if (!n) n = home_prefix(s, env_home, one_name);
        if (n) {
            *d++ = '~';
            --left;
            s += n;
            char c = *s;
            // A name that is exactly the home directory becomes "~/".
            if ((c == 0 || c == ',' || c == ' ') && left > 0) {
                *d++ = '/';
                --left;
            }
        }
        // Copy the rest of this name.
        while (*s && left > 0) {
            // In list mode, commas and spaces split names, and each name gets its own home check.
            if (!one_name && (*s == ',' || *s == ' ')) break;
            *d++ = *s++;
            --left;
        }
        if (one_name) break;
        // The separators are copied, then the outer loop starts the next name.
        while (*s && (*s == ',' || *s == ' ') && left > 0) {
            *d++ = *s++;
            --left;
        }
    }
    *d = 0;
}
