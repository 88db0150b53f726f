// The command-line histories: the lines typed after ":", the search
// patterns, the lines of the "=" prompt and those of the input prompt.
#pragma once

#include "core/types.h"

#define HISTORY_CMD 0
#define HISTORY_SEARCH 1
#define HISTORY_EXPR 2
#define HISTORY_INPUT 3
#define HISTORY_TYPES 4

struct HistoryItem {
    int16_t number;   // the entry's sequence number
    char* text;       // owned, or null
};

struct HistoryState {
    HistoryItem* lists[HISTORY_TYPES];  // of each type, size entries (owned), or null
    int16_t newest[HISTORY_TYPES] = {-1, -1, -1, -1};  // -1 while the list is empty
    int16_t counter[HISTORY_TYPES];  // the last sequence number given
    int16_t size;                 // entries of each list
};

extern HistoryState hist_state;

// Adds text to the history of type; from_mapping: a search pattern that a
// mapping may have given (the searches of one mapping leave one entry).
void hist_add(int type, const char* text, int from_mapping);
// The history type of a prompt character.
int hist_kind_for_key(int c);
// Gives every list the length of the 'history' option.
void hist_resize();
// Frees every list (the tests start from empty histories).
void hist_clear_all();

struct ExCmdArgs;
// ":history [name] [first][,[last]]".
void hist_list_command(const char* argument);
void ex_history(ExCmdArgs* ea);
