// The command-line histories: the lines typed after ":", the search
// patterns, and the lines of the input prompt.
#pragma once

#define HISTORY_CMD 0
#define HISTORY_SEARCH 1
#define HISTORY_EXPR 2
#define HISTORY_INPUT 3

// Adds text to the history of type; from_mapping: a search pattern that a
// mapping may have given (the searches of one mapping leave one entry).
void hist_add(int type, const char* text, int from_mapping);
