// File names: comparing them as full paths and expanding lists of patterns.
#include "os/paths.h"

#include <cctype>
#include <cstring>

#include "core/option_vars.h"
#include "os/env.h"
#include "os/os_services.h"
#include "util/chars.h"
#include "util/memory.h"

// Only '/' separates path components here; a backslash is never a separator, since the wildcard
// code treats it as an escape.
int path_is_separator(int c) { return c == '/'; }

// The returned pointer is the byte after the last '/', inside name: "a/b/c" gives "c", and "dir/"
// gives the empty text at its end.
const char* path_tail(const char* name) {
    const char* tail = name;
    for (const char* s = name; *s; ++s)
        if (path_is_separator((uint8_t)*s)) tail = s + 1;
    return tail;
}

int path_names_equal(const char* a, const char* b, int n) { return strncmp(a, b, (size_t)n) == 0; }

// Each comma-separated item of 'suffixes' (at most 30 bytes) is compared with the end of name. An
// item of length 0 stops the search with FALSE, even when a later item would match.
int path_has_suffix(const char* name) {
    size_t len = strlen(name);
    const char* p = p_suffixes ? p_suffixes : "";
    char item[31];
    while (*p) {
        int n = list_item_copy(&p, item, sizeof item, ",");
        if (n == 0) return FALSE;
        if ((size_t)n <= len && path_names_equal(name + len - n, item, n)) return TRUE;
    }
    return FALSE;
}

// A null list does nothing; otherwise each of the count names is freed, then the array.
void path_free_list(int count, char** list) {
    if (!list) return;
    for (int i = 0; i < count; ++i) mem_free(list[i]);
    mem_free(list);
}

// Only first is expanded from the environment; second is used as given. If the three-buffer work
// area cannot be allocated, the result is PATH_DIFF.
int path_compare(const char* first, const char* second, int compare_names) {
    char* work = (char*)mem_alloc(3 * NAME_BUFFER_SIZE, FALSE);
    if (!work) return PATH_DIFF;
    char* expanded = work;
    char* full1 = work + NAME_BUFFER_SIZE;
    char* full2 = work + 2 * NAME_BUFFER_SIZE;
    env_expand(first, expanded, NAME_BUFFER_SIZE);
    // A full path counts as made only for a name that exists.
    int made1 = os_get_attributes(expanded) >= 0 &&
                os_absolute_name(expanded, full1, NAME_BUFFER_SIZE, TRUE) == OK;
    int made2 = os_get_attributes(second) >= 0 &&
                os_absolute_name(second, full2, NAME_BUFFER_SIZE, TRUE) == OK;
    int result;
    if (made1 && made2) {
        // Comparing strlen+1 bytes includes the terminator, so a name that is a prefix of the
        // other never counts as the same.
        result = strlen(full1) == strlen(full2) && path_names_equal(full1, full2, (int)strlen(full1) + 1)
                     ? PATH_SAME
                     : PATH_DIFF;
    } else if (made1 || made2) {
        result = PATH_DIFF_ONE_MISSING;
    } else if (compare_names && strcmp(expanded, second) == 0) {
        result = PATH_SAME_NAME;
    } else {
        result = PATH_NOT_FOUND;
    }
    mem_free(work);
    return result;
}

// The array grows 30 pointers at a time; count entries are used out of room allocated, and the
// list owns each name.
struct NameList {
    char** names;
    int count;
    int room;
};

// The pointer is stored, not copied, so on FAIL the caller still owns name.
static int list_add(NameList* list, const char* name) {
    if (list->count >= list->room) {
        char** n = (char**)mem_alloc_report((list->room + 30) * (int32_t)sizeof(char*));
        if (!n) return FAIL;
        if (list->names) {
            memcpy(n, list->names, sizeof(char*) * (size_t)list->count);
            mem_free(list->names);
        }
        list->names = n;
        list->room += 30;
    }
    list->names[list->count++] = (char*)name;
    return OK;
}

// The add step: filters one name by the flags and appends a copy.
static void add_name(NameList* list, const char* name, int flags) {
    // A name that does not exist is dropped unless EXPAND_KEEP_MISSING is set. If kept, it counts
    // as a file, so it also needs EXPAND_FILES.
    int attrs = os_get_attributes(name);
    if (!(flags & EXPAND_KEEP_MISSING) && attrs < 0) return;
    if (strpbrk(name, "\"*?><|")) return;
    int is_dir = attrs >= 0 && os_is_dir(name);
    if (is_dir ? !(flags & EXPAND_DIRS) : !(flags & EXPAND_FILES)) return;
    size_t n = strlen(name);
    // The two extra bytes hold a possible added '/' and the terminator.
    char* copy = (char*)mem_alloc_report((int32_t)n + 2);
    if (!copy) return;
    strcpy(copy, name);
    if (is_dir && (flags & EXPAND_ADD_SLASH) && n > 0 && copy[n - 1] != '/') strcat(copy, "/");
    if (list_add(list, copy) == FAIL) mem_free(copy);
}

// Removes the backslashes that escape the next character, as the shell does.
static void remove_escapes(char* s) {
    // For example, "a\*b" becomes "a*b"; a lone backslash at the end stays.
    char* d = s;
    for (; *s; ++s) {
        if (*s == '\\' && s[1]) ++s;
        *d++ = *s;
    }
    *d = 0;
}

// Guards against a nested expansion, which returns FAIL with no names.
static int expansion_running;

// The outputs are reset first, so every FAIL leaves zero names and a null list.
int path_expand_list(int pattern_count, char** patterns, int flags, int* name_count, char*** names) {
    *name_count = 0;
    *names = nullptr;
    if (expansion_running) return FAIL;
    expansion_running = TRUE;
    NameList list = {nullptr, 0, 0};
    for (int i = 0; i < pattern_count; ++i) {
        char* p = patterns[i];
        char* expanded = nullptr;
        if (strpbrk(p, "$~")) {
            expanded = (char*)mem_alloc_report(NAME_BUFFER_SIZE);
            // If the buffer cannot be allocated, the pattern is used without expansion.
            if (expanded) {
                env_expand(p, expanded, NAME_BUFFER_SIZE);
                p = expanded;
            }
        }
        int used_platform = FALSE;
        int found = 0;
        if (os_has_wildcard(p)) {
            used_platform = TRUE;
            NameList matches = {nullptr, 0, 0};
            found = os_expand_wildcards(p, flags, &matches.names, &matches.count, &matches.room);
            for (int k = 0; k < matches.count; ++k) add_name(&list, matches.names[k], flags);
            path_free_list(matches.count, matches.names);
        }
        // The pattern itself is added when it has no wildcard and exists. With
        // EXPAND_KEEP_MISSING, it is also added when it has no wildcard or its wildcards matched
        // nothing.
        int keep = ((!used_platform || found == 0) && (flags & EXPAND_KEEP_MISSING)) ||
                   (!used_platform && os_get_attributes(p) >= 0);
        if (keep) {
            char* copy = text_save(p);
            if (copy) {
                remove_escapes(copy);
                add_name(&list, copy, flags);
                mem_free(copy);
            }
        }
        mem_free(expanded);
    }
    expansion_running = FALSE;
    if (list.count == 0) {
        mem_free(list.names);
        return FAIL;
    }
    if (!(flags & EXPAND_KEEP_ORDER) && list.count >= 2) {
        // Names with a suffix of 'suffixes' go behind the others; both groups
        // keep their order.
        char** sorted = (char**)mem_alloc_report(list.count * (int32_t)sizeof(char*));
        // If this allocation fails, the names keep the order they were found in. Pass 0 takes
        // names for which path_has_suffix gives FALSE; pass 1 takes the rest.
        if (sorted) {
            int n = 0;
            for (int pass = 0; pass < 2; ++pass)
                for (int k = 0; k < list.count; ++k)
                    if (path_has_suffix(list.names[k]) == pass) sorted[n++] = list.names[k];
            memcpy(list.names, sorted, sizeof(char*) * (size_t)list.count);
            mem_free(sorted);
        }
    }
    *name_count = list.count;
    *names = list.names;
    return OK;
}
