// File names of buffers relative to the current directory, and file
// patterns turned into regular expressions.
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "fileio/fileio.h"
#include "gui/os_services.h"
#include "startup/paths.h"
#include "storage/block_file.h"
#include "util/chars.h"
#include "util/memory.h"

// The part of `full` after the directory `dir` when the file lies below
// it, else null.
static const char* below_dir(const char* full, const char* dir) {
    int len = (int)strlen(dir);
    if (len == 0 || !path_names_equal(full, dir, len)) return nullptr;
    char last = dir[len - 1];
    if (last == ':' || path_is_separator((uint8_t)last)) return full + len;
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
            case '/':
                memcpy(r, "[\\/]", 4);
                r += 4;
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
                int next = (uint8_t)p[1];
                // Before a file-name character (but "+") or a wildcard the
                // backslash separates path components; else it escapes.
                if ((is_file_char(next) && next != '+') || next == '*' || next == '?') {
                    memcpy(r, "[\\/]", 4);
                    r += 4;
                    break;
                }
                ++p;
                if (next != ',') *r++ = '\\';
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
