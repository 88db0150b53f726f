// What the mouse files share: the state kept between mouse events.
#pragma once

#include "core/types.h"

// The state kept between mouse events is mouse_state (mouse.h).

