// The cursor shapes of the GUI, one per mode, from 'guicursor'.
#pragma once

#include "core/types.h"

#define SHAPE_BLOCK 0
#define SHAPE_HOR 1
#define SHAPE_VER 2

// The modes of the shape table, in table order.
enum {
    SHAPE_N,   // Normal
    SHAPE_V,   // Visual
    SHAPE_I,   // Insert
    SHAPE_R,   // Replace
    SHAPE_C,   // Command-line, cursor at the end
    SHAPE_CI,  // Command-line inserting
    SHAPE_CR,  // Command-line overstrike
    SHAPE_SM,  // showing a matching bracket
    SHAPE_O,   // operator pending
    SHAPE_VE,  // Visual with 'selection' "exclusive"
    SHAPE_COUNT
};

struct CursorShape {
    int16_t shape;       // SHAPE_BLOCK, SHAPE_HOR, SHAPE_VER
    int16_t percentage;  // of the cell for a bar
    int32_t blink_wait, blink_on, blink_off;  // milliseconds
    int16_t hl_id;       // highlight group of the cursor's colours (0: none)
    char name[3];
};

extern CursorShape cursor_shapes[SHAPE_COUNT];
