// What the options ask of the floors above them.
//
// Setting an option has side effects on the buffers and the window layout
// ('modified', 'equalalways', 'winheight', 'laststatus', 'cmdheight',
// 'winminheight'). The options stand below the editing floor (buffers/),
// so they make those changes through this table, which the editor ties
// together at its start (startup/floor_links.cpp).
#pragma once

#include "core/records.h"
#include "core/types.h"

struct OptionsAboveCalls {
    // --- The buffer's 'modified' flag ---------------------------------------
    void (*set_changed)();                          // the current buffer
    void (*set_unchanged)(Buffer* buf, int also_fileformat);

    // --- The window layout --------------------------------------------------
    void (*equalize)(Window* next_current, int clear_screen);
    void (*set_height)(int32_t height);             // of the current window
    void (*check_minheight)();                      // 'winminheight' against the windows
    void (*update_last_status)();                   // 'laststatus' changed
    void (*cmdheight_changed)(int32_t old);
    int (*min_rows)();                              // the rows the windows need at least
};
extern const OptionsAboveCalls options_above;
