// Loading, unloading and switching buffers, and the cursor position each
// window last had in each buffer.
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/edit_file.h"
#include "buffers/file_info.h"
#include "buffers/layout.h"
#include "buffers/name_index.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "fileio/fileio.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/scroll.h"
#include "options/option.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"

// ---------------------------------------------------------------------------
// Window positions

static BufferPosition* position_of(Buffer* buf, Window* win) {
    // Walks the buffer's list of window positions; a window has at most one entry, since
    // bl_set_position reuses an existing entry instead of adding a second one. Null when the
    // window has none.
    for (BufferPosition* p = buf->positions; p; p = p->next)
        if (p->window == win) return p;
    return nullptr;
}

// Records the position for the current window only. Its entry, old or new, goes to the head of the
// list, so the list runs from the most recent entry to the oldest. If allocation fails, nothing is
// recorded and the call returns quietly.
void bl_set_position(Buffer* buf, LineNr lnum, ColNr col) {
    BufferPosition* p = position_of(buf, cur_window);
    // An existing entry is first unlinked from where it sits, then relinked at the head below.
    if (p) {
        if (p->prev) p->prev->next = p->next;
        else buf->positions = p->next;
        if (p->next) p->next->prev = p->prev;
    } else {
        p = (BufferPosition*)mem_alloc_clear(sizeof(BufferPosition));
        if (!p) return;
        p->window = cur_window;
    }
    p->lnum = lnum;
    p->col = col;
    p->prev = nullptr;
    p->next = buf->positions;
    if (buf->positions) buf->positions->prev = p;
    buf->positions = p;
}

Pos bl_get_position(Buffer* buf) {
    BufferPosition* p = position_of(buf, cur_window);
    if (!p) p = buf->positions;
    if (!p) return Pos{1, 0};
    return Pos{p->lnum, p->col};
}

LineNr bl_get_line(Buffer* buf) { return bl_get_position(buf).lnum; }

// Needs a current window and buffer; only the cursor is stored, not the top line.
void bl_remember_current() { bl_set_position(cur_buffer, cur_window->cursor.lnum, cur_window->cursor.col); }

void bl_restore_position() {
    Pos pos = bl_get_position(cur_buffer);
    cur_window->cursor.lnum = pos.lnum;
    // The line is clamped before the column is set, so that the column clamp measures the line
    // that exists. With 'startofline' set, the remembered column is dropped.
    ln_clamp_cursor_line();
    cur_window->cursor.col = p_startofline ? 0 : pos.col;
    ln_clamp_cursor_col();
    cur_window->set_wanted_col = TRUE;
}

// A window that goes away leaves no position behind in any buffer.
void bl_forget_window(Window* win) {
    // Each buffer holds at most one entry per window, so one removal per buffer is enough.
    for (Buffer* b = first_buffer; b; b = b->next) {
        BufferPosition* p = position_of(b, win);
        if (!p) continue;
        if (p->prev) p->prev->next = p->next;
        else b->positions = p->next;
        if (p->next) p->next->prev = p->prev;
        mem_free(p);
    }
}

// ---------------------------------------------------------------------------
// Finding buffers

Buffer* bl_find_by_number(int n) {
    // 0 stands for the window's alternate buffer. Without a window or an alternate, the result is
    // null.
    if (n == 0) n = cur_window ? cur_window->alt_number : 0;
    if (n == 0) return nullptr;
    // Numbers can repeat after the counter restarts, so with "useopen" a buffer shown in a window
    // wins over another one with the same number.
    if (p_switchbuf && strstr(p_switchbuf, "useopen"))
        for (Window* w = first_window; w; w = w->next)
            if (w->buffer && w->buffer->number == n) return w->buffer;
    for (Buffer* b = first_buffer; b; b = b->next)
        if (b->number == n) return b;
    return nullptr;
}

// With repeated numbers, the one earliest in the list is found.
Buffer* bl_find_exact_number(int n) {
    for (Buffer* b = first_buffer; b; b = b->next)
        if (b->number == n) return b;
    return nullptr;
}

int bl_is_other_file(Buffer* buf, const char* full_name) {
    // A missing name on either side counts as another file. A name that matches no buffer at all
    // also counts as another file.
    if (!full_name || !*full_name || !buf->full_name) return TRUE;
    char full[NAME_BUFFER_SIZE];
    bl_full_name(full_name, full);
    return bl_find_by_name(full) != buf;
}

int bl_name_and_line(int n, const char** name, LineNr* lnum) {
    Buffer* b = bl_find_by_number(n);
    if (!b || !b->name) return FAIL;
    *name = b->name;
    *lnum = bl_get_line(b);
    return OK;
}

// bl_new gives the existing buffer of that name or appends an unloaded one; it never reuses the
// current buffer. The line is remembered for the current window. If bl_new fails, the alternate
// stays as it was.
void bl_set_alternate(const char* full_name, const char* short_name, LineNr lnum) {
    Buffer* b = bl_new(full_name, short_name, lnum, FALSE);
    if (b) cur_window->alt_number = b->number;
}

// ---------------------------------------------------------------------------
// Loading and unloading

void buffer_clear(Buffer* buf) {
    // Leaves the buffer empty and unloaded, with one line. It frees nothing: a null block_file is
    // what buffer_enter and switch_to_other take to mean "not loaded", so callers free the store
    // first, as buffer_close does.
    buf->store.line_count = 1;
    buf->changed = FALSE;
    buf->p_endofline = TRUE;
    buf->store.block_file = nullptr;
    buf->store.flags = LS_EMPTY_BUFFER;
}

void buffer_free_contents(Buffer* buf) {
    u_clear_all(buf);
    ml_discard(buf, TRUE);
    // The count stays 0 until buffer_clear sets it back to 1.
    buf->store.line_count = 0;
}

static void unlink_buffer(Buffer* buf) {
    // Runs while the names are still set, since buffer_close frees them only after this.
    bl_index_remove(buf);
    if (buf->prev) buf->prev->next = buf->next;
    else first_buffer = buf->next;
    if (buf->next) buf->next->prev = buf->prev;
    else last_buffer = buf->prev;
    buf->next = buf->prev = nullptr;
}

// Frees what remains after buffer_close has freed the names and the text.
void buffer_free(Buffer* buf) {
    while (BufferPosition* p = buf->positions) {
        buf->positions = p->next;
        mem_free(p);
    }
    opt_free_buffer_options(buf);
    mem_free(buf->store.path);
    mem_free(buf);
}

void buffer_close(int unload, int del, Buffer* buf, Window* win) {
    if (buf->window_count > 0) --buf->window_count;
    if (buf->window_count == 0 && win) {
        mark_set_last_left(win);
        if (win == cur_window && win->cursor.lnum != 1)
            bl_set_position(buf, win->cursor.lnum, win->cursor.col);
    }
    // Still shown, or not unloading: the text stays and only the current buffer's undo step is
    // closed.
    if (buf->window_count > 0 || !unload) {
        if (buf == cur_buffer) u_close_step();
        return;
    }
    buffer_free_contents(buf);
    // A named buffer that is not deleted stays in the list, unloaded.
    if (buf->full_name && !del) {
        buffer_clear(buf);
        return;
    }
    // A window that still shows it (the current one, before it is given
    // another buffer) must not keep pointing at freed memory: the caller
    // gives it its next buffer at once.
    unlink_buffer(buf);
    mem_free(buf->full_name);
    mem_free(buf->short_name);
    buf->full_name = buf->short_name = buf->name = nullptr;
    // Windows drop the number as their alternate, so that a later buffer given the same number
    // after a restart is not taken for it.
    for (Window* w = first_window; w; w = w->next)
        if (w->alt_number == buf->number) w->alt_number = 0;
    // The current buffer is held back. Only one is held at a time: the next time the current
    // buffer is removed, the one held before is freed.
    if (buf == cur_buffer) {
        // Freed once the window shows another buffer.
        static Buffer* pending_free;
        if (pending_free) buffer_free(pending_free);
        pending_free = buf;
        return;
    }
    buffer_free(buf);
}

void buffer_enter(Buffer* buf) {
    // Options are copied while cur_buffer is still the buffer being left. The caller closes that
    // buffer; here its window count is not lowered.
    opt_copy_buffer_options(buf, cur_buffer, COPY_ON_ENTER | COPY_SKIP_HELP);
    cur_window->buffer = buf;
    cur_buffer = buf;
    ++buf->window_count;
    if (!buf->store.block_file) {
        buffer_open(FALSE);
    } else {
        main_flags.file_info_due = TRUE;
        fio_check_buffer_time(buf);
    }
    bl_restore_position();
    arglist_check_index(cur_window);
    scroll_cursor_to_middle(FALSE);
    // The window's status line names the buffer it now shows.
    cur_window->redraw_status = TRUE;
    scr_update(REDRAW_ALL_LINES);
}

// ---------------------------------------------------------------------------
// Leaving a changed buffer

int buffer_autowrite(Buffer* buf, int force) {
    // Writes only when autowrite and write are allowed, the buffer has a name and overwriting is
    // not refused.
    if (!p_autowrite || !p_write || !buf->full_name || fio_overwrite_refusal(buf, force)) return FAIL;
    return buffer_write_all(buf, force);
}

// The checks run in order, so a write is tried only when hiding, being unchanged and being shown
// elsewhere do not apply. Force is tested last, so even with force a changed buffer is
// auto-written first.
int buffer_can_abandon(Buffer* buf, int force) {
    return p_hidden || !buffer_is_changed(buf) || buf->window_count > 1 || buffer_autowrite(buf, force) == OK ||
           force;
}

// ---------------------------------------------------------------------------
// Editing a buffer by number

int bl_get_file(int n, LineNr lnum, int options, int force) {
    Buffer* buf = bl_find_by_number(n);
    if (!buf) {
        if ((options & GF_ALTERNATE) && n == 0) mp_error("No alternate file");
        else mp_error_num("buffer %ld not found", n);
        return FAIL;
    }
    // Already current: the line asked for is ignored.
    if (buf == cur_buffer) return OK;
    int entered = FALSE;
    if ((options & GF_SWITCHBUF) && p_switchbuf) {
        // "useopen": a window that shows the buffer is entered, its cursor
        // staying where it is unless a line was asked for; else "split":
        // the buffer comes in a new window.
        entered = strstr(p_switchbuf, "useopen") && layout_goto_buffer(buf);
        // When the split fails, nothing is edited.
        if (!entered && strstr(p_switchbuf, "split") && layout_split(0, FALSE, FALSE) == FAIL) return FAIL;
    }
    // Read before get_file, and after a "useopen" jump, so that it is the position of the window
    // the buffer ends up in. A given line, or an entered window, clears the column so that it is
    // not restored. With an entered window and no line, lnum stays 0 and get_file leaves the
    // cursor where it is.
    Pos remembered = bl_get_position(buf);
    if (lnum == 0 && !entered) lnum = remembered.lnum;
    else remembered.col = 0;
    ++main_modes.redraw_blocked;
    int result = get_file(buf->number, nullptr, nullptr, options & GF_SET_MARK, lnum, force);
    --main_modes.redraw_blocked;
    // get_file gives 0 for the same file, -1 after an edit, and 1 or 2 on failure.
    if (result > 0) return FAIL;
    // edit_file put the cursor on the first non-blank, so the remembered column is set again here.
    if (!p_startofline && remembered.col != 0) {
        cur_window->cursor.col = remembered.col;
        ln_clamp_cursor_col();
        cur_window->set_wanted_col = TRUE;
    }
    return OK;
}
