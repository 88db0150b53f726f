// The option table, ":set" and the side effects of options.
#pragma once

#include <cstdio>

#include "core/option_vars.h"
#include "core/types.h"

struct Buffer;

// Flags of a table entry: what the option is and how it behaves.
#define OPT_BOOL 0x0001
#define OPT_NUMBER 0x0002
#define OPT_STRING 0x0004
#define OPT_EXPAND 0x0010
#define OPT_INDIRECT 0x0020
#define OPT_NO_DEFAULT 0x0040
#define OPT_NO_MKRC 0x0200
#define OPT_ULO_DEF 0x0400
#define OPT_KEZ 0x0800
#define OPT_REDRAW_STATUS 0x1000
#define OPT_REDRAW_BUFWIN 0x2000
#define OPT_REDRAW_ALL 0x4000
#define OPT_REDRAW_CLEAR 0x7000
#define OPT_COMMA 0x8000
// Names a program the editor runs or a place where it reads or writes its
// own files: a modeline, a tag's command or a startup file read under
// 'secure' may not set it.
#define OPT_SECURE 0x10000
// A modeline may not set it (it decides what later files may do).
#define OPT_NOT_IN_MODELINE 0x20000

// Flags of an option's run-time state (option_state), apart from the table.
#define OPT_ALLOCED 0x0008       // the value is an owned string
#define OPT_DEF_ALLOCED 0x0080   // the start default is an owned string
#define OPT_WAS_SET 0x0100       // set by the user since the start
#define OPT_DEF_REPLACED 0x40000 // the start default stands for defaults[0]

#define COPY_ON_ENTER 1
#define COPY_ALWAYS 2
#define COPY_SKIP_HELP 4

// The limits of a number option, applied after every change of a number:
// a value below `min` (when `has_min`) is an error ("Argument must be
// positive") and becomes `below_min`; a value above `max` (when not 0)
// becomes `max` without a message.
struct NumberLimit {
    int16_t has_min;
    int32_t min;
    int32_t below_min;
    int32_t max;
};

// One option definition. `value_loc` is the address of a global variable,
// or with OPT_INDIRECT a small index naming a field of the current buffer or
// window, or null for an option that has no value in this edition.
// `defaults[0]` is the Ulo default, `defaults[1]` the Kez default; booleans and
// numbers are stored in the pointer as integers (see opt_default_number).
struct OptionDef {
    const char* full_name;
    const char* short_name;
    uint32_t flags;
    void* value_loc;
    char* defaults[2];
    NumberLimit limit = {};
};

// The table, ordered by name with the terminal codes ("t_" names) at the
// end, terminated by an entry whose full name is null. It never changes.
extern const OptionDef option_table[];
extern const int option_count;

// What the editor learns of an option while it runs, one entry for each of
// the table's: the OPT_ALLOCED, OPT_DEF_ALLOCED, OPT_WAS_SET and
// OPT_DEF_REPLACED flags, and the default the start gave the option (an
// expanded file name, the user's shell, a terminal code, the half screen of
// 'scroll'), which stands for defaults[0] while OPT_DEF_REPLACED is set.
struct OptionState {
    uint32_t flags;
    char* start_default;
};
extern OptionState option_state[];

// Set by the tag jump while it edits a file in a window it split from a help
// buffer, so that the new buffer keeps the help buffer's 'iskeyword' and
// 'tabstop'.
extern int16_t keep_help_options;

int opt_find(const char* name);
// The default of the option `name` as 'compatible' chooses it; null: no
// such option or no default.
const char* opt_default_of(const char* name);
// The value of the terminal-code option `name` ("t_XX"); null: none.
const char* opt_term_code_value(const char* name);
void* opt_value_loc(int index);
int opt_set_command(char* arg, int from_modeline);
const char* opt_set_bool(int index, int value);
// The checks and side effects of setting a number or string option; null or
// the error message, which may be formatted into `error_buffer` (the
// caller's, at least 80 bytes).
const char* opt_set_number(int index, char* error_buffer, int32_t value, void* location);
const char* opt_check_string(int index, char* new_value_owned, char* error_buffer,
                             char* old_value, void* location);
void opt_set_by_name(const char* name, int32_t number, const char* string);
void opt_set_string_direct(int index, const char* name, const char* value, int free_old);
void opt_set_default(int index, int free_old);
void opt_set_all_defaults(int include_no_default);
int opt_was_set(const char* name);
void opt_show(int kind);
void opt_show_one(int index);
char* opt_value_string(int index);
int opt_write_all(FILE* file);
int opt_can_backspace(int what);
void opt_copy_buffer_options(Buffer* buf, Buffer* from, int flags);
void opt_init_startup();
// The options' reset (the unit tests start from it): every global option
// back to the default its table entry was built with, owned values freed,
// no option marked as set, defaults replaced at startup given back.
void opt_reset_all();
void opt_init_after_screen();
void opt_init_after_gui();
void opt_compatible_changed();
void opt_startup_file_found();
void opt_term_defaults_from_current();
// Switch 'compatible' on or off as the -C and -N arguments and the "ex"
// program name do: the option counts as explicitly set.
void opt_change_compatible(int on);

// Free the string values of a buffer's local options (when the buffer record
// is freed) and set them to null.
void opt_free_buffer_options(Buffer* buf);

// The default in effect for an option: defaults[0] (or the start default
// that replaced it) with OPT_ULO_DEF or while 'compatible' is set, else
// defaults[1].
char* opt_default_value(int index);
int32_t opt_default_number(int index);

// One item of a ":set" argument. *arg points at the item; on return it points
// at the place parsing reached. `shown` is a flag kept over the items of one
// command (the first item shown starts a new listing). Returns null or the
// error message (which may be formatted into `error_buffer`, at least 80
// bytes). opt_set_command reports the message as opt_set_error_text formats
// it and stops.
const char* opt_set_item(char** arg, int from_modeline, int* shown, char* error_buffer);
// Format the error line of a failed ":set" item: the message, ": " and the
// text from `start` up to `end` in printable form.
void opt_set_error_text(char* out, int out_size, const char* message, const char* start,
                        const char* end);

// The rows of an option listing (`kind` as for opt_show) laid out for a
// screen `columns` wide; `emit` is called once per row and may return FALSE
// to stop the listing.
void opt_list_rows(int kind, int columns, int (*emit)(const char* row, void* context),
                   void* context);

// The current buffer's 'iskeyword' (owned, or null) and 'tabstop' just
// before the first help window was opened: a buffer that leaves help gets
// them back.
struct HelpState {
    char* saved_iskeyword;
    int32_t saved_tabstop;
};

extern HelpState help_state;
