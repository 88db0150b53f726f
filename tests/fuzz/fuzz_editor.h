// The editor started once inside a fuzz target's own folder, and fed the
// target's input: typed keys, Ex command lines, files.
//
// Everything the editor may change lies in the sandbox folder (the platform
// layer refuses to write elsewhere and to start programs), the editor runs
// as "rkez" would (no shell commands), and a run's keys are typed through
// the GUI input hooks. When the keys run out, <Esc> and CTRL-\ CTRL-N (and
// in Ex mode ":visual") are typed until the editor is back in Normal mode;
// a run that never gets back, or that runs on without reading keys, is a
// hang and aborts the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the editor (once per process, at the first input, after the fuzzer
// has read its corpus) on a small file in the sandbox.
void fuzz_start();

// Starts a run that calls the editor's functions directly: no keys typed,
// a prompt they give answered as at the end of a run.
void fuzz_begin();

// Puts the editor back in its starting state: one window on the starting
// file, default options, no mappings, abbreviations or registers, the
// sandbox holding only that file.
void fuzz_reset();

// Types `keys` into the editor and runs the main loop until they are used
// up and the editor is back in Normal mode.
void fuzz_type(const char* keys, size_t len);

// Runs Ex command lines (separated by newlines) as a command file would.
void fuzz_ex(const std::string& lines);

// Writes a file into the sandbox.
void fuzz_write_file(const char* name, const uint8_t* data, size_t len);

// A command of the run would have ended the editor (the run stopped there).
bool fuzz_exited();

// Reads a file of the sandbox whole (empty when missing).
std::string fuzz_read_file(const char* name);
