// Stand-ins for state that Normal mode and Insert mode keep and the screen
// shows (the Visual area, the mode to resume), until that code defines them
// beside its own state.
#include "modes/state.h"

Pos vis_anchor;
int16_t vis_select;
int16_t resume_insert;
