// File names of buffers relative to the current directory, file patterns
// turned into regular expressions, and the names of backup and swap files
// derived from an edited file's name.
#include <cstdio>
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "fileio/fileio.h"
#include "os/env.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "storage/block_file.h"
#include "util/chars.h"
#include "util/memory.h"

// The part of `full` after the directory `dir` when the file lies below
// it, else null.
static const char* below_dir(const char* full, const char* dir) {
    int len = (int)strlen(dir);
    if (len == 0 || !path_names_equal(full, dir, len)) return nullptr;
    char last = dir[len - 1];
    if (path_is_separator((uint8_t)last)) return full + len;
    if (path_is_separator((uint8_t)full[len])) return full + len + 1;
    return nullptr;
}

void fio_shorten_names(int force) {
    char dir[NAME_BUFFER_SIZE];
    if (os_current_dir(dir, sizeof dir) == FAIL) dir[0] = 0;
    for (Buffer* buf = first_buffer; buf; buf = buf->next) {
        if (!buf->full_name) continue;
        // A short name that is a full path stays unless forced.
        if (!force && buf->short_name && os_is_absolute(buf->short_name)) continue;
        const char* rel = below_dir(buf->full_name, dir);
        char* name = text_save(rel && *rel ? rel : buf->full_name);
        if (!name) continue;
        mem_free(buf->short_name);
        buf->short_name = buf->name = name;
        BlockFile* bf = buf->store.block_file;
        if (bf && bf->file_name) bf_use_full_name(bf);
    }
    for (Window* win = first_window; win; win = win->next) win->redraw_status = TRUE;
}

char* fio_pattern_to_regex(const char* pattern, const char* end) {
    int size = 2 + 1;
    for (const char* p = pattern; p < end; ++p) {
        if (strchr("*,.{}~", *p) && *p) size += 2;
        else if (*p == '/' || *p == '\\') size += 4;
        else size += 1;
    }
    char* result = (char*)mem_alloc(size, TRUE);
    if (!result) return nullptr;
    char* r = result;

    const char* p = pattern;
    if (p < end && *p == '*') {
        while (p < end - 1 && *p == '*') ++p;
    } else {
        *r++ = '^';
    }
    // The last character converted; trailing stars are left out (while a
    // character of the pattern remains before them), and then so is "$".
    const char* last = end - 1;
    int add_dollar = TRUE;
    if (last >= pattern && *last == '*') {
        while (last > pattern && *last == '*') --last;
        add_dollar = FALSE;
    }

    int level = 0;
    for (; p <= last && *p && level >= 0; ++p) {
        switch (*p) {
            case '*':
                *r++ = '.';
                *r++ = '*';
                break;
            case '?':
                *r++ = '.';
                break;
            case '.':
            case '~':
                *r++ = '\\';
                *r++ = *p;
                break;
            case '{':
                *r++ = '\\';
                *r++ = '(';
                ++level;
                break;
            case '}':
                *r++ = '\\';
                *r++ = ')';
                --level;
                break;
            case ',':
                if (level > 0) {
                    *r++ = '\\';
                    *r++ = '|';
                } else {
                    *r++ = ',';
                }
                break;
            case '\\': {
                if (p == last || p[1] == 0) break;
                // A backslash escapes the next character, as in a file name:
                // the character itself, made literal in the pattern.
                int next = (uint8_t)p[1];
                ++p;
                if (strchr(".*[]~^$\\", next)) *r++ = '\\';
                *r++ = (char)next;
                break;
            }
            default:
                *r++ = *p;
                break;
        }
    }
    if (add_dollar) *r++ = '$';
    *r = 0;
    if (level != 0) {
        mp_error(level < 0 ? "Missing {." : "Missing }.");
        mem_free(result);
        return nullptr;
    }
    return result;
}

// --- Derived file names ----------------------------------------------------
//
// The editor's own files keep the whole name of the file they belong to: a
// backup is the name + 'backupext' ("notes.txt~"), the first version the
// name + 'patchmode', a swap file beside the file is hidden, "." + the name
// + ".swp" (".notes.txt.swp"; a name that starts with "." gets no second
// one), and in any other directory it is the file's full path with "%" for
// every "/" + ".swp" ("%home%me%notes.txt.swp"), so that two files of one
// name never share a swap file there.
//
// With 'shortname' the names fit a file system of 8.3 names (fio_make_name):
// with an extension of its own (".swp", ".bak") the dots of the name become
// underscores and the base is cut to 8 characters; an extension that only
// adds to the name ("~") shortens the name's own extension instead, so that
// the two make at most 4 characters.  Recovery looks for both forms, so the
// swap files of either setting are found.

char* fio_make_name(const char* fname, const char* ext) {
    char base[NAME_BUFFER_SIZE + 2];
    int given = fname && *fname;
    if (given) {
        snprintf(base, sizeof base, "%s", fname);
    } else {
        if (os_current_dir(base, NAME_BUFFER_SIZE) == FAIL) return nullptr;
        size_t n = strlen(base);
        if (n == 0 || !path_is_separator((uint8_t)base[n - 1])) strcat(base, "/");
    }
    int ext_has_dot = ext[0] == '.';
    size_t len = strlen(base);
    size_t tail = len;
    while (tail > 0 && !path_is_separator((uint8_t)base[tail - 1])) --tail;
    if (ext_has_dot)
        for (size_t i = tail; i < len; ++i)
            if (base[i] == '.') base[i] = '_';
    int ends_in_separator = len == tail;
    size_t ext_len = strlen(ext);
    if (given && !ends_in_separator) {
        if (!ext_has_dot) {
            char* dot = strchr(base + tail, '.');
            if (!dot) {
                strcat(base, ".");
                dot = base + strlen(base) - 1;
            }
            size_t own = strlen(dot);
            if (own + ext_len > 4) dot[ext_len < 3 ? 4 - ext_len : 1] = 0;
        } else if (strlen(base + tail) > 8) {
            base[tail + 8] = 0;
        }
    } else if (ext_has_dot) {
        strcat(base, "_");
    }
    len = strlen(base);
    char* result = (char*)mem_alloc_report((int32_t)(len + ext_len + 1));
    if (!result) return nullptr;
    memcpy(result, base, len);
    memcpy(result + len, ext, ext_len + 1);
    // The derived name never names the file it was made from.
    if (given && strlen(result) == strlen(fname) && path_names_equal(result, fname, (int)strlen(fname))) {
        size_t i = len;
        while (i > tail && result[i - 1] == '_') --i;
        if (i > tail) result[i - 1] = '_';
        else result[tail] = 'v';
    }
    return result;
}

char* fio_file_in_dir(const char* fname, const char* entry) {
    char dir[NAME_BUFFER_SIZE];
    env_expand(entry, dir, sizeof dir);
    const char* tail = path_tail(fname);
    char out[2 * NAME_BUFFER_SIZE + 4];
    if (strcmp(dir, ".") == 0) {
        snprintf(out, sizeof out, "%s", fname);
    } else {
        const char* rest = nullptr;
        if (dir[0] == '.' && path_is_separator((uint8_t)dir[1])) rest = dir + 2;
        char head[NAME_BUFFER_SIZE + 2];
        if (rest) {
            // The entry is a folder beside the file.
            snprintf(head, sizeof head, "%.*s%s", (int)(tail - fname), fname, rest);
        } else {
            snprintf(head, sizeof head, "%s", dir);
        }
        size_t n = strlen(head);
        int need_sep = n > 0 && !path_is_separator((uint8_t)head[n - 1]);
        snprintf(out, sizeof out, "%s%s%s", head, need_sep ? "/" : "", tail);
    }
    return text_save(out);
}

char* fio_derived_name(const char* fname, const char* ext) {
    if (p_shortname) return fio_make_name(fname, ext);
    if (!fname || !*fname) return nullptr;
    GrowText out{};
    if (grow_text_add_str(&out, fname) == FAIL || grow_text_add_str(&out, ext) == FAIL) {
        grow_text_clear(&out);
        return nullptr;
    }
    return grow_text_take(&out);
}

// Whether a 'directory' entry means the edited file's own directory.
static int is_own_dir(const char* entry) {
    char dir[NAME_BUFFER_SIZE];
    env_expand(entry, dir, sizeof dir);
    return strcmp(dir, ".") == 0;
}

// The hidden name beside the file: its directory, ".", its tail, `ext`.
static char* hidden_swap_name(const char* own, const char* ext) {
    const char* tail = path_tail(own);
    GrowText out{};
    grow_text_add(&out, own, (int32_t)(tail - own));
    if (*tail != '.') grow_text_add_char(&out, '.');
    grow_text_add_str(&out, tail);
    grow_text_add_str(&out, ext);
    return grow_text_take(&out);
}

// The name in another directory: the full path with "%" for "/", `ext`.
static char* flat_swap_name(const char* own, const char* entry, const char* ext) {
    char full[NAME_BUFFER_SIZE];
    if (os_absolute_name(own, full, sizeof full, FALSE) == FAIL) return nullptr;
    for (char* p = full; *p; ++p)
        if (path_is_separator((uint8_t)*p)) *p = '%';
    // The flat name put where the file's tail would be, so that an entry
    // "./dir" is still a folder beside the file.
    const char* tail = path_tail(own);
    GrowText placed{};
    grow_text_add(&placed, own, (int32_t)(tail - own));
    grow_text_add_str(&placed, full);
    grow_text_add_str(&placed, ext);
    const char* text = grow_text_get(&placed);
    char* result = text ? fio_file_in_dir(text, entry) : nullptr;
    grow_text_clear(&placed);
    return result;
}

char* fio_swap_name(const char* fname, const char* entry, const char* ext, int short_form) {
    if (short_form) {
        char* name = fio_make_name(fname, ext);
        if (!name) return nullptr;
        char* in_dir = fio_file_in_dir(name, entry);
        mem_free(name);
        return in_dir;
    }
    const char* own = fname && *fname ? fname : "No File";
    return is_own_dir(entry) ? hidden_swap_name(own, ext) : flat_swap_name(own, entry, ext);
}
