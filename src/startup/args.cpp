// The command line: option letters, "+" commands and file names.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "core/globals.h"
#include "core/records.h"
#include "excmds/ex_dispatch.h"
#include "gui/gui_core.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "startup/startup.h"
#include "startup/version.h"
#include "util/chars.h"
#include "util/memory.h"


// Indexed by the kind passed to main_arg_error: 0 unknown option, 1 too many edit arguments, 2
// missing argument, 3 garbage after option, 4 too many commands; the calls below rely on this
// order.
static const char* const arg_error_texts[] = {
    "Unknown option",
    "Too many edit arguments",
    "Argument missing after",
    "Garbage after option",
    "Too many \"+command\" or \"-c command\" arguments",
};

// Writes the version line, the text for kind (0 to 4) and, when arg is not null, the argument in
// quotes, all to stderr, then exits with status 1; callers need no code after it.
void main_arg_error(int kind, const char* arg) {
    fprintf(stderr, "%s\n%s", version_long_line(), arg_error_texts[kind]);
    if (arg) fprintf(stderr, ": \"%s\"", arg);
    fputs("\nMore info with: \"kez -h\"\n", stderr);
    exit(1);
}

// The tabs field is how many of three tab characters go between option and text, so a longer
// option takes fewer and the texts line up.
struct UsageLine {
    const char* option;
    int tabs;
    const char* text;
};

static const UsageLine usage_lines[] = {
    {"--", 3, "End of options"},
    {"-g", 3, "Run using GUI (like \"gkez\")"},
    {"-f", 3, "Foreground: Don't fork when starting GUI"},
    {"-v", 3, "Ulo mode (like \"ulo\")"},
    {"-e", 3, "Ex mode (like \"ex\")"},
    {"-s", 3, "Silent (batch) mode (only for \"ex\")"},
    {"-R", 3, "Readonly mode (like \"view\")"},
    {"-Z", 3, "Restricted mode (like \"rkez\")"},
    {"-m", 3, "Modifications (writing files) not allowed"},
    {"-b", 3, "Binary mode"},
    {"-C", 3, "Compatible with Ulo: 'compatible'"},
    {"-N", 3, "Not fully Ulo compatible: 'nocompatible'"},
    {"-V[N]", 2, "Verbose level"},
    {"-n", 3, "No swap file, use memory only"},
    {"-r", 3, "List swap files and exit"},
    {"-r (with file name)", 1, "Recover crashed session"},
    {"-L", 3, "Same as -r"},
    {"-T <terminal>", 1, "Set terminal type to <terminal>"},
    {"-o[N]", 2, "Open N windows (default: one for each file)"},
    {"+", 3, "Start at end of file"},
    {"+<lnum>", 2, "Start at line <lnum>"},
    {"-c <command>", 2, "Execute <command> first"},
    {"-s <scriptin>", 1, "Read commands from script file <scriptin>"},
    {"-w <scriptout>", 1, "Append commands to script file <scriptout>"},
    {"-W <scriptout>", 1, "Write commands to script file <scriptout>"},
    {"-u <kezrc>", 2, "Use <kezrc> instead of any .kezrc"},
    {"-U <gkezrc>", 2, "Use <gkezrc> instead of any .gkezrc"},
    {"-h", 3, "print Help (this message) and exit"},
    {"--version", 2, "print version information and exit"},
};

void main_usage() {
    static const char* const uses[] = {
        "[file ..]       edit specified file(s)",
        "-               read text from stdin",
        "-t tag          edit file where tag is defined",
    };
    printf("%s\nusage:", version_long_line());
    for (int i = 0; i < 3; ++i) {
        if (i) printf("\n   or:");
        printf(" kez [options] %s", uses[i]);
    }
    printf("\n\nOptions:\n");
    // "%.*s" prints the first l.tabs characters of "\t\t\t": "-V[N]" is followed by two tabs, "-T
    // <terminal>" by one.
    for (const UsageLine& l : usage_lines) printf("   %s%.*s%s\n", l.option, l.tabs, "\t\t\t", l.text);
    fflush(stdout);
    exit(1);
}

// Reads a decimal number at text[*index] and moves *index past its digits; returns def, with
// *index unchanged, when no digit is there. For "-o12" with *index 2 it returns 12 and leaves
// *index at 4.
int main_number_arg(const char* text, int* index, int def) {
    if (!is_digit((uint8_t)text[*index])) return def;
    // More digits than an int holds give the largest int.
    int n = 0;
    for (; is_digit((uint8_t)text[*index]); ++*index) {
        int digit = text[*index] - '0';
        // The test is n*10+digit > INT_MAX without overflowing: for n 214748364 and digit 8,
        // (2147483647-8)/10 is 214748363, so n becomes INT_MAX; with digit 7 the sum 2147483647 is
        // kept. Once at INT_MAX, n stays there.
        n = n > (INT_MAX - digit) / 10 ? INT_MAX : n * 10 + digit;
    }
    return n;
}

// Executes the value of environment variable name as command lines; FAIL when it is unset or
// empty. The source name and line are saved and put back, so messages of these lines name the
// variable, counting lines from 0, and an enclosing sourced file keeps its place.
int main_source_env(const char* name, int is_kezrc) {
    const char* value = os_getenv(name);
    if (!value || !*value) return FAIL;
    if (is_kezrc) opt_startup_file_found();
    const char* saved_name = source_state.source_name;
    int32_t saved_line = source_state.source_line;
    source_state.source_name = name;
    source_state.source_line = 0;
    ex_execute_lines(value, nullptr, nullptr, EXEC_NOWAIT | EXEC_VERBOSE);
    source_state.source_name = saved_name;
    source_state.source_line = saved_line;
    return OK;
}

// Only the tail of argv0 counts. A leading "r" is taken before a "g", so "rgview" gives
// restricted, GUI and read-only, while "grview" sets no restricted mode; "view" and "ex" match as
// prefixes, so "exfoo" also starts Ex mode.
void main_program_name(const char* argv0) {
    const char* tail = path_tail(argv0);
    if (tail[0] == 'r') {
        main_modes.restricted_mode = TRUE;
        ++tail;
    }
    if (tail[0] == 'g') {
        main_modes.gui_starting = TRUE;
        ++tail;
    }
    if (strncmp(tail, "view", 4) == 0) {
        main_modes.readonly_mode = TRUE;
        cur_buffer->p_readonly = TRUE;
        opt_set_by_name("updatecount", 10000, nullptr);
    }
    if (strncmp(tail, "ex", 2) == 0) {
        main_modes.ex_mode_on = TRUE;
        opt_change_compatible(TRUE);
    }
}

// Stores the pointer, not a copy: an argv string or the literal "$". One more than
// MAX_START_COMMANDS ends the program with error 4.
static void add_start_command(StartupArgs* sa, char* command) {
    if (sa->start_command_count >= MAX_START_COMMANDS) main_arg_error(4, nullptr);
    sa->start_commands[sa->start_command_count++] = command;
}

// A file name after "-" or "-t" is error 1; more file names are fine. A copy that fails to be made
// adds nothing to the list.
static void add_file_argument(StartupArgs* sa, const char* arg) {
    if (sa->initial_edit != INITIAL_NONE && sa->initial_edit != INITIAL_FILES) main_arg_error(1, arg);
    sa->initial_edit = INITIAL_FILES;
    // The argument count is 16 bits: a name beyond its range is refused.
    if (arglist_state.arg_count >= ARG_COUNT_MAX) main_arg_error(1, arg);
    char* copy = text_save(arg);
    if (copy) arglist_state.arg_list[arglist_state.arg_count++] = copy;
}

// "-s", "-w" and "-W": refuse a second script file of the same direction.
static void script_again(const char* option_arg, const char* name) {
    fprintf(stderr, "Attempt to open script file again: \"%s %s\"\n", option_arg, name);
    exit(2);
}

// Uses the argument that follows an option letter.
static void use_option_argument(StartupArgs* sa, int letter, const char* option_arg, char* value) {
    // value is the next argv element and is kept as a pointer. "-d" and "-i" take their argument
    // and ignore it.
    switch (letter) {
        case 'c':
            add_start_command(sa, value);
            break;
        case 'd':
        case 'i':
            break;
        case 's': {
            // A second "-s" is refused; the script is opened for reading in binary, and a failed
            // typeahead_save also exits with status 2.
            if (input_state.script_files[0]) script_again(option_arg, value);
            FILE* f = (FILE*)dos_fopen(value, "rb");
            if (!f) {
                fprintf(stderr, "Cannot open \"%s\" for reading\n", value);
                exit(2);
            }
            input_state.script_files[0] = f;
            if (typeahead_save() == FAIL) exit(2);
            break;
        }
        case 't':
            sa->tag_name = value;
            break;
        case 'T':
            // "-T gui" and "-T builtin_gui" start the GUI instead of naming a terminal.
            if (strcmp(value, "builtin_gui") == 0 || strcmp(value, "gui") == 0) main_modes.gui_starting = TRUE;
            else sa->terminal_name = value;
            break;
        case 'u':
            sa->kezrc_file = value;
            break;
        case 'U':
            main_modes.gkezrc_file = value;
            break;
        case 'w':
        case 'W': {
            if (input_state.script_out) script_again(option_arg, value);
            // "-w" appends and "-W" truncates; both fill script_out, so only one of the two may be
            // given.
            FILE* f = (FILE*)dos_fopen(value, letter == 'w' ? "ab" : "wb");
            if (!f) {
                fprintf(stderr, "cannot open \"%s\" for output\n", value);
                exit(2);
            }
            // Each key is written as it is typed, so that a failing write
            // is seen (and reported) at once, not when the editor ends.
            setvbuf(f, nullptr, _IONBF, 0);
            input_state.script_out = f;
            break;
        }
    }
}

// Handles "--help", "--version", "--" and other long forms.
static void long_option(StartupArgs* sa, const char* arg) {
    // "--help" and "--version" never return. "--" alone ends the options; any other long form such
    // as "--foo" is error 0.
    const char* rest = arg + 2;
    if (strcmp(rest, "help") == 0) main_usage();
    if (strcmp(rest, "version") == 0) {
        opt_set_by_name("columns", 80, nullptr);
        version_list();
        exit(1);
    }
    if (*rest) main_arg_error(0, arg);
    sa->end_of_options = TRUE;
}

// "-" alone: in Ex mode silent batch use, else the text to edit is read
// from the standard input.
static void lone_dash(StartupArgs* sa, const char* arg) {
    // Depends on the mode set so far: "-e -" gives silent batch use, "- -e" reads standard input.
    // A second "-", or one after a file name or "-t", is error 1.
    if (main_modes.ex_mode_on) {
        main_modes.silent_batch = TRUE;
    } else {
        if (sa->initial_edit != INITIAL_NONE) main_arg_error(1, arg);
        sa->initial_edit = INITIAL_STDIN;
    }
}

// One option letter of a "-" argument, at arg[*idx - 1]; a number after it
// is taken from arg at *idx. Returns TRUE when the letter takes the next
// argument; sets `*finished` when it took the rest of this one.
static int option_letter(StartupArgs* sa, char* arg, int* idx, int letter, int* finished) {
    // Letters that exit (F, H, h) never fall through to the next case. "-o" with no number gives
    // 0, which the start later reads as one window per file; "-V" alone sets verbose 10, "-V3"
    // sets 3. "-tfoo" takes the rest as the tag, "-t foo" the next argument. A digit after "w"
    // ends this argument, and the digits are not used.
    int takes_argument = FALSE;
    switch (letter) {
        case 'b': sa->binary_mode = TRUE; break;
        case 'C': opt_change_compatible(TRUE); break;
        case 'N': opt_change_compatible(FALSE); break;
        case 'e': main_modes.ex_mode_on = TRUE; break;
        case 'v':
            main_modes.ex_mode_on = FALSE;
            main_modes.gui_starting = FALSE;
            break;
        case 'f': gui.fork_flag = FALSE; break;
        case 'g': main_modes.gui_starting = TRUE; break;
        case 'F':
            fputs("Farsi cannot be used: Not enabled at compile time\n", stderr);
            exit(2);
        case 'H':
            fputs("Hebrew cannot be used: Not enabled at compile time\n", stderr);
            exit(2);
        case 'h': main_usage();
        case 'l': break;
        case 'm': opt_set_by_name("write", 0, nullptr); break;
        case 'n': sa->no_swap = TRUE; break;
        case 'o': {
            // The layout opens no more windows than fit.
            int n = main_number_arg(arg, idx, 0);
            // The window count is 16 bits: "-o40000" gives 32767.
            sa->windows_wanted = (int16_t)(n > INT16_MAX ? INT16_MAX : n);
            break;
        }
        case 'R':
            main_modes.readonly_mode = TRUE;
            cur_buffer->p_readonly = TRUE;
            opt_set_by_name("updatecount", 10000, nullptr);
            break;
        case 'r':
        case 'L': main_modes.recovery_mode = TRUE; break;
        case 's':
            if (main_modes.ex_mode_on) main_modes.silent_batch = TRUE;
            else takes_argument = TRUE;
            break;
        case 't':
            if (sa->initial_edit != INITIAL_NONE) main_arg_error(1, arg);
            sa->initial_edit = INITIAL_TAG;
            if (arg[*idx]) {
                sa->tag_name = arg + *idx;
                *finished = TRUE;
            } else {
                takes_argument = TRUE;
            }
            break;
        case 'V': opt_set_by_name("verbose", main_number_arg(arg, idx, 10), nullptr); break;
        case 'w':
            if (is_digit((uint8_t)arg[*idx])) *finished = TRUE;
            else takes_argument = TRUE;
            break;
        case 'Z': main_modes.restricted_mode = TRUE; break;
        case 'T':
        case 'U':
        case 'W':
        case 'c':
        case 'd':
        case 'i':
        case 'u': takes_argument = TRUE; break;
        // main_arg_error exits, so an unknown letter never reaches the return.
        default: main_arg_error(0, arg);
    }
    return takes_argument;
}

// The option letters of one "-" argument, argv[*i]; a letter that takes an
// argument takes the next one, and *i moves past it.
static void option_letters(StartupArgs* sa, int argc, char** argv, int* i) {
    // Letters combine, so "-bR" sets both. A letter that takes an argument must be the last of its
    // argument ("-ub x" is error 3), and an argument must follow it (error 2); after it the loop
    // stops.
    char* arg = argv[*i];
    int idx = 1;
    int finished = FALSE;
    while (!finished && arg[idx]) {
        int letter = (uint8_t)arg[idx++];
        if (option_letter(sa, arg, &idx, letter, &finished)) {
            if (arg[idx]) main_arg_error(3, arg);
            if (*i + 1 >= argc) main_arg_error(2, arg);
            ++*i;
            use_option_argument(sa, letter, arg, argv[*i]);
            finished = TRUE;
        }
    }
}

// After "--" every argument is a file name, even "-x" or "+x". "+" alone becomes the command "$"
// and "+42" the command "42". i may move inside option_letters when a letter takes the next
// argument.
void main_parse_args(int argc, char** argv, StartupArgs* sa) {
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (arg[0] == '+' && !sa->end_of_options) add_start_command(sa, arg[1] ? arg + 1 : (char*)"$");
        else if (arg[0] != '-' || sa->end_of_options) add_file_argument(sa, arg);
        else if (arg[1] == 0) lone_dash(sa, arg);
        else if (arg[1] == '-') long_option(sa, arg);
        else option_letters(sa, argc, argv, &i);
    }
}

void main_after_parse(StartupArgs* sa) {
    main_modes.gui_starting = TRUE;
    // The names are host paths as the shell gave them, patterns, variables
    // and backslashes already dealt with: they are not expanded again (a
    // file may be called "$HOME.txt" or "back\slash.txt").
    sa->first_file = arglist_state.arg_count > 0 ? arglist_state.arg_list[0] : nullptr;
    // Only with more than one name, e.g. "3 files to edit".
    if (arglist_state.arg_count > 1) {
        printf("%d files to edit\n", arglist_state.arg_count);
        fflush(stdout);
    }
}
