// Stand-in for the mode that mappings and cursor shapes go by, until the
// Normal-mode cycle tells when an operator is pending: Visual mode refines
// Normal mode, an operator never does yet.
#include "modes/state.h"

int nm_effective_mode() {
    if ((edit_state & MODE_NORMAL) && vis_active) return MODE_VISUAL;
    return edit_state;
}
