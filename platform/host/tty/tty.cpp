// The terminal host: the editor's windows drawn in a terminal.
//
// One pixel is one character cell: every font is 1 x 1, a scrollbar is one
// column wide and a top-level window has neither border nor caption. Each
// top-level window keeps its picture as a grid of cells (the byte drawn,
// its colours, an underline); before the host waits for the next event the
// visible windows are laid over each other as on a desktop, and only the
// cells that differ from what the terminal shows are sent. The first
// top-level window fills the terminal and follows its size.
//
// While the host runs the terminal is in raw mode on its alternate screen,
// with the pointer reported (SGR), focus changes reported and pastes
// bracketed; every way out of the process gives the terminal back as it
// was: the editor's exit, the end of the session, fatal signals, and a stop
// (SIGTSTP) until the process goes on. A shell command runs on the normal
// screen, and what it wrote stays there until the next key.
//
// The window's default colours (the Windows system colours of window text
// and background) are drawn as the terminal's own default colours; the
// terminal is asked for them at the start, so that the editor knows a dark
// background.
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/charset.h"
#include "platform/host/memory_clipboard.h"
#include "platform/host/tty/tty.h"

namespace {

// The terminal's own foreground or background colour.
constexpr uint32_t TERMINAL_COLOUR = 0xFF000000;
// How long the rest of an escape sequence may take to arrive; after that a
// lone ESC is the Escape key.
constexpr int32_t ESC_WAIT_MS = 50;
// Window grids are kept within this many cells a side.
constexpr int32_t MAX_SIDE = 4096;
// Copies larger than this are not sent to the terminal's clipboard.
constexpr size_t MAX_OSC52_BYTES = 100000;

// A bracketed paste whose end does not come within this time ends there;
// the wait starts when the paste's start marker has come whole, so that a
// lone Escape waits only ESC_WAIT_MS.
constexpr int32_t PASTE_WAIT_MS = 2000;
constexpr size_t PASTE_START_LEN = 6;  // ESC [ 2 0 0 ~
// How long the terminal's answers to the questions at the start are waited
// for.
constexpr int32_t ANSWER_WAIT_MS = 300;

// Raw mode and the alternate screen, with the pointer (press, drag and
// motion in SGR form), focus reports, bracketed pastes, no wrapping at the
// right edge and the text cursor hidden until the program places it (the
// terminal's own cursor is the program's, with its shape set by DECSCUSR).
// Leaving gives the cursor back visible, in the user's own shape. The cursor keys
// and the keypad stay in their normal modes (CSI, never SS3). Modified keys
// are asked for in their unambiguous forms, xterm's modifyOtherKeys (level
// 2) and "CSI u" (disambiguate: Escape is then "CSI 27 u"), so that Alt
// with a key never comes as ESC before the key; leaving the screen switches
// both off.
constexpr char ENTER_SCREEN[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?1004h\x1b[?2004h"
    "\x1b[>4;2m\x1b[>1u\x1b[0m\x1b[2J";
constexpr char LEAVE_SCREEN[] =
    "\x1b[0m\x1b[0 q\x1b[<u\x1b[>4m\x1b[?2004l\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?25h"
    "\x1b[?7h\x1b[?1049l";
// The questions at the start: the keyboard protocol's flags, the default
// text and background colours, and the terminal's attributes, which every
// terminal answers last.
constexpr char QUESTIONS[] = "\x1b[?u\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c";

// The Windows system colours a window is drawn with by default.
constexpr int SYSTEM_WINDOW = 5, SYSTEM_WINDOW_TEXT = 8;

// A cell holds a byte of the Windows set, or a character of UTF-8 text with
// its combining marks (text, NUL-padded; ch is then 0xFF). The second cell of
// a wide character has ch 0: the terminal fills it with the first.
struct Cell {
    uint32_t fg, bg;
    uint8_t ch;
    uint8_t underline;
    char text[8];
    bool operator==(const Cell& o) const {
        return fg == o.fg && bg == o.bg && ch == o.ch && underline == o.underline &&
               (ch != 0xFF || memcmp(text, o.text, sizeof text) == 0);
    }
};

constexpr uint8_t CELL_TEXT = 0xFF;   // the cell's character is its text
constexpr uint8_t CELL_WIDE_RIGHT = 0; // the second cell of a wide character

// A cell's character as UTF-8 for the terminal.
void append_cell_utf8(std::string& out, const Cell& c) {
    if (c.ch == CELL_WIDE_RIGHT) return;
    if (c.ch == CELL_TEXT) {
        out.append(c.text, strnlen(c.text, sizeof c.text));
        return;
    }
    uint32_t u = host_cp1252_to_unicode(c.ch);
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) u = '?';
    char utf8[4];
    out.append(utf8, (size_t)host_utf8_encode(u, utf8));
}

constexpr Cell BLANK = {TERMINAL_COLOUR, TERMINAL_COLOUR, ' ', 0, {}};

// The picture of a top-level window's client area.
struct Surface {
    int32_t id;
    int32_t w, h;
    std::vector<Cell> cells;
};

int in_fd = -1, out_fd = -1;
struct termios saved_mode;
bool have_saved_mode;
volatile sig_atomic_t screen_entered;
bool started;
// The screen was left for a message or a stop: back at the next drawing.
volatile sig_atomic_t reenter_wanted;
int32_t rows = 24, cols = 80;
bool truecolor;

std::vector<Surface> surfaces;  // bottom to top
std::vector<Cell> shown;        // what the terminal shows, rows x cols
bool shown_valid;
bool dirty;
int pending_bells;
std::string out;

// The text cursor as the program last gave it, and as the terminal shows
// it (style -1: not known; the DECSCUSR number otherwise).
struct TextCursor {
    int32_t win;        // host window id; 0 with the cursor hidden
    int32_t x, y;       // in the window's client area
    int16_t shape;      // HOST_CURSOR_
    int16_t blink;
};
TextCursor cursor_wanted;
bool cursor_shown;      // the terminal's cursor is visible
int cursor_style = -1;  // DECSCUSR sent last
bool cursor_changed;

std::deque<HostEvent> queued;
std::string input;
uint32_t input_since;
uint32_t last_read_ms;
bool input_ended;
int command_depth;

// The terminal's default colours as the window's system colours: black on
// white until the terminal tells its own.
uint32_t window_colour = 0xFFFFFF, text_colour = 0x000000;
bool job_control;

// A command's output is on the normal screen until the next key; when the
// host waits for that key the raw mode is on there (`raw_only`). The last
// row of the main window drawn since the last key (or the command's end)
// is the editor's message, shown there too: the command line before the
// command, and its prompt once the host waits for the key.
bool showing_output, output_prompt_shown;
// The normal screen's last line is the editor's prompt, with the terminal's
// cursor after it: what is written there next starts on a line of its own.
bool prompt_line_open;
volatile sig_atomic_t raw_only;
std::vector<uint8_t> touched;

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t winch_flag, cont_flag;

// The last size the main window was asked to take, and the size it had
// then: asked once, so that a window that insists on its own size is left
// alone until the terminal changes.
int32_t asked_from_w = -1, asked_from_h = -1, asked_w = -1, asked_h = -1;
bool check_main_size;
bool suspend_wanted;

MemoryClipboard* clipboard = memory_clipboard_new();  // kept for the whole run

// ---- The terminal ----

void write_all(int fd, const char* s, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, s, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct pollfd p = {fd, POLLOUT, 0};
                poll(&p, 1, 100);
                continue;
            }
            return;
        }
        s += n;
        len -= (size_t)n;
    }
}

void read_size() {
    struct winsize ws;
    if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = std::min<int32_t>(ws.ws_col, MAX_SIDE);
        rows = std::min<int32_t>(ws.ws_row, MAX_SIDE);
    }
}

void raw_mode() {
    struct termios raw = saved_mode;
    raw.c_iflag &= ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~(tcflag_t)OPOST;
    raw.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(tcflag_t)(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd, TCSADRAIN, &raw);
}

void enter_screen() {
    if (screen_entered || in_fd < 0) return;
    raw_only = 0;
    raw_mode();
    write_all(out_fd, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
    screen_entered = 1;
    reenter_wanted = false;
    cursor_shown = false;
    cursor_style = -1;
    cursor_changed = true;
    read_size();
    shown.assign((size_t)rows * (size_t)cols, BLANK);
    shown_valid = false;
    dirty = true;
    check_main_size = true;
}

// Only system calls: also used from signal handlers.
void leave_screen_now() {
    if (raw_only) {
        raw_only = 0;
        if (have_saved_mode) tcsetattr(in_fd, TCSADRAIN, &saved_mode);
    }
    if (!screen_entered) return;
    screen_entered = 0;
    write_all(out_fd, LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    if (have_saved_mode) tcsetattr(in_fd, TCSADRAIN, &saved_mode);
}

void wake() {
    if (wake_pipe[1] >= 0) {
        char c = 1;
        (void)!write(wake_pipe[1], &c, 1);
    }
}

// ---- Signals ----

void on_winch(int) {
    int saved = errno;
    winch_flag = 1;
    wake();
    errno = saved;
}

// Stopped from outside: the terminal is given back while the process
// stands still, and taken again when it goes on, also when the stop did
// not happen (a process group that cannot be stopped goes on at once).
void on_tstp(int) {
    int saved = errno;
    bool was = screen_entered;
    leave_screen_now();
    if (was) reenter_wanted = 1;
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    // Going on.
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_tstp;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
    if (was) {
        cont_flag = 1;
        wake();
    }
    errno = saved;
}

void on_cont(int) {
    int saved = errno;
    cont_flag = 1;
    wake();
    errno = saved;
}

void install_signals() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_winch;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = on_cont;
    sigaction(SIGCONT, &sa, nullptr);
    struct sigaction old;
    sigaction(SIGTSTP, nullptr, &old);
    if (old.sa_handler == SIG_DFL) {
        sa.sa_handler = on_tstp;
        sigaction(SIGTSTP, &sa, nullptr);
    }
    // A shell with job control starts the editor in a process group of its
    // own, and leaves the stop signal at its default.
    job_control = old.sa_handler != SIG_IGN && getpgrp() != getsid(0);
}

void at_exit() { leave_screen_now(); }

// ---- Windows and their pictures ----

Surface* find_surface(int32_t id) {
    for (Surface& s : surfaces)
        if (s.id == id) return &s;
    return nullptr;
}

// The window that fills the terminal: the first top-level window.
Surface* main_surface() {
    Surface* best = nullptr;
    for (Surface& s : surfaces)
        if (!best || s.id < best->id) best = &s;
    return best;
}

void resize_surface(Surface* s, int32_t w, int32_t h) {
    w = std::clamp<int32_t>(w, 0, MAX_SIDE);
    h = std::clamp<int32_t>(h, 0, MAX_SIDE);
    if (w == s->w && h == s->h) return;
    std::vector<Cell> cells((size_t)w * (size_t)h, BLANK);
    for (int32_t r = 0; r < std::min(h, s->h); ++r)
        for (int32_t c = 0; c < std::min(w, s->w); ++c)
            cells[(size_t)r * (size_t)w + (size_t)c] = s->cells[(size_t)r * (size_t)s->w + (size_t)c];
    s->cells.swap(cells);
    s->w = w;
    s->h = h;
}

// The picture a window draws in, and the rectangle of the picture that the
// clip rectangle (window coordinates) leaves; `ox`, `oy` turn window into
// picture coordinates. Null when nothing can be drawn.
Surface* target(int32_t win, const HostRect* clip, int32_t* ox, int32_t* oy, HostRect* area) {
    int32_t top = host_window_top(win, ox, oy);
    Surface* s = top ? find_surface(top) : nullptr;
    if (!s) return nullptr;
    *area = {0, 0, s->w, s->h};
    if (clip) {
        area->left = std::max(area->left, clip->left + *ox);
        area->top = std::max(area->top, clip->top + *oy);
        area->right = std::min(area->right, clip->right + *ox);
        area->bottom = std::min(area->bottom, clip->bottom + *oy);
    }
    if (area->left >= area->right || area->top >= area->bottom) return nullptr;
    dirty = true;
    return s;
}

Cell& cell(Surface* s, int32_t row, int32_t col) { return s->cells[(size_t)row * (size_t)s->w + (size_t)col]; }

void forget_touched() { std::fill(touched.begin(), touched.end(), 0); }

// Rows top to bottom-1 of a picture were drawn.
void touch_rows(Surface* s, int32_t top, int32_t bottom) {
    if (s != main_surface()) return;
    touched.resize((size_t)s->h, 0);
    for (int32_t r = top; r < bottom && r < s->h; ++r) touched[(size_t)r] = 1;
}

// The editor's last message line: the lowest row of the main window drawn
// since the marks were last cleared, without its trailing blanks, in
// UTF-8 (empty when none); the marks are cleared. Its other messages,
// written while its full screen is stopped, go to the terminal themselves.
std::string touched_text() {
    Surface* s = main_surface();
    if (!s) return std::string();
    touched.resize((size_t)s->h, 0);
    int32_t last = s->h - 1;
    while (last >= 0 && !touched[(size_t)last]) --last;
    forget_touched();
    if (last < 0) return std::string();
    std::string row;
    for (int32_t c = 0; c < s->w; ++c) append_cell_utf8(row, cell(s, last, c));
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

void queue_event(const HostEvent& ev) { queued.push_back(ev); }

// Asks the main window to fill the terminal, unless it was asked already
// from the size it has.
void fit_main_window() {
    Surface* s = main_surface();
    const HostWindow* w = s ? host_window(s->id) : nullptr;
    if (!w || !w->visible || w->iconic) return;
    if (w->w == cols && w->h == rows) return;
    if (w->w == asked_from_w && w->h == asked_from_h && asked_w == cols && asked_h == rows) return;
    asked_from_w = w->w;
    asked_from_h = w->h;
    asked_w = cols;
    asked_h = rows;
    HostEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.kind = HOST_EVENT_RESIZE;
    ev.window = s->id;
    ev.w = cols;
    ev.h = rows;
    queue_event(ev);
}

// ---- Drawing on the terminal ----

void colour_code(std::string& o, uint32_t colour, bool background) {
    char buf[32];
    if (colour == TERMINAL_COLOUR) {
        o += background ? "49" : "39";
        return;
    }
    int r = (int)(colour & 0xFF), g = (int)((colour >> 8) & 0xFF), b = (int)((colour >> 16) & 0xFF);
    if (truecolor) snprintf(buf, sizeof buf, "%d;2;%d;%d;%d", background ? 48 : 38, r, g, b);
    else snprintf(buf, sizeof buf, "%d;5;%d", background ? 48 : 38, tty_colour_256(colour));
    o += buf;
}

// The SGR attributes of a cell: the window's default colours are the
// terminal's own, and so is their reverse.
void cell_attributes(std::string& o, const Cell& c) {
    o += "\x1b[0;";
    if (c.underline) o += "4;";
    uint32_t fg = c.fg, bg = c.bg;
    if (fg == window_colour && bg == text_colour) {
        o += "7;";
        fg = bg = TERMINAL_COLOUR;
    }
    if (bg == window_colour) {
        bg = TERMINAL_COLOUR;
        if (fg == text_colour) fg = TERMINAL_COLOUR;
    }
    colour_code(o, fg, false);
    o += ';';
    colour_code(o, bg, true);
    o += 'm';
}

// The desktop as the terminal should show it: the visible top-level
// windows over each other, the last activated on top.
void compose(std::vector<Cell>& frame) {
    frame.assign((size_t)rows * (size_t)cols, BLANK);
    for (Surface& s : surfaces) {
        const HostWindow* w = host_window(s.id);
        if (!w || !w->visible || w->iconic) continue;
        for (int32_t r = 0; r < s.h; ++r) {
            int32_t y = w->y + r;
            if (y < 0 || y >= rows) continue;
            for (int32_t c = 0; c < s.w; ++c) {
                int32_t x = w->x + c;
                if (x < 0 || x >= cols) continue;
                frame[(size_t)y * (size_t)cols + (size_t)x] = cell(&s, r, c);
            }
        }
    }
}

// The terminal's cell of the text cursor: false when it is hidden or not
// on the terminal.
bool cursor_cell(int32_t* row, int32_t* col) {
    if (cursor_wanted.shape == HOST_CURSOR_HIDDEN || !cursor_wanted.win) return false;
    int32_t ox, oy;
    int32_t top = host_window_top(cursor_wanted.win, &ox, &oy);
    const HostWindow* w = top ? host_window(top) : nullptr;
    if (!w || !w->visible || w->iconic || !find_surface(top)) return false;
    *row = w->y + oy + cursor_wanted.y;
    *col = w->x + ox + cursor_wanted.x;
    return *row >= 0 && *row < rows && *col >= 0 && *col < cols;
}

// The text cursor after the cells: placed on its cell (drawing moved the
// terminal's cursor), with its shape, or hidden.
void place_cursor(bool moved) {
    int32_t row, col;
    if (!cursor_cell(&row, &col)) {
        if (cursor_shown) out += "\x1b[?25l";
        cursor_shown = false;
        return;
    }
    if (moved || cursor_changed) {
        char buf[32];
        snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
        out += buf;
    }
    // DECSCUSR: 1 block, 3 underline, 5 bar, blinking; one more steady.
    int style = cursor_wanted.shape == HOST_CURSOR_BAR ? 5 : cursor_wanted.shape == HOST_CURSOR_UNDERLINE ? 3 : 1;
    if (!cursor_wanted.blink) ++style;
    if (style != cursor_style) {
        char buf[16];
        snprintf(buf, sizeof buf, "\x1b[%d q", style);
        out += buf;
        cursor_style = style;
    }
    if (!cursor_shown) out += "\x1b[?25h";
    cursor_shown = true;
}

// Sends what changed since the terminal was last drawn, the text cursor
// and the bells.
void render() {
    if (!started) return;
    if (!screen_entered) {
        if (!reenter_wanted || command_depth > 0 || showing_output) return;
        enter_screen();
    }
    out.clear();
    bool moved = false;
    if (dirty || !shown_valid) {
        static std::vector<Cell> frame;
        compose(frame);
        int32_t at_row = -1, at_col = -1;
        bool attrs_known = false;
        Cell pen = BLANK;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                size_t i = (size_t)r * (size_t)cols + (size_t)c;
                const Cell& want = frame[i];
                if (shown_valid && shown[i] == want) continue;
                moved = true;
                if (r != at_row || c != at_col) {
                    char buf[32];
                    snprintf(buf, sizeof buf, "\x1b[%d;%dH", r + 1, c + 1);
                    out += buf;
                }
                if (!attrs_known || want.fg != pen.fg || want.bg != pen.bg || want.underline != pen.underline) {
                    cell_attributes(out, want);
                    pen = want;
                    attrs_known = true;
                }
                append_cell_utf8(out, want);
                at_row = r;
                at_col = c + 1 < cols ? c + 1 : -1;
                // The terminal may give a character of UTF-8 text another
                // width than the editor did: the next cell is gone to
                // directly.
                if (want.ch == CELL_TEXT || want.ch == CELL_WIDE_RIGHT) at_col = -1;
                shown[i] = want;
            }
        }
        if (attrs_known) out += "\x1b[0m";
        shown_valid = true;
        dirty = false;
    }
    if (moved || cursor_changed) place_cursor(moved);
    cursor_changed = false;
    for (; pending_bells > 0; --pending_bells) out += '\a';
    if (!out.empty()) write_all(out_fd, out.data(), out.size());
}

// Suspends the process while the main window is minimised (":stop"), and
// brings the window back when the process goes on.
void suspend() {
    suspend_wanted = false;
    Surface* s = main_surface();
    if (!s) return;
    bool was = screen_entered;
    leave_screen_now();
    struct sigaction old, dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &old);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &old, nullptr);
    cont_flag = 0;
    if (was) enter_screen();
    HostEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.kind = HOST_EVENT_RESTORE;
    ev.window = s->id;
    queue_event(ev);
}

// The flags set by signals and window changes, turned into events.
void take_flags() {
    if (winch_flag) {
        winch_flag = 0;
        int32_t old_rows = rows, old_cols = cols;
        read_size();
        if (rows != old_rows || cols != old_cols) {
            if (screen_entered) {
                shown.assign((size_t)rows * (size_t)cols, BLANK);
                shown_valid = false;
                write_all(out_fd, "\x1b[0m\x1b[2J", 8);
            }
            dirty = true;
            check_main_size = true;
        }
    }
    if (cont_flag) {
        cont_flag = 0;
        // The shell may have changed the terminal while the process stood;
        // a screen left by the stop handler is taken back.
        if (command_depth == 0) {
            if (screen_entered) {
                screen_entered = 0;
                enter_screen();
            } else if (reenter_wanted) {
                enter_screen();
            }
        }
        winch_flag = 1;
    }
    if (suspend_wanted && command_depth == 0) suspend();
    if (check_main_size) {
        check_main_size = false;
        fit_main_window();
    }
}

void apply_answer(const TtyReport& report) {
    switch (report.kind) {
        case TTY_REPORT_KEYBOARD: tty_set_unambiguous_keys(1); break;
        case TTY_REPORT_FOREGROUND: text_colour = report.colour; break;
        case TTY_REPORT_BACKGROUND: window_colour = report.colour; break;
    }
}

// An answer of the terminal at the start of the input, taken: its length;
// 0 when the input does not start with a complete answer.
int take_answer() {
    TtyReport report;
    int used = tty_decode_report(input.data(), (int)input.size(), &report);
    if (used <= 0) return 0;
    apply_answer(report);
    return used;
}

// A bracketed paste at the start of the input: its text goes to the
// clipboard and the paste is a paste event, which puts the clipboard at
// the cursor as one change, as text and not as typed keys. Gives the bytes taken (0: the paste has not ended
// yet; -1: no paste there).
int take_paste(HostEvent* ev, int* produced) {
    int text_len;
    bool timed_out = (int32_t)(host_time_ms() - last_read_ms) >= PASTE_WAIT_MS;
    // Until its start marker is whole the bytes may be Escape and keys
    // typed after it: they wait no longer than a sequence does.
    if (input.size() < PASTE_START_LEN) timed_out = (int32_t)(host_time_ms() - input_since) >= ESC_WAIT_MS;
    int used = tty_decode_paste(input.data(), (int)input.size(), timed_out, &text_len);
    if (used <= 0) return used;
    int32_t n;
    char* text = host_text_from_outside(input.data() + PASTE_START_LEN, text_len, &n);
    if (text && n > 0) {
        HostClipItem item = {nullptr, text, n};
        memory_clipboard_put(clipboard, &item, 1);
        memset(ev, 0, sizeof *ev);
        ev->kind = HOST_EVENT_PASTE;
        *produced = 1;
    }
    free(text);
    return used;
}

// A key was read: the output of a command gives way to the window again.
void key_taken() {
    forget_touched();
    if (!showing_output) return;
    showing_output = false;
    enter_screen();
}

// The next event already known, without reading the terminal.
bool take_event(HostEvent* ev) {
    if (host_signal_event(ev)) return true;
    take_flags();
    if (!queued.empty()) {
        *ev = queued.front();
        queued.pop_front();
        return true;
    }
    while (command_depth == 0 && !input.empty()) {
        bool timed_out = (int32_t)(host_time_ms() - input_since) >= ESC_WAIT_MS;
        int produced = 0;
        int used = take_answer();
        if (used == 0) {
            used = take_paste(ev, &produced);
            if (used < 0) used = tty_decode_input(input.data(), (int)input.size(), timed_out, ev, &produced);
        }
        if (used <= 0) break;
        input.erase(0, (size_t)used);
        input_since = host_time_ms();
        if (produced) {
            if (ev->kind == HOST_EVENT_FOCUS) {
                Surface* s = main_surface();
                if (!s || showing_output) continue;
                ev->window = s->id;
            }
            if (ev->kind == HOST_EVENT_KEY_PRESS || ev->kind == HOST_EVENT_CHAR || ev->kind == HOST_EVENT_BUTTON_DOWN ||
                ev->kind == HOST_EVENT_PASTE)
                key_taken();
            return true;
        }
    }
    return false;
}

// Reads what the terminal has sent.
void read_input() {
    char buf[4096];
    for (;;) {
        ssize_t n = read(in_fd, buf, sizeof buf);
        if (n > 0) {
            last_read_ms = host_time_ms();
            if (input.empty()) input_since = last_read_ms;
            input.append(buf, (size_t)n);
            if ((size_t)n < sizeof buf) return;
            continue;
        }
        if (n < 0 && (errno == EINTR)) continue;
        if (n < 0 && errno == EAGAIN) return;
        // The terminal is gone: the keyboard can give no more.
        input_ended = true;
        HostEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.kind = HOST_EVENT_END_OF_INPUT;
        queue_event(ev);
        return;
    }
}

// ---- The backend ----

int open_terminal(int fd, char* why, int why_len) {
    int own = -1;
    if (isatty(fd)) own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    else own = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (own < 0) snprintf(why, (size_t)why_len, "no terminal (%s)", strerror(errno));
    return own;
}

// Asks the terminal for its keyboard protocol and its colours, and waits a
// short time for the answers: the window's colours are needed before it is
// drawn. What else comes meanwhile stays in the input.
void ask_terminal() {
    write_all(out_fd, QUESTIONS, sizeof QUESTIONS - 1);
    uint32_t start = host_time_ms();
    size_t checked = 0;
    for (;;) {
        while (checked < input.size()) {
            TtyReport report;
            int used = tty_decode_report(input.data() + checked, (int)(input.size() - checked), &report);
            if (used == 0) break;
            if (used < 0) {
                ++checked;
                continue;
            }
            apply_answer(report);
            input.erase(checked, (size_t)used);
            if (report.kind == TTY_REPORT_ATTRIBUTES) return;
        }
        int32_t left = ANSWER_WAIT_MS - (int32_t)(host_time_ms() - start);
        if (left <= 0) return;
        struct pollfd p = {in_fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) continue;
        read_input();
        if (input_ended) return;
    }
}

int tty_start(char* why, int why_len) {
    if (started) return 1;
    in_fd = open_terminal(0, why, why_len);
    if (in_fd < 0) return 0;
    out_fd = isatty(1) ? fcntl(1, F_DUPFD_CLOEXEC, 3) : fcntl(in_fd, F_DUPFD_CLOEXEC, 3);
    if (out_fd < 0 || tcgetattr(in_fd, &saved_mode) != 0) {
        snprintf(why, (size_t)why_len, "cannot use the terminal (%s)", strerror(errno));
        if (out_fd >= 0) close(out_fd);
        close(in_fd);
        in_fd = out_fd = -1;
        return 0;
    }
    fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    have_saved_mode = true;
    const char* colorterm = getenv("COLORTERM");
    truecolor = colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0);
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    install_signals();
    static bool exit_hook;
    if (!exit_hook) atexit(at_exit);
    exit_hook = true;
    started = true;
    read_size();
    enter_screen();
    ask_terminal();
    return 1;
}

void tty_stop() {
    // A message written to the normal screen at the end stays there.
    if (!screen_entered) reenter_wanted = false;
    render();
    if (showing_output) write_all(out_fd, "\r\n", 2);
    showing_output = false;
    leave_screen_now();
    reenter_wanted = false;
}

void tty_crash_stop() { leave_screen_now(); }

void tty_get_metrics(HostMetrics* m) {
    *m = HostMetrics{cols, rows, 0, 0, 0, 1, 1, 0, 96, 96};
}

void tty_window_changed(int32_t id) {
    const HostWindow* w = host_window(id);
    if (!w) return;
    dirty = true;
    if (w->parent) return;
    Surface* s = find_surface(id);
    if (!s) {
        surfaces.push_back(Surface{id, 0, 0, {}});
        s = &surfaces.back();
    }
    resize_surface(s, w->w, w->h);
    if (s == main_surface()) {
        check_main_size = true;
        if (w->iconic) suspend_wanted = true;
    }
}

void tty_window_destroyed(int32_t id) {
    for (size_t i = 0; i < surfaces.size(); ++i) {
        if (surfaces[i].id == id) {
            surfaces.erase(surfaces.begin() + (long)i);
            break;
        }
    }
    dirty = true;
}

void tty_activate(int32_t id) {
    for (size_t i = 0; i < surfaces.size(); ++i) {
        if (surfaces[i].id == id) {
            Surface s = std::move(surfaces[i]);
            surfaces.erase(surfaces.begin() + (long)i);
            surfaces.push_back(std::move(s));
            dirty = true;
            return;
        }
    }
}

void tty_draw_text(int32_t win, int32_t x, int32_t y, const char* text, int32_t len, const int32_t* dx, int32_t,
                   uint32_t fg, uint32_t bg, int16_t opaque, const HostRect* clip) {
    int32_t ox, oy;
    HostRect a;
    Surface* s = target(win, clip, &ox, &oy, &a);
    if (!s) return;
    int32_t row = y + oy;
    if (row < a.top || row >= a.bottom) return;
    touch_rows(s, row, row + 1);
    auto put = [&](int32_t col, uint8_t ch, const char* chars, int32_t n) {
        if (col < a.left || col >= a.right) return;
        Cell& c = cell(s, row, col);
        c.ch = ch;
        if (chars || c.text[0] != 0) memset(c.text, 0, sizeof c.text);
        if (chars) memcpy(c.text, chars, (size_t)std::min(n, (int32_t)sizeof c.text));
        c.fg = fg;
        if (opaque) c.bg = bg;
        c.underline = 0;
    };
    if (!dx) {
        for (int32_t i = 0; i < len; ++i) put(x + ox + i, (uint8_t)text[i], nullptr, 0);
        return;
    }
    // Laid-out UTF-8: the cells are characters (a pixel is a cell here).
    int32_t col = x + ox;
    for (int32_t i = 0, n, advance; i < len; i += n, col += advance) {
        n = host_next_cluster(dx, len, i, &advance);
        if (n == 1 && (uint8_t)text[i] < 0x80)
            put(col, (uint8_t)text[i], nullptr, 0);
        else
            put(col, CELL_TEXT, text + i, n);
        for (int32_t k = 1; k < advance; ++k) put(col + k, CELL_WIDE_RIGHT, nullptr, 0);
    }
}

void tty_fill_rect(int32_t win, const HostRect* r, uint32_t colour) {
    int32_t ox, oy;
    HostRect a;
    Surface* s = target(win, r, &ox, &oy, &a);
    if (!s) return;
    touch_rows(s, a.top, a.bottom);
    for (int32_t row = a.top; row < a.bottom; ++row)
        for (int32_t col = a.left; col < a.right; ++col) cell(s, row, col) = Cell{colour, colour, ' ', 0, {}};
}

void tty_invert_rect(int32_t win, const HostRect* r) {
    int32_t ox, oy;
    HostRect a;
    Surface* s = target(win, r, &ox, &oy, &a);
    if (!s) return;
    for (int32_t row = a.top; row < a.bottom; ++row) {
        for (int32_t col = a.left; col < a.right; ++col) {
            Cell& c = cell(s, row, col);
            // The terminal's own colours are the window's default ones.
            uint32_t fg = c.fg == TERMINAL_COLOUR ? text_colour : c.fg;
            uint32_t bg = c.bg == TERMINAL_COLOUR ? window_colour : c.bg;
            c.fg = fg ^ 0xFFFFFF;
            c.bg = bg ^ 0xFFFFFF;
        }
    }
}

void tty_scroll_rect(int32_t win, const HostRect* r, int32_t dx, int32_t dy) {
    int32_t ox, oy;
    HostRect a;
    Surface* s = target(win, r, &ox, &oy, &a);
    if (!s) return;
    int32_t w = a.right - a.left, h = a.bottom - a.top;
    std::vector<Cell> old((size_t)w * (size_t)h);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) old[(size_t)row * (size_t)w + (size_t)col] = cell(s, a.top + row, a.left + col);
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            int32_t to_row = row + dy, to_col = col + dx;
            if (to_row < 0 || to_row >= h || to_col < 0 || to_col >= w) continue;
            cell(s, a.top + to_row, a.left + to_col) = old[(size_t)row * (size_t)w + (size_t)col];
        }
    }
    // Drawn rows move with the text; what the scroll leaves is not drawn.
    if (s == main_surface() && dy != 0) {
        touched.resize((size_t)s->h, 0);
        std::vector<uint8_t> was(touched.begin() + a.top, touched.begin() + a.bottom);
        for (int32_t row = 0; row < h; ++row) {
            int32_t from = row - dy;
            touched[(size_t)(a.top + row)] = from >= 0 && from < h ? was[(size_t)from] : 0;
        }
    }
}

void tty_draw_hline(int32_t win, const HostRect* r, uint32_t) {
    int32_t ox, oy;
    HostRect a;
    Surface* s = target(win, r, &ox, &oy, &a);
    if (!s) return;
    for (int32_t row = a.top; row < a.bottom; ++row)
        for (int32_t col = a.left; col < a.right; ++col) cell(s, row, col).underline = 1;
}

void tty_flush() { render(); }

struct TtyFace {
    const char* face;
    uint8_t charset;
};

// Every face is the terminal's own font.
constexpr TtyFace FACES[] = {{"Fixedsys", 0}, {"Terminal", 255}};

int32_t tty_enum_fonts(HostFontInfo* out_fonts, int32_t max) {
    int32_t n = 0;
    for (const TtyFace& f : FACES) {
        if (n == max) break;
        snprintf(out_fonts[n].face, sizeof out_fonts[n].face, "%s", f.face);
        out_fonts[n].fixed_pitch = 1;
        out_fonts[n].charset = f.charset;
        ++n;
    }
    return n;
}

int32_t tty_open_font(const char* face, int32_t, int32_t, int32_t, int16_t,
                      HostFontMetrics* m) {
    memset(m, 0, sizeof *m);
    m->height = 1;
    m->ascent = 1;
    m->ave_width = 1;
    m->max_width = 1;
    m->fixed_pitch = 1;
    m->charset = face && strcasecmp(face, "Terminal") == 0 ? 255 : 0;
    snprintf(m->face, sizeof m->face, "%s", face && *face ? face : "Fixedsys");
    return 1;
}

void tty_close_font(int32_t) {}

int tty_next_event(int timeout_ms, HostEvent* ev) {
    uint32_t start = host_time_ms();
    bool polled = false;
    for (;;) {
        if (take_event(ev)) return 1;
        int32_t wait = -1;
        if (timeout_ms >= 0) wait = std::max<int32_t>(0, timeout_ms - (int32_t)(host_time_ms() - start));
        if (wait == 0 && polled) return 0;
        int32_t poll_wait = wait;
        if (!input.empty() && command_depth == 0) {
            int32_t left = std::max<int32_t>(0, ESC_WAIT_MS - (int32_t)(host_time_ms() - input_since));
            int text_len;
            if (input.size() >= PASTE_START_LEN && tty_decode_paste(input.data(), (int)input.size(), 0, &text_len) == 0)
                left = std::max<int32_t>(0, PASTE_WAIT_MS - (int32_t)(host_time_ms() - last_read_ms));
            poll_wait = poll_wait < 0 ? left : std::min(poll_wait, left);
        }
        render();
        if (showing_output && !output_prompt_shown && command_depth == 0 && timeout_ms != 0) {
            // The editor's words after the command (its prompt) follow the
            // output, once it waits for the key.
            output_prompt_shown = true;
            std::string text = touched_text();
            prompt_line_open = !text.empty();
            raw_mode();
            raw_only = 1;
            write_all(out_fd, text.data(), text.size());
        }
        struct pollfd p[3];
        int n = 0, key_index = -1;
        if (host_signal_pipe[0] >= 0) p[n++] = {host_signal_pipe[0], POLLIN, 0};
        if (wake_pipe[0] >= 0) p[n++] = {wake_pipe[0], POLLIN, 0};
        if (command_depth == 0 && !input_ended && in_fd >= 0) {
            key_index = n;
            p[n++] = {in_fd, POLLIN, 0};
        }
        int r = poll(p, (nfds_t)n, poll_wait);
        polled = true;
        if (r < 0 && errno != EINTR) return 0;
        if (r <= 0) continue;
        if (wake_pipe[0] >= 0) {
            char drain[64];
            while (read(wake_pipe[0], drain, sizeof drain) > 0) {
            }
        }
        if (key_index >= 0 && p[key_index].revents) read_input();
    }
}

void tty_keyboard_closed() {}

void tty_set_pointer(int32_t, int32_t) {}
void tty_show_pointer(int16_t) {}

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The terminal's clipboard gets the text too (OSC 52), where the terminal
// allows it.
void send_to_terminal_clipboard(const char* data, int32_t len) {
    int32_t utf8_len;
    char* utf8 = host_text_to_outside(data, len, &utf8_len);
    if (!utf8) return;
    if ((size_t)utf8_len <= MAX_OSC52_BYTES && screen_entered) {
        std::string seq = "\x1b]52;c;";
        for (int32_t i = 0; i < utf8_len; i += 3) {
            uint32_t v = (uint32_t)(uint8_t)utf8[i] << 16;
            if (i + 1 < utf8_len) v |= (uint32_t)(uint8_t)utf8[i + 1] << 8;
            if (i + 2 < utf8_len) v |= (uint8_t)utf8[i + 2];
            seq += BASE64[(v >> 18) & 63];
            seq += BASE64[(v >> 12) & 63];
            seq += i + 1 < utf8_len ? BASE64[(v >> 6) & 63] : '=';
            seq += i + 2 < utf8_len ? BASE64[v & 63] : '=';
        }
        seq += "\x1b\\";
        write_all(out_fd, seq.data(), seq.size());
    }
    free(utf8);
}

void tty_clip_put(const HostClipItem* items, int32_t count) {
    memory_clipboard_put(clipboard, items, count);
    for (int32_t i = 0; i < count; ++i)
        if (!items[i].name) send_to_terminal_clipboard(items[i].data, items[i].len);
}

int tty_clip_get(const char* name, char** data, int32_t* len) {
    return memory_clipboard_get(clipboard, name, data, len);
}

int tty_clip_has(const char* name) { return memory_clipboard_has(clipboard, name); }

void tty_bell() { ++pending_bells; }

// The text goes to the terminal's normal screen, where it is still seen
// after the editor ends; the window comes back at the next drawing.
int tty_message_box(const char* text, const char*, uint32_t) {
    bool was = screen_entered;
    render();
    leave_screen_now();
    size_t len = strlen(text);
    int fd = out_fd >= 0 ? out_fd : 2;
    write_all(fd, text, len);
    if (len == 0 || text[len - 1] != '\n') write_all(fd, "\n", 1);
    if (was) reenter_wanted = true;
    return 1;  // IDOK
}

// A shell command has the terminal as the user left it: normal screen and
// cooked mode (the loader leaves Ctrl-C and Ctrl-\ to the command).
// The editor's words before a command whose output stays (its command
// line) are written there first.
void tty_command_begin(int keep_output) {
    if (command_depth++ > 0) return;
    render();
    bool was = screen_entered || reenter_wanted;
    leave_screen_now();
    reenter_wanted = was;
    std::string text = showing_output || !keep_output ? std::string() : touched_text();
    if (!text.empty()) text += "\r\n";
    if (prompt_line_open) text.insert(0, "\r\n");
    prompt_line_open = false;
    write_all(out_fd, text.data(), text.size());
    showing_output = false;
    // The command shares the terminal: it reads it blocking, as a shell
    // expects.
    if (in_fd >= 0) fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) & ~O_NONBLOCK);
}

// With `keep_output` the normal screen stays until the next key, which is
// read in raw mode there.
void tty_command_end(int keep_output) {
    if (command_depth == 0 || --command_depth > 0) return;
    if (in_fd >= 0) fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    if (keep_output && reenter_wanted && in_fd >= 0) {
        showing_output = true;
        output_prompt_shown = false;
        forget_touched();
    } else if (reenter_wanted) {
        enter_screen();
    }
    // The command may have read what was typed ahead; what is left stays.
    winch_flag = 1;
    wake();
}

int tty_system_colour(int index, uint32_t* colour) {
    if (index == SYSTEM_WINDOW) *colour = window_colour;
    else if (index == SYSTEM_WINDOW_TEXT) *colour = text_colour;
    else return 0;
    return 1;
}

int tty_can_minimise() { return job_control; }

void tty_text_cursor(int32_t win, int32_t x, int32_t y, int16_t shape, int16_t blink) {
    TextCursor c = {shape == HOST_CURSOR_HIDDEN ? 0 : win, x, y, shape, blink};
    if (memcmp(&c, &cursor_wanted, sizeof c) == 0) return;
    cursor_wanted = c;
    cursor_changed = true;
}

}  // namespace

const HostBackend host_tty = {
    "tty",
    0,
    tty_start,
    tty_stop,
    tty_crash_stop,
    tty_get_metrics,
    tty_window_changed,
    tty_window_destroyed,
    tty_activate,
    tty_draw_text,
    tty_fill_rect,
    tty_invert_rect,
    tty_scroll_rect,
    tty_flush,
    tty_enum_fonts,
    tty_open_font,
    tty_close_font,
    tty_next_event,
    tty_keyboard_closed,
    tty_set_pointer,
    tty_show_pointer,
    tty_clip_put,
    tty_clip_get,
    tty_clip_has,
    tty_bell,
    tty_message_box,
    tty_command_begin,
    tty_command_end,
    tty_draw_hline,
    tty_system_colour,
    tty_can_minimise,
    nullptr,
    nullptr,
    nullptr,
    tty_text_cursor,
    0,
};
