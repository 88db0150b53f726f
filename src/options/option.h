// The option table, ":set" and the side effects of options.
#pragma once

#include <cstdio>

#include "options/option_vars.h"
#include "util/types.h"

struct Buffer;

#define OPT_BOOL 0x0001
#define OPT_NUMBER 0x0002
#define OPT_STRING 0x0004
#define OPT_ALLOCED 0x0008
#define OPT_EXPAND 0x0010
#define OPT_INDIRECT 0x0020
#define OPT_NO_DEFAULT 0x0040
#define OPT_DEF_ALLOCED 0x0080
#define OPT_WAS_SET 0x0100
#define OPT_NO_MKRC 0x0200
#define OPT_ULO_DEF 0x0400
#define OPT_KEZ 0x0800
#define OPT_REDRAW_STATUS 0x1000
#define OPT_REDRAW_BUFWIN 0x2000
#define OPT_REDRAW_ALL 0x4000
#define OPT_REDRAW_CLEAR 0x7000
#define OPT_COMMA 0x8000

#define COPY_ON_ENTER 1
#define COPY_ALWAYS 2
#define COPY_SKIP_HELP 4

int opt_find(const char* name);
void* opt_value_loc(int index);
int opt_set_command(char* arg, int from_modeline);
const char* opt_set_bool(int index, int value);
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
int opt_shortmess_has(int flag);
int opt_can_backspace(int what);
void opt_copy_buffer_options(Buffer* buf, Buffer* from, int flags);
void opt_init_startup();
void opt_init_after_screen();
void opt_init_after_gui();
void opt_compatible_changed();
void opt_startup_file_found();
void opt_term_defaults_from_current();
// Switch 'compatible' on or off as the -C and -N arguments and the "ex"
// program name do: the option counts as explicitly set.
void opt_change_compatible(int on);
