// The buffer commands: going to, unloading and deleting buffers by number,
// name pattern or range, and the ":ls" listing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/edit_file.h"
#include "buffers/layout.h"
#include "core/ex_args.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "input/typeahead.h"
#include "modes/marks.h"
#include "os/env.h"
#include "search/regexp.h"
#include "util/chars.h"
#include "util/memory.h"

// ---------------------------------------------------------------------------
// Name patterns

// One attempt: the number of the only buffer matching, 0 for none, -2 for
// several; -1 when the pattern does not compile.
static int match_attempt(const char* pattern) {
    // Returns -1 when the pattern does not compile; the caller then stops trying further forms.
    RegProg* prog = re_compile(pattern, TRUE);
    if (!prog) return -1;
    int16_t saved_ic = re_state.ignore_case;
    // Matching here always ignores case; the caller's setting is restored before returning.
    re_state.ignore_case = TRUE;
    int found = 0;
    // The loop stops at the second match, since -2 cannot change after that.
    for (Buffer* b = first_buffer; b && found != -2; b = b->next) {
        const char* names[2] = {b->short_name, b->full_name};
        int hit = FALSE;
        for (int i = 0; i < 2 && !hit; ++i) {
            if (!names[i]) continue;
            char shortened[NAME_BUFFER_SIZE];
            env_shorten_home(nullptr, names[i], shortened, sizeof shortened, TRUE);
            // Each of the short and full names is tried both as stored and with the home directory
            // shortened.
            hit = re_exec(prog, names[i], TRUE) || re_exec(prog, shortened, TRUE);
        }
        if (hit) found = found == 0 ? b->number : -2;
    }
    re_state.ignore_case = saved_ic;
    mem_free(prog);
    return found;
}

int bl_find_by_pattern(const char* pattern, const char* end) {
    int result = -1;
    size_t typed_len = (size_t)(end - pattern);
    // A lone "%" means the current buffer and a lone "#" the result of bl_find_by_number(0).
    // Either gives -1 when no such buffer exists.
    if (typed_len == 1 && (*pattern == '%' || *pattern == '#')) {
        Buffer* b = *pattern == '%' ? cur_buffer : bl_find_by_number(0);
        result = b ? b->number : -1;
    } else {
        char* re = fio_pattern_to_regex(pattern, end);
        if (!re) return -1;
        size_t len = strlen(re);
        int has_caret = re[0] == '^';
        int has_dollar = len > 0 && re[len - 1] == '$';
        char* body = re + (has_caret ? 1 : 0);
        size_t body_len = len - (has_caret ? 1 : 0) - (has_dollar ? 1 : 0);
        // Three extra bytes leave room for "^", "$" and the terminator around the body.
        char* attempt = (char*)mem_alloc((int32_t)body_len + 3, TRUE);
        if (!attempt) {
            mem_free(re);
            return -1;
        }
        // In order: a=0 tries the bare body, a=1 adds "^", a=2 adds "$", a=3 adds both. Forms that
        // need an anchor the converted pattern lacks are skipped, so a pattern with no anchors
        // gets only one attempt.
        for (int a = 0; a < 4; ++a) {
            // A "^" only goes when the converted pattern has one; "$" the same.
            int caret = has_caret ? (a & 1) : 0;
            int dollar = has_dollar ? (a >> 1) : 0;
            if (!has_caret && (a & 1)) continue;
            if (!has_dollar && (a >> 1)) continue;
            char* p = attempt;
            if (caret) *p++ = '^';
            memcpy(p, body, body_len);
            p += body_len;
            if (dollar) *p++ = '$';
            *p = 0;
            int found = match_attempt(attempt);
            // The first unique match, or a compile failure, ends the search.
            if (found == -1 || found > 0) {
                result = found;
                break;
            }
            // Several buffers matched: an attempt that narrows it down to
            // one may follow; otherwise the pattern stays ambiguous.
            if (found == -2) result = -2;
        }
        mem_free(attempt);
        mem_free(re);
        // No match in any form becomes -1, the same as a failure.
        if (result == 0) result = -1;
    }
    char typed[NAME_BUFFER_SIZE];
    // The typed text is copied only for the message, and is cut to fit the buffer.
    if (typed_len >= sizeof typed) typed_len = sizeof typed - 1;
    memcpy(typed, pattern, typed_len);
    typed[typed_len] = 0;
    if (result == -2) mp_error_str("More than one match for %s", typed);
    else if (result < 0) mp_error_str("No matching buffer for %s", typed);
    return result;
}

// ---------------------------------------------------------------------------
// The engine of the buffer commands

static Buffer* buffer_numbered(int n) {
    for (Buffer* b = first_buffer; b; b = b->next)
        if (b->number == n) return b;
    return nullptr;
}

static Buffer* find_start(int start, int direction, int count, int* failed) {
    // BS_FIRST starts at the head of the list, BS_LAST at its tail, and the other starts at the
    // current buffer.
    Buffer* buf = start == BS_FIRST ? first_buffer : start == BS_LAST ? last_buffer : cur_buffer;
    if (start == BS_MODIFIED) {
        // Each step moves forward, wrapping around, to the next changed buffer. Reaching the
        // current buffer stops the step, so the loop ends even when no buffer is changed.
        while (count-- > 0) {
            do {
                buf = buf->next ? buf->next : first_buffer;
            } while (buf != cur_buffer && !buffer_is_changed(buf));
        }
        if (!buffer_is_changed(buf)) {
            mp_error("No modified buffer found");
            *failed = TRUE;
            return nullptr;
        }
        return buf;
    }
    // With BS_FIRST a nonzero count is a buffer number, and nullptr is returned when no buffer has
    // it.
    if (start == BS_FIRST && count != 0) return buffer_numbered(count);
    Buffer* ref = start == BS_LAST ? last_buffer : cur_buffer;
    // Steps count times, wrapping at both ends, counting only buffers of the same help kind as the
    // reference. Since the reference itself counts, the loop always ends.
    while (count > 0) {
        buf = direction == 1 ? (buf->next ? buf->next : first_buffer) : (buf->prev ? buf->prev : last_buffer);
        if (buf->is_help == ref->is_help) --count;
        if (buf == ref && count > 0 && buf->is_help != ref->is_help) break;
    }
    return buf;
}

// The buffer the only window shows after the current one goes: a loaded
// buffer from the jump list, then a loaded one in list order, then any.
static Buffer* replacement_buffer() {
    Window* w = cur_window;
    // Walks the jump list backward from the entry before jump_index, wrapping, and looks at each
    // entry once.
    for (int i = w->jump_index - 1, n = 0; n < w->jump_count; --i, ++n) {
        if (i < 0) i = w->jump_count - 1;
        Buffer* b = buffer_numbered(w->jumps[i].buffer_number);
        // A loaded buffer is one with a block file.
        if (b && b != cur_buffer && b->store.block_file) return b;
    }
    for (Buffer* b = cur_buffer->next; b; b = b->next)
        if (b->store.block_file && b->is_help == cur_buffer->is_help) return b;
    for (Buffer* b = cur_buffer->prev; b; b = b->prev)
        if (b->store.block_file && b->is_help == cur_buffer->is_help) return b;
    // The last resort is any neighbour, and it may be nullptr when no other buffer exists.
    return cur_buffer->next ? cur_buffer->next : cur_buffer->prev;
}

static void close_windows_of(Buffer* buf) {
    for (Window* w = first_window; w;) {
        // The next pointer is saved first, because layout_close may free w.
        Window* next = w->next;
        // Neither the current window nor the last remaining window is closed.
        if (w->buffer == buf && w != cur_window && first_window != last_window) layout_close(FALSE, w);
        w = next;
    }
}

// Unloading or deleting (action BC_UNLOAD or BC_DELETE) buf.
static int unload_or_delete(Buffer* buf, int action, int force) {
    // Without force, a changed buffer ends the command with an error.
    if (!force && buffer_is_changed(buf)) {
        mp_error_num("No write since last change for buffer %ld (use ! to override)", buf->number);
        return FAIL;
    }
    // The only buffer cannot be unloaded. Deleting it edits a new empty buffer in a single window,
    // and then closes the old one.
    if (!first_buffer->next) {
        if (action == BC_UNLOAD) {
            mp_error("Cannot unload last buffer");
            return FAIL;
        }
        layout_only(FALSE, TRUE);
        mark_set_context();
        int number = buf->number;
        int result = edit_file(0, force ? EF_FORCE : 0, 1, nullptr, nullptr, nullptr);
        // The old buffer is looked up again by its number, because edit_file may have changed the
        // list; it is closed only if it is not the buffer now current.
        if (Buffer* old = buffer_numbered(number))
            if (old != cur_buffer) buffer_close(TRUE, TRUE, old, nullptr);
        return result;
    }
    while (buf == cur_buffer && first_window != last_window) layout_close(FALSE, cur_window);
    if (buf != cur_buffer) {
        close_windows_of(buf);
        // A buffer not current is unloaded only when no window shows it any more.
        if (buf->window_count == 0) buffer_close(TRUE, action == BC_DELETE, buf, nullptr);
        return OK;
    }
    // The current window must move to another buffer before this one can be closed; with none
    // available the command fails.
    Buffer* next = replacement_buffer();
    if (!next) return FAIL;
    mark_set_context();
    cur_window->alt_number = cur_buffer->number;
    bl_remember_current();
    buffer_close(TRUE, action == BC_DELETE, cur_buffer, cur_window);
    buffer_enter(next);
    return OK;
}

int buffer_command(int action, int start, int direction, int count, int force) {
    int failed = FALSE;
    Buffer* buf = find_start(start, direction, count, &failed);
    if (failed) return FAIL;
    if (!buf) {
        // find_start returns nullptr without reporting an error only for a BS_FIRST number that no
        // buffer has. For unload and delete no message is given.
        if (start != BS_FIRST) mp_error(direction == 1 ? "Cannot go beyond last buffer" : "Cannot go before first buffer");
        else if (action == BC_GOTO || action == BC_SPLIT) mp_error_num("Cannot go to buffer %ld", count);
        return FAIL;
    }
    main_flags.pointer_to_cursor_due = TRUE;
    if (action == BC_UNLOAD || action == BC_DELETE) return unload_or_delete(buf, action, force);
    if (action == BC_SPLIT) {
        // With "useopen" a window that already shows the buffer will do.
        if (p_switchbuf && strstr(p_switchbuf, "useopen") && layout_goto_buffer(buf)) return OK;
        if (layout_split(0, FALSE, FALSE) == FAIL) return FAIL;
    }
    if (buf == cur_buffer) return OK;
    if (action == BC_GOTO && !buffer_can_abandon(cur_buffer, force)) {
        mp_error("No write since last change (use ! to override)");
        return FAIL;
    }
    mark_set_context();
    cur_window->alt_number = cur_buffer->number;
    bl_remember_current();
    // The buffer left behind is unloaded only by a plain go-to, with 'hidden' off and no changes;
    // every other case keeps it loaded but hidden.
    int unload = action == BC_GOTO && !p_hidden && !buffer_is_changed(cur_buffer);
    buffer_close(unload, FALSE, cur_buffer, cur_window);
    buffer_enter(buf);
    return OK;
}

// The next buffer of a ":bdelete" argument: a number or a name pattern up to
// the next space that no backslash escapes. FALSE at the end or after a
// pattern that names no single buffer.
static int next_buffer_argument(char** pp, int* number) {
    char* p = skip_white(*pp);
    if (!*p) return FALSE;
    // A number is taken as is; it need not name an existing buffer, and buffer_command reports
    // that case.
    if (*p >= '0' && *p <= '9') {
        *number = (int)strtol(p, &p, 10);
    } else {
        char* end = p;
        while (*end && !((*end == ' ' || *end == '\t') && end[-1] != '\\')) ++end;
        *number = bl_find_by_pattern(p, end);
        p = end;
        // bl_find_by_pattern has already reported the failure, and this also ends the argument
        // list.
        if (*number < 0) return FALSE;
    }
    *pp = p;
    return TRUE;
}

const char* buffer_delete_command(int action, int range_count, int first, int last, char* args, int force) {
    // With no range and no arguments, the current buffer is the one acted on.
    if (range_count == 0 && (!args || !*args)) {
        buffer_command(action, BS_CURRENT, 1, 0, force);
        return nullptr;
    }
    if (range_count == 2 && args && *args) return "Trailing characters";
    const char* word = action == BC_UNLOAD ? "unloaded" : "deleted";
    int done = 0;
    int postponed = FALSE;
    int number = 0;
    char* p = args;
    // A single number (typed as a count) comes before the names.
    int have = TRUE;
    if (range_count == 2) number = first;
    else if (range_count == 1) number = last;
    else have = next_buffer_argument(&p, &number);
    while (have && !main_flags.interrupt_pending) {
        // The current buffer is handled last, after the others, since acting on it switches the
        // window to another buffer. For example, ":3,5bdelete" with buffer 4 current deletes 3,
        // then 5, then 4.
        if (number == cur_buffer->number) postponed = TRUE;
        else if (buffer_command(action, BS_FIRST, 1, number, force) == OK) ++done;
        // A range walks every number from first to last; numbers that name no buffer just fail.
        if (range_count == 2) have = ++number <= last;
        else have = next_buffer_argument(&p, &number);
    }
    if (!main_flags.interrupt_pending && postponed && buffer_command(action, BS_CURRENT, 1, 0, force) == OK) ++done;
    if (done == 0) {
        // The message is kept in a static buffer, so the returned pointer stays valid after the
        // call; the next call with no success overwrites it.
        static char message[40];
        snprintf(message, sizeof message, "No buffers were %s", word);
        return message;
    }
    mp_show_fmt("%d buffer%s %s", done, done == 1 ? "" : "s", word);
    return nullptr;
}

// ---------------------------------------------------------------------------
// The listing

void bl_list() {
    for (Buffer* b = first_buffer; b && !main_flags.interrupt_pending; b = b->next) {
        mp_putc('\n');
        char name[NAME_BUFFER_SIZE];
        if (b->name) env_shorten_home(nullptr, b->name, name, sizeof name, TRUE);
        else snprintf(name, sizeof name, "No File");
        char line[1100];
        // Flag columns: "%" marks the current buffer and "#" the alternate, "-" means not loaded,
        // "h" loaded but shown in no window, and "+" changed.
        int len = snprintf(line, sizeof line, "%3d %c%c%c \"", b->number,
                           b == cur_buffer ? '%' : (cur_window->alt_number == b->number ? '#' : ' '),
                           !b->store.block_file ? '-' : (b->window_count == 0 ? 'h' : ' '),
                           buffer_is_changed(b) ? '+' : ' ');
        // The name is cut so that the line still has room for the line-number part within the 1100
        // bytes.
        int room = 1005 - len;
        len += snprintf(line + len, sizeof line - (size_t)len, "%.*s\"", room > 0 ? room : 0, name);
        while (len < 39) line[len++] = ' ';
        line[len] = 0;
        // A buffer only added (an argument never entered) has no position:
        // its stored line is 0 until it is entered.
        LineNr lnum = b == cur_buffer ? cur_window->cursor.lnum
                      : (b->flags & BUF_NEVER_LOADED) && !b->positions ? 0
                                                                        : bl_get_line(b);
        snprintf(line + len, sizeof line - (size_t)len, " line %ld", (long)lnum);
        mp_put_trans(line);
        tc_flush();
        break_check();
    }
}

// ---------------------------------------------------------------------------
// Ex commands

// ":buffer [N|name]" and ":sbuffer".
void ex_buffer(ExCmdArgs* ea) {
    // A command name beginning with "s" is the split form.
    int action = ea->command_name[0] == 's' ? BC_SPLIT : BC_GOTO;
    if (ea->address_count > 0 && *ea->argument) {
        // A count or an address names the buffer: nothing may follow it.
        mp_error("Trailing characters");
    } else if (*ea->argument) {
        char* end = ea->argument + strlen(ea->argument);
        while (end > ea->argument && (end[-1] == ' ' || end[-1] == '\t')) --end;
        int n = bl_find_by_pattern(ea->argument, end);
        if (n < 0) return;
        buffer_command(action, BS_FIRST, 1, n, ea->bang);
    } else if (ea->address_count > 0) {
        // The address given is taken as the buffer number.
        buffer_command(action, BS_FIRST, 1, (int)ea->last_line, ea->bang);
    } else {
        buffer_command(action, BS_CURRENT, 1, 0, ea->bang);
    }
}

// ":bnext", ":bNext", ":bprevious", ":brewind", ":blast", ":bmodified" and
// their split forms ":sbnext" and so on.
void ex_bnext(ExCmdArgs* ea) {
    const char* name = ea->command_name;
    int action = BC_GOTO;
    if (name[0] == 's') {
        action = BC_SPLIT;
        ++name;
    }
    // With no count given, the count is 1. ":brewind" and ":blast" ignore the count.
    int count = ea->address_count > 0 ? (int)ea->last_line : 1;
    if (!strcmp(name, "bnext")) buffer_command(action, BS_CURRENT, 1, count, ea->bang);
    else if (!strcmp(name, "bNext") || !strcmp(name, "bprevious")) buffer_command(action, BS_CURRENT, -1, count, ea->bang);
    else if (!strcmp(name, "brewind")) buffer_command(action, BS_FIRST, 1, 0, ea->bang);
    else if (!strcmp(name, "blast")) buffer_command(action, BS_LAST, 1, 0, ea->bang);
    else buffer_command(action, BS_MODIFIED, 1, count, ea->bang);
}

// ":bunload" and ":bdelete".
void ex_bdelete(ExCmdArgs* ea) {
    // The second letter tells the commands apart: "u" in "bunload", otherwise "bdelete".
    int action = ea->command_name[1] == 'u' ? BC_UNLOAD : BC_DELETE;
    const char* err = buffer_delete_command(action, ea->address_count, (int)ea->first_line, (int)ea->last_line,
                                            ea->argument, ea->bang);
    if (err) mp_error(err);
}

// ":buffers", ":files" and ":ls".
void ex_buffers(ExCmdArgs*) { bl_list(); }
