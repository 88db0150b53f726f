// Placeholder mouse commands: only the cell of the last mouse event.
// Stand-in until the mouse commands of Normal, Visual and Insert mode replace it.
#include "modes/mouse.h"

int16_t mouse_screen_row;
int16_t mouse_screen_col;
