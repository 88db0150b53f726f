// The remembered search and substitute patterns and compiling a search
// pattern with the case rules of 'ignorecase' and 'smartcase'.
#include <cctype>
#include <cstring>

#include "buffers/editing_above.h"
#include "core/option_vars.h"
#include "display/message.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "util/mbchar.h"
#include "util/memory.h"

// Shared by the search code: the remembered patterns, which one was used last, the one-shot
// 'smartcase' skip flag and the text named in messages.
SearchState search_state;

// Stores pattern as remembered pattern idx (a copy, unless it already is
// that text).
static void save_pattern(int idx, const char* pattern, int magic, int skip_smartcase) {
    SearchPattern* sp = &search_state.last_patterns[idx];
    // Passing the remembered text itself back in keeps it, rather than freeing the text being
    // copied.
    if (sp->pattern != pattern) {
        char* copy = text_save(pattern);
        // If the copy cannot be made, the slot and last_pattern_used stay as they were.
        if (copy == nullptr) return;
        mem_free(sp->pattern);
        sp->pattern = copy;
    }
    sp->magic = (int16_t)magic;
    sp->skip_smartcase = (int16_t)skip_smartcase;
    // With save_as 2 both slots are saved, and the substitute one ends up as the last used.
    search_state.last_pattern_used = (int16_t)idx;
}

static int has_upper(const char* p) {
    // Steps by whole characters so multibyte uppercase letters count too.
    for (; *p; p += mb_len(p)) {
        if (mb_is_multi((uint8_t)*p) ? mb_isupper(mb_code(p)) : isupper((uint8_t)*p)) return TRUE;
    }
    return FALSE;
}

RegProg* search_compile(const char* pattern, int save_as, int use, int options) {
    re_state.error = FALSE;
    int magic = p_magic;
    int skip_smartcase = search_state.skip_smartcase_next;
    // An empty pattern reuses the slot named by use (PAT_LAST means the last used one) with its
    // own magic and skip flag; only a new pattern goes into the history.
    if (pattern == nullptr || *pattern == 0) {
        int idx = use == PAT_LAST ? search_state.last_pattern_used : use;
        if (search_state.last_patterns[idx].pattern == nullptr) {
            mp_error(use == PAT_SUBST ? "No previous substitute regular expression" : "No previous regular expression");
            re_state.error = TRUE;
            search_state.skip_smartcase_next = FALSE;
            return nullptr;
        }
        pattern = search_state.last_patterns[idx].pattern;
        magic = search_state.last_patterns[idx].magic;
        skip_smartcase = search_state.last_patterns[idx].skip_smartcase;
    } else if (options & SRCH_HISTORY) {
        editing_above.add_search_history(pattern, TRUE);
    }
    search_state.last_pattern_text = pattern;

    if (!(options & SRCH_KEEP)) {
        if (save_as == PAT_SEARCH || save_as == PAT_BOTH) save_pattern(PAT_SEARCH, pattern, magic, skip_smartcase);
        if (save_as == PAT_SUBST || save_as == PAT_BOTH) save_pattern(PAT_SUBST, pattern, magic, skip_smartcase);
        // The caller's text may go; the messages name the saved copy.
        if (search_state.last_patterns[search_state.last_pattern_used].pattern && !strcmp(search_state.last_patterns[search_state.last_pattern_used].pattern, pattern))
            search_state.last_pattern_text = search_state.last_patterns[search_state.last_pattern_used].pattern;
    }

    re_state.ignore_case = p_ignorecase;
    // With 'smartcase', any uppercase letter makes the search match case exactly unless the skip
    // flag is set.
    if (re_state.ignore_case && !skip_smartcase && p_smartcase && has_upper(pattern)) re_state.ignore_case = FALSE;
    // The skip flag applies to one compile only, on failure as well as success.
    search_state.skip_smartcase_next = FALSE;
    return re_compile(pattern, magic);
}

void search_free_patterns() {
    // Clearing each pointer lets a later search report "No previous regular expression" instead of
    // using freed text.
    for (SearchPattern& sp : search_state.last_patterns) {
        mem_free(sp.pattern);
        sp.pattern = nullptr;
    }
}
