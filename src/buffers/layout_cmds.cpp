// The window commands: CTRL-W in Normal mode and the Ex commands that split,
// close and resize windows.
#include "buffers/layout_cmds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/edit_file.h"
#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "modes/state.h"
#include "options/option_vars.h"
#include "search/tags.h"
#include "startup/globals.h"

#define CTRL(c) ((c) & 0x1f)

// ---------------------------------------------------------------------------
// CTRL-W

static void end_visual_for_window_command() {
    if (vis_active) nm_end_visual();
    vis_reselect = FALSE;
}

// Inserts ":" [count] name and a line break into the stuff buffer.
static void stuff_ex(const char* name, int32_t count) {
    char text[40];
    if (count) snprintf(text, sizeof text, ":%ld%s\n", (long)count, name);
    else snprintf(text, sizeof text, ":%s\n", name);
    stuff_string(text);
}

static Window* nth_window(int32_t n) {
    Window* w = first_window;
    for (int32_t i = 1; i < n && w->next; ++i) w = w->next;
    return w;
}

void ctrl_w_command(int32_t count, int key) {
    int32_t count_or_one = count ? count : 1;
    Window* target = nullptr;
    switch (key) {
    case 's': case 'S': case CTRL('S'):
        end_visual_for_window_command();
        pointer_to_cursor_due = TRUE;
        layout_split(count, TRUE, FALSE);
        return;
    case '^': case CTRL('^'): {
        end_visual_for_window_command();
        char text[40];
        if (count) snprintf(text, sizeof text, ":split #%ld\n", (long)count);
        else snprintf(text, sizeof text, ":split #\n");
        stuff_string(text);
        return;
    }
    case 'n': case CTRL('N'):
        end_visual_for_window_command();
        stuff_ex("new", count);
        return;
    case 'q': case CTRL('Q'):
        end_visual_for_window_command();
        stuff_string(":quit\n");
        return;
    case 'c': case CTRL('C'):
        end_visual_for_window_command();
        stuff_string(":close\n");
        return;
    case 'z': case CTRL('Z'):
        end_visual_for_window_command();
        stuff_string(":pclose\n");
        return;
    case 'o': case CTRL('O'):
        end_visual_for_window_command();
        stuff_string(":only\n");
        return;
    case 'j': case CTRL('J'): case KEY_DOWN:
        target = cur_window;
        for (int32_t i = 0; i < count_or_one && target->next; ++i) target = target->next;
        break;
    case 'k': case CTRL('K'): case KEY_UP:
        target = cur_window;
        for (int32_t i = 0; i < count_or_one && target->prev; ++i) target = target->prev;
        break;
    case 'w': case CTRL('W'): case 'W':
        if (first_window == last_window) {
            scr_beep(FALSE);
            return;
        }
        if (count) target = nth_window(count);
        else if (key == 'W') target = cur_window->prev ? cur_window->prev : last_window;
        else target = cur_window->next ? cur_window->next : first_window;
        break;
    case 't': case CTRL('T'):
        target = first_window;
        break;
    case 'b': case CTRL('B'):
        target = last_window;
        break;
    case 'p': case CTRL('P'):
        if (!prev_window) {
            scr_beep(FALSE);
            return;
        }
        target = prev_window;
        break;
    case 'x': case CTRL('X'):
        end_visual_for_window_command();
        layout_exchange(count);
        return;
    case 'r': case CTRL('R'):
        end_visual_for_window_command();
        layout_rotate(FALSE, count_or_one);
        return;
    case 'R':
        end_visual_for_window_command();
        layout_rotate(TRUE, count_or_one);
        return;
    case '=':
        pointer_to_cursor_due = TRUE;
        layout_equalize(nullptr, TRUE);
        return;
    case '+':
        pointer_to_cursor_due = TRUE;
        layout_set_height(cur_window->height + count_or_one);
        return;
    case '-':
        pointer_to_cursor_due = TRUE;
        layout_set_height(cur_window->height - count_or_one);
        return;
    case '_': case CTRL('_'):
        pointer_to_cursor_due = TRUE;
        layout_set_height(count ? count : 9999);
        return;
    case '}': case ']': case CTRL(']'): case 'g': case CTRL('G'): {
        // Split and jump to a tag: the tag command splits first (and for
        // "}" opens the preview window).
        int tag_key = key == ']' ? CTRL(']') : key;
        int g_key = 0;
        if (key == 'g' || key == CTRL('G')) {
            ++mapping_off;
            ++keys_allowed;
            tag_key = key_get_safe();
            --keys_allowed;
            --mapping_off;
            if (tag_key != CTRL(']') && tag_key != ']' && tag_key != '}') {
                scr_beep(FALSE);
                return;
            }
            g_key = 'g';
        }
        if (tag_key == '}') {
            tag_preview_height = count ? count : p_previewheight;
            tag_key = g_key ? ']' : CTRL(']');
        }
        tag_pending_split = count ? count : -1;
        if (g_key) stuff_key(g_key);
        stuff_key(tag_key);
        return;
    }
    default:
        scr_beep(FALSE);
        return;
    }
    if (target && target != cur_window) layout_goto(target);
}

// ---------------------------------------------------------------------------
// Ex commands

// The count of a window command: the line number given before it, else 0.
static int32_t ex_count(ExCmdArgs* ea) { return ea->address_count ? ea->last_line : 0; }

// ":split", ":new", ":sview" and ":sfind" (":find" has no search path here,
// so ":sfind" is ":split" with a file).
void ex_split(ExCmdArgs* ea) {
    pointer_to_cursor_due = TRUE;
    const char* name = ex_cmd_table[ea->command_index].name;
    int is_new = name[0] == 'n';
    int is_view = !strcmp(name, "sview");
    Window* old = cur_window;
    // "#" and "#N" name the alternate file and buffer N; they are looked up
    // before anything is split.
    int number = 0;
    if (ea->arg[0] == '#') {
        number = ea->arg[1] ? atoi(ea->arg + 1) : old->alt_number;
        int found = FALSE;
        for (Buffer* b = first_buffer; b; b = b->next)
            if (b->number == number && number != 0) found = TRUE;
        if (!found) {
            if (number == 0) mp_error("No alternate file");
            else mp_error_num("buffer %ld not found", number);
            return;
        }
    }
    if (layout_split(ex_count(ea), FALSE, FALSE) == FAIL) return;
    int flags = EF_HIDE | (ea->bang ? EF_FORCE : 0);
    if (*ea->arg == 0) {
        if (is_new) edit_file(0, flags, 1, ea->plus_command, nullptr, nullptr);
        else if (ea->plus_command) ex_execute_lines(ea->plus_command, nullptr, nullptr, EXEC_VERBOSE);
        scr_request_redraw(REDRAW_ALL_LINES);
        return;
    }
    int16_t was_readonly = readonly_mode;
    if (is_view) readonly_mode = TRUE;
    int result = edit_file(number, flags, ea->start_line, ea->plus_command, ea->arg, ea->arg);
    readonly_mode = was_readonly;
    if (result == FAIL) {
        // The file cannot be edited: the new window goes again.
        if (first_window != last_window) layout_close(!p_hidden && !buffer_is_changed(cur_buffer), cur_window);
        return;
    }
    if (is_new || name[1] == 'p') old->alt_number = cur_buffer->number;
    scr_request_redraw(REDRAW_ALL_LINES);
}

// Closes win as ":close" does: a changed buffer shown only there must be
// kept ('hidden' or "!").
static void close_window(Window* win, int force) {
    int needs_hiding = buffer_is_changed(win->buffer) && win->buffer->window_count <= 1;
    if (needs_hiding && !p_hidden && !force) {
        mp_error("No write since last change (use ! to override)");
        return;
    }
    layout_close(!needs_hiding && !p_hidden, win);
}

void ex_close(ExCmdArgs* ea) {
    pointer_to_cursor_due = TRUE;
    close_window(cur_window, ea->bang);
}

void ex_pclose(ExCmdArgs* ea) {
    for (Window* w = first_window; w; w = w->next)
        if (w->is_preview) {
            pointer_to_cursor_due = TRUE;
            close_window(w, ea->bang);
            return;
        }
}

void ex_only(ExCmdArgs* ea) {
    pointer_to_cursor_due = TRUE;
    layout_only(TRUE, ea->bang);
}

void ex_resize(ExCmdArgs* ea) {
    const char* p = ea->arg;
    int32_t n = (int32_t)strtol(p, nullptr, 10);
    if (*p == '-' || *p == '+') n += cur_window->height;
    else if (n == 0) n = 9999;
    layout_set_height(n);
}

void ex_all(ExCmdArgs* ea) { layout_open_per_argument(ex_count(ea), ea->bang); }

void ex_ball(ExCmdArgs* ea) { layout_open_per_buffer(ex_count(ea), TRUE); }

void ex_unhide(ExCmdArgs* ea) { layout_open_per_buffer(ex_count(ea), FALSE); }

void layout_quit_window(int free_buffer) { layout_close(free_buffer, cur_window); }
