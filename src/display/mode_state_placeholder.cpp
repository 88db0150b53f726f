// Stand-ins for state that Normal mode, Insert mode and the key reader keep
// and the screen shows (the Visual area, the mode to resume, recording),
// until that code defines them beside its own state.
#include "input/typeahead.h"
#include "modes/state.h"

Pos vis_anchor;
int16_t vis_select;
int16_t resume_insert;
int16_t rec_active;
