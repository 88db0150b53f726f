// Placeholder terminal-code state: only what the option code reads.
#include "display/termcodes.h"

#include <cstring>

int16_t full_screen_active;

int tc_is_gui_term(const char* name) {
    return name && (!strcmp(name, "builtin_gui") || !strcmp(name, "gui"));
}
