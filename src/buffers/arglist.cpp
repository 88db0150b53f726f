// The argument list: replacing it, walking it, and the check for files not
// yet edited made by the quit commands.
#include "buffers/arglist.h"

#include <cstring>

#include "buffers/buffer_list.h"
#include "buffers/edit_file.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "fileio/fileio.h"
#include "modes/marks.h"
#include "os/paths.h"
#include "util/memory.h"

// The one argument list shared by all windows; each window keeps only its own position in it,
// arg_index.
ArgListState arglist_state;

// Frees every name and the array, then leaves the list empty (null, count 0) so that the caller
// can install a new one. arg_had_last and quit_retry_count are left as they are.
static void free_list() {
    for (int i = 0; i < arglist_state.arg_count; ++i) mem_free(arglist_state.arg_list[i]);
    mem_free(arglist_state.arg_list);
    arglist_state.arg_list = nullptr;
    arglist_state.arg_count = 0;
}

void arglist_reset() {
    free_list();
    // Value-initialising the whole state after the free also clears arg_had_last and
    // quit_retry_count.
    arglist_state = ArgListState{};
}

void arglist_check_index(Window* win) {
    // With fewer than two names there is no position to get out of step with, so the index is
    // never marked invalid.
    if (arglist_state.arg_count < 2) {
        win->arg_index_invalid = FALSE;
        return;
    }
    Buffer* b = win->buffer;
    // The index is invalid when the window has no buffer, the buffer has no full name, the index
    // is out of range, or the name at the index is not the same path as the buffer's full name.
    win->arg_index_invalid = !(b && b->full_name && win->arg_index >= 0 && win->arg_index < arglist_state.arg_count &&
                               path_compare(arglist_state.arg_list[win->arg_index], b->full_name, TRUE) == PATH_SAME);
}

static void check_all_windows() {
    // Run after each replacement of the list, because the name at each window's index may now be a
    // different one.
    for (Window* w = first_window; w; w = w->next) arglist_check_index(w);
}

// Splits text into words at white space, except inside backquotes or double
// quotes; a backslash keeps the character after it in the word. The words
// are written over text and collected in words (at most max).
static int split_words(char* text, char** words, int max) {
    int n = 0;
    char* p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        char* start = p;
        char* out = p;
        int quote = 0;
        while (*p && (quote || (*p != ' ' && *p != '\t'))) {
            // Outside quotes, a backslash is copied together with the character after it, so an
            // escaped blank does not end the word. The backslash itself stays in the word.
            if (*p == '\\' && p[1] && !quote) {
                *out++ = *p++;
                *out++ = *p++;
                continue;
            }
            // A quote opens only when none is open, and closes only on the same character. A
            // double quote inside backquotes is therefore plain text, and the reverse.
            if (*p == '`' || *p == '"') quote = quote == *p ? 0 : (quote ? quote : *p);
            *out++ = *p++;
        }
        // Read before the terminator is written, because out never runs ahead of p and the
        // terminator may land on the blank that ended the word.
        int ended = *p != 0;
        *out = 0;
        // Words beyond max are still cut off in place but are not collected.
        if (n < max) words[n++] = start;
        if (ended) ++p;
    }
    return n;
}

int arglist_set(char* text) {
    size_t len = strlen(text);
    char* copy = (char*)mem_alloc((int32_t)len + 1, TRUE);
    if (!copy) return FAIL;
    memcpy(copy, text, len + 1);
    // Each word needs one character plus one separator, so text of length len holds at most
    // (len+1)/2 words. For "a b c" (len 5) that is 3 words, against a max of 4.
    int max = (int)(len / 2 + 2);
    char** words = (char**)mem_alloc(max * (int32_t)sizeof(char*), TRUE);
    if (!words) {
        mem_free(copy);
        return FAIL;
    }
    int count = split_words(copy, words, max);
    int name_count = 0;
    char** names = nullptr;
    int result = path_expand_list(count, words, EXPAND_DIRS | EXPAND_FILES | EXPAND_KEEP_MISSING | EXPAND_ADD_SLASH,
                                  &name_count, &names);
    // The words point into copy and are needed only for the expansion, so both buffers are freed
    // here; the names returned in names are separate strings.
    mem_free(words);
    mem_free(copy);
    if (result == FAIL) return FAIL;
    // An expansion that gives no names reports an error and keeps the old list.
    if (name_count == 0) {
        mp_error("No match");
        return FAIL;
    }
    // The old list is freed only once the new names are in hand, so every failure above leaves it
    // untouched.
    free_list();
    if (name_count > ARG_COUNT_MAX) {
        for (int i = ARG_COUNT_MAX; i < name_count; ++i) mem_free(names[i]);
        name_count = ARG_COUNT_MAX;
    }
    arglist_state.arg_list = names;
    arglist_state.arg_count = (int16_t)name_count;
    arglist_state.arg_had_last = FALSE;
    // Each name also joins the buffer list, so it can be listed and reached by number before it is
    // edited.
    for (int i = 0; i < arglist_state.arg_count; ++i) bl_add(arglist_state.arg_list[i]);
    check_all_windows();
    return OK;
}

int arglist_goto(int index, int bang, LineNr lnum, char* command, int split) {
    // Out-of-range message: with at most one name there is nowhere to go, otherwise the side that
    // was overrun is named.
    if (index < 0 || index >= arglist_state.arg_count) {
        if (arglist_state.arg_count <= 1) mp_error("There is only one file to edit");
        else if (index < 0) mp_error("Cannot go before first file");
        else mp_error("Cannot go beyond last file");
        return FAIL;
    }
    mark_set_context();
    main_flags.pointer_to_cursor_due = TRUE;
    if (split) {
        // The old window keeps its buffer, changed or not: only a window
        // that cannot be had ends the command.
        if (layout_split(0, FALSE, FALSE) == FAIL) return FAIL;
    } else {
        int other = TRUE;
        if (p_hidden) {
            char full[NAME_BUFFER_SIZE];
            bl_full_name(arglist_state.arg_list[index], full);
            other = bl_is_other_file(cur_buffer, full);
        }
        // buffer_check_changed is skipped only when 'hidden' is set and the target is another
        // file. Otherwise a TRUE from it (the buffer must not be left) ends the command before any
        // edit.
        if (!(p_hidden && other) && buffer_check_changed(cur_buffer, TRUE, !other, bang)) return FAIL;
    }
    cur_window->arg_index = (int16_t)index;
    // Once the last name has been edited, arglist_more_files stops refusing to quit.
    if (index == arglist_state.arg_count - 1) arglist_state.arg_had_last = TRUE;
    // A line of 0 means none was given: the line remembered for that file's buffer is used, if
    // such a buffer exists.
    if (lnum == 0) {
        char full[NAME_BUFFER_SIZE];
        bl_full_name(arglist_state.arg_list[index], full);
        if (Buffer* b = bl_find_by_name(full)) lnum = bl_get_line(b);
    }
    int flags = (p_hidden ? EF_HIDE : 0) | (bang ? EF_FORCE : 0);
    return edit_file(0, flags, lnum, command, nullptr, arglist_state.arg_list[index]);
}

int arglist_more_files(int message, int force) {
    // There is nothing to warn about when forced, when more than one real window is open, when
    // there are fewer than two names, or when the last name was already edited.
    if (force || !layout_one_real_window() || arglist_state.arg_count < 2 || arglist_state.arg_had_last) return OK;
    // For example, with 5 names and the window at index 1, n is 3.
    int32_t n = arglist_state.arg_count - cur_window->arg_index - 1;
    // A refusal already given (quit_retry_count above 0) lets this try pass.
    if (n < 0 || arglist_state.quit_retry_count > 0) return OK;
    if (message) {
        mp_error_num("%ld more files to edit", n);
        arglist_state.quit_retry_count = 2;
    }
    return FAIL;
}

void arglist_from_drop(int count, char** names) {
    int keep = FALSE;
    // keep is TRUE when the current buffer is changed, is shown in at most one window, and cannot
    // be autowritten; that buffer then stays in its window and the first dropped file opens in a
    // split.
    if (!p_hidden) {
        // The check of buffer_check_changed, without its message.
        keep = buffer_is_changed(cur_buffer) && cur_buffer->window_count <= 1 &&
               buffer_autowrite(cur_buffer, FALSE) == FAIL;
    }
    // The argument count is 16 bits: names beyond its range are left out.
    if (count > ARG_COUNT_MAX) count = ARG_COUNT_MAX;
    char** list = (char**)mem_alloc((count + 1) * (int32_t)sizeof(char*), TRUE);
    if (!list) return;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        char* name = text_save(names[i]);
        // A name that cannot be copied is skipped, so n can end up below count.
        if (!name) continue;
        list[n++] = name;
        bl_add(name);
    }
    // The old names are freed only after the new list is built.
    free_list();
    arglist_state.arg_list = list;
    arglist_state.arg_count = (int16_t)n;
    arglist_state.arg_had_last = FALSE;
    check_all_windows();
    if (n == 0) return;
    // A changed buffer stays in its window; the first file gets a new one.
    arglist_goto(0, FALSE, 0, nullptr, keep);
}

// ---------------------------------------------------------------------------
// Writing buffers

int buffer_write_all(Buffer* buf, int force) {
    const char* shown = buf->short_name ? buf->short_name : buf->full_name;
    return fio_write_file(buf, buf->full_name, shown, 1, buf->store.line_count, FALSE, force, TRUE, FALSE);
}

void autowrite_all() {
    // Both 'autowrite' and 'write' must be set. A buffer is skipped when it has no full name or
    // when fio_overwrite_refusal objects to it.
    if (!p_autowrite || !p_write) return;
    for (Buffer* buf = first_buffer; buf; buf = buf->next)
        if (buffer_is_changed(buf) && buf->full_name && !fio_overwrite_refusal(buf, FALSE)) buffer_write_all(buf, FALSE);
}
