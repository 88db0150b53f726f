// Stand-in for the remembered search patterns until searching exists: no
// pattern was used yet.
#include "search/search.h"

SearchPattern last_patterns[2] = {{nullptr, 1, 0}, {nullptr, 1, 0}};
