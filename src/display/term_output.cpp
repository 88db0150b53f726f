// The output side of the terminal codes: the output buffer, the formatting
// of codes with arguments, cursor visibility and full-screen mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/option_vars.h"
#include "display/gui_link.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "os/os_services.h"

// --- The output buffer -----------------------------------------------------

static char out_buf[TC_OUT_SIZE];
static int16_t out_len;

void tc_flush() {
    // Does nothing when the buffer is empty, so nothing is written and there is no 'writedelay'
    // pause.
    if (out_len == 0) return;
    int len = out_len;
    // The length is cleared before the write, so the buffer already counts as empty while the GUI
    // takes the bytes.
    out_len = 0;
    gui_calls.write(out_buf, len);
    // With a 'writedelay' each flush is followed by that pause. The writers below flush after
    // every call in that case, so output appears piece by piece.
    if (p_writedelay > 0) os_delay(p_writedelay);
}

void tc_discard_output() { out_len = 0; }

static void put_byte(int c) {
    // Flushes one byte short of full, so one byte of the buffer is always left spare.
    if (out_len >= TC_OUT_SIZE - 1) tc_flush();
    out_buf[out_len++] = (char)c;
}

void tc_write_char(int c) {
    put_byte(c);
    if (p_writedelay) tc_flush();
}

void tc_write_bytes(const char* s, int len) {
    if (out_len + len >= TC_OUT_SIZE - 1) tc_flush();
    for (int i = 0; i < len; ++i) out_buf[out_len++] = s[i];
    if (p_writedelay) tc_flush();
}

void tc_write_str(const char* s) {
    if (s == nullptr || *s == 0) return;
    if (out_len >= 2028) tc_flush();
    for (; *s; ++s) put_byte((uint8_t)*s);
    if (p_writedelay) tc_flush();
}

// --- Formatting codes ------------------------------------------------------

const char* tc_format_code(const char* code, int arg1, int arg2) {
    static char result[256];
    int args[2] = {arg1, arg2};
    int next = 0;
    int len = 0;
    // Twelve bytes are kept back so that one more formatted number still fits after the loop stops
    // copying.
    const int room = (int)sizeof result - 12;
    for (const char* p = code ? code : ""; *p && len < room; ++p) {
        if (*p != '%') {
            result[len++] = *p;
            continue;
        }
        // A '%' at the very end reads the terminating zero, which goes to the default case and
        // gives "OOPS".
        switch (*++p) {
            case 'd':
                if (next > 1) return "OOPS";
                len += snprintf(result + len, sizeof result - (size_t)len, "%d", args[next++]);
                break;
            // "%i" makes both arguments one-based. For example, ESC "[%i%d;%dH" with row 0 and
            // column 4 becomes ESC "[1;5H".
            case 'i':
                ++args[0];
                ++args[1];
                break;
            case '+':
                if (p[1] == 0 || next > 1) return "OOPS";
                // "%+" adds the next argument to the byte after it. For example, "%+ " with
                // argument 3 gives '#'.
                result[len++] = (char)((uint8_t)*++p + args[next++]);
                break;
            case '%':
                result[len++] = '%';
                break;
            default:
                return "OOPS";
        }
    }
    result[len] = 0;
    return result;
}

void tc_goto(int row, int col) { tc_write_str(tc_format_code(tc_code(TC_cm), row, col)); }

static int ends_with(const char* s, const char* tail) {
    size_t n = strlen(s), m = strlen(tail);
    return n >= m && strcmp(s + n - m, tail) == 0;
}

// Colour n with the foreground or background code. On a 16-colour terminal
// whose codes are of the ANSI kind, colours 8-15 use the bright codes.
static void put_color(int n, int foreground) {
    // The AF or AB code is preferred, with Sf or Sb as the fallback. When both are empty, nothing
    // is written.
    const char* code = foreground ? (*tc_code(TC_AF) ? tc_code(TC_AF) : tc_code(TC_Sf))
                                  : (*tc_code(TC_AB) ? tc_code(TC_AB) : tc_code(TC_Sb));
    if (*code == 0) return;
    if (n > 7 && atoi(tc_code(TC_Co)) == 16 && code[0] == 0x1b && code[1] == '[' &&
        (code[2] == '3' || code[2] == '4') && (ends_with(code, "%p1%dm") || ends_with(code, "%dm"))) {
        // For example, colour 12 with ESC "[3%dm" becomes ESC "[9%dm" with 4, giving ESC "[94m".
        code = foreground ? "\x1b[9%dm" : "\x1b[10%dm";
        n -= 8;
    }
    tc_write_str(tc_format_code(code, n, 0));
}

void tc_fg_color(int n) { put_color(n, TRUE); }
void tc_bg_color(int n) { put_color(n, FALSE); }

void tc_insert_lines(int n) { tc_write_str(tc_format_code(tc_code(TC_AL), n, 0)); }
void tc_delete_lines(int n) { tc_write_str(tc_format_code(tc_code(TC_DL), n, 0)); }
void tc_cursor_right(int n) { tc_write_str(tc_format_code(tc_code(TC_RI), n, 0)); }
void tc_set_scroll_region(int top, int bot) { tc_write_str(tc_format_code(tc_code(TC_cs), top, bot)); }

// --- Cursor visibility, full-screen mode, terminal mode ----------------------

static int16_t cursor_is_off;
// The codes that start full-screen mode have been sent.
static int16_t fullscreen_codes_sent;
// Set by tc_start_fullscreen and cleared by tc_stop_fullscreen. tc_cursor_off does nothing while
// it is clear.
int16_t full_screen_active;
static int16_t terminal_mode = TC_MODE_COOKED;

void tc_cursor_off() {
    if (!full_screen_active) return;
    // The hide code is sent only on the first call until tc_cursor_on shows the cursor again.
    if (!cursor_is_off) tc_write_str(tc_code(TC_hide_cursor));
    cursor_is_off = TRUE;
}

void tc_cursor_on() {
    if (!cursor_is_off) return;
    tc_write_str(tc_code(TC_ve));
    cursor_is_off = FALSE;
}

void tc_set_mode(int mode) { terminal_mode = (int16_t)mode; }

void tc_start_fullscreen() {
    full_screen_active = TRUE;
    // The flag is set on every call, but the start codes go out only once until
    // tc_stop_fullscreen.
    if (fullscreen_codes_sent) return;
    scr_stop_attr();
    tc_write_str(tc_code(TC_ti));
    tc_write_str(tc_code(TC_ks));
    fullscreen_codes_sent = TRUE;
    // The screen code no longer knows where the cursor is after these codes.
    scr_forget_cursor();
}

void tc_stop_fullscreen() {
    if (fullscreen_codes_sent) {
        scr_stop_attr();
        tc_cursor_on();
        // Pending output is written before the leave codes, so it goes out while full-screen mode
        // is still on.
        tc_flush();
        tc_write_str(tc_code(TC_ke));
        tc_write_str(tc_code(TC_te));
        fullscreen_codes_sent = FALSE;
        scr_forget_cursor();
    }
    full_screen_active = FALSE;
}
