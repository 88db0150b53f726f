// The mode that mappings and cursor shapes go by.
#include "core/state.h"

int nm_effective_mode() {
    if (edit_state & MODE_NORMAL) {
        if (vis_active) return MODE_VISUAL;
        if (op_pending_at_start) return MODE_OP_PENDING;
    }
    return edit_state;
}
