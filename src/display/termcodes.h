// Terminal codes and built-in terminals.
#pragma once

#include "util/types.h"

// The terminal is in full-screen mode (set when full-screen mode starts).
extern int16_t full_screen_active;

// TRUE for the names of the built-in GUI terminal ("builtin_gui" and "gui").
int tc_is_gui_term(const char* name);
