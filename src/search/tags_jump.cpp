// Jumping to one tag: opening its file (in a split or the preview window
// when asked) and running its command under the secure state.
#include <cstdio>
#include <cstring>

#include "buffers/buffer_changed.h"
#include "buffers/edit_file.h"
#include "buffers/editing_above.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "modes/cursor_moves.h"
#include "modes/scroll.h"
#include "os/os_services.h"
#include "platform/dos/dos.h"
#include "search/regexp.h"
#include "search/search_command.h"
#include "search/tags.h"
#include "util/memory.h"

#define TAG_COMMAND_MAX 512


void tag_prepare_preview() {
    if (cur_window->is_preview) return;
    for (Window* w = first_window; w; w = w->next) {
        if (w->is_preview) {
            layout_enter(w, TRUE);
            return;
        }
    }
    if (layout_split(tag_state.preview_height > 0 ? tag_state.preview_height : 0, FALSE, FALSE) == FAIL) return;
    cur_window->is_preview = TRUE;
}

// The search form of a tag's command: the guesses after the pattern
// failed. OK when the cursor was put on a line.
static int guess_tag_line(const char* name, int name_len) {
    char pattern[TAG_COMMAND_MAX + 64];
    const char* forms[2] = {"^%.*s\\s*(", "^[#a-zA-Z_].*\\<%.*s\\s*("};
    for (int i = 0; i < 2; ++i) {
        // 'magic' is off: write the pattern in its non-magic form.
        snprintf(pattern, sizeof pattern, i == 0 ? "^%.*s\\s\\*(" : "^\\[#a-zA-Z_]\\.\\*\\<%.*s\\s\\*(",
                 name_len, name);
        (void)forms;
        cur_window->cursor.lnum = 0;
        if (search_command('/', pattern, 1, SRCH_KEEP, nullptr)) return OK;
    }
    return FAIL;
}

// Runs a search-pattern command; OK when the cursor found its line.
static int run_tag_search(char* command, const char* name, int name_len) {
    int dir = command[0];
    int16_t saved_ws = p_wrapscan, saved_ic = p_ignorecase, saved_scs = p_smartcase;
    p_wrapscan = TRUE;
    p_ignorecase = FALSE;
    p_smartcase = FALSE;
    int keep = strchr(p_cpoptions, 't') ? 0 : SRCH_KEEP;
    // The pattern without its delimiters for the history.
    char* pat = command + 1;
    size_t len = strlen(pat);
    char saved_end = 0;
    if (len && pat[len - 1] == dir) {
        saved_end = pat[len - 1];
        pat[len - 1] = 0;
    }
    editing_above.add_search_history(pat, FALSE);
    if (saved_end) pat[len - 1] = saved_end;
    LineNr old_line = cur_window->cursor.lnum;
    cur_window->cursor.lnum = 0;
    cur_window->cursor.col = 0;
    int found = search_command(dir, pat, 1, keep, nullptr);
    int guessed = FALSE;
    if (!found) {
        p_ignorecase = TRUE;
        cur_window->cursor.lnum = 0;
        found = search_command(dir, pat, 1, keep, nullptr);
        if (found && !saved_ic) guessed = TRUE;
    }
    p_ignorecase = FALSE;
    if (!found) {
        found = guess_tag_line(name, name_len) == OK;
        guessed = found;
    }
    p_wrapscan = saved_ws;
    p_ignorecase = saved_ic;
    p_smartcase = saved_scs;
    if (!found) {
        cur_window->cursor.lnum = old_line;
        ln_clamp_cursor_line();
        mp_error("Can't find tag pattern");
        return FAIL;
    }
    if (guessed) {
        mp_show("Couldn't find tag, just guessing!");
        // Give the user a moment to read it before the redraw.
        if (!mp_state.scrolled_lines) {
            tc_flush();
            os_delay(1000L);
        }
    }
    return OK;
}

// Whether the command is one search pattern with nothing after its
// closing delimiter.
static int is_single_search(const char* command) {
    int dir = command[0];
    if (dir != '/' && dir != '?') return FALSE;
    // Nothing after the closing delimiter, or no closing delimiter at all
    // (the "/*name*" commands of help tags).
    const char* end = re_skip(command + 1, dir, FALSE);
    return *end == 0 || (*end == dir && end[1] == 0);
}

int tag_jump(char* match, int force) {
    TagFields f;
    if (tag_parse_match(match, &f) == FAIL) return FAIL;
    // Phase: the command, up to a line end and the field separator.
    char command[TAG_COMMAND_MAX];
    size_t clen = f.command_end ? (size_t)(f.command_end - f.command) : strlen(f.command);
    if (clen >= sizeof command) clen = sizeof command - 1;
    memcpy(command, f.command, clen);
    command[clen] = 0;
    command[strcspn(command, "\r\n")] = 0;
    char* file_part = text_save_n(f.file, (int32_t)(f.file_end - f.file));
    if (!file_part) return FAIL;
    char* file = tag_file_name(file_part, f.tags_file, TRUE);
    mem_free(file_part);
    if (!file) return FAIL;
    if (dos_get_attributes(file) < 0) {
        mem_free(tag_state.missing_file);
        tag_state.missing_file = file;
        return TAG_NO_FILE;
    }
    // Phase: the window.
    Window* from_window = cur_window;
    Window* split_window = nullptr;
    if (tag_state.preview_height) {
        tag_state.pending_split = 0;
        if (!cur_window->is_preview) {
            char full[TAG_COMMAND_MAX];
            if (dos_fullpath(file, full, sizeof full) == OK) {
                mem_free(file);
                file = text_save(full);
                if (!file) return FAIL;
            }
            Window* before = cur_window;
            tag_prepare_preview();
            if (cur_window != before) split_window = nullptr;
        }
    }
    if (tag_state.pending_split) {
        if (layout_split(tag_state.pending_split < 0 ? 0 : tag_state.pending_split, FALSE, FALSE) == OK)
            split_window = cur_window;
    }
    int keep_help = cur_buffer->is_help;
    Buffer* old_buffer = cur_buffer;
    int r = get_file(0, file, nullptr, TRUE, 0, force);
    mem_free(file);
    if (r > 0) {
        if (split_window && split_window == cur_window) layout_close(FALSE, cur_window);
        tag_state.pending_split = 0;
        tag_state.preview_height = 0;
        return FAIL;
    }
    if (keep_help) cur_buffer->is_help = TRUE;
    int edited_other = cur_buffer != old_buffer;
    // Phase: the command, under the secure state.
    cur_window->set_wanted_col = TRUE;
    tag_state.pending_split = 0;
    int16_t saved_secure = source_state.secure_state;
    int16_t saved_magic = p_magic;
    source_state.secure_state = 1;
    p_magic = FALSE;
    buffer_changed_since_check = FALSE;
    int result = OK;
    int name_len = (int)(f.name_end - f.name);
    char name[TAG_COMMAND_MAX];
    if (name_len >= (int)sizeof name) name_len = (int)sizeof name - 1;
    memcpy(name, f.name, name_len);
    name[name_len] = 0;
    if (is_single_search(command)) {
        result = run_tag_search(command, name, name_len);
    } else {
        cur_window->cursor.lnum = 1;
        cur_window->cursor.col = 0;
        ++tag_state.command_depth;
        editing_above.execute_lines(command, nullptr, nullptr, EXEC_VERBOSE | EXEC_NOWAIT);
        --tag_state.command_depth;
        result = OK;
    }
    if (buffer_changed_since_check) {
        source_state.secure_state = 2;
        mp_error("WARNING: tag command changed a buffer!!!");
    }
    if (source_state.secure_state == 2) mp_state.need_hit_return = TRUE;
    source_state.secure_state = saved_secure;
    p_magic = saved_magic;
    if (edited_other) result = OK;
    ln_clamp_cursor_line();
    ln_clamp_cursor_col();
    if (cur_buffer->is_help) {
        // A help subject is shown at the top of its window.
        scroll_cursor_to_top(0, TRUE);
        scr_request_redraw(REDRAW_VALID);
    }
    if (tag_state.preview_height && cur_window != from_window) {
        scr_request_redraw(REDRAW_ALL_LINES);
        layout_enter(from_window, TRUE);
    }
    tag_state.preview_height = 0;
    return result;
}
