// The editor's mode and the state of the Normal-mode command cycle.
#include "core/state.h"

NormalState nm_state;
VisualState vis_state;
