// Operating-system services: file names, directories, wildcards, the
// environment and the end of the process.
#pragma once

#include "core/types.h"

// Options of os_run_command and os_system.
#define OS_SHELL_COOKED 4
#define OS_SHELL_MINIMISED 8
#define OS_SHELL_SILENT 16


// ---- What the services need of the editor above them ----
// The services call nothing of the editor directly: they report through
// core/report.h and go through these, which the GUI core defines
// (gui/gui_os.cpp).
struct OsEditorCalls {
    void (*start)();                           // the editor's part of os_init
    void (*terminal_cooked)(int cooked);       // the terminal as a command wants it, or raw
    void (*add_input)(const char* bytes, int len);  // typed ahead for the key reader
    void (*wait_input)(long ms);               // a wait a typed key ends
    void (*wait_time)(long ms);                // a wait keys do not end
    int (*suspend)();                          // os_suspend
    void (*before_exit)();                     // stores, GUI and output ended
};
extern const OsEditorCalls os_editor;

void os_init();
// Fills upper_table and lower_table (util/chars.h) from the system's case
// conversion of the Windows character set.
void os_init_case_tables();
// Runs a command through 'shell' and 'shellcmdflag' (null: the shell itself;
// "start " first: not waited for); the program's exit status.
int os_run_command(const char* cmd, int options);
int os_system(const char* cmd, int options);
// FAIL when the process cannot be suspended (no job control).
int os_suspend();
// When set, called first by os_exit with the exit status; it does not
// return (the fuzz targets end the run there and keep the editor).
extern void (*os_exit_hook)(int status);
[[noreturn]] void os_exit(int status);
int os_absolute_name(const char* name, char* buf, int len, int force);
int os_is_absolute(const char* name);
int os_current_dir(char* buf, int len);
int os_chdir(const char* name);
int os_is_dir(const char* name);
int os_get_attributes(const char* name);
int os_set_attributes(const char* name, int perm);
int os_remove(const char* name);
int os_rename(const char* from, const char* to);
// The system's error of the last call that failed, to be taken at once, and
// a text of `size` bytes with its reason added after ": " ("Can't open file
// x: Permission denied"), as Linux gives it; nothing added for 0.
int os_last_error();
void os_add_reason(char* text, int size, int error);
int os_has_wildcard(const char* name);
// Expands a pattern, appending owned names to *list (grown as needed, *count
// entries used, *room allocated); returns the number of names added.
int os_expand_wildcards(const char* path, int flags, char*** list, int* count, int* room);
const char* os_getenv(const char* name);
int os_program_path(char* buf, int len);
// Error text written before the screen exists is collected, then shown
// (when it holds more than blanks) and discarded.
void os_errmsg_collect(const char* text);
void os_errmsg_show();
// Words to be read after the editor ends (why it ended): where the
// window's picture goes with the editor they are kept, and written when
// the window is gone (on a terminal, to its normal screen).
void os_after_exit(const char* text);
// Bytes of free memory (the system's free-space query).
uint32_t os_free_memory();
// Changing the screen mode is not supported: the error, FAIL.
int os_screen_mode(const char* mode);
// Waiting, polling for an interrupt and the window size: in the GUI they go
// through the window's message loop; outside it they do nothing.
void os_delay(long ms);
void os_poll_interrupt();
// OK: the size is known.
int os_query_window_size();
// The host's name, the name of the user running the editor (at most 39
// characters, empty when unknown) and the id of the running task.
void os_host_name(char* buf, int len);
void os_user_name(char* buf);
int32_t os_process_id();
// Waits ms milliseconds; in the GUI a wait for input with that time limit.
void os_delay(long ms);
// Waits ms milliseconds however much is typed meanwhile (":sleep"); the
// keys are read afterwards.
void os_sleep(long ms);
