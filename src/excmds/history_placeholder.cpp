// Stand-in for the command-line histories until the command-line editor
// keeps them: nothing is remembered, so there is nothing to recall or list.
#include "excmds/history.h"

void hist_add(int type, const char* text, int from_mapping) {
    (void)type;
    (void)text;
    (void)from_mapping;
}
