// A scrollbar of the text area: one left and one right per editor window,
// one bottom scrollbar for the whole window.
#pragma once

#include <cstdint>

struct Window;

struct Scrollbar {
    int32_t ident;        // running number
    Window* window;       // owning editor window; null for the bottom scrollbar
    int32_t value;
    int32_t size;
    int32_t max;
    int16_t top;          // vertical bars: top row, height in rows and the
    int16_t height;       // status-line height last used
    int16_t status_height;
    uintptr_t handle;     // platform handle (0: none)
};
