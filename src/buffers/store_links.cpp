// The editor's side of the calls the stores make upwards: messages and
// prompts, typed keys, file names, the buffer, and the cursor, marks and
// screen after an undo.
#include "storage/store_editor.h"

#include "buffers/buffer_changed.h"
#include "buffers/buffer_list.h"
#include "buffers/editing_above.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "options/option.h"

namespace {

int32_t ask_number() { return key_get_number(FALSE); }

int read_lines(const char* name, LineNr after, LineNr skip, LineNr count) {
    return fio_read_file(name, nullptr, after, skip, count, 0);
}

void load_buffer() { buffer_open(FALSE); }

int set_buffer_name(const char* name) { return bl_set_name(name, nullptr, FALSE); }

void set_unchanged(Buffer* buf) { buffer_set_unchanged(buf, FALSE); }

void set_file_format(const char* format) { opt_set_string_direct(-1, "fileformat", format, TRUE); }

void shift_marks(LineNr first, LineNr last, int32_t amount) {
    mark_shift_lines(first, last, MARK_DELETED, amount);
}

void cursor_to_line_start() { ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL); }

void show_undone(Buffer* buf) {
    for (Window* w = first_window; w; w = w->next)
        if (w->buffer == buf && w->top_line > buf->store.line_count) scr_set_top_line(w, buf->store.line_count);
    scr_note_change_above_cursor();
    scr_forget_bottom_line();
    scr_request_redraw_buffer(REDRAW_ALL_LINES);
}

void show_line_restored() {
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
}

void exit_editor(int status) { editing_above.exit(status); }

}  // namespace

const StoreEditorCalls store_editor = {
    // Typed keys.
    key_available, ask_number,
    // Files and names.
    fio_swap_name, fio_rename, read_lines,
    // The current buffer.
    load_buffer, set_buffer_name, buffer_set_changed, set_unchanged, set_file_format, exit_editor,
    // The cursor, the marks and the screen after an undo.
    shift_marks, mark_set_context, cursor_to_line_start, ln_clamp_cursor, ln_clamp_cursor_col, show_undone,
    show_line_restored,
};
