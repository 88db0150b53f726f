// Stand-in for the 'showmatch' flash until searching exists: no match is
// shown.
#include "search/search.h"

void match_flash() {}
