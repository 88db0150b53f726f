// Completion on the command line: file names, directory names for ":cd"
// and help tags, with 'wildchar', 'wildmode', CTRL-D, CTRL-A, CTRL-L and
// CTRL-N/CTRL-P.
#pragma once

#include "core/types.h"

#define CTX_NOTHING 0
#define CTX_COMMAND 1
#define CTX_FILES 2
#define CTX_DIRS 3
#define CTX_HELP 4
#define CTX_BAD 5

struct CompletionState {
    int match_count;   // -1: no list
    char** matches;    // owned strings
    int index;         // the match shown last, -1: the text as typed
    char* typed;       // the word as typed (owned)
    int context;
    int word_start;    // where the word starts in the line
    int part;          // the 'wildmode' part in use
    int list_shown;
};

void cl_completion_begin(CompletionState* s);
// Frees the list; the next completion key starts again with the first
// 'wildmode' part.
void cl_completion_end(CompletionState* s);
// The completion key ('wildchar', 'wildcharm'), CTRL-A, CTRL-L, CTRL-N or
// CTRL-P; FALSE when the line has no completion context (the key is then
// inserted).
int cl_completion_key(CompletionState* s, int key);
// CTRL-D: lists the matches; FALSE when there is nothing to list.
int cl_completion_list(CompletionState* s);
// <S-Tab> without a list: completes to the last match.
void cl_completion_last(CompletionState* s);
// The completion context of line (len bytes before the cursor); *word_start
// is set to where the word to complete starts.
int cl_find_context(const char* line, int len, int* word_start);
