// Marking a buffer changed or unchanged: the swap file opened at the first
// change, the status lines that show the flag, the readonly warning.
#include "buffers/buffer_changed.h"

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "os/os_services.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"

// Set by every call of buffer_set_changed, not only by a buffer's first change.
int16_t buffer_changed_since_check;

static void redraw_status_of(Buffer* buf) {
    for (Window* w = first_window; w; w = w->next)
        if (w->buffer == buf && w->status_height) w->redraw_status = TRUE;
}

void buffer_set_changed() {
    Buffer* b = cur_buffer;
    // All work below happens only on the step from unchanged to changed; later changes only set
    // the shared flag.
    if (!b->changed) {
        // Called before changed is set, because the warning returns at once for a buffer already
        // marked changed.
        buffer_readonly_warning(0);
        BlockFile* bf = b->store.block_file;
        // The swap file is opened only when swapping is allowed and the block file has no open
        // handle yet.
        if (b->swap_allowed && bf && bf->handle < 0) {
            int16_t saved_hit_return = mp_state.need_hit_return, saved_error = mp_state.error_shown;
            // The flags are cleared so that only messages from opening the swap file cause the
            // pause below.
            mp_state.need_hit_return = mp_state.error_shown = FALSE;
            sw_open_file(b);
            if (mp_state.need_hit_return || mp_state.error_shown) {
                // Give the user time to read what went wrong.
                tc_flush();
                os_delay(2000);
                mp_hit_return_prompt(TRUE);
            }
            // The earlier values are OR-ed back in, so a prompt or error that was pending before
            // is not lost.
            mp_state.need_hit_return = (int16_t)(mp_state.need_hit_return || saved_hit_return);
            mp_state.error_shown = (int16_t)(mp_state.error_shown || saved_error);
        }
        b->changed = TRUE;
        ml_set_modified(b, TRUE);
        redraw_status_of(b);
    }
    buffer_changed_since_check = TRUE;
}

void buffer_set_unchanged(Buffer* buf, int also_fileformat) {
    // The first byte of 'fileformat' stands for the format; it is 0 when the option is unset.
    int ff = buf->p_fileformat ? (uint8_t)*buf->p_fileformat : 0;
    // Even an unchanged buffer is updated when also_fileformat is set and the format differs from
    // the one recorded at start.
    if (buf->changed || (also_fileformat && ff != buf->start_fileformat)) {
        buf->changed = FALSE;
        ml_set_modified(buf, FALSE);
        if (also_fileformat) buf->start_fileformat = (int16_t)ff;
        redraw_status_of(buf);
    }
}

void buffer_readonly_warning(int col) {
    Buffer* b = cur_buffer;
    // The warning appears at most once per buffer (readonly_warned), and never for a changed
    // buffer, in 'insertmode', or for a buffer that is not readonly.
    if (b->readonly_warned || b->changed || p_insertmode || !b->p_readonly) return;
    mp_begin();
    // The column is used only when the message is on the last screen row.
    if (mp_state.row == scr_grid.rows - 1) mp_state.col = (int16_t)col;
    mp_puts_attr("Warning: Changing a readonly file", hlg_attr('w') | MSG_HIST);
    mp_clear_to_end();
    mp_end();
    scr_mode_message();
    tc_flush();
    os_delay(1000);
    b->readonly_warned = TRUE;
}

