// Startup: the command line and the startup sequence.
#pragma once

#include "core/types.h"

enum InitialEdit { INITIAL_NONE, INITIAL_FILES, INITIAL_STDIN, INITIAL_TAG };

#define MAX_START_COMMANDS 10

struct StartupArgs {
    int16_t initial_edit;          // InitialEdit
    char* first_file;
    char* start_commands[MAX_START_COMMANDS];
    int16_t start_command_count;
    char* tag_name;
    char* terminal_name;
    char* kezrc_file;
    int16_t windows_wanted;
    int16_t no_swap;
    int16_t binary_mode;
    int16_t end_of_options;
    int16_t full_screen_wanted;
    int16_t stdout_is_terminal;
};

[[noreturn]] void main_startup(int argc, char** argv);
// Everything main_startup does before the main loop: the editor started,
// its files loaded and the start commands run (the fuzz targets start the
// editor this way and then feed it their input).
void main_startup_prepare(int argc, char** argv);
// Starts the session again after `core_reset`, as a start on file_name
// would after its once-only set-up (what the process set up once, the
// screen, the GUI and the shared buffers, stays): the first window and
// buffer, the option values taken from the environment and the screen, the
// default mappings and highlight groups, the file read into the window and
// the screen drawn whole at the next update. No startup file is read.
void main_restart(const char* file_name);
void main_parse_args(int argc, char** argv, StartupArgs* sa);
// Examines the editor's own name (argv[0]).
void main_program_name(const char* argv0);
[[noreturn]] void main_usage();
[[noreturn]] void main_arg_error(int kind, const char* arg);
int main_number_arg(const char* text, int* index, int def);
int main_source_env(const char* name, int is_kezrc);
// Expands the argument list and applies the rules that follow parsing.
void main_after_parse(StartupArgs* sa);
void main_read_startup_files(StartupArgs* sa);
