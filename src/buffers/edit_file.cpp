// Editing another file in the current window (`edit_file`, `get_file`) and
// the checks for unsaved changes made before a buffer or the editor is left.
#include "buffers/edit_file.h"

#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/editing_above.h"
#include "buffers/file_info.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "fileio/fileio.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/normal.h"
#include "modes/scroll.h"
#include "options/option.h"
#include "storage/line_store.h"
#include "util/memory.h"

// The target of an edit, worked out before the current buffer is left.
struct EditTarget {
    // Whether the target is another buffer's file; set in phase 1 on every path that returns OK.
    int other_file;     // not the current buffer's file
    int given_by_name;  // named by a file name, not a number
    // The name as given, or the current buffer's own name; it never points at full.
    char* full_name;
    char* short_name;
    // The absolute form, used only to compare against the current buffer.
    char full[NAME_BUFFER_SIZE];
};

// Phase 1: which file is meant. FAIL only for EF_ADD_ONLY without a name.
static int edit_target(EditTarget* t, int number, int flags, char* short_name, char* full_name) {
    t->given_by_name = number == 0;
    t->full_name = full_name;
    t->short_name = short_name;
    // By number, the target is another file whenever the number differs from the current buffer's.
    if (number != 0) {
        t->other_file = number != cur_buffer->number;
        return OK;
    }
    // Without a short name, the full name as given stands in for it.
    if (full_name && !short_name) t->short_name = full_name;
    if ((flags & EF_ADD_ONLY) && (!full_name || !*full_name)) return FAIL;
    // No name at all means a new unnamed buffer.
    if (!full_name) {
        t->other_file = TRUE;
    } else if (!*full_name) {
        if (!cur_buffer->full_name) {
            t->other_file = FALSE;
            t->full_name = nullptr;
        } else {
            t->other_file = FALSE;
            t->full_name = cur_buffer->full_name;
            t->short_name = cur_buffer->name;
        }
    } else {
        bl_full_name(full_name, t->full);
        t->other_file = bl_is_other_file(cur_buffer, t->full);
    }
    return OK;
}

// Phase 3 of the edit: the buffer the window shows next, or null. *old
// tells whether its loaded text is used as it is.
static Buffer* switch_to_other(EditTarget* t, int number, int flags, LineNr* lnum, char* command, int* old) {
    // Unless only adding, the buffer being left becomes the alternate and its cursor is remembered
    // before it is closed.
    if (!(flags & EF_ADD_ONLY)) {
        cur_window->alt_number = cur_buffer->number;
        bl_remember_current();
    }
    Buffer* buf;
    if (number != 0) {
        buf = bl_find_by_number(number);
    } else if (flags & EF_ADD_ONLY) {
        LineNr line = command ? (LineNr)atol(command) : 1;
        if (line <= 0) line = 1;
        bl_new(t->full_name, t->short_name, line, FALSE);
        return nullptr;
    } else {
        // Reuse is allowed, so an empty, unnamed current buffer is renamed instead of a new one
        // being added.
        buf = bl_new(t->full_name, t->short_name, 0, TRUE);
    }
    if (!buf) return nullptr;
    // The count is reset so that the increment below leaves it at 1. Example: a reused current
    // buffer is unloaded after bl_new, so it goes from 0 to 1 in the else branch.
    if (!buf->store.block_file) {
        *old = FALSE;
        buf->window_count = 0;
    } else {
        *old = TRUE;
        fio_check_buffer_time(buf);
    }
    // A loaded buffer with no line asked for, or -1 in any case, takes the line remembered for
    // this window.
    if ((*old && *lnum == 0) || *lnum == -1) *lnum = bl_get_line(buf);
    if (buf != cur_buffer) {
        opt_copy_buffer_options(buf, cur_buffer, COPY_ON_ENTER);
        Buffer* left = cur_buffer;
        // The buffer being left is unloaded unless EF_HIDE is set; it is never deleted.
        buffer_close(!(flags & EF_HIDE), FALSE, left, cur_window);
        cur_window->buffer = buf;
        cur_buffer = buf;
        ++buf->window_count;
        cur_window->redraw_status = TRUE;
        // A buffer about to be read starts with the first entry of 'fileformats': "unix,dos" gives
        // "unix". An entry of 8 or more characters is cut to 7.
        if (p_fileformats && *p_fileformats && !*old) {
            char format[8];
            size_t n = strcspn(p_fileformats, ",");
            if (n >= sizeof format) n = sizeof format - 1;
            memcpy(format, p_fileformats, n);
            format[n] = 0;
            opt_set_by_name("fileformat", 0, format);
        }
    } else {
        ++buf->window_count;
    }
    cur_window->prev_context_mark = Pos{1, 0};
    return buf;
}

// Phases 9 to 16: load the buffer, place the cursor, run the command.
static void load_and_show(int old, LineNr lnum, char* command) {
    ++main_modes.redraw_blocked;
    ln_clamp_cursor();
    arglist_check_index(cur_window);
    window_reset_empty(cur_window);
    // The cursor and top line are taken before reading, so that a move made by reading or a
    // modeline can be told apart from the line asked for.
    Pos before = cur_window->cursor;
    LineNr top_before = cur_window->top_line;

    if (!old) {
        cur_buffer->flags |= BUF_CHECK_READONLY;
        buffer_open(FALSE);
    }

    // Reading (or a modeline) may have put the cursor elsewhere.
    int have_col = FALSE;
    ColNr col = 0;
    if (cur_window->cursor.lnum != before.lnum || cur_window->cursor.col != before.col) {
        lnum = cur_window->cursor.lnum;
        col = cur_window->cursor.col;
        have_col = TRUE;
    }
    int top_set = cur_window->top_line != top_before;

    // With a command, the command places the cursor. Otherwise a move made while reading wins,
    // then the line asked for, then the first non-blank (on the last line in Ex mode).
    if (!command) {
        if (have_col) {
            cur_window->cursor.lnum = lnum;
            cur_window->cursor.col = col;
            ln_clamp_cursor();
        } else if (lnum > 0) {
            cur_window->cursor.lnum = lnum;
            ln_clamp_cursor_line();
            ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);
        } else {
            if (main_modes.ex_mode_on) cur_window->cursor.lnum = cur_buffer->store.line_count;
            ln_begin_line(BOL_NONBLANK);
        }
        cur_window->set_wanted_col = TRUE;
    }
    layout_clamp_to_buffer(FALSE);
    if (old) file_info_message(FALSE, TRUE, FALSE);
    if (command) editing_above.execute_lines(command, nullptr, nullptr, EXEC_VERBOSE);
    --main_modes.redraw_blocked;
    if (!main_flags.skip_next_redraw) {
        // For the centring, 'scrolloff' is set to 999 unless reading set the top line or a command
        // ran; it is restored at once.
        int32_t saved = p_scrolloff;
        if (!top_set && !command) p_scrolloff = 999;
        scroll_cursor_to_middle(FALSE);
        p_scrolloff = saved;
        scr_request_redraw_buffer(REDRAW_ALL_LINES);
    }
    if (p_insertmode) main_flags.start_insert_pending = TRUE;
}

int edit_file(int number, int flags, LineNr lnum, char* command, char* short_name, char* full_name) {
    // Asking by number for the current buffer does nothing.
    if (number != 0 && number == cur_buffer->number) return OK;
    EditTarget t{};
    if (edit_target(&t, number, flags, short_name, full_name) == FAIL) return FAIL;

    // Changes are checked when the same file is read again (unless EF_OLD_BUFFER), or when the
    // last window showing the buffer leaves it without EF_HIDE or EF_ADD_ONLY.
    if ((!t.other_file && !(flags & EF_OLD_BUFFER)) ||
        (cur_buffer->window_count <= 1 && !(flags & (EF_HIDE | EF_ADD_ONLY)))) {
        // For the same file, other windows showing it do not count, as reading again discards the
        // text for all of them. On a refusal, another named file becomes the alternate so that it
        // can still be reached.
        if (buffer_check_changed(cur_buffer, FALSE, !t.other_file, flags & EF_FORCE)) {
            if (t.other_file && t.given_by_name && t.full_name) bl_set_alternate(t.full_name, t.short_name, lnum > 0 ? lnum : 0);
            return FAIL;
        }
    }

    if (vis_state.active) nm_end_visual();
    vis_state.reselect = FALSE;

    int old = FALSE;
    if (t.other_file) {
        if (!switch_to_other(&t, number, flags, &lnum, command, &old)) return FAIL;
    } else {
        if (flags & EF_ADD_ONLY) return FAIL;
        if (!cur_buffer->full_name) {
            mp_error("No file name");
            return FAIL;
        }
        // The same file is kept as it is only with EF_OLD_BUFFER.
        old = (flags & EF_OLD_BUFFER) != 0;
    }

    if (flags & EF_SET_HELP) {
        cur_buffer->is_help = TRUE;
        opt_set_by_name("binary", 0, nullptr);
    }

    if (!t.other_file && !old) {
        // Reading the file again: the text goes, the place stays.
        mark_set_last_left(cur_window);
        // The file is read again with the cursor line kept when no line was asked for.
        if (lnum == 0 || lnum == -1) lnum = cur_window->cursor.lnum;
        buffer_free_contents(cur_buffer);
        buffer_clear(cur_buffer);
        cur_buffer->change_start = Pos{0, 0};
        cur_buffer->change_end = Pos{0, 0};
    }

    load_and_show(old, lnum, command);
    return OK;
}

// Gives 0 for the same file (the cursor only moves to lnum), -1 once another file is edited, 1
// when there is no name or the edit fails, and 2 when unsaved changes refuse the switch.
int get_file(int number, char* full_name, char* short_name, int set_mark, LineNr lnum, int force) {
    int other;
    char full[NAME_BUFFER_SIZE];
    if (number != 0) {
        other = number != cur_buffer->number;
    } else {
        if (!full_name) return 1;
        bl_full_name(full_name, full);
        other = bl_is_other_file(cur_buffer, full);
    }
    if (other) {
        ++mp_state.hit_return_deferred;
        int refused = FALSE;
        // The refusal applies only without force, with the last window on the buffer, without
        // 'hidden', and when autowrite fails.
        if (!force && cur_buffer->window_count <= 1 && !p_hidden && buffer_is_changed(cur_buffer) &&
            buffer_autowrite(cur_buffer, FALSE) == FAIL) {
            mp_error("No write since last change (use ! to override)");
            refused = TRUE;
        }
        --mp_state.hit_return_deferred;
        if (refused) return 2;
    }
    if (set_mark) mark_set_context();
    if (!other) {
        if (lnum != 0) {
            cur_window->cursor.lnum = lnum;
            ln_clamp_cursor_line();
            ln_begin_line(BOL_NONBLANK | BOL_IF_SOL);
        }
        return 0;
    }
    int flags = (p_hidden ? EF_HIDE : 0) | (force ? EF_FORCE : 0);
    // A number is passed without a name; a name is passed in its absolute form.
    return edit_file(number, flags, lnum, nullptr, short_name, number ? nullptr : full) == OK ? -1 : 1;
}

// ---------------------------------------------------------------------------
// Unsaved changes

int buffer_check_changed(Buffer* buf, int try_autowrite, int count_windows, int force) {
    // TRUE means leaving is refused and the error is shown. Force or an unchanged buffer never
    // refuses; without count_windows, a buffer shown in other windows is let go; an autowrite that
    // succeeds also lets it go.
    if (force || !buffer_is_changed(buf)) return FALSE;
    if (!count_windows && buf->window_count > 1) return FALSE;
    if (try_autowrite && buffer_autowrite(buf, force) == OK) return FALSE;
    mp_error("No write since last change (use ! to override)");
    return TRUE;
}

int buffers_find_changed(int hidden_only) {
    Buffer* found = nullptr;
    // The current buffer is checked first unless only hidden buffers count. Otherwise the list is
    // searched in order, and with hidden_only a buffer shown in any window is passed over.
    if (!hidden_only && cur_buffer && buffer_is_changed(cur_buffer)) {
        found = cur_buffer;
    } else {
        for (Buffer* b = first_buffer; b; b = b->next) {
            if (!buffer_is_changed(b)) continue;
            if (hidden_only && b->window_count > 0) continue;
            found = b;
            break;
        }
    }
    if (!found) return FALSE;
    // A changed buffer stops the exit.
    main_flags.app_is_exiting = FALSE;
    int shown = mp_state.message_started;
    // When a message is already on screen, the error goes on the command row and waits for
    // hit-return.
    if (shown) mp_state.row = mp_state.command_row;
    mp_error_str("No write since last change for buffer \"%s\"", buffer_display_name(found));
    if (shown) mp_hit_return_prompt(FALSE);
    // The changed buffer is entered by its number so that it can be saved.
    if (found != cur_buffer) buffer_command(BC_GOTO, BS_FIRST, 1, found->number, FALSE);
    return TRUE;
}
