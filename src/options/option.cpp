// Placeholder option table: plain values for the options startup reads.
#include "options/option.h"

#include <cstring>

#include "buffers/records.h"
#include "util/chars.h"

// Every lookup by name gives -1 and every index has no value location, so callers see no options
// at all.
int opt_find(const char* name) { return -1; }
void* opt_value_loc(int index) { return nullptr; }
int opt_set_command(char* arg, int from_modeline) { return FAIL; }
const char* opt_set_bool(int index, int value) { return nullptr; }
const char* opt_set_number(int index, char* error_buffer, int32_t value, void* location) { return nullptr; }
const char* opt_check_string(int index, char* new_value_owned, char* error_buffer,
                             char* old_value, void* location) { return nullptr; }
// Only these five names are recognised, by exact match; other names and the `string` argument are
// ignored, and numbers are stored without limit checks.
void opt_set_by_name(const char* name, int32_t number, const char* string) {
    if (!strcmp(name, "verbose")) p_verbose = number;
    else if (!strcmp(name, "updatecount")) p_updatecount = number;
    else if (!strcmp(name, "write")) p_write = (int16_t)number;
    else if (!strcmp(name, "columns")) p_columns = number;
    else if (!strcmp(name, "lines")) p_lines = number;
}
// These entry points do nothing or return fixed answers: writing reports TRUE, backspacing is
// always allowed, and option-set checks report success.
void opt_set_string_direct(int index, const char* name, const char* value, int free_old) {}
void opt_set_default(int index, int free_old) {}
void opt_set_all_defaults(int include_no_default) {}
int opt_was_set(const char* name) { return FALSE; }
void opt_show(int kind) {}
void opt_show_one(int index) {}
char* opt_value_string(int index) { return nullptr; }
int opt_write_all(FILE* file) { return TRUE; }
int opt_shortmess_has(int flag) { return FALSE; }
int opt_can_backspace(int what) { return TRUE; }
void opt_copy_buffer_options(Buffer* buf, Buffer* from, int flags) {}
// The string options point at literals, so they must not be freed or written through.
void opt_init_startup() {
    p_compatible = 0;
    p_suffixes = (char*)".bak,~,.o,.h,.info,.swp,.obj";
    p_helpfile = (char*)"$KEZRUNTIME\\doc\\help.txt";
    p_isident = (char*)"@,48-57,_,128-167,224-235";
    p_isprint = (char*)"@,~-255";
    p_isfname = (char*)"@,48-57,/,.,-,_,+,,,$,:,@-@,!,\\,~";
    // With no current buffer yet, 'iskeyword' stays unset.
    if (cur_buffer) cur_buffer->p_iskeyword = (char*)"@,48-57,_,128-167,224-235";
    // Runs after all class strings are assigned, so the tables are built from these values.
    classes_build();
    p_updatecount = 200;
    p_write = 1;
    p_columns = 80;
    p_lines = 24;
    p_shell = (char*)"command.com";
    p_shellcmdflag = (char*)"/c";
}
void opt_init_after_screen() {}
void opt_init_after_gui() {}
void opt_compatible_changed() {}
void opt_startup_file_found() {}
void opt_term_defaults_from_current() {}
// Stores `on` as given, not reduced to 0 or 1.
void opt_change_compatible(int on) { p_compatible = (int16_t)on; opt_compatible_changed(); }
