// The mode that mappings and cursor shapes go by.
#include "core/state.h"

int nm_effective_mode() {
    if (nm_state.edit_state & MODE_NORMAL) {
        if (vis_state.active) return MODE_VISUAL;
        if (nm_state.op_pending_at_start) return MODE_OP_PENDING;
    }
    return nm_state.edit_state;
}
