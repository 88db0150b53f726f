// Undo, redo and "U".
//
// Undoing a step and redoing it are one operation (`u_apply_step`): every
// entry of the step swaps its saved lines with the lines now in its region,
// so that afterwards the step holds what it took away, with its entries in
// the reverse order, ready for the opposite direction.  undo_current
// remembers how far the user went back: it is the step that was undone last
// (or the step a redo applies next).
//
// The buffer's modified flag, its named marks and the cursor come back with
// the text: a step remembers them as they were when it began, and swaps
// them with the present values as it swaps the lines.
#include <cstdio>
#include <cstring>

#include "core/checks.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/report.h"
#include "storage/line_store.h"
#include "storage/store_editor.h"
#include "storage/undo_private.h"

static int cpo_has_undo() { return p_cpoptions && strchr(p_cpoptions, 'u') != nullptr; }

static int16_t present_flags(Buffer* buf) {
    int16_t flags = 0;
    if (buf->changed) flags |= UNDO_WAS_MODIFIED;
    if (buf->store.flags & LS_EMPTY_BUFFER) flags |= UNDO_WAS_EMPTY;
    return flags;
}

// Frees an entry and all entries after it.
static void free_entries(Buffer* buf, UndoEntry* e) {
    while (e) {
        UndoEntry* next = e->next;
        u_free_entry(buf, e);
        e = next;
    }
}

// ---------------------------------------------------------------------------
// Swapping one entry

// Copies the lines now in top+1 .. top+count into the pool, their texts
// into *texts; null (with "Out of memory!") when there is no memory.
// Nothing is changed yet.
static char** copy_region(LineNr top, int32_t count, UndoTexts** texts) {
    char** lines = u_copy_lines(top, count, texts);
    if (!lines) u_out_of_memory();
    return lines;
}

// Takes lines top+1 .. top+count out of the buffer, from the bottom up.
// TRUE when the buffer was left empty (its only line was taken).
static int remove_region(LineNr top, int32_t count) {
    int emptied = FALSE;
    for (LineNr lnum = top + count; lnum > top; --lnum) {
        if (cur_buffer->store.line_count == 1) emptied = TRUE;
        ml_remove_line(lnum, FALSE);
    }
    return emptied;
}

// Puts an entry's saved lines in after line top and gives their copies
// back to the pool.  In an emptied buffer the first line takes the place of
// the empty placeholder line.
static void insert_saved(Buffer* buf, UndoEntry* e, int emptied) {
    for (int32_t i = 0; i < e->size; ++i) {
        LineNr after = e->top + i;
        if (emptied && after == 0) ml_change_line(1, e->lines[i], TRUE);
        else ml_insert_line(after, e->lines[i], 0, FALSE);
    }
    u_free_lines(buf, e);
}

// Replaces the lines of an entry's region by its saved lines, one for one,
// and gives their copies back to the pool.
static void replace_region(Buffer* buf, UndoEntry* e) {
    for (int32_t i = 0; i < e->size; ++i) ml_change_line(e->top + 1 + i, e->lines[i], TRUE);
    u_free_lines(buf, e);
}

// Marks follow the region's new size; the change marks '[ and '] are
// narrowed to what this entry touched.
static void adjust_marks(Buffer* buf, LineNr top, int32_t lines_now, int32_t lines_saved) {
    if (lines_saved != lines_now) {
        int32_t amount = lines_saved - lines_now;
        store_editor.shift_marks(top + 1, top + lines_now, amount);
        if (buf->change_start.lnum > top + lines_now) buf->change_start.lnum += amount;
        if (buf->change_end.lnum > top + lines_now) buf->change_end.lnum += amount;
    }
    if (buf->change_start.lnum > top + 1) buf->change_start.lnum = top + 1;
    LineNr end = lines_saved == 0 ? top + 1 : top + lines_saved;
    if (buf->change_end.lnum < end) buf->change_end.lnum = end;
}

// ---------------------------------------------------------------------------
// Swapping a step

// The cursor after a step: back where the step began when it ends up on
// that line or just below it (undoing "o" returns to the line where "o" was
// typed), else at the start of the line.
static void place_cursor(UndoHeader* step) {
    Window* w = cur_window;
    if (step->cursor.lnum + 1 == w->cursor.lnum && w->cursor.lnum > 1) --w->cursor.lnum;
    if (w->cursor.lnum == step->cursor.lnum) {
        w->cursor.col = step->cursor.col;
        w->set_wanted_col = TRUE;
    } else if (w->cursor.lnum > cur_buffer->store.line_count) {
        w->cursor.col = 0;
    } else {
        store_editor.cursor_to_line_start();
    }
    store_editor.clamp_cursor();
}

// Named marks set when the step began come back; the step keeps the
// present ones, for the opposite direction.
static void swap_named_marks(Buffer* buf, UndoHeader* step, const Pos* before) {
    for (int i = 0; i < 26; ++i) {
        if (step->named_marks[i].lnum == 0) continue;
        buf->named_marks[i] = step->named_marks[i];
        step->named_marks[i] = before[i];
    }
}

// Undoes or redoes the step undo_current of the current buffer.
static void u_apply_step(Buffer* buf, UndoHeader* step) {
    int16_t old_flags = step->flags;
    int16_t new_flags = present_flags(buf);
    if (old_flags & UNDO_WAS_MODIFIED) store_editor.set_changed();
    else store_editor.set_unchanged(buf);
    store_editor.set_context_mark();
    Pos marks_before[26];
    memcpy(marks_before, buf->named_marks, sizeof marks_before);
    buf->change_start = {buf->store.line_count, 0};
    buf->change_end = {0, 0};

    LineNr lowest_top = INT32_MAX;
    UndoEntry* swapped = nullptr;
    UndoEntry* e = step->entries;
    while (e) {
        // Only a closed step is undone or redone: every bottom is known.
        kez_assert(e->line_count_then == 0);
        LineNr count = buf->store.line_count;
        LineNr top = e->top;
        LineNr bottom = e->bottom ? e->bottom : count + 1;
        if (top > count || top >= bottom || bottom > count + 1) {
            report.error("u_undo: line numbers wrong");
            store_editor.set_changed();
            // The swapped entries stay; those that cannot be applied go.
            free_entries(buf, e);
            step->entries = swapped;
            step->flags = new_flags;
            store_editor.clamp_cursor();
            return;
        }
        int32_t lines_now = bottom - top - 1;
        int32_t lines_saved = e->size;
        if (top < lowest_top) {
            lowest_top = top;
            cur_window->cursor.lnum = top + 1;
        }

        char** taken = nullptr;
        UndoTexts* taken_texts = nullptr;
        if (lines_now > 0) {
            taken = copy_region(top, lines_now, &taken_texts);
            if (!taken) {
                free_entries(buf, e);
                break;
            }
        }
        if (lines_now == lines_saved) {
            // As many lines go as come: each is replaced in its place, which
            // the line store does in one call instead of two.
            replace_region(buf, e);
        } else {
            int emptied = remove_region(top, lines_now);
            insert_saved(buf, e, emptied);
        }
        adjust_marks(buf, top, lines_now, lines_saved);

        u_state.lines_added += lines_saved;
        u_state.lines_removed += lines_now;
        UndoEntry* next = e->next;
        e->size = lines_now;
        e->lines = taken;
        e->texts = taken_texts;
        e->bottom = top + lines_saved + 1;
        e->line_count_then = 0;
        e->next = swapped;
        swapped = e;
        e = next;
    }

    step->entries = swapped;
    step->flags = new_flags;
    if ((old_flags & UNDO_WAS_EMPTY) && buf->store.line_count == 1 && *ml_get(buf, 1, FALSE) == 0)
        buf->store.flags |= LS_EMPTY_BUFFER;
    swap_named_marks(buf, step, marks_before);
    place_cursor(step);
}

// ---------------------------------------------------------------------------
// The commands

// Reports what the undo or redo did and redraws the buffer's windows.
static void finish_steps(Buffer* buf) {
    if (u_state.lines_added != u_state.lines_removed) report.report_lines(u_state.lines_added - u_state.lines_removed);
    else if (u_state.lines_added > p_report) {
        char text[40];
        snprintf(text, sizeof text, "%ld change%s", (long)u_state.lines_added, u_state.lines_added == 1 ? "" : "s");
        report.show(text);
    }
    store_editor.show_undone(buf);
}

// Applies count steps in the direction of u_state.undo_goes_back; stops with a
// beep when there is nothing more.
static void u_step(int32_t count) {
    Buffer* buf = cur_buffer;
    u_state.lines_added = u_state.lines_removed = 0;
    while (count-- > 0) {
        if (u_state.undo_goes_back) {
            if (!buf->undo_current) buf->undo_current = buf->undo_newest;
            else if (p_undolevels > 0) buf->undo_current = buf->undo_current->next;
            if (buf->undo_count == 0 || !buf->undo_current) {
                buf->undo_current = buf->undo_oldest;
                report.beep();
                break;
            }
            u_apply_step(buf, buf->undo_current);
        } else {
            if (!buf->undo_current || p_undolevels <= 0) {
                report.beep();
                break;
            }
            u_apply_step(buf, buf->undo_current);
            buf->undo_current = buf->undo_current->prev;
        }
    }
    kez_assert(u_history_sound(buf));
    finish_steps(buf);
}

void u_undo_command(int32_t count) {
    if (count < 1) count = 1;
    if (!cur_buffer->undo_step_closed) {
        // An undo while the step is still open (from a mapping or a
        // register) undoes that step only.
        u_close_step();
        count = 1;
    }
    u_state.undo_goes_back = (int16_t)(cpo_has_undo() ? !u_state.undo_goes_back : 1);
    u_step(count);
}

void u_redo_command(int32_t count) {
    if (count < 1) count = 1;
    if (!cpo_has_undo()) u_state.undo_goes_back = FALSE;
    u_step(count);
}

void u_restore_line() {
    Buffer* buf = cur_buffer;
    Window* w = cur_window;
    if (u_state.undo_disabled) return;
    LineNr lnum = buf->undo_line_lnum;
    if (!buf->undo_line || lnum < 1 || lnum > buf->store.line_count) {
        report.beep();
        return;
    }
    // Saved as an ordinary change first, so that "u" undoes the "U".
    if (u_record(lnum - 1, lnum + 1, 0) == FAIL) return;
    char* now = u_copy_line(lnum);
    if (!now) {
        u_out_of_memory();
        return;
    }
    ml_change_line(lnum, buf->undo_line, TRUE);
    store_editor.set_changed();
    u_pool_free(buf, buf->undo_line);
    buf->undo_line = now;

    ColNr col = buf->undo_line_col;
    if (w->cursor.lnum == lnum) buf->undo_line_col = w->cursor.col;
    w->cursor.lnum = lnum;
    w->cursor.col = col;
    store_editor.clamp_cursor_col();
    w->set_wanted_col = TRUE;
    store_editor.show_line_restored();
}
