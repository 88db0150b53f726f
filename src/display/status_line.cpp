// The status lines of the windows and the mode message in the command-line
// area.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/screen_private.h"
#include "display/terminal_above.h"
#include "input/typeahead.h"
#include "os/env.h"
#include "util/chars.h"
#include "util/mbchar.h"

#define CTRL_V 0x16

// The text of a window's status line: the file name (home directory as
// "~", in printable form) or "[No File]", and the buffer's flags.
static void status_text(Window* win, char* out, int size) {
    Buffer* buf = win->buffer;
    int len = 0;
    out[0] = 0;
    if (buf && buf->name) {
        char name[NAME_BUFFER_SIZE];
        env_shorten_home(buf, buf->name, name, (int)sizeof name, TRUE);
        int bytes = 1;
        for (const char* p = name; *p && len < size - 1; p += bytes) {
            const char* form = text_char_form(p, &bytes);
            int n = (int)strlen(form);
            if (len + n >= size - 1) break;
            memcpy(out + len, form, (size_t)n);
            len += n;
        }
        out[len] = 0;
    } else {
        snprintf(out, (size_t)size, "[No File]");
    }
    const char* flags[4];
    int count = 0;
    if (buf && buf->is_help) flags[count++] = "[help]";
    if (win->is_preview) flags[count++] = "[Preview]";
    if (buf && buffer_is_changed(buf)) flags[count++] = "[+]";
    if (buf && buf->p_readonly) flags[count++] = "[RO]";
    if (count > 0) strncat(out, " ", (size_t)(size - 1) - strlen(out));
    for (int i = 0; i < count; ++i) strncat(out, flags[i], (size_t)(size - 1) - strlen(out));
}

void scr_draw_status_line(Window* win) {
    win->redraw_status = FALSE;
    if (!win->status_height || !scr_valid(FALSE)) return;
    int row = win->win_row + win->height;
    if (row < 0 || row >= scr_grid.rows) return;

    char text[NAME_BUFFER_SIZE * 4 + 40];
    status_text(win, text, (int)sizeof text);
    char* shown = text;
    int len = (int)strlen(text);
    if (enc_utf8) {
        // Cells, not bytes; too long, the front is cut by whole characters.
        len = text_cells(text);
        while (len > scr_grid.columns - 1) {
            int n = mb_len(shown);
            len -= mb_is_multi((uint8_t)*shown) ? mb_cells(shown) : char_cells((uint8_t)*shown);
            shown += n;
        }
        if (shown != text) {
            // The first character left gives way to the mark.
            int first = mb_is_multi((uint8_t)*shown) ? mb_cells(shown) : 1;
            int n = mb_len(shown);
            shown += n - 1;
            shown[0] = '<';
            len -= first - 1;
        }
    } else if (len > scr_grid.columns - 1) {
        // Too long: the front is cut and marked.
        shown = text + len - (scr_grid.columns - 1);
        shown[0] = '<';
        len = scr_grid.columns - 1;
    }

    int is_current = win == cur_window;
    int attr = hlg_attr(is_current ? 's' : 'S');
    // The fill character tells the current window's status line from the
    // others when the highlighting does not.
    int fill = ' ';
    if (hlg_attr('s') == hlg_attr('S') && first_window != last_window) fill = is_current ? '^' : '=';
    scr_puts(shown, row, 0, attr);
    scr_fill(row, row + 1, len, scr_grid.columns, fill, fill, attr);
}

// The mode message is due: Insert or Replace mode, an Insert mode to resume
// or Visual mode, with 'showmode' set.
static int mode_shown() { return p_showmode && ((nm_state.edit_state & MODE_INSERT) || nm_state.resume_insert || vis_state.active); }

// Output that the user did not type is waiting: the message would be
// overwritten at once.
static int untyped_input_waiting() { return !input_state.last_key_typed && key_available(); }

void scr_mode_message() {
    int do_mode = mode_shown();
    if (!mp_screen_usable()) {
        scr_state.cmdline_redraw_due = FALSE;
        return;
    }
    if (do_mode || input_state.rec_active) {
        if (!scr_can_redraw() || untyped_input_waiting()) {
            scr_state.cmdline_redraw_due = TRUE;
            return;
        }
        int16_t saved_hit_return = mp_state.need_hit_return;
        scr_message_delay(FALSE);
        int need_clear = scr_state.cmdline_clear_due;
        if (scr_state.cmdline_clear_due && mp_state.command_row < scr_grid.rows - 1) mp_clear_cmdline();
        mp_state.row = (int16_t)(scr_grid.rows - 1);
        mp_state.col = 0;
        int attr = hlg_attr('M');
        if (do_mode) {
            mp_puts_attr("--", attr);
            if (nm_state.edit_state & MODE_INSERT) {
                if (nm_state.edit_state == MODE_VREPLACE)
                    mp_puts_attr(" VREPLACE", attr);
                else if (nm_state.edit_state == MODE_REPLACE)
                    mp_puts_attr(" REPLACE", attr);
                else
                    mp_puts_attr(" INSERT", attr);
            } else if (nm_state.resume_insert) {
                if (nm_state.resume_insert == 'R')
                    mp_puts_attr(" (replace)", attr);
                else if (nm_state.resume_insert == 'V')
                    mp_puts_attr(" (vreplace)", attr);
                else
                    mp_puts_attr(" (insert)", attr);
            }
            if ((nm_state.edit_state & MODE_INSERT) && p_paste) mp_puts_attr(" (paste)", attr);
            if (vis_state.active) {
                mp_puts_attr(vis_state.select ? " SELECT" : " VISUAL", attr);
                if (vis_state.kind == CTRL_V)
                    mp_puts_attr(" BLOCK", attr);
                else if (vis_state.kind == 'V')
                    mp_puts_attr(" LINE", attr);
            }
            mp_puts_attr(" --", attr);
            need_clear = TRUE;
        }
        if (input_state.rec_active) {
            mp_puts_attr("recording", attr);
            need_clear = TRUE;
        }
        if (need_clear) mp_clear_to_end();
        // The mode message is no message the user must acknowledge, and a
        // message given after it replaces it: it starts at the row's start.
        mp_state.need_hit_return = saved_hit_return;
        mp_state.line_has_output = FALSE;
        mp_state.col = 0;
    } else if (scr_state.cmdline_clear_due) {
        mp_clear_cmdline();
    }
    scr_state.cmdline_redraw_due = FALSE;
    scr_state.cmdline_clear_due = FALSE;
}

void scr_show_recording(int force) {
    if (mode_shown()) {
        scr_mode_message();
        return;
    }
    if (!input_state.rec_active && !force) return;
    if (!mp_screen_usable()) return;
    if (!scr_can_redraw()) {
        scr_state.cmdline_redraw_due = TRUE;
        return;
    }
    int16_t saved_hit_return = mp_state.need_hit_return;
    mp_state.row = (int16_t)(scr_grid.rows - 1);
    mp_state.col = 0;
    if (input_state.rec_active) mp_puts_attr("recording", hlg_attr('M'));
    mp_clear_to_end();
    mp_state.need_hit_return = saved_hit_return;
    mp_state.line_has_output = FALSE;
}
