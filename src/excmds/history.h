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

extern HistoryItem* history[HISTORY_TYPES];
extern int16_t hist_newest[HISTORY_TYPES];   // -1 while the list is empty
extern int16_t hist_counter[HISTORY_TYPES];  // the last sequence number given
extern int16_t history_size;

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
