// Saving lines before a change, the steps of the history, and the line
// kept for "U".
//
// Every change to the current buffer is preceded by one of the u_save_
// calls; they copy the region about to change into the newest step.  A step
// is open from its first save until u_close_step: while it is open, each
// save first fixes the bottom of the entry before it (`u_fix_bottom`), which
// is known only once that change was made.  A step is closed by the key
// reader (a typed key outside Insert mode), by changing buffer or window,
// and by the undo command itself.
//
// Rules that hold between calls:
// - undo_current is null, or one of the steps: that step and all newer ones
//   are undone; a new change frees them.
// - Only the newest step can be open; when undo_step_closed is clear the
//   newest step has at least one entry.
// - Everything of the history is in the buffer's pool; freeing a step frees
//   its entries and their lines.
#include <cstring>

#include "core/checks.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/report.h"
#include "storage/line_store.h"
#include "storage/store_editor.h"
#include "storage/undo_private.h"
#include "util/memory.h"

UndoState u_state;

void u_reset_globals() {
    u_state.undo_disabled = FALSE;
    u_state.undo_goes_back = FALSE;
    u_state.lines_added = 0;
    u_state.lines_removed = 0;
}

void u_out_of_memory() {
    if (mem_state.out_of_memory_shown) return;
    mem_state.out_of_memory_shown = TRUE;
    report.error("Out of memory!");
}

bool u_history_sound(const Buffer* buf) {
    int32_t count = 0;
    bool current_found = buf->undo_current == nullptr;
    const UndoHeader* last = nullptr;
    for (const UndoHeader* h = buf->undo_newest; h; h = h->next) {
        if (h->prev != last || count > buf->undo_count) return false;
        if (h == buf->undo_current) current_found = true;
        last = h;
        ++count;
    }
    return last == buf->undo_oldest && count == buf->undo_count && current_found;
}

// ---------------------------------------------------------------------------
// Freeing

void u_free_entry(Buffer* buf, UndoEntry* entry) {
    u_free_lines(buf, entry);
    u_pool_free(buf, entry);
}

// Frees a step with its entries and takes it out of the history.
static void free_step(Buffer* buf, UndoHeader* step) {
    kez_assert(step->next ? step->next->prev == step : buf->undo_oldest == step);
    kez_assert(step->prev ? step->prev->next == step : buf->undo_newest == step);
    while (UndoEntry* e = step->entries) {
        step->entries = e->next;
        u_free_entry(buf, e);
    }
    if (buf->undo_current == step) buf->undo_current = nullptr;
    if (step->next) step->next->prev = step->prev;
    else buf->undo_oldest = step->prev;
    if (step->prev) step->prev->next = step->next;
    else buf->undo_newest = step->next;
    u_pool_free(buf, step);
    --buf->undo_count;
}

void u_clear_all(Buffer* buf) {
    u_pool_release(buf);
    buf->undo_newest = buf->undo_oldest = buf->undo_current = nullptr;
    buf->undo_count = 0;
    buf->undo_step_closed = TRUE;
    buf->undo_line = nullptr;
    buf->undo_line_lnum = 0;
    buf->undo_line_col = 0;
}

void u_mark_all_changed(Buffer* buf) {
    for (UndoHeader* h = buf->undo_newest; h; h = h->next) h->flags |= UNDO_WAS_MODIFIED;
    buf->readonly_warned = FALSE;
}

// ---------------------------------------------------------------------------
// Steps

// How many lines the region of entry e holds in the buffer now.
static LineNr region_now(const UndoEntry* e, LineNr line_count) {
    return (e->bottom ? e->bottom : line_count + 1) - e->top - 1;
}

// Joins the newest entry of a step into the one made before it when the
// newest region starts right below the older one and both changed their
// lines in place, or both deleted theirs: undoing the joined entry does
// what undoing the two in turn did, marks included.  So a command that
// changes or deletes many lines one at a time (":%s", ":g/re/d") keeps one
// entry and one array of saved lines for each run of neighbouring lines.
// When no larger array can be had the two stay apart.
static void join_with_older(Buffer* buf, UndoHeader* step) {
    UndoEntry* e = step->entries;
    UndoEntry* older = e->next;
    if (!older || older->line_count_then || older->bottom == 0 || e->top != older->bottom - 1) return;
    LineNr count = buf->store.line_count;
    LineNr e_now = region_now(e, count);
    LineNr older_now = region_now(older, count);
    int in_place = e_now == e->size && older_now == older->size;
    int both_deleted = e_now == 0 && older_now == 0;
    int32_t size = older->size + e->size;
    if ((!in_place && !both_deleted) || size > UNDO_MAX_LINES) return;
    if (e->size > 0) {
        if (!older->lines || u_pool_room(older->lines) < size * (int32_t)sizeof(char*)) {
            // The array doubles, so that a long run is copied a few times only.
            int32_t room = older->size * 2 > size ? older->size * 2 : size;
            if (room > UNDO_MAX_LINES) room = UNDO_MAX_LINES;
            char** lines = (char**)u_pool_alloc(buf, room * (int32_t)sizeof(char*));
            if (!lines) return;
            if (older->size > 0) memcpy(lines, older->lines, (size_t)older->size * sizeof(char*));
            u_pool_free(buf, older->lines);
            older->lines = lines;
        }
        memcpy(older->lines + older->size, e->lines, (size_t)e->size * sizeof(char*));
        // The texts stay where they are: their pieces join the older ones.
        UndoTexts* last = e->texts;
        while (last->next) last = last->next;
        last->next = older->texts;
        older->texts = e->texts;
        e->texts = nullptr;
    }
    older->size = size;
    older->bottom = e->bottom;
    step->entries = older;
    u_free_entry(buf, e);
}

// Computes the bottom of the newest entry from how much the line count
// changed since it was made, joins it with the entry before it where that
// keeps the same undo, and closes the step.
static void u_fix_bottom(Buffer* buf) {
    UndoHeader* step = buf->undo_newest;
    if (!step || !step->entries) {
        report.error("undo list corrupt");
        buf->undo_step_closed = TRUE;
        return;
    }
    UndoEntry* e = step->entries;
    if (e->line_count_then) {
        LineNr count = buf->store.line_count;
        e->bottom = e->top + e->size + 1 + (count - e->line_count_then);
        if (e->bottom < 1 || e->bottom > count) {
            report.error("undo line missing");
            // All old lines come back and none is taken away.
            e->bottom = e->top + 1;
        }
        e->line_count_then = 0;
    }
    join_with_older(buf, step);
    buf->undo_step_closed = TRUE;
}

void u_close_step() {
    Buffer* buf = cur_buffer;
    if (!buf || buf->undo_step_closed) return;
    if (!buf->undo_newest) {
        // A buffer record that never had a step: nothing is open.
        buf->undo_step_closed = TRUE;
        return;
    }
    u_fix_bottom(buf);
    buf->undo_current = nullptr;
    kez_assert(u_history_sound(buf));
}

// The question when a change cannot be saved: going on without undo, or
// refusing the change.
static int ask_continue_without_undo() {
    if (report.yes_no("No undo possible; continue anyway", TRUE) == 'y') {
        u_state.undo_disabled = TRUE;
        // The change that goes ahead cannot be undone: undoing what came
        // before it no longer gives back the text of the file.
        for (UndoHeader* h = cur_buffer->undo_newest; h; h = h->next) h->flags |= UNDO_WAS_MODIFIED;
        return OK;
    }
    u_out_of_memory();
    return FAIL;
}

// Drops what was undone and what 'undolevels' no longer keeps, and puts a
// new step at the newest end.  FAIL: no memory for the step.
static int begin_step(Buffer* buf) {
    while (buf->undo_current) free_step(buf, buf->undo_newest);
    while (buf->undo_count > p_undolevels && buf->undo_oldest) free_step(buf, buf->undo_oldest);
    if (p_undolevels < 0) return OK;

    UndoHeader* step = (UndoHeader*)u_pool_alloc(buf, (int32_t)sizeof(UndoHeader));
    if (!step) return FAIL;
    memset(step, 0, sizeof *step);
    step->next = buf->undo_newest;
    if (buf->undo_newest) buf->undo_newest->prev = step;
    buf->undo_newest = step;
    if (!buf->undo_oldest) buf->undo_oldest = step;
    step->cursor = cur_window->cursor;
    if (buf->changed) step->flags |= UNDO_WAS_MODIFIED;
    if (buf->store.flags & LS_EMPTY_BUFFER) step->flags |= UNDO_WAS_EMPTY;
    memcpy(step->named_marks, buf->named_marks, sizeof step->named_marks);
    ++buf->undo_count;
    kez_assert(u_history_sound(buf));
    return OK;
}

// A new entry holding lines top+1 .. top+size; null without memory.
static UndoEntry* make_entry(Buffer* buf, LineNr top, int32_t size) {
    UndoEntry* e = (UndoEntry*)u_pool_alloc(buf, (int32_t)sizeof(UndoEntry));
    if (!e) return nullptr;
    memset(e, 0, sizeof *e);
    e->top = top;
    if (size == 0) return e;
    e->lines = u_copy_lines(top, size, &e->texts);
    if (!e->lines) {
        u_pool_free(buf, e);
        return nullptr;
    }
    e->size = size;
    return e;
}

int u_record(LineNr top, LineNr bottom, LineNr new_bottom) {
    Buffer* buf = cur_buffer;
    if (u_state.undo_disabled) return OK;
    // A region outside the buffer cannot be saved (nor changed).
    if (top < 0 || top >= bottom || bottom > buf->store.line_count + 1) return FAIL;

    // A buffer that never had a step counts as closed, however it was made.
    UndoHeader* opened = nullptr;
    if (buf->undo_step_closed || !buf->undo_newest) {
        if (begin_step(buf) == FAIL) return ask_continue_without_undo();
        if (p_undolevels < 0) return OK;
        opened = buf->undo_newest;
    } else {
        u_fix_bottom(buf);
    }

    int32_t size = bottom - top - 1;
    UndoEntry* e = size > UNDO_MAX_LINES ? nullptr : make_entry(buf, top, size);
    if (!e) {
        // A step without entries would still take the modified flag back
        // on undo, as if the change had been undone: it goes.
        if (opened) free_step(buf, opened);
        return ask_continue_without_undo();
    }
    if (new_bottom) e->bottom = new_bottom;
    else if (bottom > buf->store.line_count) e->bottom = 0;
    else e->line_count_then = buf->store.line_count;

    UndoHeader* step = buf->undo_newest;
    e->next = step->entries;
    step->entries = e;
    buf->undo_step_closed = FALSE;
    // After a change the next "u" undoes, also when "u" toggles the direction.
    u_state.undo_goes_back = FALSE;
    kez_assert(u_history_sound(buf));
    return OK;
}

// ---------------------------------------------------------------------------
// The save calls

int u_save_range(LineNr top, LineNr bottom) {
    if (u_state.undo_disabled) return OK;
    LineNr count = cur_buffer->store.line_count;
    if (top > count || top >= bottom || bottom > count + 1) return FAIL;
    if (bottom == top + 2) u_keep_line(top + 1);
    return u_record(top, bottom, 0);
}

int u_save_cursor_line() {
    LineNr lnum = cur_window->cursor.lnum;
    return u_save_range(lnum - 1, lnum + 1);
}

int u_save_changed_line(LineNr lnum) {
    if (u_state.undo_disabled) return OK;
    return u_record(lnum - 1, lnum + 1, lnum + 1);
}

int u_save_inserted_line(LineNr lnum) {
    if (u_state.undo_disabled) return OK;
    return u_record(lnum - 1, lnum, lnum + 1);
}

int u_save_deleted_lines(LineNr lnum, LineNr count) {
    if (u_state.undo_disabled) return OK;
    // Deleting stops at the last line: only the lines there are saved.
    LineNr last = cur_buffer->store.line_count;
    if (lnum < 1 || lnum > last || count < 1) return FAIL;
    if (count > last - lnum + 1) count = last - lnum + 1;
    // Deleting every line leaves the empty placeholder line: it is what
    // undo replaces.
    LineNr new_bottom = count == cur_buffer->store.line_count ? 2 : lnum;
    return u_record(lnum - 1, lnum + count, new_bottom);
}

// Lines first .. last lie inside the region of the newest entry of the open
// step, and that region follows later changes of the line count (its bottom
// is still to be computed or lies past the last line): changing, splitting
// or joining those lines needs no new entry, as undoing the entry puts the
// whole region back.  Insert mode asks this before every character so that
// one stay in Insert mode saves each line once.
int u_lines_saved(LineNr first, LineNr last) {
    Buffer* buf = cur_buffer;
    if (u_state.undo_disabled) return TRUE;
    if (!buf || buf->undo_step_closed || !buf->undo_newest) return FALSE;
    UndoEntry* e = buf->undo_newest->entries;
    if (!e) return FALSE;
    LineNr count = buf->store.line_count;
    LineNr bottom;
    if (e->line_count_then) bottom = e->top + e->size + 1 + (count - e->line_count_then);
    else if (e->bottom == 0) bottom = count + 1;
    else return FALSE;
    return first > e->top && last < bottom && bottom <= count + 1;
}

// ---------------------------------------------------------------------------
// The line kept for "U"

void u_keep_line(LineNr lnum) {
    Buffer* buf = cur_buffer;
    if (lnum == buf->undo_line_lnum) return;
    if (lnum < 1 || lnum > buf->store.line_count) return;
    u_forget_line();
    buf->undo_line_lnum = lnum;
    buf->undo_line_col = cur_window->cursor.lnum == lnum ? cur_window->cursor.col : 0;
    buf->undo_line = u_copy_line(lnum);
    if (!buf->undo_line) u_out_of_memory();
}

void u_forget_line() {
    Buffer* buf = cur_buffer;
    if (!buf) return;
    u_pool_free(buf, buf->undo_line);
    buf->undo_line = nullptr;
    buf->undo_line_lnum = 0;
}
