// The current buffer and window and the buffer and window lists.
#include "core/records.h"

Buffer* cur_buffer;
Window* cur_window;
Buffer* first_buffer;
Buffer* last_buffer;
Window* first_window;
Window* last_window;
Window* prev_window;
