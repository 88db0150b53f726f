// Shared between the files of the option code; not for other subsystems.
#pragma once

#include <cstdint>

#include "display/gui_link.h"
#include "options/option.h"

// Indexes of the local options: the value_loc of an OPT_INDIRECT entry.
enum {
    LOCAL_LIST = 1,
    LOCAL_NUMBER,
    LOCAL_SCROLL,
    LOCAL_WRAP,
    LOCAL_AUTOINDENT,
    LOCAL_BINARY,
    LOCAL_ENDOFLINE,
    LOCAL_EXPANDTAB,
    LOCAL_FILEFORMAT,
    LOCAL_FORMATOPTIONS,
    LOCAL_INFERCASE,
    LOCAL_ISKEYWORD,
    LOCAL_LISP,
    LOCAL_MODELINE,
    LOCAL_MATCHPAIRS,
    LOCAL_MODIFIED,
    LOCAL_NRFORMATS,
    LOCAL_READONLY,
    LOCAL_SOFTTABSTOP,
    LOCAL_SWAPFILE,
    LOCAL_SHIFTWIDTH,
    LOCAL_TABSTOP,
    LOCAL_TEXTWIDTH,
    LOCAL_TEXTMODE,
    LOCAL_WRAPMARGIN,
};

#define OPT_LOCAL_INDEX(def) ((int)(intptr_t)(def).value_loc)

// Where the value of an option lives: null when it has none.
inline int opt_has_value(int index) { return option_table[index].value_loc != nullptr; }
inline int opt_is_term_code(int index) {
    const char* n = option_table[index].full_name;
    return n[0] == 't' && n[1] == '_';
}

// The GUI is running.
inline int opt_gui_running() { return gui.running; }

// The empty string left in place of a value that could not be allocated;
// never freed.
extern char opt_empty_string[1];
// Free a string value of option `index` when it is owned.
void opt_free_value(int index, char* value);

// Store an owned copy of `value` as the string value at `loc` of option
// `index`, freeing the old value when it was owned. An allocation failure
// leaves opt_empty_string.
void opt_store_string(int index, char** loc, const char* value);
// An owned string value is freed when replaced: always for local options
// (buffer fields own their strings), otherwise when OPT_ALLOCED is set.
int opt_value_owned(int index);
// Note that the value of option `index` is now owned.
void opt_mark_owned(int index);

// Whether the current value differs from the default in effect.
int opt_differs_from_default(int index);
// The value of boolean option `index` as the user sees it: 'modified' is on
// also when only the buffer's 'fileformat' changed.
int opt_bool_value(int index);

// Request the redraw that the flags of an option ask for after a change.
void opt_redraw_for(int flags);
// Mark an option set, recompute the info column and redraw.
void opt_after_change(int index);

// Parse 'listchars' into the lcs_ globals and 'wildmode' into
// wildmode_flags; FAIL (nothing stored) for a bad value.
int opt_parse_listchars(const char* value);
int opt_parse_wildmode(const char* value);
// The text is read as the 'encoding' value says ("utf-8", else latin1),
// and the hosts are told.
void opt_apply_encoding(const char* value);
