// Searching the tags files of 'tags' for a name or a pattern, and ranking
// the matches into their sixteen categories.
#include "search/tags.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "buffers/editing_above.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "os/env.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "search/regexp.h"
#include "util/memory.h"

#define TAG_LINE_MAX 512
#define TAG_CATEGORIES 16

// --- The tags files -----------------------------------------------------------

static const char* next_item;          // where the walk over 'tags' stands
static char** used_files;              // full paths already returned
static int used_count;
static int used_size;

static void forget_used_files() {
    for (int i = 0; i < used_count; ++i) mem_free(used_files[i]);
    used_count = 0;
}

static int remember_used(const char* full) {
    for (int i = 0; i < used_count; ++i)
        if (!strcmp(used_files[i], full)) return FAIL;
    if (used_count == used_size) {
        int size = used_size ? used_size * 2 : 8;
        char** grown = (char**)mem_alloc(size * (int32_t)sizeof(char*), TRUE);
        if (!grown) return FAIL;
        if (used_count) memcpy(grown, used_files, used_count * sizeof(char*));
        mem_free(used_files);
        used_files = grown;
        used_size = size;
    }
    char* copy = text_save(full);
    if (!copy) return FAIL;
    used_files[used_count++] = copy;
    return OK;
}

// Puts the directory of the current buffer's file (with its separator)
// before the rest of item, after its "." and separators.
static int relative_to_buffer(char* item) {
    const char* name = cur_buffer->full_name;
    const char* tail = path_tail(name);
    const char* rest = item + 1;
    while (path_is_separator((uint8_t)*rest)) ++rest;
    size_t dir_len = (size_t)(tail - name);
    if (dir_len + strlen(rest) + 1 > TAG_LINE_MAX) return FAIL;
    char joined[TAG_LINE_MAX];
    memcpy(joined, name, dir_len);
    strcpy(joined + dir_len, rest);
    strcpy(item, joined);
    return OK;
}

// Help searches and help buffers use one tags file: "tags" beside the
// help file.
static int16_t help_tags_only;

static int help_tags_file(char* buffer) {
    char expanded[TAG_LINE_MAX];
    env_expand(p_helpfile ? p_helpfile : "", expanded, sizeof expanded);
    const char* tail = path_tail(expanded);
    size_t dir_len = (size_t)(tail - expanded);
    if (dir_len + 5 > TAG_LINE_MAX) return FAIL;
    memcpy(buffer, expanded, dir_len);
    strcpy(buffer + dir_len, "tags");
    return OK;
}

int tag_next_file(int first, char* buffer) {
    if (first) {
        forget_used_files();
        next_item = p_tags ? p_tags : "";
        if (help_tags_only || cur_buffer->is_help) {
            next_item = nullptr;
            return help_tags_file(buffer);
        }
    }
    if (!next_item) return FAIL;
    for (;;) {
        while (*next_item == ' ' || *next_item == ',') ++next_item;
        if (!*next_item) return FAIL;
        list_item_copy(&next_item, buffer, TAG_LINE_MAX, " ,");
        if (buffer[0] == '.' && path_is_separator((uint8_t)buffer[1]) && !strchr(p_cpoptions, 'd') &&
            cur_buffer->full_name) {
            if (relative_to_buffer(buffer) == FAIL) continue;
        }
        char full[TAG_LINE_MAX];
        if (dos_fullpath(buffer, full, sizeof full) == FAIL) continue;
        if (remember_used(full) == FAIL) continue;
        return OK;
    }
}

// --- Parsing one entry ------------------------------------------------------

// The end of the command and start of the extra fields: the field
// separator (a semicolon, a double quote and a TAB), or the end of the text.
static char* tag_find_extra(char* p) {
    char* sep = strstr(p, ";\"\t");
    return sep;
}

int tag_parse_match(char* match, TagFields* f) {
    memset(f, 0, sizeof *f);
    f->tags_file = match + 1;
    char* line = match + 1 + strlen(match + 1) + 1;
    f->name = line;
    char* tab = strchr(line, '\t');
    if (!tab) return FAIL;
    f->name_end = tab;
    f->file = tab + 1;
    tab = strchr(f->file, '\t');
    if (!tab) return FAIL;
    f->file_end = tab;
    f->command = tab + 1;
    f->command_end = tag_find_extra(f->command);
    if (f->command_end) {
        // The kind: a "kind:" field, or the first field without a ":".
        for (char* p = f->command_end + 3; *p;) {
            char* end = strchr(p, '\t');
            if (!end) end = p + strlen(p);
            char* colon = (char*)memchr(p, ':', (size_t)(end - p));
            if (!strncmp(p, "kind:", 5)) {
                f->kind = p + 5;
                f->kind_end = end;
                break;
            }
            if (!colon && end > p && !f->kind) {
                f->kind = p;
                f->kind_end = end;
                break;
            }
            p = *end ? end + 1 : end;
        }
    }
    return OK;
}

int tag_is_static(TagFields* f) {
    if (!f->command_end) return FALSE;
    for (char* p = f->command_end + 3; *p;) {
        if (!strncmp(p, "file:", 5)) return TRUE;
        char* end = strchr(p, '\t');
        if (!end) break;
        p = end + 1;
    }
    return FALSE;
}

// --- The search -----------------------------------------------------------------

// The matches of one search, per category, in the order found.
struct MatchLists {
    char** items[TAG_CATEGORIES];
    int count[TAG_CATEGORIES];
    int size[TAG_CATEGORIES];
    int total;
};

static void lists_free(MatchLists* ml) {
    for (int c = 0; c < TAG_CATEGORIES; ++c) {
        for (int i = 0; i < ml->count[c]; ++i) mem_free(ml->items[c][i]);
        mem_free(ml->items[c]);
    }
    memset(ml, 0, sizeof *ml);
}

// Appends an owned entry to a category; FAIL (the entry freed) when memory
// ran out.
static int lists_push(MatchLists* ml, int cat, char* entry) {
    if (ml->count[cat] == ml->size[cat]) {
        int size = ml->size[cat] ? ml->size[cat] * 2 : 8;
        char** grown = (char**)mem_alloc(size * (int32_t)sizeof(char*), TRUE);
        if (!grown) {
            mem_free(entry);
            return FAIL;
        }
        if (ml->count[cat]) memcpy(grown, ml->items[cat], ml->count[cat] * sizeof(char*));
        mem_free(ml->items[cat]);
        ml->items[cat] = grown;
        ml->size[cat] = size;
    }
    ml->items[cat][ml->count[cat]++] = entry;
    ++ml->total;
    return OK;
}

// A help search (TF_NAMES): the tag name of line, a NUL and its six-digit
// rank for the help command, when the name matches: the exact subject
// first, then the pattern with case, then without.
static int names_add(MatchLists* ml, RegProg* prog, const char* pattern, const char* line) {
    const char* tab = strchr(line, '\t');
    if (!tab || !prog) return OK;
    size_t n = (size_t)(tab - line);
    char name[TAG_LINE_MAX];
    memcpy(name, line, n);
    name[n] = 0;
    int rank = -1;
    int16_t saved_ic = re_state.ignore_case;
    if (strcmp(name, pattern) == 0) {
        rank = editing_above.help_rank(name, 0, FALSE);
    } else {
        re_state.ignore_case = FALSE;
        if (re_exec(prog, name, TRUE)) {
            rank = editing_above.help_rank(name, (int)(prog->group_start[0] - name), FALSE);
        } else {
            re_state.ignore_case = TRUE;
            if (re_exec(prog, name, TRUE)) rank = editing_above.help_rank(name, (int)(prog->group_start[0] - name), TRUE);
        }
    }
    re_state.ignore_case = saved_ic;
    if (rank < 0) return OK;
    if (rank > 999999) rank = 999999;
    char* entry = (char*)mem_alloc((int32_t)n + 8, TRUE);
    if (!entry) return FAIL;
    memcpy(entry, name, n + 1);
    snprintf(entry + n + 1, 7, "%06d", rank);
    return lists_push(ml, 0, entry);
}

// Adds the entry unless the same one is held in the category already.
// FAIL when memory ran out.
static int lists_add(MatchLists* ml, int cat, const char* tags_file, const char* line) {
    size_t flen = strlen(tags_file), llen = strlen(line);
    for (int i = 0; i < ml->count[cat]; ++i) {
        const char* e = ml->items[cat][i];
        if (!strcmp(e + 1, tags_file) && !strcmp(e + 2 + flen, line)) return OK;
    }
    char* entry = (char*)mem_alloc((int32_t)(flen + llen + 3), TRUE);
    if (!entry) return FAIL;
    entry[0] = (char)cat;
    memcpy(entry + 1, tags_file, flen + 1);
    memcpy(entry + 2 + flen, line, llen + 1);
    return lists_push(ml, cat, entry);
}

// The literal head of a regular expression after "^" or "\<": the
// characters up to the first special one.
static int regexp_head_len(const char* pat, const char** head) {
    const char* p;
    if (pat[0] == '^') p = pat + 1;
    else if (pat[0] == '\\' && pat[1] == '<') p = pat + 2;
    else return -1;
    const char* special = p_magic ? ".[~*\\$" : "\\$";
    int n = 0;
    while (p[n] && !strchr(special, p[n])) ++n;
    *head = p;
    return n;
}

// Whether the tag's file is the current buffer's file.
static int is_current_file(const char* tags_file, const char* file, int len) {
    if (!cur_buffer->full_name) return FALSE;
    char* name = text_save_n(file, len);
    if (!name) return FALSE;
    char* full = tag_file_name(name, tags_file, TRUE);
    mem_free(name);
    if (!full) return FALSE;
    int same = path_compare(full, cur_buffer->full_name, TRUE) == PATH_SAME;
    mem_free(full);
    return same;
}

// Reads one line of at most TAG_LINE_MAX - 1 characters, skipping the rest
// of a longer line. FALSE at the end of the file.
static int read_tag_line(FILE* f, char* line) {
    if (!fgets(line, TAG_LINE_MAX, f)) return FALSE;
    size_t len = strlen(line);
    if (len && line[len - 1] != '\n') {
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n') {}
    }
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
    return TRUE;
}

struct TagQuery {
    const char* pattern;
    int pat_len;           // limited by 'taglength'
    const char* head;      // literal head, or null
    int head_len;
    int is_regexp;
    int ignore_case;
    RegProg* prog;
};

// The category of line for the query, or -1 when it does not match; -2
// for a format error.
static int match_line(TagQuery* q, const char* tags_file, char* line) {
    char* tab1 = strchr(line, '\t');
    if (!tab1) return -2;
    int name_len = (int)(tab1 - line);
    int cmp_len = (p_taglength > 0 && name_len > p_taglength) ? (int)p_taglength : name_len;
    if (q->head) {
        if (!q->is_regexp && cmp_len != q->head_len) return -1;
        if (q->is_regexp && cmp_len < q->head_len) return -1;
        if (strncasecmp(line, q->head, q->head_len) != 0) return -1;
    }
    char* tab2 = strchr(tab1 + 1, '\t');
    if (!tab2 || !tab2[1]) return -2;
    int matched = FALSE, case_ok = FALSE, by_regexp = FALSE;
    if (cmp_len == q->pat_len) {
        if (q->ignore_case) {
            matched = strncasecmp(line, q->pattern, cmp_len) == 0;
            case_ok = matched && strncmp(line, q->pattern, cmp_len) == 0;
        } else {
            matched = case_ok = strncmp(line, q->pattern, cmp_len) == 0;
        }
    }
    if (!matched && q->prog) {
        char saved = *tab1;
        *tab1 = 0;
        int16_t saved_ic = re_state.ignore_case;
        re_state.ignore_case = (int16_t)q->ignore_case;
        matched = re_exec(q->prog, line, TRUE);
        if (matched && q->ignore_case) {
            re_state.ignore_case = FALSE;
            case_ok = re_exec(q->prog, line, TRUE);
        } else {
            case_ok = matched;
        }
        re_state.ignore_case = saved_ic;
        *tab1 = saved;
        by_regexp = matched;
    }
    if (!matched) return -1;
    // The rank: static and current file, other file, case, regexp.
    TagFields f;
    char* entry_stub = nullptr;
    (void)entry_stub;
    memset(&f, 0, sizeof f);
    f.command = tab2 + 1;
    f.command_end = tag_find_extra(f.command);
    int is_static = tag_is_static(&f);
    int current = is_current_file(tags_file, tab1 + 1, (int)(tab2 - tab1 - 1));
    int cat;
    if (current) cat = is_static ? 0 : 1;
    else cat = is_static ? 3 : 2;
    if (!case_ok) cat += 4;
    if (by_regexp) cat += 8;
    return cat;
}

// Phase: the query from the pattern and the flags.
static void make_query(TagQuery* q, int flags, const char* pattern) {
    memset(q, 0, sizeof *q);
    q->pattern = pattern;
    // A help search (TF_NAMES) compiles its own pattern.
    q->is_regexp = (flags & TF_REGEXP) && !(flags & TF_NAMES);
    if (q->is_regexp) {
        q->prog = re_compile(pattern, p_magic);
    }
    q->pat_len = (int)strlen(pattern);
    if (p_taglength > 0 && q->pat_len > p_taglength) q->pat_len = (int)p_taglength;
    if (!q->is_regexp) {
        q->head = pattern;
        q->head_len = q->pat_len;
    } else {
        const char* head;
        int n = regexp_head_len(pattern, &head);
        if (n >= 0) {
            if (p_taglength > 0 && n > p_taglength) n = (int)p_taglength;
            q->head = head;
            q->head_len = n;
            // "^name" with nothing special after the name: a tag called
            // name is a literal match, ranked before the pattern's matches.
            if (head[n] == 0 && n == (int)strlen(head)) {
                q->pattern = head;
                q->pat_len = n;
            }
        }
    }
    q->ignore_case = p_ignorecase || !(flags & TF_EXACT_CASE);
}

int tag_find(int flags, int min_count, const char* pattern, int* match_count, char*** matches) {
    *match_count = 0;
    *matches = nullptr;
    TagQuery q;
    make_query(&q, flags, pattern);
    // Help subjects are patterns in the 'magic' form whatever 'magic' is.
    RegProg* names_prog = (flags & TF_NAMES) ? re_compile(pattern, TRUE) : nullptr;
    help_tags_only = (flags & TF_HELP) != 0;
    MatchLists ml;
    memset(&ml, 0, sizeof ml);
    int failed = FALSE, stopped = FALSE, opened = FALSE;
    char tags_file[TAG_LINE_MAX];
    char line[TAG_LINE_MAX];
    int more = tag_next_file(TRUE, tags_file);
    help_tags_only = FALSE;
    for (; more == OK && !failed && !stopped; more = tag_next_file(FALSE, tags_file)) {
        FILE* f = (FILE*)dos_fopen(tags_file, "rb");
        if (!f) continue;
        opened = TRUE;
        while (read_tag_line(f, line)) {
            if (main_flags.interrupt_pending) {
                failed = TRUE;
                break;
            }
            if (min_count == 200 && ml.total >= 200) {
                stopped = TRUE;
                break;
            }
            const char* s = line;
            while (*s == ' ' || *s == '\t') ++s;
            if (!*s) continue;
            if (flags & TF_NAMES) {
                if (names_add(&ml, names_prog, pattern, line) == FAIL) stopped = TRUE;
                if (stopped || ml.total >= min_count) break;
                continue;
            }
            int cat = match_line(&q, tags_file, line);
            if (cat == -1) continue;
            if (cat == -2) {
                mp_error_str("Format error in tags file \"%s\"", tags_file);
                failed = TRUE;
                break;
            }
            if (lists_add(&ml, cat, tags_file, line) == FAIL) {
                stopped = TRUE;
                break;
            }
        }
        fclose(f);
        if (ml.total >= min_count) stopped = TRUE;
    }
    mem_free(q.prog);
    mem_free(names_prog);
    if (!failed && !stopped && !opened && (flags & TF_VERBOSE)) mp_error("No tags file");
    if (failed) {
        lists_free(&ml);
        return FAIL;
    }
    // Phase: one list, category 0 first.
    if (ml.total) {
        char** all = (char**)mem_alloc(ml.total * (int32_t)sizeof(char*), TRUE);
        if (!all) {
            lists_free(&ml);
            return FAIL;
        }
        int n = 0;
        for (int c = 0; c < TAG_CATEGORIES; ++c) {
            for (int i = 0; i < ml.count[c]; ++i) all[n++] = ml.items[c][i];
            mem_free(ml.items[c]);
        }
        *matches = all;
        *match_count = n;
    }
    return OK;
}

void tag_free_matches(int count, char** matches) {
    for (int i = 0; i < count; ++i) mem_free(matches[i]);
    mem_free(matches);
}

// --- File names ----------------------------------------------------------------

// Removes repeated separators, "./" components and "dir/../" pairs.
static void simplify_name(char* name) {
    char* out = name;
    char* p = name;
    int components = 0;   // components written that "../" may remove
    while (*p) {
        if (path_is_separator((uint8_t)*p)) {
            *out++ = *p++;
            while (path_is_separator((uint8_t)*p)) ++p;
            continue;
        }
        if (p[0] == '.' && path_is_separator((uint8_t)p[1])) {
            p += 2;
            while (path_is_separator((uint8_t)*p)) ++p;
            continue;
        }
        if (p[0] == '.' && p[1] == '.' && path_is_separator((uint8_t)p[2]) && components > 0) {
            // Back over the previous component.
            char* q = out - 1;
            while (q > name && !path_is_separator((uint8_t)q[-1])) --q;
            out = q;
            --components;
            p += 3;
            while (path_is_separator((uint8_t)*p)) ++p;
            continue;
        }
        int dotdot = p[0] == '.' && p[1] == '.' && (path_is_separator((uint8_t)p[2]) || !p[2]);
        while (*p && !path_is_separator((uint8_t)*p)) *out++ = *p++;
        if (!dotdot && *p) ++components;
    }
    *out = 0;
}

static int is_absolute(const char* name) {
    return path_is_separator((uint8_t)name[0]);
}

char* tag_file_name(const char* file, const char* tags_file, int expand) {
    (void)expand;
    if ((p_tagrelative || cur_buffer->is_help) && !is_absolute(file)) {
        const char* tail = path_tail(tags_file);
        size_t dir_len = (size_t)(tail - tags_file);
        if (dir_len + strlen(file) > 255) return text_save(file);
        char* name = (char*)mem_alloc((int32_t)(dir_len + strlen(file) + 1), TRUE);
        if (!name) return nullptr;
        memcpy(name, tags_file, dir_len);
        strcpy(name + dir_len, file);
        simplify_name(name);
        return name;
    }
    return text_save(file);
}
