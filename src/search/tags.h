// Tags: searching the tags files and jumping to a tag.
#pragma once

#include "util/types.h"

// Search flags of tag_find.
#define TF_HELP 0x01        // help tags (the "tags" file beside 'helpfile')
#define TF_NAMES_ONLY 0x02  // entries are the name, a NUL and a six-digit rank
#define TF_REGEXP 0x04      // the pattern is a regular expression
#define TF_EXACT_CASE 0x08  // case is not ignored unless 'ignorecase' is set
#define TF_VERBOSE 0x20     // report a missing tags file

// Kinds of tag_do.
#define TK_TAG 1
#define TK_POP 2
#define TK_NEXT 3
#define TK_PREV 4
#define TK_FIRST 5
#define TK_LAST 6
#define TK_SELECT 7
#define TK_HELP 8   // a help tag: never a regular expression
#define TK_JUMP 9

// The matches of pattern: *count owned entries in *matches (free with
// path_free_list). OK, or FAIL when none matched.
int tag_find(int flags, int min_count, const char* pattern, int* count, char*** matches);
// Runs a tag command of the given kind for name. OK or FAIL.
int tag_do(int kind, int count, int force, int verbose, const char* name);
