// Stand-in for the text area's interpretation of the screen output, until
// the GUI draws it: the bytes are kept in a buffer that tests read. While
// the GUI is going away (the emergency exit), the text written goes to the
// standard output instead, so that the exit messages are seen.
#include <cstdio>
#include <string>

#include "gui/gui_core.h"

// The output so far; the oldest half is dropped when it grows large.
std::string gx_written;

void gx_write(const char* bytes, int len) {
    if (len <= 0) return;
    if (gui_dying) {
        fwrite(bytes, 1, (size_t)len, stdout);
        fflush(stdout);
        return;
    }
    if (gx_written.size() > (1u << 20)) gx_written.erase(0, gx_written.size() / 2);
    gx_written.append(bytes, (size_t)len);
}
