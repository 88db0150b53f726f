// The host the editor's window lives on: headless, a terminal, or X11.
//
// One backend interface. The Windows layer above (platform/win16) keeps the
// windows, the message queue and the device contexts; a host provides a
// surface of pixels for the windows, draws text and rectangles into it,
// reports events (keys with modifiers and virtual-key codes, pointer, resize,
// expose, focus, close, end of session, dropped files), and gives the
// clipboard, the bell and a message box. Nothing above platform/ includes
// this header: the editor reaches the host through the Windows layer
// (InitApp starts it) and the DOS layer (dos_exit stops it).
#pragma once

#include <cstdint>

enum HostEventKind {
    HOST_EVENT_NONE = 0,
    HOST_EVENT_CHAR,          // a typed character, no key press (`ch`)
    HOST_EVENT_KEY_DOWN,      // a key went down (`vk`, `ch`, `dead`, `mods`, `repeat`)
    HOST_EVENT_KEY_UP,        // a key went up (`vk`, `mods`)
    HOST_EVENT_KEY_PRESS,     // down and up at once, for hosts that see no releases
    HOST_EVENT_BUTTON_DOWN,   // pointer button `button` at (x, y) on the desktop
    HOST_EVENT_BUTTON_UP,
    HOST_EVENT_MOTION,        // pointer at (x, y) on the desktop
    HOST_EVENT_RESIZE,        // the user resized `window`: new client size w x h
    HOST_EVENT_EXPOSE,        // the rectangle (x, y, w, h) of `window` must be painted
    HOST_EVENT_FOCUS,         // `window` gained (`focus` 1) or lost the keyboard focus
    HOST_EVENT_CLOSE,         // the user asked to close `window`
    HOST_EVENT_END_SESSION,   // the session ends (SIGTERM, SIGHUP)
    HOST_EVENT_DROP_FILES,    // files dropped at (x, y) on the desktop
    HOST_EVENT_END_OF_INPUT,  // the keyboard can give no more input (reported once)
    HOST_EVENT_CHILD,         // a child process ended (SIGCHLD)
    HOST_EVENT_RESTORE,       // the user brought the minimised `window` back
    HOST_EVENT_INTERRUPT,     // an interrupt from outside (SIGINT): Ctrl-Break
    HOST_EVENT_WHEEL,         // the wheel turned one step at (x, y) on the desktop:
                              // `button` 0 away from the user, 1 towards
    HOST_EVENT_PASTE,         // the user pasted text, put on the clipboard before the event
};

// Modifier bits of key and pointer events.
#define HOST_MOD_SHIFT 0x01
#define HOST_MOD_CTRL 0x02
#define HOST_MOD_ALT 0x04

struct HostEvent {
    int16_t kind;
    int32_t window;    // host window id (top-level) of resize, expose, focus, close
    int16_t vk;        // virtual-key code (Windows VK_ values)
    int16_t ch;        // CHAR: the byte typed. KEY_*: the character the key types with
                       // Shift (and AltGr) as the host's layout knows it, without
                       // Ctrl or Alt; -1 lets the Windows layer's own layout decide
    int16_t dead;      // KEY_DOWN of a dead key: the accent (Windows-1252), else 0
    int16_t mods;      // HOST_MOD_ bits held
    int16_t repeat;    // KEY_DOWN: auto-repeat of a held key
    int16_t button;    // 0 left, 1 middle, 2 right
    int16_t focus;
    int32_t x, y;      // pointer position on the desktop; expose rectangle origin
    int32_t w, h;      // resize: new client size; expose: rectangle size
    char** files;      // DROP_FILES: host paths, each and the array from malloc;
    int32_t file_count;  // the receiver frees them
};

struct HostRect {
    int32_t left, top, right, bottom;  // right and bottom excluded
};

// Fixed sizes of a host's screen and window decoration, in pixels.
struct HostMetrics {
    int32_t screen_width, screen_height;
    int32_t frame_width, frame_height;  // sizing border of a top-level window
    int32_t caption_height;
    int32_t vscroll_width, hscroll_height;
    int32_t border;                     // thin border
    int32_t logpixels_x, logpixels_y;   // pixels per inch
};

struct HostFontInfo {
    char face[32];
    int16_t fixed_pitch;
    uint8_t charset;  // Windows charset number (0 ANSI, 255 OEM)
};

struct HostFontMetrics {
    int32_t height, ascent, descent, internal_leading;
    int32_t ave_width, max_width, overhang;
    int16_t fixed_pitch;
    uint8_t charset;
    char face[32];
};

// One format of a clipboard transfer; a null name is plain text (the bytes
// without a terminating NUL), any other the name of a registered format.
struct HostClipItem {
    const char* name;
    const char* data;
    int32_t len;
};

// A window of the Windows layer as the hosts see it. Top-level windows
// (parent 0) have their client area on the desktop; a child's client area
// is placed in its parent's client area. Hosts draw a child into the
// surface of its top-level window.
struct HostWindow {
    int32_t id;
    int32_t parent;
    int32_t x, y, w, h;  // the client area
    int16_t visible;     // shown, and not minimised
    int16_t iconic;
    char title[80];
    // How a top-level window may be sized, for a window manager that sizes
    // it by the user's hand; all of the client area, 0 where not given.
    int32_t min_w, min_h;    // the smallest size
    int32_t base_w, base_h;  // the size of what is not in steps
    int32_t step_w, step_h;  // sizes go in these steps from the base
};

struct HostBackend {
    const char* name;
    // Standard input is the keyboard: programs started by the loader get
    // /dev/null instead.
    int16_t keyboard_on_stdin;
    // Starts the host; on failure writes the reason into `why`.
    int (*start)(char* why, int why_len);
    void (*stop)();
    // A fatal signal ends the process: only async-signal-safe work.
    void (*crash_stop)();
    void (*get_metrics)(HostMetrics* m);

    // A window was created, moved, resized, shown, hidden or renamed (see
    // host_window); or it is gone.
    void (*window_changed)(int32_t id);
    void (*window_destroyed)(int32_t id);
    // Brings a top-level window to the front with the keyboard focus.
    void (*activate)(int32_t id);

    // Drawing in a window's client coordinates. Text: `len` bytes, the first
    // cell's top left at (x, y), clipped to `clip`; with `opaque` the cells'
    // background is filled with `bg`. Without `dx` the bytes are the Windows
    // character set, one cell each. With `dx` they are UTF-8 laid out by the
    // program: dx[i] is the advance in pixels after byte i, 0 inside a
    // character, so that each group of bytes that ends in a non-zero advance
    // is one character (a code point with its combining marks) filling that
    // advance: one cell, or two for a wide character (see host_next_cluster).
    void (*draw_text)(int32_t win, int32_t x, int32_t y, const char* text, int32_t len, const int32_t* dx,
                      int32_t font, uint32_t fg, uint32_t bg, int16_t opaque, const HostRect* clip);
    void (*fill_rect)(int32_t win, const HostRect* r, uint32_t colour);
    void (*invert_rect)(int32_t win, const HostRect* r);
    // Moves the pixels of `r` by (dx, dy); what moves outside `r` is lost,
    // the vacated part keeps its old pixels.
    void (*scroll_rect)(int32_t win, const HostRect* r, int32_t dx, int32_t dy);
    void (*flush)();

    // Fonts: the host's faces; opening one gives an id (0: no such face; an
    // empty face is the host's default fixed-pitch font).
    int32_t (*enum_fonts)(HostFontInfo* out, int32_t max);
    int32_t (*open_font)(const char* face, int32_t height, int32_t width, int32_t weight,
                         int16_t italic, HostFontMetrics* m);
    void (*close_font)(int32_t font);

    // Waits up to timeout_ms (-1: no limit) for the next event; 0 on time-out.
    int (*next_event)(int timeout_ms, HostEvent* event);
    // The keyboard is gone (standard input was used up as a file).
    void (*keyboard_closed)();

    void (*set_pointer)(int32_t x, int32_t y);
    void (*show_pointer)(int16_t show);

    // The clipboard: put replaces every format; get gives a malloc'd copy
    // (0 when the format is not there); has tells without copying.
    void (*clip_put)(const HostClipItem* items, int32_t count);
    int (*clip_get)(const char* name, char** data, int32_t* len);
    int (*clip_has)(const char* name);

    void (*bell)();
    int (*message_box)(const char* text, const char* caption, uint32_t type);

    // A command of the DOS-shell stand-in starts using the terminal, and
    // has ended; with `keep_output` what it writes stays in view until the
    // next key is read after its end.
    void (*command_begin)(int keep_output);
    void (*command_end)(int keep_output);

    // A horizontal line one pixel high over the clipped rectangle `r`;
    // hosts whose pixels are character cells draw it as the cells'
    // underline, so that the text stays readable. Null: the line is filled
    // as a rectangle.
    void (*draw_hline)(int32_t win, const HostRect* r, uint32_t colour);

    // The host's own colour for a Windows system colour (COLOR_ index):
    // 1 with *colour set, 0 to keep the Windows default. Null: none.
    int (*system_colour)(int index, uint32_t* colour);
    // Whether minimising the main window can be done (a terminal without
    // job control cannot suspend the process). Null: always.
    int (*can_minimise)();
    // A selection of the system besides the clipboard, owned by what the
    // user selects (X11's PRIMARY): `has_selection` tells whether the host
    // has one now, `selection_put` owns it with the text (plain text as the
    // clipboard's, CR LF line ends). Null: none.
    int (*has_selection)();
    void (*selection_put)(const char* text, int32_t len);
    // The selection owned before its text is made (a large area is not
    // copied at every move): `render` is called when the text is wanted,
    // and gives it with selection_put. The host calls it only where the
    // program is at rest: while it waits for input, or when it reads the
    // selection itself; another program's request that comes while the
    // program is busy waits until then. A later offer or put replaces it.
    // Null: the text is given with selection_put at once.
    void (*selection_offer)(void (*render)());
    // A text cursor of the host's own (a terminal's): shown at (x, y) of the
    // client area of window `win` with `shape` (HOST_CURSOR_), blinking when
    // `blink`; HOST_CURSOR_HIDDEN hides it. The host keeps the last place and
    // shape and shows them with what it draws next. Null: the host has none,
    // and the program draws its cursor itself.
    void (*text_cursor)(int32_t win, int32_t x, int32_t y, int16_t shape, int16_t blink);
    // The window's picture stays to be read after the program ends (the
    // headless screen dump); 0 where it goes with the program (a desktop
    // window, a terminal's alternate screen).
    int16_t picture_stays;
};

// The shapes of a host's own text cursor.
enum HostCursorShape {
    HOST_CURSOR_HIDDEN = 0,
    HOST_CURSOR_BLOCK,
    HOST_CURSOR_BAR,        // a vertical bar at the cell's left
    HOST_CURSOR_UNDERLINE,
};

// Chooses the host by KEZ_HOST (headless, tty, x11) or, unset, by the
// display and the terminals; a host that cannot start ends the process with
// a one-line error and exit code 2. Does nothing when a host runs already.
void host_select();
// The program ends: the running host gives back what it took (the terminal,
// the display) and writes what it leaves (the screen dump).
void host_stop();
const HostBackend* host_current();
// The running host, started by host_select when none runs yet.
const HostBackend* host_get();

// Standard input is no longer the keyboard.
void host_keyboard_closed();

// Milliseconds on a monotonic clock.
uint32_t host_time_ms();

// The windows the hosts draw: kept here for every host.
const HostWindow* host_window(int32_t id);
// Records the window (new or changed) and tells the host.
void host_window_update(const HostWindow* w);
void host_window_remove(int32_t id);
// The top-level window a window lives in, and the window's client origin
// in that top-level window's client area.
int32_t host_window_top(int32_t id, int32_t* x, int32_t* y);
// Shown, with every window above it shown.
int host_window_showing(int32_t id);

// Signals: every signal that would end the process (SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, ...) sets the end-of-session flag, SIGINT the
// interrupt flag, SIGCHLD the child flag; each also writes to the pipe (read
// end at index 0) so that a waiting host wakes up. Only the flags are set in
// the handlers. SIGPIPE and SIGXFSZ are ignored: the write fails instead.
extern volatile int host_end_session_flag;
extern volatile int host_interrupt_flag;
extern volatile int host_child_flag;
extern int host_signal_pipe[2];
void host_install_session_signals();
// An event for a raised flag (END_SESSION, then INTERRUPT, then CHILD), with
// the pipe drained; 0 when no flag is raised.
int host_signal_event(HostEvent* event);
// A signal the message loop has not taken yet: a blocking call that was
// interrupted (EINTR) gives up instead of waiting on.
int host_signal_pending();
// Non-zero while a command owns the terminal: the editor ignores SIGINT and
// SIGQUIT, which are the command's. Calls nest.
void host_hold_interrupts(int hold);

extern const HostBackend host_headless;
extern const HostBackend host_tty;
#ifdef KEZ_HAVE_X11
extern const HostBackend host_x11;
#endif
