// The prompts that keep messages on the screen: the more prompt, the
// hit-return prompt and the yes/no question; the changed-lines report and
// the bell.
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/message_private.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "display/terminal_above.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "os/env.h"
#include "util/chars.h"
#include "util/memory.h"

static const int KEY_CTRL_C = 3;
static const int KEY_NL = 10;
static const int KEY_CR = 13;
static const int KEY_ESC = 27;

// Mouse and scrollbar events (special keys led by KEY_SUB_EXTRA or with the
// filler byte).
static int extra_key(int b2) { return KEY_CODE(KEY_SUB_EXTRA, b2); }

static const char more_text[] = "-- More --";
static const char more_help[] = " (RET: line, SPACE: page, d: half page, q: quit)";
static const char hit_return_text[] = "Press RETURN or enter command to continue";

// Read a key from a key source, marking that a key is being read.
static int read_key(int (*source)()) {
    int16_t saved = mp_state.in_key_read;
    mp_state.in_key_read = TRUE;
    int c = source();
    mp_state.in_key_read = saved;
    return c;
}

static void show_more(int with_help) {
    int attr = hlg_attr('m');
    scr_puts(more_text, scr_grid.rows - 1, 0, attr);
    if (with_help) scr_puts(more_help, scr_grid.rows - 1, (int)sizeof more_text - 1, attr);
}

int mp_more_prompt() {
    int16_t saved_state = nm_state.edit_state;
    nm_state.edit_state = MODE_ASK_MORE;
    // (The GUI sets the mouse shape of the prompt here once it exists.)
    show_more(FALSE);
    int stopped = FALSE;
    for (;;) {
        int c = read_key(mp_state.raw_key_source);
        if (c <= 0) c = 'q';   // no key can be read: do not wait forever
        if (c == KEY_CR || c == KEY_NL || c == 'j' || c == KEY_DOWN) {
            mp_state.rows_before_more = 1;
            break;
        }
        if (c == ' ' || c == KEY_PAGEDOWN) {
            mp_state.rows_before_more = (int16_t)(scr_grid.rows > 2 ? scr_grid.rows - 1 : 1);
            break;
        }
        if (c == 'd') {
            mp_state.rows_before_more = (int16_t)(scr_grid.rows > 3 ? scr_grid.rows / 2 : 1);
            break;
        }
        if (c == ':') {
            // End the listing and start a command line on the last row.
            stuff_key(':');
            mp_state.command_row = (int16_t)(scr_grid.rows - 1);
            main_flags.skip_next_redraw = TRUE;
            mp_state.need_hit_return = FALSE;
            c = 'q';
        }
        if (c == 'q' || c == KEY_ESC || c == KEY_CTRL_C) {
            main_flags.interrupt_pending = TRUE;
            mp_state.quit_listing = TRUE;
            stopped = TRUE;
            break;
        }
        show_more(TRUE);
    }
    scr_fill(scr_grid.rows - 1, scr_grid.rows, 0, scr_grid.columns, ' ', ' ', 0);
    nm_state.edit_state = saved_state;
    return stopped;
}

static void show_hit_return_text() {
    if (mp_state.line_has_output) mp_putc('\n');
    if (main_flags.interrupt_pending) mp_puts("Interrupt: ");
    mp_puts_attr(hit_return_text, hlg_attr('r'));
    if (mp_screen_usable()) mp_clear_to_end();
}

// Keys that the hit-return prompt does not answer to.
static int ignored_at_hit_return(int c) {
    if (c == KEY_CTRL_C) return TRUE;
    if (c == KEY_CODE(KEY_SUB_VSCROLL, KEY_FILLER) || c == KEY_CODE(KEY_SUB_HSCROLL, KEY_FILLER))
        return TRUE;
    // Drags, releases and the ignored mouse event.
    static const char no_click[] = "+,>./123";
    for (const char* p = no_click; *p != 0; ++p)
        if (c == extra_key(*p)) return TRUE;
    // Clicks, unless 'mouse' allows the hit-return prompt.
    static const char click[] = "*=-0";
    for (const char* p = click; *p != 0; ++p)
        if (c == extra_key(*p)) return p_mouse == nullptr || strchr(p_mouse, 'r') == nullptr;
    return FALSE;
}

void mp_hit_return_prompt(int redraw) {
    if (redraw == TRUE) scr_request_redraw(REDRAW_CLEAR);
    if (mp_state.in_key_read) return;
    if (mp_state.hit_return_deferred) {
        mp_state.need_hit_return = TRUE;
        if (!main_modes.ex_mode_on) mp_state.command_row = mp_state.row;
        return;
    }

    mp_state.redirect_paused = TRUE;
    int16_t saved_state = nm_state.edit_state;
    int c;
    if (mp_state.quit_listing) {
        // The user quit a listing at the more prompt: answer for him.
        mp_state.quit_listing = FALSE;
        c = KEY_CR;
        main_flags.interrupt_pending = FALSE;
    } else if (main_modes.ex_mode_on) {
        mp_puts(" ");
        c = KEY_CR;
        main_flags.interrupt_pending = FALSE;
    } else {
        nm_state.edit_state = MODE_HIT_RETURN;
        // (The GUI sets the mouse shape and stops scrolling by the
        // scrollbars while the prompt waits, once it exists.)
        show_hit_return_text();
        do {
            c = read_key(mp_state.key_source);
            if (!main_flags.global_running) main_flags.interrupt_pending = FALSE;
        } while (c > 0 && ignored_at_hit_return(c));
        if (c <= 0) c = KEY_CR;   // no key can be read: do not wait forever
        // Any other key is executed as a command after the prompt; a mouse
        // click thus positions the cursor.
        int is_click = FALSE;
        if (key_mouse_decode(c, &is_click, nullptr) >= 0 && is_click) terminal_above.mouse_set_position();
        if (c != KEY_CR && c != KEY_NL && c != ' ') {
            stuff_key(c);
            main_flags.redraw_requested = TRUE;
        }
    }
    mp_state.redirect_paused = FALSE;
    if (c == ':' || c == '?' || c == '/') {
        // A command line starts below the messages, which stay.
        if (!main_modes.ex_mode_on) mp_state.command_row = mp_state.row;
        main_flags.skip_next_redraw = TRUE;
        main_flags.redraw_requested = FALSE;
    }

    int16_t state_at_end = nm_state.edit_state;
    nm_state.edit_state = saved_state;
    mp_check_last_col();
    mp_state.need_hit_return = FALSE;
    mp_state.error_on_display = FALSE;
    mp_state.message_started = FALSE;
    mp_state.rows_before_more = -1;
    mem_free(mp_state.heading_file);
    mp_state.heading_file = nullptr;
    mp_state.heading_line = 0;
    if (mp_state.kept_message != nullptr &&
        text_cells(mp_state.kept_message) >=
            (scr_grid.rows - mp_state.command_row - 1) * scr_grid.columns + mp_state.info_column)
        mp_state.kept_message = nullptr;

    if (state_at_end == MODE_SET_WSIZE) {
        // The window was resized while the prompt waited.
        tc_start_fullscreen();
        // (The GUI applies the new size here once it exists.)
    } else if (!main_flags.skip_next_redraw && (redraw == TRUE || (mp_state.scrolled_lines && redraw != -1))) {
        tc_start_fullscreen();
        scr_update(REDRAW_VALID);
    }
}

void mp_repeat_prompt() {
    if (nm_state.edit_state == MODE_ASK_MORE) {
        show_more(TRUE);
        mp_state.row = (int16_t)(scr_grid.rows - 1);
    } else if (nm_state.edit_state == MODE_HIT_RETURN || nm_state.edit_state == MODE_SET_WSIZE) {
        show_hit_return_text();
        mp_state.row = (int16_t)(scr_grid.rows - 1);
    }
}

int mp_yes_no_question(const char* question, int direct) {
    if (main_flags.app_is_exiting) tc_set_mode(TC_MODE_RAW);
    ++mp_state.hit_return_deferred;
    ++input_state.mapping_off;
    ++input_state.keys_allowed;
    // (The GUI stops scrolling by the scrollbars and sets the mouse shape
    // here once it exists.)
    int16_t saved_state = nm_state.edit_state;
    nm_state.edit_state = MODE_CONFIRM;
    int c;
    do {
        mp_show_fmt_attr(hlg_attr('r'), "%s (y/n)?", question);
        c = read_key(direct ? mp_state.raw_key_source : mp_state.key_source);
        if (c <= 0 || c == KEY_CTRL_C || c == KEY_ESC) c = 'n';
        mp_putc(c);
        tc_flush();
    } while (c != 'y' && c != 'n');
    nm_state.edit_state = saved_state;
    --input_state.keys_allowed;
    --input_state.mapping_off;
    --mp_state.hit_return_deferred;
    return c;
}

void mp_report_lines(int32_t n) {
    // Not while ":global" runs (it reports once at its end), not over a
    // kept message, and not while a lazy redraw holds back the screen.
    if (main_flags.global_running || mp_state.kept_message != nullptr) return;
    if (p_lazyredraw && key_available() && !input_state.last_key_typed) return;
    long p = n < 0 ? -(long)n : (long)n;
    if (p <= p_report) return;
    char text[80];
    snprintf(text, sizeof text, "%ld %s line%s %s", p, n > 0 ? "more" : "fewer", p == 1 ? "" : "s",
             main_flags.interrupt_pending ? "(Interrupted)" : "");
    if (mp_show(text)) mp_keep_message(text, 0);
}

void mp_beep() {
    input_flush(FALSE);
    scr_beep(p_visualbell);
}
