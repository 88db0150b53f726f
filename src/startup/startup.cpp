// The startup sequence: from the command line to the main loop.
#include "startup/startup.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/edit_file.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/ex_dispatch.h"
#include "fileio/fileio.h"
#include "gui/gui_core.h"
#include "gui/selection.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "modes/registers.h"
#include "options/option.h"
#include "os/env.h"
#include "os/os_services.h"
#include "platform/dos/dos_file.h"
#include "startup/exit.h"
#include "startup/main_loop.h"
#include "storage/swap.h"
#include "util/memory.h"

char* io_buffer;
char* name_buffer;
char* home_dir;
char* program_path;

// The first window showing the first buffer.
static void create_first_window() {
    Window* win = window_new(nullptr);
    if (!win) exit(0);
    cur_window = win;
    Buffer* buf = bl_new(nullptr, nullptr, 0, FALSE);
    if (!buf) exit(0);
    win->buffer = buf;
    buf->window_count = 1;
    cur_buffer = buf;
}

// The session's first phase: its first window on an empty buffer, and the
// option values a start takes from the environment (the shell, the locale's
// 'encoding', the home folder in file names).
static void session_first_window() {
    create_first_window();
    reg_clear_all();
    opt_init_startup();
}

// Once the screen has its size: 'scroll' from it, the window's height and
// the command line's row from 'lines', the default mappings, the default
// highlight groups with what they mean for the occasions, and the cursor
// shapes of 'guicursor'.
static void session_after_screen() {
    opt_init_after_screen();
    cur_window->height = (int16_t)(p_lines - 1);
    mp_state.command_row = (int16_t)(p_lines - 1);
    map_init_defaults();
    hlg_init_defaults(TRUE);
    hlg_occasions_changed();
    gx_parse_cursor_shapes();
}

static void load_windows() {
    for (Window* win = first_window; win; win = win->next) {
        layout_enter(win, FALSE);
        if (!cur_buffer->store.block_file) buffer_open(FALSE);
        if (main_flags.interrupt_pending) {
            key_get();
            break;
        }
    }
    layout_enter(first_window, FALSE);
}

// The windows 2 .. count of "-o" edit the next files of the argument list
// (an empty buffer when the names ran out).
static void edit_other_windows(int count) {
    Buffer* first_buf = first_window->buffer;
    int index = 1;
    Window* win = first_window;
    for (int i = 2; i <= count && win->next; ++i) {
        win = win->next;
        layout_enter(win, FALSE);
        if (cur_buffer == first_buf || !cur_buffer->name) {
            cur_window->arg_index = (int16_t)index;
            if (index < arglist_state.arg_count)
                edit_file(0, EF_HIDE, 0, nullptr, arglist_state.arg_list[index], arglist_state.arg_list[index]);
            else
                edit_file(0, EF_HIDE, 0, nullptr, nullptr, nullptr);
            if (index == arglist_state.arg_count - 1) arglist_state.arg_had_last = TRUE;
            ++index;
        }
        if (main_flags.interrupt_pending) {
            key_get();
            break;
        }
    }
    layout_enter(first_window, FALSE);
    layout_equalize(nullptr, FALSE);
}

// The session's last phase: the screen is drawn whole at the next update,
// and 'insertmode' starts Insert mode.
static void session_ready() {
    main_modes.redraw_blocked = FALSE;
    scr_request_redraw(REDRAW_ALL_LINES);
    main_modes.startup_phase = 0;
    if (p_insertmode) main_flags.start_insert_pending = TRUE;
    nm_clear_op(&loop_operator);
}

// The commands start from line 0, so that a search finds a match on line 1,
// and a command that does not move the cursor leaves it on line 1. After
// "-t" they start from the tag's line, and the cursor stays there unless a
// command moves it.
static void run_start_commands(StartupArgs* sa) {
    if (!sa->tag_name) cur_window->cursor.lnum = 0;
    source_state.source_name = "command line";
    for (int i = 0; i < sa->start_command_count; ++i)
        ex_execute_lines(sa->start_commands[i], nullptr, nullptr, EXEC_NOWAIT | EXEC_VERBOSE);
    source_state.source_name = nullptr;
    if (cur_window->cursor.lnum == 0) cur_window->cursor.lnum = 1;
}

// Phase: the services the start needs first: the locale and case tables,
// the OS layer, the shared buffers, the program's path, the GUI's
// preparation, home and the session's first window.
static void start_services() {
    setlocale(LC_ALL, "");
    os_init_case_tables();
    os_init();

    io_buffer = (char*)mem_alloc_report(IO_BUFFER_SIZE);
    name_buffer = (char*)mem_alloc_report(NAME_BUFFER_SIZE);
    if (!io_buffer || !name_buffer) exit(0);
    char path[NAME_BUFFER_SIZE];
    if (os_program_path(path, sizeof path) == OK) program_path = text_save(path);

    gx_prepare();
    sel_clear();
}

// Phase: the command line, its file names made the argument list.
static void read_arguments(int argc, char** argv, StartupArgs* sa) {
    main_program_name(argv[0]);
    arglist_state.arg_list = (char**)mem_alloc_report((argc + 1) * (int32_t)sizeof(char*));
    if (!arglist_state.arg_list) exit(2);
    main_parse_args(argc, argv, sa);

    main_after_parse(sa);
    main_modes.redraw_blocked = TRUE;
    sa->full_screen_wanted = FALSE;
}

// Phase: before the screen starts: the screen's grid, the startup files
// (their messages held for the screen), "-r" without a file, the options
// the arguments set, the GUI, the first buffer's name.
static void start_before_screen(StartupArgs* sa) {
    scr_alloc(FALSE);
    // While starting, messages scroll and the hit-return prompt waits; what
    // is written before the screen is up is kept to be shown on it.
    mp_state.append_messages = TRUE;
    ++mp_state.hit_return_deferred;
    mp_hold_output(TRUE);
    session_after_screen();

    main_read_startup_files(sa);

    if (main_modes.recovery_mode && !sa->first_file) {
        sw_list(nullptr, TRUE, 0);
        app_exit(0);
    }
    if (sa->no_swap) opt_set_by_name("updatecount", 0, nullptr);
    if (sa->binary_mode) opt_set_by_name("binary", 1, nullptr);

    gx_start();

    if (!cur_buffer->name && sa->first_file) bl_set_name(sa->first_file, sa->first_file, FALSE);

    main_modes.startup_phase = STARTUP_NO_BUFFERS;
    --mp_state.hit_return_deferred;
    if (!main_modes.ex_mode_on) mp_state.append_messages = FALSE;
    mp_hold_output(FALSE);
}

// Phase: "-": the text of standard input is read into the first buffer.
static void read_standard_input(const StartupArgs* sa) {
    // Standard input holds text, not keys: the keyboard gives nothing more,
    // also while the window's first events are taken and the text is read.
    int text_on_stdin = sa->initial_edit == INITIAL_STDIN && !main_modes.recovery_mode;
    if (text_on_stdin) gx_keyboard_closed();
    // The window's first events (its size, painting) are handled now.
    if (gui.in_use) gx_wait_input(50L);

    if (text_on_stdin) {
        // Reading the text asks for no prompt.
        int16_t saved_started = mp_state.message_started;
        ++mp_state.hit_return_deferred;
        buffer_open(TRUE);
        --mp_state.hit_return_deferred;
        mp_state.message_started = saved_started;
        // Standard input is used up: the error handle takes its place.
        dos_force_dup(2, 0);
    }
}

// Phase: the screen starts, with the messages held until now.
static void start_screen() {
    tc_set_mode(TC_MODE_RAW);
    // The screen starts: full-screen mode, the whole screen as scroll region.
    tc_start_fullscreen();
    tc_set_scroll_region(0, scr_grid.rows - 1);
    scr_forget_cursor();
    if (main_modes.ex_mode_on && !gui.in_use) scr_request_redraw(REDRAW_CLEAR);
    else scr_clear();
    // The messages of the startup files come to the screen now, and the
    // prompt they ask for waits for the main loop: the startup commands run
    // first. Later messages of the start go below them.
    ++mp_state.hit_return_deferred;
    mp_begin();
    if (mp_show_held_output() || mp_state.need_hit_return || mp_state.message_started) {
        mp_hit_return_prompt(FALSE);
        mp_state.append_messages = TRUE;
    }
}

// Phase: the windows "-o" asks for, the files loaded or recovered into
// them, the other arguments as buffers.
static void open_start_windows(StartupArgs* sa) {
    if (sa->windows_wanted == 0) sa->windows_wanted = arglist_state.arg_count;
    if (sa->windows_wanted > 1) {
        if (first_window == last_window) {
            sa->windows_wanted = (int16_t)layout_open_several(sa->windows_wanted);
        } else {
            // The startup files split the screen already.
            int16_t n = 0;
            for (Window* w = first_window; w; w = w->next) ++n;
            sa->windows_wanted = n;
        }
    } else {
        sa->windows_wanted = 1;
    }

    if (main_modes.recovery_mode) {
        mp_state.append_messages = TRUE;
        sw_recover();
        mp_state.append_messages = FALSE;
        if (!cur_buffer->store.block_file) app_exit(1);
    } else {
        load_windows();
    }

    if (main_modes.ex_mode_on) cur_window->cursor.lnum = cur_buffer->store.line_count;
    if (sa->windows_wanted > 1) edit_other_windows(sa->windows_wanted);

    for (int i = sa->windows_wanted; i < arglist_state.arg_count; ++i) bl_add(arglist_state.arg_list[i]);
    fio_shorten_names(FALSE);
}

void main_startup_prepare(int argc, char** argv) {
    static StartupArgs sa;
    start_services();
    sa.stdout_is_terminal = TRUE;
    sa.full_screen_wanted = TRUE;
    sa.windows_wanted = 1;

    env_find_home();
    session_first_window();

    read_arguments(argc, argv, &sa);
    start_before_screen(&sa);
    read_standard_input(&sa);
    start_screen();
    open_start_windows(&sa);

    // What the command line asks for once the files are loaded: "-t" and
    // the "+" and "-c" commands.
    if (sa.tag_name) {
        snprintf(io_buffer, IO_BUFFER_SIZE, "ta %s", sa.tag_name);
        ex_execute_lines(io_buffer, nullptr, nullptr, EXEC_NOWAIT | EXEC_VERBOSE);
    }
    if (sa.start_command_count > 0) run_start_commands(&sa);

    --mp_state.hit_return_deferred;
    session_ready();
}

// The terminal and the screen stay from the start; the options that tell of
// them take their values again: the GUI's terminal with its codes, and the
// screen the size 'lines' and 'columns' give, as the GUI's start made it.
static void screen_options_again() {
    if (!gui.in_use) return;
    tc_init_term("builtin_gui");
    if (scr_grid.rows != p_lines || scr_grid.columns != p_columns) {
        tc_apply_size((int)p_columns, (int)p_lines, TRUE);
        gx_fit_window(TRUE);
    }
    scr_alloc(FALSE);
}

void main_restart(const char* file_name) {
    main_modes.redraw_blocked = TRUE;
    main_modes.startup_phase = STARTUP_NO_BUFFERS;
    session_first_window();
    // The argument list of a start on the one file.
    arglist_state.arg_list = (char**)mem_alloc_report(2 * (int32_t)sizeof(char*));
    if (arglist_state.arg_list) {
        arglist_state.arg_list[0] = text_save(file_name);
        arglist_state.arg_list[1] = nullptr;
        arglist_state.arg_count = arglist_state.arg_list[0] ? 1 : 0;
    }
    screen_options_again();
    session_after_screen();
    if (gui.in_use) {
        gx_default_colors();
        opt_init_after_gui();
    }
    bl_set_name(file_name, file_name, FALSE);
    load_windows();
    session_ready();
}

void main_startup(int argc, char** argv) {
    main_startup_prepare(argc, argv);
    run_command_loop();
}
