// The headless host: no display. The desktop is 1024 x 768 pixels, every
// font has cells of 8 x 16 pixels, standard input is the keyboard (every
// byte typed as that character), the clipboard lives in memory, and the bell
// and the visual bell are counted. What the editor draws as text is kept in
// a character grid per window, at cell (x / 8, y / 16) of the window's
// client area; KEZ_SCREEN_DUMP=FILE writes the text area's grid to FILE
// when the process ends, by any exit path.
#include "platform/host/headless/headless.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/charset.h"
#include "platform/host/memory_clipboard.h"

namespace {

constexpr int CW = HEADLESS_CELL_WIDTH;
constexpr int CH = HEADLESS_CELL_HEIGHT;

// Fixed metrics of the headless desktop.
constexpr HostMetrics METRICS = {
    1024, 768,  // screen
    4,    4,    // sizing frame
    20,         // caption
    16,   16,   // scrollbars: two cells wide, one cell high
    1,          // border
    96,   96,   // pixels per inch
};

struct FontFace {
    const char* face;
    int16_t fixed_pitch;
    uint8_t charset;
};

// The faces the headless host knows; all draw in 8 x 16 cells.
constexpr FontFace FONTS[] = {
    {"Fixedsys", 1, 0}, {"Courier", 1, 0}, {"Courier New", 1, 0},
    {"Terminal", 1, 255}, {"System", 0, 0}, {"Arial", 0, 0},
};
constexpr int FONT_COUNT = sizeof FONTS / sizeof FONTS[0];

struct Grid {
    int32_t window;
    int rows, cols;
    std::vector<HeadlessCell> cells;
    int16_t fully_inverted;
};

std::vector<Grid> grids;
std::deque<HostEvent> injected;
int keyboard_fd = 0;
bool input_ended;
bool end_reported;
MemoryClipboard* clipboard = memory_clipboard_new();  // kept for the whole run
int32_t bell_count;
int32_t flash_count;
// The selection besides the clipboard, kept only when a test asks for it.
bool selection_kept;
std::string selection_text;
// The selection was offered without its text: this makes it when asked.
void (*selection_render)();
// How many times the text was given (offered text counts when made).
int32_t selection_puts;
char dump_path[4096];

Grid* find_grid(int32_t window) {
    for (Grid& g : grids)
        if (g.window == window) return &g;
    return nullptr;
}

void resize_grid(Grid* g, int rows, int cols) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (rows == g->rows && cols == g->cols) return;
    std::vector<HeadlessCell> cells((size_t)rows * (size_t)cols, HeadlessCell{' ', 0, 0xFFFFFF, 0, {}});
    for (int r = 0; r < std::min(rows, g->rows); ++r)
        for (int c = 0; c < std::min(cols, g->cols); ++c)
            cells[(size_t)r * (size_t)cols + (size_t)c] = g->cells[(size_t)r * (size_t)g->cols + (size_t)c];
    g->cells.swap(cells);
    g->rows = rows;
    g->cols = cols;
}

Grid* grid_for_text(int32_t window) {
    if (Grid* g = find_grid(window)) return g;
    const HostWindow* w = host_window(window);
    if (!w) return nullptr;
    grids.push_back(Grid{window, 0, 0, {}, 0});
    Grid* g = &grids.back();
    resize_grid(g, w->h / CH, w->w / CW);
    return g;
}

HeadlessCell* cell_at(Grid* g, int row, int col) {
    if (row < 0 || col < 0 || row >= g->rows || col >= g->cols) return nullptr;
    return &g->cells[(size_t)row * (size_t)g->cols + (size_t)col];
}

// The cells lying wholly inside a rectangle: rows r1..r2-1, columns c1..c2-1.
void covered_cells(const Grid* g, const HostRect* r, int* r1, int* c1, int* r2, int* c2) {
    *c1 = std::max(0, (r->left + CW - 1) / CW);
    *r1 = std::max(0, (r->top + CH - 1) / CH);
    *c2 = std::min(g->cols, r->right < 0 ? 0 : r->right / CW);
    *r2 = std::min(g->rows, r->bottom < 0 ? 0 : r->bottom / CH);
}

// The text area: the first window that drew text.
const Grid* dump_grid() {
    const Grid* best = nullptr;
    for (const Grid& g : grids)
        if (!best || g.window < best->window) best = &g;
    return best;
}

// The bytes a row of the dump holds at most (out must have room for them
// and a newline).
int row_bytes(const Grid* g) { return g->cols * (int)sizeof(HeadlessCell::text); }

// A row of the dump without its trailing blanks, the cells of at most
// `cols` columns; gives the length. Only the stack: also used when a fatal
// signal ends the process.
int row_text(const Grid* g, int row, int cols, char* out) {
    int len = 0, end = 0;
    for (int c = 0; c < cols; ++c) {
        const HeadlessCell& cell = g->cells[(size_t)row * (size_t)g->cols + (size_t)c];
        if (cell.text[0] != 0) {
            for (size_t k = 0; k < sizeof cell.text && cell.text[k] != 0; ++k) out[len++] = cell.text[k];
        } else if (cell.ch != 0) {
            out[len++] = cell.ch;
            if (cell.ch == ' ') continue;
        } else {
            continue;  // the second cell of a wide character
        }
        end = len;
    }
    return end;
}

// Only system calls and the stack: also used when a fatal signal ends the
// process.
int write_dump(const char* path) {
    if (!path || !*path) return 0;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    const Grid* g = dump_grid();
    int ok = 1;
    for (int r = 0; g && r < g->rows; ++r) {
        char line[4096 * sizeof(HeadlessCell::text) + 1];
        int len = row_text(g, r, std::min(g->cols, 4096), line);
        line[len++] = '\n';
        if (write(fd, line, (size_t)len) != len) ok = 0;
    }
    if (close(fd) != 0) ok = 0;
    return ok;
}

void dump_at_exit() {
    const HostBackend* h = host_current();
    if (!h || h == &host_headless) write_dump(dump_path);
}

// The dump is asked for by the environment; it is written at the end of
// the process, even when the editor ends before its window opens.
int register_dump() {
    const char* path = getenv("KEZ_SCREEN_DUMP");
    if (path && *path) headless_dump_at_exit(path);
    return 1;
}
int dump_registered = register_dump();

// ---- The backend ----

int headless_start(char*, int) { return 1; }

void headless_stop() { write_dump(dump_path); }

void headless_crash_stop() { write_dump(dump_path); }

void headless_get_metrics(HostMetrics* m) { *m = METRICS; }

void headless_window_changed(int32_t id) {
    const HostWindow* w = host_window(id);
    Grid* g = find_grid(id);
    if (w && g) resize_grid(g, w->h / CH, w->w / CW);
}

// The grid stays: the screen dump shows the text area as last drawn, also
// when the editor has closed its window before it ends.
void headless_window_destroyed(int32_t) {}

void headless_activate(int32_t) {}

// Draws one cell: a byte of the Windows set, or (with text) a character of
// UTF-8 text; the second cell of a wide character has neither.
void draw_cell(Grid* g, int row, int32_t px, char ch, const char* text, int32_t text_len, uint32_t fg,
               uint32_t bg, int16_t opaque, const HostRect* clip) {
    if (px < 0 || px >= clip->right || px + CW <= clip->left) return;
    HeadlessCell* cell = cell_at(g, row, px / CW);
    if (!cell) return;
    if (text) {
        memset(cell->text, 0, sizeof cell->text);
        memcpy(cell->text, text, (size_t)std::min(text_len, (int32_t)sizeof cell->text));
        ch = text[0];
    } else if (cell->text[0] != 0) {
        memset(cell->text, 0, sizeof cell->text);
    }
    cell->ch = ch;
    cell->fg = fg;
    if (opaque) cell->bg = bg;
    cell->inverted = 0;
}

void headless_draw_text(int32_t win, int32_t x, int32_t y, const char* text, int32_t len, const int32_t* dx,
                        int32_t, uint32_t fg, uint32_t bg, int16_t opaque, const HostRect* clip) {
    Grid* g = grid_for_text(win);
    if (!g || y < 0) return;
    if (y >= clip->bottom || y + CH <= clip->top) return;
    int row = y / CH;
    if (!dx) {
        for (int32_t i = 0; i < len; ++i) draw_cell(g, row, x + i * CW, text[i], nullptr, 0, fg, bg, opaque, clip);
        return;
    }
    int32_t px = x;
    for (int32_t i = 0, n, advance; i < len; i += n, px += advance) {
        n = host_next_cluster(dx, len, i, &advance);
        // ASCII is kept as the byte it is, as without layout.
        if (n == 1 && (uint8_t)text[i] < 0x80)
            draw_cell(g, row, px, text[i], nullptr, 0, fg, bg, opaque, clip);
        else
            draw_cell(g, row, px, 0, text + i, n, fg, bg, opaque, clip);
        for (int32_t cx = px + CW; cx < px + advance; cx += CW) draw_cell(g, row, cx, 0, nullptr, 0, fg, bg, opaque, clip);
    }
}

void headless_fill_rect(int32_t win, const HostRect* r, uint32_t colour) {
    Grid* g = find_grid(win);
    if (!g) return;
    int r1, c1, r2, c2;
    covered_cells(g, r, &r1, &c1, &r2, &c2);
    for (int row = r1; row < r2; ++row)
        for (int col = c1; col < c2; ++col) *cell_at(g, row, col) = HeadlessCell{' ', colour, colour, 0, {}};
}

void headless_invert_rect(int32_t win, const HostRect* r) {
    Grid* g = find_grid(win);
    if (!g) return;
    int r1, c1, r2, c2;
    covered_cells(g, r, &r1, &c1, &r2, &c2);
    for (int row = r1; row < r2; ++row)
        for (int col = c1; col < c2; ++col) cell_at(g, row, col)->inverted ^= 1;
    if (g->rows > 0 && g->cols > 0 && r1 == 0 && c1 == 0 && r2 == g->rows && c2 == g->cols) {
        g->fully_inverted ^= 1;
        if (g->fully_inverted) ++flash_count;
    }
}

void headless_scroll_rect(int32_t win, const HostRect* r, int32_t dx, int32_t dy) {
    Grid* g = find_grid(win);
    if (!g) return;
    int r1, c1, r2, c2;
    covered_cells(g, r, &r1, &c1, &r2, &c2);
    int drow = dy / CH, dcol = dx / CW;
    if (r1 >= r2 || c1 >= c2) return;
    // The covered rows as they were.
    std::vector<HeadlessCell> old(g->cells.begin() + (long)r1 * g->cols, g->cells.begin() + (long)r2 * g->cols);
    for (int row = r1; row < r2; ++row) {
        for (int col = c1; col < c2; ++col) {
            int to_row = row + drow, to_col = col + dcol;
            if (to_row < r1 || to_row >= r2 || to_col < c1 || to_col >= c2) continue;
            *cell_at(g, to_row, to_col) = old[(size_t)(row - r1) * (size_t)g->cols + (size_t)col];
        }
    }
}

void headless_flush() {}

int32_t headless_enum_fonts(HostFontInfo* out, int32_t max) {
    int32_t n = 0;
    for (const FontFace& f : FONTS) {
        if (n == max) break;
        snprintf(out[n].face, sizeof out[n].face, "%s", f.face);
        out[n].fixed_pitch = f.fixed_pitch;
        out[n].charset = f.charset;
        ++n;
    }
    return n;
}

int32_t headless_open_font(const char* face, int32_t, int32_t, int32_t,
                           int16_t, HostFontMetrics* m) {
    int found = -1;
    if (!face || !*face) found = 0;
    for (int i = 0; found < 0 && i < FONT_COUNT; ++i)
        if (strcasecmp(face, FONTS[i].face) == 0) found = i;
    if (found < 0) return 0;
    memset(m, 0, sizeof *m);
    m->height = CH;
    m->ascent = 13;
    m->descent = 3;
    m->ave_width = CW;
    m->max_width = CW;
    m->fixed_pitch = FONTS[found].fixed_pitch;
    m->charset = FONTS[found].charset;
    snprintf(m->face, sizeof m->face, "%s", FONTS[found].face);
    return found + 1;
}

void headless_close_font(int32_t) {}

int headless_next_event(int timeout_ms, HostEvent* event) {
    uint32_t deadline = host_time_ms() + (uint32_t)(timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        if (host_signal_event(event)) return 1;
        if (!injected.empty()) {
            *event = injected.front();
            injected.pop_front();
            return 1;
        }
        if (input_ended && !end_reported) {
            end_reported = true;
            memset(event, 0, sizeof *event);
            event->kind = HOST_EVENT_END_OF_INPUT;
            return 1;
        }
        struct pollfd p[2];
        int n = 0;
        int signal_index = -1, key_index = -1;
        if (host_signal_pipe[0] >= 0) {
            signal_index = n;
            p[n++] = {host_signal_pipe[0], POLLIN, 0};
        }
        if (!input_ended && keyboard_fd >= 0) {
            key_index = n;
            p[n++] = {keyboard_fd, POLLIN, 0};
        }
        int wait = timeout_ms;
        if (timeout_ms > 0) {
            int32_t left = (int32_t)(deadline - host_time_ms());
            wait = left > 0 ? left : 0;
        }
        int r = poll(p, (nfds_t)n, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0 || (r < 0 && key_index < 0)) return 0;
        if (r < 0) {
            // The keyboard cannot be waited for: a read error.
            input_ended = true;
            continue;
        }
        if (signal_index >= 0 && p[signal_index].revents) {
            if (host_signal_event(event)) return 1;
            char drain[16];
            while (read(host_signal_pipe[0], drain, sizeof drain) > 0) {
            }
            continue;
        }
        if (key_index >= 0 && p[key_index].revents) {
            unsigned char c;
            ssize_t got = read(keyboard_fd, &c, 1);
            if (got == 1) {
                memset(event, 0, sizeof *event);
                event->kind = HOST_EVENT_CHAR;
                event->ch = c;
                return 1;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            input_ended = true;
        }
    }
}

void headless_keyboard_closed() { input_ended = true; }

void headless_set_pointer(int32_t, int32_t) {}
void headless_show_pointer(int16_t) {}

void headless_clip_put(const HostClipItem* items, int32_t count) { memory_clipboard_put(clipboard, items, count); }

int headless_clip_get(const char* name, char** data, int32_t* len) {
    return memory_clipboard_get(clipboard, name, data, len);
}

int headless_clip_has(const char* name) { return memory_clipboard_has(clipboard, name); }

int headless_has_selection() { return selection_kept; }

void headless_selection_put(const char* text, int32_t len) {
    if (!selection_kept) return;
    selection_render = nullptr;
    selection_text.assign(text, (size_t)len);
    ++selection_puts;
}

void headless_selection_offer(void (*render)()) {
    if (!selection_kept) return;
    selection_text.clear();
    selection_render = render;
}

void headless_bell() { ++bell_count; }

// Without a screen the box's text goes to standard error.
int headless_message_box(const char* text, const char*, uint32_t) {
    size_t len = strlen(text);
    fputs(text, stderr);
    if (len == 0 || text[len - 1] != '\n') fputc('\n', stderr);
    fflush(stderr);
    return 1;  // IDOK
}

void headless_command_begin(int) {}
void headless_command_end(int) {}

}  // namespace

const HostBackend host_headless = {
    "headless",
    1,
    headless_start,
    headless_stop,
    headless_crash_stop,
    headless_get_metrics,
    headless_window_changed,
    headless_window_destroyed,
    headless_activate,
    headless_draw_text,
    headless_fill_rect,
    headless_invert_rect,
    headless_scroll_rect,
    headless_flush,
    headless_enum_fonts,
    headless_open_font,
    headless_close_font,
    headless_next_event,
    headless_keyboard_closed,
    headless_set_pointer,
    headless_show_pointer,
    headless_clip_put,
    headless_clip_get,
    headless_clip_has,
    headless_bell,
    headless_message_box,
    headless_command_begin,
    headless_command_end,
    nullptr,
    nullptr,
    nullptr,
    headless_has_selection,
    headless_selection_put,
    headless_selection_offer,
    nullptr,
    1,
};

// ---- Test interface ----

void headless_inject(const HostEvent* event) { injected.push_back(*event); }

void headless_set_keyboard(int fd) {
    keyboard_fd = fd;
    input_ended = false;
    end_reported = false;
}

int32_t headless_bell_count() { return bell_count; }
int32_t headless_flash_count() { return flash_count; }

int headless_cell(int32_t window, int row, int col, HeadlessCell* cell) {
    Grid* g = find_grid(window);
    HeadlessCell* c = g ? cell_at(g, row, col) : nullptr;
    if (!c) return 0;
    *cell = *c;
    return 1;
}

int headless_screen_text(char* buf, int size) {
    std::string text;
    if (const Grid* g = dump_grid()) {
        std::vector<char> line((size_t)row_bytes(g) + 1);
        for (int r = 0; r < g->rows; ++r) {
            text.append(line.data(), (size_t)row_text(g, r, g->cols, line.data()));
            text += '\n';
        }
    }
    if (size > 0) {
        size_t n = std::min(text.size(), (size_t)size - 1);
        memcpy(buf, text.data(), n);
        buf[n] = 0;
    }
    return (int)text.size();
}

int headless_write_screen_dump(const char* path) { return write_dump(path); }

void headless_dump_at_exit(const char* path) {
    static bool registered;
    if (path[0] == '/') {
        snprintf(dump_path, sizeof dump_path, "%s", path);
    } else {
        char cwd[2048];
        if (!getcwd(cwd, sizeof cwd)) return;
        snprintf(dump_path, sizeof dump_path, "%s/%s", cwd, path);
    }
    if (!registered) atexit(dump_at_exit);
    registered = true;
}

void headless_reset() {
    grids.clear();
    injected.clear();
    memory_clipboard_clear(clipboard);
    selection_kept = false;
    selection_text.clear();
    selection_render = nullptr;
    selection_puts = 0;
    bell_count = 0;
    flash_count = 0;
}

void headless_keep_selection(int on) {
    selection_kept = on != 0;
    selection_text.clear();
    selection_render = nullptr;
    selection_puts = 0;
}

const char* headless_selection() {
    // Asked as another program asks while the editor waits: offered text
    // is made now.
    if (selection_render) selection_render();
    return selection_text.c_str();
}

int32_t headless_selection_puts() { return selection_puts; }
