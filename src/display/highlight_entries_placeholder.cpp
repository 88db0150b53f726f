// Stand-in for the attribute tables of the highlight groups until they are
// built: no attribute has an entry yet and the normal colours are not set.
#include "display/highlight.h"

int16_t normal_cterm_fg;
int16_t normal_cterm_bg;

HlgTermEntry* hlg_term_entry(int attr) { return nullptr; }
HlgCtermEntry* hlg_cterm_entry(int attr) { return nullptr; }
