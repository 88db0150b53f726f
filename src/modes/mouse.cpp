// Placeholder mouse commands: only the cell of the last mouse event.
#include "modes/mouse.h"

int16_t mouse_screen_row;
int16_t mouse_screen_col;
