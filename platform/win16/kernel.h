// KERNEL services of Windows 3.1 as the editor uses them, on the host.
#pragma once

#include <cstdint>

#include "platform/win16/w16types.h"

// Bytes of free global memory: what the host can still give the process.
// The flags are accepted and ignored (there is only one kind of memory).
uint32_t GetFreeSpace(uint16_t flags);

// Replaces the free-memory query, so that tests can simulate a machine with
// almost no free memory; null restores the real query.  Either way a value
// remembered from an earlier real query is dropped.
void kernel_set_free_space_hook(uint32_t (*hook)(void));

// ---- Global memory (the clipboard's blocks) ----
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Null for a null or freed handle.
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL mem);
// Null when freed.
HGLOBAL GlobalFree(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);

// ---- Tasks and the program loader ----
// The host's process id.
HTASK GetCurrentTask();
// The full name of the program file of a module (any instance: the
// program itself), as a host path; gives its length, 0 when it is not known.
int GetModuleFileName(HINSTANCE instance, LPSTR name, int size);
UINT SetErrorMode(UINT mode);

// Starts a program: the first word of the command line names it (a path or
// a program on the PATH), the rest are its arguments. A shell (the one named
// by SHELL, or sh, bash and the like by their names) followed by its command
// flag ("-c", "-ic", ...) gets the rest of the line as one argument, the
// command, untouched; the DOS shell's names ("command.com", "cmd.exe") with
// "/c" run the host's /bin/sh. The program inherits standard output and
// error. Gives the
// task's instance, or a value below 32 when the program cannot be started
// (2: not found, 11: not a program, 0: no memory or no process).
HINSTANCE WinExec(LPCSTR command_line, UINT show);
// 1 while the program started by WinExec runs, 0 once it has ended. The end
// of a started program wakes a waiting GetMessage with WM_NULL.
int GetModuleUsage(HINSTANCE instance);
// The layer's addition: the exit status of an ended program (128 + the
// signal number when a signal ended it), -1 while it still runs or for an
// unknown instance. Forgets the task.
int32_t kernel_task_exit_status(HINSTANCE instance);
// The layer's addition: the output of the DOS-shell commands started while
// this is set stays in view after they end, until the next key is read (a
// terminal keeps showing it instead of the editor's window).
void kernel_keep_command_output(BOOL keep);
// Reaps ended programs (also those never waited for); called by the message
// loop. TRUE when one ended.
BOOL kernel_reap_tasks();
