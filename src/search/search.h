// Searching and the text motions built on it: the remembered patterns,
// compiling a search pattern with the case rules, and the 'showmatch' flash.
#pragma once

#include "core/types.h"

struct RegProg;

// The 'showmatch' flash for the bracket just typed in Insert mode.
void match_flash();

// The offset of a search command ("/pat/e+1", "/pat/-2").
struct SearchOffset {
    int16_t dir;     // '/' or '?'
    int16_t line;    // a line offset
    int16_t end;     // 0 or SRCH_END: counted from the end of the match
    int32_t value;
};

// The remembered patterns: 0 the last search pattern, 1 the last substitute
// pattern (register "/" reads the first). Only the search pattern's offset
// is used.
struct SearchPattern {
    char* pattern;           // owned, or null
    int16_t magic;           // 'magic' when it was saved
    int16_t skip_smartcase;  // 'smartcase' does not apply ("*" and "#")
    SearchOffset offset;
};

// The remembered patterns and what the last search left.
struct SearchState {
    SearchPattern last_patterns[2] = {{nullptr, 1, 0, {'/', 0, 0, 0}}, {nullptr, 1, 0, {'/', 0, 0, 0}}};
    int16_t last_pattern_used;    // the index of the pattern saved last
    const char* last_pattern_text;  // the text of the pattern compiled last (for the messages)
    int32_t match_len;            // length of the last match search_buffer found
    int32_t used_len;             // characters of the pattern the last search_command used
    int16_t skip_smartcase_next;  // the pattern of "*" and "#": 'smartcase' does not apply to it
};

extern SearchState search_state;

// Compiles pattern (empty or null: the remembered pattern of `use`) with
// the case rules of 'ignorecase' and 'smartcase'; saves it as the search
// pattern (save_as 0), the substitute pattern (1) or both (2) unless
// options has SRCH_KEEP; SRCH_HISTORY adds a given pattern to the search
// history. The caller frees the program; null after an error (re_state.error
// set when a message was given).
RegProg* search_compile(const char* pattern, int save_as, int use, int options);

// Forgets the remembered patterns (their texts are freed).
void search_free_patterns();
