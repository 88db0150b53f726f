// ":global" and ":vglobal": mark the lines that match (or do not match) a
// pattern, then run a command line on each marked line in turn. Marking
// first lets the command delete or add lines without losing its place.
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "excmds/ex_dispatch.h"
#include "excmds/ex_lines.h"
#include "input/typeahead.h"
#include "modes/lines.h"
#include "modes/marks.h"
#include "options/option_vars.h"
#include "search/regexp.h"
#include "search/search.h"
#include "search/search_command.h"
#include "startup/globals.h"
#include "storage/line_store.h"
#include "util/memory.h"

// Pass 1: marks the lines of the range that match (or, with invert, do not);
// the number marked.
static LineNr global_mark_lines(RegProg* prog, LineNr first, LineNr last, int invert) {
    LineNr marked = 0;
    for (LineNr l = first; l <= last && !interrupt_pending; ++l) {
        int match = re_exec(prog, ml_get_line(l), TRUE) ? TRUE : FALSE;
        if (match != invert) {
            ml_mark_line(l);
            ++marked;
        }
        break_check_counted();
    }
    return marked;
}

// Pass 2: runs cmd on each marked line until none is left, an error
// happens or an interrupt arrives.
static void global_execute(const char* cmd) {
    mark_set_context();
    line_has_output = TRUE;
    global_sub_changed = FALSE;
    global_running = 1;
    LineNr count_before = cur_buffer->store.line_count;
    LineNr lnum;
    while (!interrupt_pending && global_running == 1 && (lnum = ml_take_marked()) != 0) {
        cur_window->cursor = Pos{lnum, 0};
        ex_execute_lines(*cmd ? cmd : "p", nullptr, nullptr, EXEC_NOWAIT);
        break_check_counted();
    }
    global_running = 0;
    if (global_sub_changed) ln_begin_line(BOL_NONBLANK);
    else ln_clamp_cursor();
    scr_request_redraw(REDRAW_ALL_LINES);
    if (mp_col == 0 && scrolled_lines == 0) line_has_output = FALSE;
    if (!subst_message()) mp_report_lines(cur_buffer->store.line_count - count_before);
}

void ex_global(ExCmdArgs* ea) {
    // ":global!" arrives as ":vglobal".
    int invert = strcmp(ex_cmd_table[ea->command_index].name, "vglobal") == 0;
    if (global_running) {
        mp_error("Cannot do :global recursive");
        return;
    }
    subst_count = 0;
    subst_lines = 0;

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
    if (interrupt_pending) {
        mp_error("Interrupted");
    } else if (marked == 0) {
        mp_show_fmt("Pattern not found: %s", last_pattern_text ? last_pattern_text : "");
    } else {
        global_execute(cmd);
    }
    ml_clear_marks();
}
