// The editor's global state back to where a start begins.
#pragma once

// Resets every subsystem's global state in a fixed order: the windows and
// buffers are freed first (they read the options while they go), then the
// argument list, the messages, the terminal-code store, the options (global
// values and defaults), the highlight groups, the modes the start set
// (`main_modes`) and last what `core_reset_session` resets.
// What the process set up once (the screen, the GUI, the shared buffers)
// stays. After it there is no window: a test makes its own, a running
// editor starts its session again with `main_restart`.
void core_reset();

// The part of the reset a running editor can take without a new start: the
// key reader with its chains and scripts, the mappings and abbreviations,
// the registers, Insert mode's remembered text, the pattern matcher's
// remembered replacement, the last search patterns, the histories, the last
// command line and the line-range commands' remembered texts, the mouse,
// the help window's saved options, the undo flags, the file marks, the tag
// matches, Normal and Visual mode, the main loop's flags and the command
// file being sourced. The windows, the screen and the options stay as they
// are.
void core_reset_session();
