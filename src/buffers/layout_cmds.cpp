// The window commands: CTRL-W in Normal mode and the Ex commands that split,
// close and resize windows.
#include "buffers/layout_cmds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/edit_file.h"
#include "buffers/editing_above.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "search/tags.h"

#define CTRL(c) ((c) & 0x1f)

// ---------------------------------------------------------------------------
// CTRL-W

static void end_visual_for_window_command() {
    if (vis_state.active) nm_end_visual();
    vis_state.reselect = FALSE;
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

// The window a move goes to becomes the current window.
static void go_to(Window* target) {
    if (target && target != cur_window) layout_goto(target);
}

static int32_t count_or_one(int32_t count) { return count ? count : 1; }

static void wc_split(int32_t count, int) {
    end_visual_for_window_command();
    main_flags.pointer_to_cursor_due = TRUE;
    layout_split(count, TRUE, FALSE);
}

static void wc_split_alternate(int32_t count, int) {
    end_visual_for_window_command();
    char text[40];
    if (count) snprintf(text, sizeof text, ":split #%ld\n", (long)count);
    else snprintf(text, sizeof text, ":split #\n");
    stuff_string(text);
}

static void wc_new(int32_t count, int) {
    end_visual_for_window_command();
    stuff_ex("new", count);
}

// The window commands that are Ex commands without a count.
static void stuff_window_ex(const char* text) {
    end_visual_for_window_command();
    stuff_string(text);
}
static void wc_quit(int32_t, int) { stuff_window_ex(":quit\n"); }
static void wc_close(int32_t, int) { stuff_window_ex(":close\n"); }
static void wc_close_preview(int32_t, int) { stuff_window_ex(":pclose\n"); }
static void wc_only(int32_t, int) { stuff_window_ex(":only\n"); }

static void wc_down(int32_t count, int) {
    Window* target = cur_window;
    for (int32_t i = 0; i < count_or_one(count) && target->next; ++i) target = target->next;
    go_to(target);
}

static void wc_up(int32_t count, int) {
    Window* target = cur_window;
    for (int32_t i = 0; i < count_or_one(count) && target->prev; ++i) target = target->prev;
    go_to(target);
}

// The next window ("W": the previous one), round the list, or window
// `count`.
static void wc_next(int32_t count, int key) {
    if (first_window == last_window) {
        scr_beep(FALSE);
        return;
    }
    if (count) go_to(nth_window(count));
    else if (key == 'W') go_to(cur_window->prev ? cur_window->prev : last_window);
    else go_to(cur_window->next ? cur_window->next : first_window);
}

static void wc_top(int32_t, int) { go_to(first_window); }
static void wc_bottom(int32_t, int) { go_to(last_window); }

static void wc_previous(int32_t, int) {
    if (!prev_window) scr_beep(FALSE);
    else go_to(prev_window);
}

static void wc_exchange(int32_t count, int) {
    end_visual_for_window_command();
    layout_exchange(count);
}

static void wc_rotate(int32_t count, int key) {
    end_visual_for_window_command();
    layout_rotate(key == 'R', count_or_one(count));
}

static void wc_equalize(int32_t, int) {
    main_flags.pointer_to_cursor_due = TRUE;
    layout_equalize(nullptr, TRUE);
}

static void wc_taller(int32_t count, int) {
    main_flags.pointer_to_cursor_due = TRUE;
    layout_set_height(cur_window->height + count_or_one(count));
}

static void wc_shorter(int32_t count, int) {
    main_flags.pointer_to_cursor_due = TRUE;
    layout_set_height(cur_window->height - count_or_one(count));
}

static void wc_set_height(int32_t count, int) {
    main_flags.pointer_to_cursor_due = TRUE;
    layout_set_height(count ? count : 9999);
}

// Split and jump to a tag: the tag command splits first (and for "}" opens
// the preview window). After "g" the tag key is read.
static void wc_split_tag(int32_t count, int key) {
    int tag_key = key == ']' ? CTRL(']') : key;
    int g_key = 0;
    if (key == 'g' || key == CTRL('G')) {
        ++input_state.mapping_off;
        ++input_state.keys_allowed;
        tag_key = key_get_safe();
        --input_state.keys_allowed;
        --input_state.mapping_off;
        if (tag_key != CTRL(']') && tag_key != ']' && tag_key != '}') {
            scr_beep(FALSE);
            return;
        }
        g_key = 'g';
    }
    if (tag_key == '}') {
        tag_state.preview_height = count ? count : p_previewheight;
        tag_key = g_key ? ']' : CTRL(']');
    }
    tag_state.pending_split = count ? count : -1;
    if (g_key) stuff_key(g_key);
    stuff_key(tag_key);
}

// One window command: the keys after CTRL-W that give it (0 ends the list)
// and what it does with the count (0 when none was typed) and the key.
struct WindowCommand {
    int keys[6];
    void (*action)(int32_t count, int key);
};

static const WindowCommand window_commands[] = {
    {{'s', 'S', CTRL('S')}, wc_split},
    {{'^', CTRL('^')}, wc_split_alternate},
    {{'n', CTRL('N')}, wc_new},
    {{'q', CTRL('Q')}, wc_quit},
    {{'c', CTRL('C')}, wc_close},
    {{'z', CTRL('Z')}, wc_close_preview},
    {{'o', CTRL('O')}, wc_only},
    {{'j', CTRL('J'), KEY_DOWN}, wc_down},
    {{'k', CTRL('K'), KEY_UP}, wc_up},
    {{'w', CTRL('W'), 'W'}, wc_next},
    {{'t', CTRL('T')}, wc_top},
    {{'b', CTRL('B')}, wc_bottom},
    {{'p', CTRL('P')}, wc_previous},
    {{'x', CTRL('X')}, wc_exchange},
    {{'r', CTRL('R')}, wc_rotate},
    {{'R'}, wc_rotate},
    {{'='}, wc_equalize},
    {{'+'}, wc_taller},
    {{'-'}, wc_shorter},
    {{'_', CTRL('_')}, wc_set_height},
    {{'}', ']', CTRL(']'), 'g', CTRL('G')}, wc_split_tag},
};

void ctrl_w_command(int32_t count, int key) {
    for (const WindowCommand& command : window_commands)
        for (int k : command.keys)
            if (k != 0 && k == key) {
                command.action(count, key);
                return;
            }
    scr_beep(FALSE);
}

// ---------------------------------------------------------------------------
// Ex commands

// The count of a window command: the line number given before it, else 0.
static int32_t ex_count(ExCmdArgs* ea) { return ea->address_count ? ea->last_line : 0; }

// ":split", ":new", ":sview" and ":sfind" (":find" has no search path here,
// so ":sfind" is ":split" with a file).
void ex_split(ExCmdArgs* ea) {
    main_flags.pointer_to_cursor_due = TRUE;
    const char* name = ea->command_name;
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
        else if (ea->plus_command) editing_above.execute_lines(ea->plus_command, nullptr, nullptr, EXEC_VERBOSE);
        scr_request_redraw(REDRAW_ALL_LINES);
        return;
    }
    int16_t was_readonly = main_modes.readonly_mode;
    if (is_view) main_modes.readonly_mode = TRUE;
    int result = edit_file(number, flags, ea->start_line, ea->plus_command, ea->arg, ea->arg);
    main_modes.readonly_mode = was_readonly;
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
    main_flags.pointer_to_cursor_due = TRUE;
    close_window(cur_window, ea->bang);
}

void ex_pclose(ExCmdArgs* ea) {
    for (Window* w = first_window; w; w = w->next)
        if (w->is_preview) {
            main_flags.pointer_to_cursor_due = TRUE;
            close_window(w, ea->bang);
            return;
        }
}

void ex_only(ExCmdArgs* ea) {
    main_flags.pointer_to_cursor_due = TRUE;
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
