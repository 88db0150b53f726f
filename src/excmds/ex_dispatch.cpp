// Executing Ex command lines: splitting them into commands, parsing each
// command (range, name, "!", register, count, argument), checking it against
// its flags and calling its handler.
#include "excmds/ex_dispatch.h"
#include "util/chars.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "buffers/arglist.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/marks.h"
#include "modes/registers.h"
#include "util/memory.h"

ExState ex_state;

static char* skip_blanks(char* p) {
    while (is_white(*p)) ++p;
    return p;
}
static int is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

static int index_of(const char* name) {
    for (int i = 0; i < EX_CMD_COUNT; ++i)
        if (strcmp(ex_cmd_table[i].name, name) == 0) return i;
    return EX_CMD_COUNT;
}

// --- Command name lookup ----------------------------------------------------

int ex_find_command(char* p, char** end) {
    static const int cmd_k = index_of("k");
    static const int cmd_substitute = index_of("substitute");
    if (*p == 'k') {
        *end = p + 1;
        return cmd_k;
    }
    if (p[0] == 's' && (p[1] == 'c' || p[1] == 'g' || (p[1] == 'i' && p[2] != 'm') || p[1] == 'I' ||
                        (p[1] == 'r' && p[2] != 'e'))) {
        *end = p + 1;
        return cmd_substitute;
    }
    char* e = p;
    while (is_letter(*e)) ++e;
    if (e == p && *p && strchr("@*!=><&~#", *p)) ++e;
    *end = e;
    size_t len = (size_t)(e - p);
    if (len == 0) return EX_CMD_COUNT;
    int start = *p >= 'a' && *p <= 'z' ? ex_cmd_first[*p - 'a'] : ex_cmd_first[26];
    for (int i = start; i < EX_CMD_COUNT; ++i)
        if (strlen(ex_cmd_table[i].name) >= len && strncmp(ex_cmd_table[i].name, p, len) == 0) return i;
    return EX_CMD_COUNT;
}

// --- Bar and comment splitting ----------------------------------------------

static int is_register_command(int index) {
    const char* n = ex_cmd_table[index].name;
    return (n[0] == '@' || n[0] == '*') && n[1] == 0;
}

static void ex_split_at_bar(ExCmdArgs* ea) {
    char* p = ea->argument;
    for (; *p; ++p) {
        if (*p == 0x16) {  // CTRL-V
            if (ea->flags & (EXF_CTRLV | EXF_XFILE)) {
                ++p;
            } else {
                memmove(p, p + 1, strlen(p + 1) + 1);
            }
            if (!*p) break;
            continue;
        }
        int ends = *p == '|' || *p == '\n' ||
                   (*p == '"' && !(ea->flags & EXF_NOCOMMENT) &&
                    !(p == ea->argument && is_register_command(ea->command_index)));
        if (!ends) continue;
        int protect = p > ea->argument && p[-1] == '\\' &&
                      !(p_cpoptions && strchr(p_cpoptions, 'b') && (ea->flags & EXF_CTRLV));
        if (protect) {
            memmove(p - 1, p, strlen(p) + 1);
            --p;
            continue;
        }
        ea->next_command = ex_after_bar(p);
        *p = 0;
        break;
    }
    if (!(ea->flags & EXF_NOCOMMENT)) {
        char* e = ea->argument + strlen(ea->argument);
        while (e > ea->argument + 1 && is_white(e[-1]) && e[-2] != '\\' && e[-2] != 0x16) --e;
        *e = 0;
    }
}

// ":!" and the filters: the argument ends at a newline not after a
// backslash.
static void ex_split_at_newline(ExCmdArgs* ea) {
    for (char* p = ea->argument; *p; ++p) {
        if (*p == '\\' && p[1]) {
            ++p;
        } else if (*p == '\n') {
            *p = 0;
            ea->next_command = p + 1;
            break;
        }
    }
}

// --- Executing one command --------------------------------------------------

struct CommandState {
    ExCmdArgs ea;
    char* line;          // the block
    char* cmd_start;     // the command's text, for messages
    const char* error;   // the error text to show at the end
    int verbose;
};

static char error_buffer[120];

static LineNr last_line_nr() { return cur_buffer->store.line_count; }

static void cursor_to_line(LineNr lnum) {
    if (lnum < 1) lnum = 1;
    if (lnum > last_line_nr()) lnum = last_line_nr();
    cur_window->cursor.lnum = lnum;
    if (p_startofline) ln_begin_line(BOL_NONBLANK);
    else ln_clamp_cursor_col();
}

// The range part: addresses separated by "," and ";". FAIL after an error
// (the error, if any, has been given or set).
static int parse_range(CommandState* st, char** pp) {
    ExCmdArgs* ea = &st->ea;
    char* p = *pp;
    for (;;) {
        ea->first_line = ea->last_line;
        ea->last_line = cur_window->cursor.lnum;
        p = skip_blanks(p);
        char* t = p;
        LineNr lnum = ex_parse_address(ea->parse_only, &t);
        if (!t) {
            st->error = ex_address_error();
            return FAIL;
        }
        p = t;
        if (lnum == ADDRESS_NONE) {
            if (*p == '%') {
                ++p;
                ea->first_line = 1;
                ea->last_line = last_line_nr();
                ++ea->address_count;
            } else if (*p == '*' && !(p_cpoptions && strchr(p_cpoptions, '*'))) {
                ++p;
                if (!ea->parse_only) {
                    Pos* m = mark_get('<', FALSE);
                    if (mark_check(m) == FAIL) return FAIL;
                    ea->first_line = m->lnum;
                    m = mark_get('>', FALSE);
                    if (mark_check(m) == FAIL) return FAIL;
                    ea->last_line = m->lnum;
                }
                ++ea->address_count;
            }
        } else {
            ea->last_line = lnum;
        }
        ++ea->address_count;
        if (*p == ';') {
            if (!ea->parse_only) cur_window->cursor.lnum = ea->last_line;
            ++p;
        } else if (*p == ',') {
            ++p;
        } else {
            // One address: the range is that line; an absent one counts not.
            if (ea->address_count == 1) {
                ea->first_line = ea->last_line;
                if (lnum == ADDRESS_NONE) ea->address_count = 0;
            } else if (ea->address_count > 2) {
                ea->address_count = 2;
            }
            break;
        }
    }
    *pp = p;
    return OK;
}

static void fix_cursor_line() {
    if (cur_window->cursor.lnum < 1) cur_window->cursor.lnum = 1;
    if (cur_window->cursor.lnum > last_line_nr()) cur_window->cursor.lnum = last_line_nr();
}

// A line without a command name: go to the line, or print the range for
// the "|" form.
static void range_only(CommandState* st, char* p) {
    ExCmdArgs* ea = &st->ea;
    if (ea->parse_only) return;
    if (*p == '|') {
        static const int cmd_print = index_of("print");
        ea->flags = EXF_RANGE | EXF_BAR | EXF_COUNT;
        ea->command_index = (int16_t)cmd_print;
        ea->command_name = ex_cmd_table[cmd_print].name;
        ea->argument = p + 1;
        st->error = ex_check_range(ea);
        if (st->error) return;
        if (ea->first_line == 0) ea->first_line = 1;
        if (ea->last_line == 0) ea->last_line = 1;
        ex_cmd_table[cmd_print].handler(ea);
        return;
    }
    if (ea->address_count > 0) {
        if (ea->last_line < 0) {
            st->error = "Invalid range";
            return;
        }
        cursor_to_line(ea->last_line == 0 ? 1 : ea->last_line);
    }
}

// Steps of the argument: register name and count.
static int take_register_and_count(CommandState* st) {
    ExCmdArgs* ea = &st->ea;
    static const int cmd_put = index_of("put");
    char* a = ea->argument;
    if ((ea->flags & EXF_REG) && *a && !((ea->flags & EXF_COUNT) && is_digit(*a)) &&
        reg_valid((uint8_t)*a, ea->command_index != cmd_put)) {
        ea->register_name = (uint8_t)*a;
        a = skip_blanks(a + 1);
    }
    if ((ea->flags & EXF_COUNT) && is_digit(*a)) {
        char* d = a;
        while (is_digit(*d)) ++d;
        if (!(ea->flags & EXF_BUFNAME) || *d == 0 || is_white(*d)) {
            int32_t n = 0;
            for (char* q = a; q < d; ++q) n = n > 100000000 ? n : n * 10 + (*q - '0');
            a = skip_blanks(d);
            if (n == 0) {
                st->error = "Zero count";
                return FAIL;
            }
            if (ea->flags & EXF_NOTADDR) {
                ea->last_line = n;
                if (ea->address_count == 0) ea->address_count = 1;
            } else {
                ea->first_line = ea->last_line;
                ea->last_line += n - 1;
                if (ea->last_line > last_line_nr()) ea->last_line = last_line_nr();
                ++ea->address_count;
            }
        }
    }
    ea->argument = a;
    return OK;
}

// The "|" and comment checks of a command without an argument, and the
// required argument.
static int check_argument(CommandState* st) {
    ExCmdArgs* ea = &st->ea;
    if (!(ea->flags & EXF_EXTRA) && *ea->argument && *ea->argument != '"' && *ea->argument != '|') {
        st->error = "Trailing characters";
        return FAIL;
    }
    if ((ea->flags & EXF_NEEDARG) && !*ea->argument) {
        st->error = "Argument required";
        return FAIL;
    }
    return OK;
}

// Buffer names of ":buffer" and the like stay in the argument: their
// handlers look them up in the buffer list, which knows where a name ends.

// Phase: the start of the command, past colons and blanks; an empty line
// in Ex mode means the next line. FALSE when there is nothing to run.
static int skip_to_command(CommandState* st, char** pp) {
    char* p = st->line;
    while (*p == ':' || is_white(*p)) ++p;
    if (*p == 0 && main_modes.ex_mode_on && st->ea.supplier == ex_getline_exmode) {
        char* plus = text_save("+");
        if (!plus) return FALSE;
        mem_free(st->line);
        st->line = p = plus;
        ex_state.ex_empty_line = TRUE;
    }
    *pp = p;
    return *p != 0 && *p != '"';
}

// Phase: the command's name, looked up in the table. Its index, or
// EX_CMD_COUNT with the error set.
static int find_command_name(CommandState* st, char** pp) {
    ExCmdArgs* ea = &st->ea;
    ea->name_start = *pp;
    int index = ex_find_command(*pp, pp);
    if (index == EX_CMD_COUNT) {
        if (!ea->parse_only) {
            if (st->verbose) snprintf(error_buffer, sizeof error_buffer, "Not an editor command");
            else snprintf(error_buffer, sizeof error_buffer, "Not an editor command: %.40s", st->line);
            st->error = error_buffer;
        }
        return index;
    }
    ea->command_index = (int16_t)index;
    ea->command_name = ex_cmd_table[index].name;
    return index;
}

// Phase: ":if" skipping. The condition cannot be evaluated, so the block is
// always skipped; skipped commands look no further (not even for "|").
// TRUE when the command is skipped.
static int skipped_by_if(int index) {
    static const int cmd_if = index_of("if");
    static const int cmd_endif = index_of("endif");
    if (index == cmd_if) ++ex_state.if_skip_level;
    if (ex_state.if_skip_level > 0) {
        if (index == cmd_endif) --ex_state.if_skip_level;
        return TRUE;
    }
    return FALSE;
}

// Phase: the "!" after the name (":global!" is ":vglobal"), and the
// command's flags checked against the range and the "!" given. The
// command's entry, or null with the error set.
static const ExCmdEntry* take_bang(CommandState* st, char** pp, int* index) {
    ExCmdArgs* ea = &st->ea;
    static const int cmd_substitute = index_of("substitute");
    static const int cmd_help = index_of("help");
    static const int cmd_bang = index_of("!");
    static const int cmd_global = index_of("global");
    static const int cmd_vglobal = index_of("vglobal");
    const ExCmdEntry* entry = &ex_cmd_table[*index];
    if (**pp == '!' && *index != cmd_substitute && *index != cmd_bang) {
        ea->bang = TRUE;
        ++*pp;
    }
    if (*index == cmd_global && ea->bang) {
        *index = cmd_vglobal;
        ea->command_index = (int16_t)*index;
        ea->command_name = ex_cmd_table[*index].name;
        entry = &ex_cmd_table[*index];
        ea->bang = FALSE;
    }
    ea->flags = entry->flags;
    if (ea->address_count > 0 && !(ea->flags & EXF_RANGE)) {
        st->error = "No range allowed";
        return nullptr;
    }
    if (ea->bang && !(ea->flags & EXF_BANG)) {
        st->error = *index == cmd_help ? "Don't panic!" : "No ! allowed";
        return nullptr;
    }
    return entry;
}

// Phase: the range made sound: a backwards range is an error, or swapped
// when the user agrees; then checked, and its zeros made line 1 unless the
// command takes line 0. FAIL when the command ends here.
static int settle_range(CommandState* st) {
    ExCmdArgs* ea = &st->ea;
    if (!main_flags.global_running && ea->first_line > ea->last_line) {
        if (st->verbose) {
            st->error = "Backwards range given";
            return FAIL;
        }
        if (mp_yes_no_question("Backwards range given, OK to swap", FALSE) != 'y') return FAIL;
        LineNr t = ea->first_line;
        ea->first_line = ea->last_line;
        ea->last_line = t;
    }
    st->error = ex_check_range(ea);
    if (st->error) return FAIL;
    if ((ea->flags & EXF_NOTADDR) && ea->address_count == 0) ea->last_line = 1;
    if (!(ea->flags & EXF_ZERO)) {
        if (ea->first_line == 0) ea->first_line = 1;
        if (ea->last_line == 0) ea->last_line = 1;
    }
    return OK;
}

// Phase: the argument: the forms of ":write >>" and ":write !", ":read !",
// the counts of ">" and "<", a "+command", and where the argument ends
// (at "|" or the end of the line). FAIL with the error set.
static int take_argument(CommandState* st, char* p, int index, const ExCmdEntry* entry) {
    ExCmdArgs* ea = &st->ea;
    static const int cmd_bang = index_of("!");
    ea->argument = index == cmd_bang ? p : skip_blanks(p);
    const char* name = entry->name;
    int is_write = strcmp(name, "write") == 0 || strcmp(name, "update") == 0;
    if (is_write) {
        if (ea->argument[0] == '>') {
            if (ea->argument[1] != '>') {
                st->error = "Use w or w>>";
                return FAIL;
            }
            ea->append_mode = TRUE;
            ea->argument = skip_blanks(ea->argument + 2);
        } else if (ea->argument[0] == '!' && name[0] == 'w' && !ea->bang) {
            ea->filter_mode = TRUE;
        }
    }
    if (strcmp(name, "read") == 0 && (ea->bang || *ea->argument == '!')) {
        if (*ea->argument == '!') ++ea->argument;
        ea->filter_mode = TRUE;
        ea->bang = FALSE;
    }
    if ((name[0] == '>' || name[0] == '<') && name[1] == 0) {
        ea->shift_count = 1;
        while (*ea->argument == name[0]) {
            ++ea->argument;
            ++ea->shift_count;
        }
        ea->argument = skip_blanks(ea->argument);
    }
    if ((ea->flags & EXF_PLUSCMD) && !ea->filter_mode && *ea->argument == '+')
        ea->plus_command = ex_get_plus_cmd(&ea->argument);
    if ((ea->flags & EXF_BAR) && !ea->filter_mode) ex_split_at_bar(ea);
    else if (index == cmd_bang || ea->filter_mode) ex_split_at_newline(ea);

    if ((ea->flags & EXF_WHOLE) && ea->address_count == 0) {
        ea->first_line = 1;
        ea->last_line = last_line_nr();
    }
    return OK;
}

// Phase: file names in the argument expanded. Expanding may put the line in
// a new block: the command's text for the error message moves with it.
// FAIL with the error set.
static int expand_file_names(CommandState* st) {
    char* old_line = st->line;
    size_t old_len = strlen(old_line);
    ptrdiff_t cmd_offset = st->cmd_start && st->cmd_start >= old_line && st->cmd_start <= old_line + old_len
                               ? st->cmd_start - old_line
                               : -1;
    const char* error = nullptr;
    int expanded = ex_expand_file_argument(&st->ea, &st->line, &error);
    if (st->line != old_line && cmd_offset >= 0) st->cmd_start = st->line + cmd_offset;
    if (expanded == FAIL) {
        st->error = error;
        return FAIL;
    }
    return OK;
}

// Parses the command at st->line and runs it. Returns the next command.
static void execute_parsed(CommandState* st) {
    ExCmdArgs* ea = &st->ea;
    char* p;
    if (!skip_to_command(st, &p)) return;
    ea->parse_only = ex_state.if_skip_level > 0;

    // Range.
    st->cmd_start = p;
    if (parse_range(st, &p) == FAIL) return;
    fix_cursor_line();
    while (*p == ':' || is_white(*p)) ++p;

    // No command name.
    if (*p == 0 || *p == '"' || *p == '|' || *p == '\n') {
        if (*p == '|' || *p == '\n') ea->next_command = ex_after_bar(p);
        if (*p == '\n') *p = 0;
        range_only(st, p);
        if (*p == '|') *p = 0;
        return;
    }

    int index = find_command_name(st, &p);
    if (index == EX_CMD_COUNT || skipped_by_if(index)) return;
    const ExCmdEntry* entry = take_bang(st, &p, &index);
    if (!entry || settle_range(st) == FAIL) return;
    if (take_argument(st, p, index, entry) == FAIL) return;
    if (take_register_and_count(st) == FAIL) return;
    if (check_argument(st) == FAIL) return;
    if ((ea->flags & EXF_XFILE) && expand_file_names(st) == FAIL) return;
    if (!entry->handler) {
        st->error = "Sorry, this command is not implemented";
        return;
    }
    entry->handler(ea);
}

char* ex_execute_command(char** line, int verbose, void* supplier_data, ExGetLine supplier) {
    CommandState st;
    memset(&st, 0, sizeof st);
    st.ea.first_line = st.ea.last_line = 1;
    st.ea.supplier = supplier;
    st.ea.supplier_data = supplier_data;
    st.line = *line;
    st.verbose = verbose;
    if (arglist_state.quit_retry_count > 0) --arglist_state.quit_retry_count;
    // The error of this command is given unless its handler gave one: an
    // error of an earlier command of the same line does not hide it.
    int16_t shown_before = mp_state.error_shown;
    mp_state.error_shown = FALSE;
    execute_parsed(&st);
    *line = st.line;
    // End step.
    if (cur_window->cursor.lnum == 0) cur_window->cursor.lnum = 1;
    if (st.error && *st.error && !mp_state.error_shown) {
        if (verbose) {
            snprintf(io_buffer, IO_BUFFER_SIZE, "%s: %s", st.error, st.cmd_start ? st.cmd_start : *line);
            mp_error(io_buffer);
        } else {
            mp_error(st.error);
        }
    }
    if (shown_before) mp_state.error_shown = TRUE;
    char* next = st.ea.next_command;
    if (next && !*next) next = nullptr;
    return next;
}

// --- Executing a command line -----------------------------------------------

int ex_execute_lines(const char* line, ExGetLine supplier, void* supplier_data, int exec_flags) {
    int result = OK;
    char* block = nullptr;      // the text being executed
    char* pending = nullptr;    // the next command in the block
    int first = TRUE, lines_asked = 0, message_setup = FALSE;
    int16_t saved_line_output = 0;
    mp_state.error_shown = FALSE;
    if (supplier != ex_getline_cmdline) input_state.last_key_typed = FALSE;
    for (;;) {
        if (!pending) {
            if (first && line) {
                block = text_save(line);
                if (!block) {
                    result = FAIL;
                    break;
                }
            } else {
                mp_state.error_shown = FALSE;
                if (lines_asked > 0 && supplier == ex_getline_cmdline) mp_state.line_has_output = TRUE;
                block = supplier ? supplier(':', supplier_data, 0) : nullptr;
                ++lines_asked;
                if (!block) {
                    if (input_state.last_key_typed) mp_state.need_hit_return = FALSE;
                    result = FAIL;
                    break;
                }
            }
            pending = block;
        }
        if (first && !(exec_flags & EXEC_NOWAIT) && ex_state.cmdline_depth == 0) {
            // One message sequence for the whole line: it starts on the
            // command line, so that one message overwrites the typed line;
            // the messages after it scroll below.
            saved_line_output = mp_state.line_has_output;
            mp_state.message_started = FALSE;
            mp_begin();
            mp_state.append_messages = TRUE;
            ++mp_state.hit_return_deferred;
            ++main_modes.redraw_blocked;
            message_setup = TRUE;
        }
        first = FALSE;
        ++ex_state.cmdline_depth;
        char* next = ex_execute_command(&block, exec_flags & EXEC_VERBOSE, supplier_data, supplier);
        --ex_state.cmdline_depth;
        if (!next) {
            mem_free(block);
            block = pending = nullptr;
            if (supplier == ex_getline_cmdline && ex_state.colon_register_pending) {
                mem_free(ex_state.colon_register_text);
                ex_state.colon_register_text = ex_state.colon_register_pending;
                ex_state.colon_register_pending = nullptr;
            }
        } else {
            memmove(block, next, strlen(next) + 1);
            pending = block;
        }
        // A typed line goes on after an error with its next command; lines
        // from a file, a register or the startup stop at the error, but
        // with EXEC_REPEAT the reading goes on with the next line.
        if (main_flags.interrupt_pending) break;
        int typed = supplier == ex_getline_exmode || supplier == ex_getline_cmdline;
        if (pending && mp_state.error_shown && !typed) {
            mem_free(block);
            block = pending = nullptr;
        }
        if (!pending && !(exec_flags & EXEC_REPEAT)) break;
    }
    mem_free(block);
    if (message_setup) {
        --main_modes.redraw_blocked;
        --mp_state.hit_return_deferred;
        mp_state.append_messages = FALSE;
        mp_draw_undrawn_line();
        if (result == FAIL) {
            mp_state.need_hit_return = FALSE;
            mp_state.message_started = FALSE;
            scr_request_redraw(REDRAW_ALL_LINES);
        } else if (mp_state.need_hit_return) {
            mp_state.line_has_output = saved_line_output;
            mp_hit_return_prompt(FALSE);
        }
    }
    if (ex_state.cmdline_depth == 0) ex_state.if_skip_level = 0;
    return result;
}
