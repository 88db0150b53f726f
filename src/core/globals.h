// Global modes and shared buffers set up at startup, the flags the main loop
// reads, and the command file being sourced with the secure state.
#pragma once

#include "core/types.h"

#define STARTUP_NO_BUFFERS 1

// The version number ("5.6"): the version report shows it and the header of
// every swap file records it.
extern const char* const version_short;

// How this run was started, from its program name and arguments, and how
// far the start has come.
struct MainModes {
    int16_t restricted_mode;      // no shell commands or filters (started as "rkez")
    int16_t readonly_mode;        // new buffers get 'readonly' ("-R", "view")
    int16_t ex_mode_on;           // Ex mode: commands are read as lines ("-e", "ex")
    int16_t silent_batch;         // Ex mode with "-s": no prompts, leaving at the end of input
    int16_t recovery_mode;        // "-r" or "-L": recover instead of editing
    int16_t gui_starting;         // the GUI is to be started ("-g", "gkez")
    int16_t startup_phase;        // STARTUP_NO_BUFFERS while the first buffers are not loaded
    int16_t redraw_blocked;       // the screen is not drawn yet (the start is not done)
    char* gkezrc_file;            // "-U": the GUI startup file, "NONE", or null; not owned
};

extern MainModes main_modes;

// The process's shared buffers and the names found at the start. They are
// set up once and stay through `core_reset`.
extern char* io_buffer;      // IO_BUFFER_SIZE bytes, for messages and commands
extern char* name_buffer;    // NAME_BUFFER_SIZE bytes, for file names
extern char* home_dir;
extern char* program_path;

// Flags the main loop reads and resets, and the interrupt flag.
struct MainFlags {
    int16_t timestamps_check_due;   // check the files' times for outside changes
    int16_t start_insert_pending;   // start Insert mode at the next step
    int16_t file_info_due;          // give the file's information message
    int16_t global_running;         // a ":global" runs its commands
    int16_t skip_next_redraw;       // the next step does not update the screen
    int16_t redraw_requested;       // the screen is to be drawn again
    int16_t pointer_to_cursor_due;  // the current window changed (cleared by each step; read by nothing)
    int16_t app_is_exiting;         // the orderly exit runs
    int16_t interrupt_pending;      // an interrupt (CTRL-C) was seen: long work stops at its next check
};

extern MainFlags main_flags;

// The command file (or other source) whose commands are executing and the
// secure state they run under.
struct SourceState {
    // The source's name and the number of its last line handed out; the
    // name is null outside command files. Error messages name them,
    // "<sfile>" expands to the name.
    const char* source_name;
    int32_t source_line;
    // 0: commands run freely; 1: they come from a startup file in the
    // current directory or from a tag's search command, and those that run
    // programs or write files are refused; 2: as 1, and a command was
    // refused or echoed since (whoever set the state then asks for a
    // hit-return prompt).
    int16_t secure_state;
    int16_t source_depth;         // source_file calls under way
};

extern SourceState source_state;
