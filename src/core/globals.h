// Global modes and shared buffers set up at startup, the flags the main loop
// reads, and the command file being sourced with the secure state.
#pragma once

#include "core/types.h"

#define STARTUP_NO_BUFFERS 1

// The version number ("5.6"): the version report shows it and the header of
// every swap file records it.
extern const char* const version_short;

extern int16_t restricted_mode;
extern int16_t readonly_mode;
extern int16_t ex_mode_on;
extern int16_t silent_batch;
extern int16_t recovery_mode;
extern int16_t gui_starting;
extern int16_t startup_phase;
extern int16_t redraw_blocked;

extern char* io_buffer;      // IO_BUFFER_SIZE bytes, for messages and commands
extern char* name_buffer;    // NAME_BUFFER_SIZE bytes, for file names
extern char* home_dir;
extern char* program_path;

// Flags read and reset by the main loop.
extern int16_t timestamps_check_due;
extern int16_t start_insert_pending;
extern int16_t file_info_due;
extern int16_t global_running;
extern int16_t skip_next_redraw;
extern int16_t redraw_requested;
extern int16_t pointer_to_cursor_due;
extern int16_t app_is_exiting;

// An interrupt (CTRL-C) was seen: long work stops at its next check.
extern int16_t interrupt_pending;

// The command file (or other source) whose commands are executing and the
// number of its last line handed out; the name is null outside command
// files. Error messages name them, "<sfile>" expands to the name.
extern const char* source_name;
extern int32_t source_line;
// 0: commands run freely; 1: they come from a startup file in the current
// directory or from a tag's search command, and those that run programs or
// write files are refused; 2: as 1, and a command was refused or echoed since
// (whoever set the state then asks for a hit-return prompt).
extern int16_t secure_state;
