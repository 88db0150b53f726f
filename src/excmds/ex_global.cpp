// ":global" and ":vglobal": mark the lines that match (or do not match) a
// pattern, then run a command line on each marked line in turn. Marking
// first lets the command delete or add lines without losing its place.
#include <cstring>

#include "buffers/arglist.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/operators.h"
#include "modes/registers_private.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"

// Pass 1: marks the lines of the range that match (or, with invert, do not);
// the number marked.
static LineNr global_mark_lines(RegProg* prog, LineNr first, LineNr last, int invert) {
    LineNr marked = 0;
    for (LineNr l = first; l <= last && !main_flags.interrupt_pending; ++l) {
        int match = re_exec(prog, ml_get_line(l), TRUE) ? TRUE : FALSE;
        if (match != invert) {
            ml_mark_line(l);
            ++marked;
        }
        break_check_counted();
    }
    return marked;
}

// Whether the plain ":delete" of every marked line may delete each run of
// neighbouring marked lines at once: the command is just "d" (no register,
// no count), deleting goes to the numbered registers only, and some line
// stays unmarked (deleting the last line of a buffer is another change).
static int deletes_runs(const char* cmd, LineNr marked) {
    return strcmp(cmd, "d") == 0 && reg_default_name(0) == 0 &&
           marked < cur_buffer->store.line_count;
}

// Pass 2 for a plain "d": each run of neighbouring marked lines is deleted
// at once, with what deleting its lines one by one would leave.  Every
// command line run would have counted down the ":quit" retries and
// started with no error shown and no typed key.
static void global_delete_runs() {
    LineNr lnum, count, done = 0;
    while (!main_flags.interrupt_pending && main_flags.global_running == 1 &&
           (lnum = ml_take_marked_run(&count, UNDO_MAX_LINES)) != 0) {
        opr_delete_line_run(lnum, count);
        done += count;
        input_state.last_key_typed = FALSE;
        mp_state.error_shown = FALSE;
        break_check_counted();
    }
    arglist_state.quit_retry_count = (int16_t)(arglist_state.quit_retry_count > done ? arglist_state.quit_retry_count - done : 0);
}

// Pass 2: runs cmd on each marked line until none is left, an error
// happens or an interrupt arrives.
static void global_execute(const char* cmd, LineNr marked) {
    mark_set_context();
    mp_state.line_has_output = TRUE;
    ex_lines_state.global_sub_changed = FALSE;
    main_flags.global_running = 1;
    LineNr count_before = cur_buffer->store.line_count;
    LineNr lnum;
    if (deletes_runs(cmd, marked)) {
        global_delete_runs();
    } else {
        while (!main_flags.interrupt_pending && main_flags.global_running == 1 && (lnum = ml_take_marked()) != 0) {
            cur_window->cursor = Pos{lnum, 0};
            ex_execute_lines(*cmd ? cmd : "p", nullptr, nullptr, EXEC_NOWAIT);
            break_check_counted();
        }
    }
    main_flags.global_running = 0;
    if (ex_lines_state.global_sub_changed) ln_begin_line(BOL_NONBLANK);
    else ln_clamp_cursor();
    scr_request_redraw(REDRAW_ALL_LINES);
    if (mp_state.col == 0 && mp_state.scrolled_lines == 0) mp_state.line_has_output = FALSE;
    if (!subst_message()) mp_report_lines(cur_buffer->store.line_count - count_before);
}

void ex_global(ExCmdArgs* ea) {
    // ":global!" arrives as ":vglobal".
    int invert = strcmp(ea->command_name, "vglobal") == 0;
    if (main_flags.global_running) {
        mp_error("Cannot do :global recursive");
        return;
    }
    ex_lines_state.subst_count = 0;
    ex_lines_state.subst_lines = 0;

    char* cmd = ea->argument;
    char* pattern;
    int use = PAT_LAST;
    if (*cmd == '\\') {
        ++cmd;
        if (*cmd == '/' || *cmd == '?') use = PAT_SEARCH;
        else if (*cmd == '&') use = PAT_SUBST;
        else {
            mp_error("\\ should be followed by /, ? or &");
            return;
        }
        ++cmd;
        pattern = (char*)"";
    } else if (*cmd == 0) {
        mp_error("Regular expression missing from global");
        return;
    } else {
        int delimiter = *cmd++;
        pattern = cmd;
        cmd = re_skip(cmd, delimiter, p_magic);
        if (*cmd == delimiter) *cmd++ = 0;
    }
    if (ea->parse_only) return;

    RegProg* prog = search_compile(pattern, PAT_BOTH, use, SRCH_HISTORY);
    if (!prog) {
        mp_error("Invalid command");
        return;
    }
    ml_clear_marks();
    LineNr marked = global_mark_lines(prog, ea->first_line, ea->last_line, invert);
    mem_free(prog);
    if (main_flags.interrupt_pending) {
        mp_error("Interrupted");
    } else if (marked == 0) {
        mp_show_fmt("Pattern not found: %s", search_state.last_pattern_text ? search_state.last_pattern_text : "");
    } else {
        global_execute(cmd, marked);
    }
    ml_clear_marks();
}
