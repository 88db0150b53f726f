// Placeholder for the part of the window layout the option code needs.
#include "buffers/layout.h"

#include "buffers/records.h"
#include "options/option_vars.h"

int layout_min_rows() {
    if (!first_window) return 2;
    int32_t total = p_cmdheight;
    for (Window* w = first_window; w; w = w->next) total += w->status_height + p_winminheight;
    if (p_winminheight == 0) ++total;  // the current window needs a line
    return (int)total;
}
