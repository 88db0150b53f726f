// Abbreviation expansion for Insert mode and the command line: the word
// before the cursor is replaced by putting keys in front of the typeahead
// (one CTRL-H per character of the word, the replacement, the key that
// triggered the check), so that the caller's own key handling does the
// editing. Text put there is counted in no_abbr_count: it never triggers
// another abbreviation. That holds for the trigger key put back as well,
// which is checked again only after it was taken: without that an
// abbreviation whose replacement is an abbreviation (or itself, as after
// ":ab foo bar" given twice, the second turned into ":ab bar bar") would
// expand for ever.
#include <cstring>

#include "core/state.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "util/chars.h"
#include "util/memory.h"

#define CTRL_H 8
#define CTRL_V 22
#define CTRL_RSB 29   // CTRL-]: expands without inserting anything

static int is_blank(int c) { return c == ' ' || c == '\t'; }

int abbr_word_start(const char* line, int col, int min_col) {
    if (col <= min_col || col <= 0) return col;
    int last = (uint8_t)line[col - 1];
    if (is_blank(last)) return col;
    int start = col - 1;
    if (is_keyword_char(last)) {
        // A keyword character ends the word: before it, the characters of
        // the kind of the one just before it.
        if (start > min_col) {
            int kind = is_keyword_char((uint8_t)line[start - 1]) != 0;
            while (start > min_col && !is_blank((uint8_t)line[start - 1]) &&
                   (is_keyword_char((uint8_t)line[start - 1]) != 0) == kind)
                --start;
        }
    } else {
        while (start > min_col && !is_blank((uint8_t)line[start - 1])) --start;
    }
    return start;
}

// The trigger key as it goes back into the typeahead; its length.
static int trigger_text(int key, char* out) {
    int n = 0;
    if (key == CTRL_RSB) {
    } else if (key >= 0x100 && key < 0x200) {
        // Keys the caller handles itself act again as the plain byte.
        out[n++] = (char)(key & 0xFF);
    } else if (key >= 0x200) {
        n = key_put_stream(out, key);
    } else if (key < 32 || key > 126) {
        out[n++] = CTRL_V;
        out[n++] = (char)key;
    } else {
        out[n++] = (char)key;
    }
    out[n] = 0;
    return n;
}

int abbr_check(int key, const char* line, int col, int min_col) {
    if (typeahead.no_abbr_count != 0 || typeahead.taken_no_abbr || col == 0) return FALSE;
    int start = abbr_word_start(line, col, min_col);
    int len = col - start;
    if (len <= 0) return FALSE;

    MapEntry* found = nullptr;
    for (MapEntry* mp = map_state.abbr_list; mp && !found; mp = mp->next)
        if ((mp->modes & nm_state.edit_state) && mp->lhs_len == len && memcmp(mp->lhs, line + start, (size_t)len) == 0)
            found = mp;
    if (!found) return FALSE;

    char key_text[8];
    int key_len = trigger_text(key, key_text);
    if (key_len > 0 && typeahead_insert(key_text, -1, 0, TRUE) == FAIL) return FALSE;
    if (typeahead_insert(found->rhs, found->map_type ? -1 : 0, 0, TRUE) == FAIL) return FALSE;
    typeahead.no_abbr_count = (int16_t)(typeahead.no_abbr_count + key_len + (int)strlen(found->rhs));

    char erase[MAP_LHS_MAX + 1];
    memset(erase, CTRL_H, (size_t)len);
    erase[len] = 0;
    typeahead_insert(erase, -1, 0, TRUE);
    return TRUE;
}
