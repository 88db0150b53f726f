// Stand-in for the global modes of the command line and the main loop and
// for the home-directory shortening, until startup and the main loop define
// them. Everything here starts cleared, as at the start of a run.
#include <cstring>

#include "startup/startup.h"

int16_t ex_mode_on;
int16_t silent_batch;
int16_t redraw_blocked;
int16_t app_is_exiting;
int16_t skip_next_redraw;
int16_t redraw_requested;

// Without a known home directory the name is shown as it is.
void env_shorten_home(Buffer* buf, const char* name, char* dest, int dest_size, int one_name) {
    if (dest_size <= 0) return;
    if (name == nullptr) name = "";
    size_t n = strlen(name);
    if (n >= (size_t)dest_size) n = (size_t)dest_size - 1;
    memcpy(dest, name, n);
    dest[n] = 0;
}
