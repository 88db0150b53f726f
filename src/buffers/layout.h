// The window layout.
#pragma once

#include "util/types.h"

// The smallest number of screen rows the layout needs.
int layout_min_rows();
