// Option defaults: setting them, choosing between the Ulo and the Kez
// defaults ('compatible'), initialisation at startup, and the copying of
// buffer-local options between buffers.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/records.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "options/option_internal.h"
#include "os/env.h"
#include "os/os_services.h"
#include "util/chars.h"
#include "util/memory.h"

#define EXPAND_BUFFER_SIZE 256

HelpState help_state;

void opt_set_default(int index, int free_old) {
    void* loc = opt_value_loc(index);
    if (!loc) return;
    uint32_t flags = option_table[index].flags;
    char* dflt = opt_default_value(index);
    if (flags & OPT_STRING) {
        char** varp = (char**)loc;
        if (!free_old) *varp = nullptr;
        opt_store_string(index, varp, dflt ? dflt : "");
    } else if (flags & OPT_BOOL) {
        *(int16_t*)loc = (int16_t)(intptr_t)dflt;
    } else {
        *(int32_t*)loc = (int32_t)(intptr_t)dflt;
    }
}

// Values derived from option strings follow their options.
static void refresh_derived() {
    if (opt_parse_listchars(p_listchars) == FAIL) opt_parse_listchars("");
    if (opt_parse_wildmode(p_wildmode) == FAIL) opt_parse_wildmode("");
    classes_build();
    opt_apply_encoding(p_encoding);
}

void opt_set_all_defaults(int include_no_default) {
    for (int i = 0; i < option_count; ++i)
        if (include_no_default || !(option_table[i].flags & OPT_NO_DEFAULT)) opt_set_default(i, TRUE);
    refresh_derived();
}

// A string value never stays null: the empty string takes its place.
static void make_non_null(char** field) {
    if (*field) return;
    *field = text_save("");
    if (!*field) *field = opt_empty_string;
}

static void check_buffer_strings(Buffer* buf) {
    make_non_null(&buf->p_fileformat);
    make_non_null(&buf->p_formatoptions);
    make_non_null(&buf->p_iskeyword);
    make_non_null(&buf->p_nrformats);
    make_non_null(&buf->p_matchpairs);
}

// The start default of an option (standing for defaults[0]): `value`,
// owned when `owned`, in place of an earlier one.
static void set_start_default(int index, char* value, int owned) {
    OptionState& state = option_state[index];
    if (state.flags & OPT_DEF_ALLOCED) mem_free(state.start_default);
    state.start_default = value;
    state.flags |= OPT_DEF_REPLACED;
    if (owned) state.flags |= OPT_DEF_ALLOCED;
    else state.flags &= ~(uint32_t)OPT_DEF_ALLOCED;
}

// The default the start found: defaults[0] or what replaced it.
static const char* start_default(int index) {
    const OptionState& state = option_state[index];
    return (state.flags & OPT_DEF_REPLACED) ? state.start_default : option_table[index].defaults[0];
}

// The locale names UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is
// set (not empty) has "utf-8" or "utf8" in its name, in any case.
static int locale_is_utf8() {
    static const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* name : names) {
        const char* value = os_getenv(name);
        if (!value || !*value) continue;
        for (const char* p = value; *p; ++p)
            if (!strncasecmp(p, "utf-8", 5) || !strncasecmp(p, "utf8", 4)) return TRUE;
        return FALSE;
    }
    return FALSE;
}

// Terminals known to have a dark background.
static int term_is_dark(const char* term) { return term && !strcmp(term, "linux"); }

void opt_init_startup() {
    p_compatible = 1;
    for (int i = 0; i < option_count; ++i) option_state[i].flags &= ~(uint32_t)OPT_WAS_SET;

    // The user's shell from the environment (the table's /bin/sh otherwise).
    const char* shell = os_getenv("SHELL");
    if (shell && *shell) {
        char* copy = text_save(shell);
        if (copy) set_start_default(opt_find("shell"), copy, TRUE);
    }
    // 'encoding' follows the locale the user runs in.
    if (char* copy = text_save(locale_is_utf8() ? "utf-8" : "latin1")) set_start_default(opt_find("encoding"), copy, TRUE);
    // 'maxmemtot' and 'maxmem' take their defaults from the table, so the
    // free global memory is not asked for here.

    opt_set_all_defaults(TRUE);
    if (term_is_dark(p_term)) opt_set_string_direct(-1, "background", "dark", TRUE);

    if (cur_buffer) {
        cur_buffer->options_initialised = TRUE;
        check_buffer_strings(cur_buffer);
    }
    for (int i = 0; i < option_count; ++i)
        if (option_table[i].flags & OPT_STRING)
            if (char** loc = (char**)opt_value_loc(i); loc && !*loc) opt_store_string(i, loc, "");
    classes_build();

    // Environment variables and "~" in the defaults of file-name options.
    // These options all use the Ulo default.
    for (int i = 0; i < option_count; ++i) {
        const char* dflt = start_default(i);
        char** loc = (char**)opt_value_loc(i);
        if (!loc || !(option_table[i].flags & OPT_EXPAND) || !dflt) continue;
        char expanded[EXPAND_BUFFER_SIZE];
        env_expand(dflt, expanded, EXPAND_BUFFER_SIZE);
        if (!strcmp(expanded, dflt)) continue;
        char* copy = text_save(expanded);
        if (!copy) continue;
        int value_is_default = *loc && !strcmp(*loc, dflt);
        set_start_default(i, copy, TRUE);
        if (value_is_default) opt_store_string(i, loc, copy);
    }

    if (cur_buffer)
        cur_buffer->start_fileformat =
            (int16_t)(uint8_t)(cur_buffer->p_fileformat ? cur_buffer->p_fileformat[0] : 0);
    refresh_derived();
}

void opt_init_after_screen() {
    int index = opt_find("scroll");
    int32_t half = scr_grid.rows / 2 > 0 ? scr_grid.rows / 2 : 1;
    // The option takes its Ulo default in both modes.
    set_start_default(index, (char*)(intptr_t)half, FALSE);
    if (cur_window) cur_window->p_scroll = half;
    mp_state.info_column = scr_grid.columns;
    if (!opt_was_set("background") && p_term && !strcmp(p_term, "linux")) {
        opt_set_string_direct(-1, "background", "dark", TRUE);
        hlg_init_defaults(FALSE);
    }
}

void opt_init_after_gui() {
    // A dark window background (lightness 0-255 below 127) makes the
    // default 'background' dark.
    if (!opt_was_set("background") && gui_calls.lightness(gui.bg_color) < 127) {
        opt_set_string_direct(-1, "background", "dark", TRUE);
        hlg_init_defaults(FALSE);
        hlg_gui_started();
    }
}

void opt_compatible_changed() {
    for (int i = 0; i < option_count; ++i) {
        uint32_t flags = option_table[i].flags;
        if (((flags & OPT_KEZ) && p_compatible) || (!(flags & OPT_ULO_DEF) && !p_compatible))
            opt_set_default(i, TRUE);
    }
    refresh_derived();
}

void opt_startup_file_found() {
    int cp = opt_find("compatible");
    if (option_state[cp].flags & OPT_WAS_SET) return;
    p_compatible = 0;
    for (int i = 0; i < option_count; ++i)
        if (!(option_table[i].flags & OPT_ULO_DEF) && !(option_state[i].flags & OPT_WAS_SET))
            opt_set_default(i, TRUE);
    refresh_derived();
}

void opt_change_compatible(int on) {
    on = on != 0;
    if (p_compatible != on) {
        p_compatible = (int16_t)on;
        opt_compatible_changed();
    }
    option_state[opt_find("compatible")].flags |= OPT_WAS_SET;
}

void opt_term_defaults_from_current() {
    for (int i = 0; i < option_count; ++i) {
        if (!opt_is_term_code(i)) continue;
        char** loc = (char**)opt_value_loc(i);
        const char* dflt = start_default(i);
        if (!loc || !*loc || !strcmp(*loc, dflt ? dflt : "")) continue;
        if (opt_value_owned(i) && *loc != opt_empty_string) {
            // The value itself becomes the default; it is no longer owned
            // as a value.
            set_start_default(i, *loc, TRUE);
            option_state[i].flags &= ~(uint32_t)OPT_ALLOCED;
        } else if (char* copy = text_save(*loc)) {
            set_start_default(i, copy, TRUE);
        }
    }
}

// ---------------------------------------------------------------------------
// Buffer-local options

// Walks from both ends at once: a buffer just added (the last) and the
// current one (often the first) are found at once in a long list.
static int in_buffer_list(Buffer* buf) {
    for (Buffer *front = first_buffer, *back = last_buffer; front && back; front = front->next, back = back->prev) {
        if (front == buf || back == buf) return TRUE;
        if (front == back || front->next == back) break;
    }
    return FALSE;
}

static void free_field(char** field) {
    if (*field && *field != opt_empty_string) mem_free(*field);
    *field = nullptr;
}

static char* copy_of(const char* s) { return text_save(s ? s : ""); }

void opt_free_buffer_options(Buffer* buf) {
    if (!buf) return;
    free_field(&buf->p_fileformat);
    free_field(&buf->p_formatoptions);
    free_field(&buf->p_iskeyword);
    free_field(&buf->p_matchpairs);
    free_field(&buf->p_nrformats);
}

void opt_copy_buffer_options(Buffer* buf, Buffer* from, int flags) {
    if (!buf || !in_buffer_list(buf)) return;
    if (from && from != buf && in_buffer_list(from)) {
        const char* cpo = p_cpoptions ? p_cpoptions : "";
        int decided;
        if (strchr(cpo, 'S') && (flags & COPY_ON_ENTER))
            decided = TRUE;
        else
            decided = !buf->options_initialised && ((flags & COPY_ON_ENTER) || !strchr(cpo, 's'));

        if (decided || (flags & COPY_ALWAYS)) {
            // Moving between a help buffer and another one leaves 'iskeyword'
            // and 'tabstop' alone.
            int keep_keyword = (flags & COPY_SKIP_HELP) && (buf->is_help || from->is_help);
            char* kept_iskeyword = nullptr;
            if (keep_keyword) {
                kept_iskeyword = buf->p_iskeyword;
                buf->p_iskeyword = nullptr;
            }

            if (!buf->options_initialised) {
                free_field(&buf->p_fileformat);
                buf->p_readonly = 0;
                buf->p_textmode = from->p_textmode;
                buf->p_fileformat = copy_of(from->p_fileformat);
            }
            free_field(&buf->p_matchpairs);
            free_field(&buf->p_formatoptions);
            free_field(&buf->p_iskeyword);
            free_field(&buf->p_nrformats);

            buf->p_autoindent = from->p_autoindent;
            buf->p_shiftwidth = from->p_shiftwidth;
            buf->p_textwidth = from->p_textwidth;
            buf->p_wrapmargin = from->p_wrapmargin;
            buf->p_binary = from->p_binary;
            buf->p_expandtab = from->p_expandtab;
            buf->p_modeline = from->p_modeline;
            buf->p_infercase = from->p_infercase;
            buf->p_swapfile = from->p_swapfile;
            buf->p_softtabstop = from->p_softtabstop;
            buf->p_formatoptions = copy_of(from->p_formatoptions);
            buf->p_nrformats = copy_of(from->p_nrformats);
            buf->p_matchpairs = copy_of(from->p_matchpairs);

            if (keep_keyword) {
                buf->p_iskeyword = kept_iskeyword;
            } else if (!keep_help_options && from->is_help && !buf->is_help &&
                       help_state.saved_iskeyword) {
                // Leaving help: the buffer gets back what was in use before
                // the first help window.
                buf->p_iskeyword = text_save(help_state.saved_iskeyword);
                if (buf->p_iskeyword) {
                    // The keyword table is built for the current buffer.
                    Buffer* current = cur_buffer;
                    cur_buffer = buf;
                    classes_build();
                    cur_buffer = current;
                }
                buf->p_tabstop = help_state.saved_tabstop;
                buf->is_help = FALSE;
            } else {
                buf->p_iskeyword = copy_of(from->p_iskeyword);
                memcpy(buf->keyword_chars, from->keyword_chars, sizeof buf->keyword_chars);
                buf->p_tabstop = from->p_tabstop;
                buf->is_help = from->is_help;
            }
        }
        if (decided) buf->options_initialised = TRUE;
    }
    check_buffer_strings(buf);
}

// ---------------------------------------------------------------------------
// The options' reset

void opt_reset_all() {
    for (int i = 0; i < option_count; ++i) {
        const OptionDef& def = option_table[i];
        if ((def.flags & OPT_STRING) && !(def.flags & OPT_INDIRECT) && def.value_loc) {
            char** loc = (char**)def.value_loc;
            opt_free_value(i, *loc);
            *loc = nullptr;
        }
    }
    for (int i = 0; i < option_count; ++i) {
        OptionState& state = option_state[i];
        if (state.flags & OPT_DEF_ALLOCED) mem_free(state.start_default);
        state = OptionState{};
    }
    // Only the global options: the buffer and window records keep theirs.
    Buffer* saved_buffer = cur_buffer;
    Window* saved_window = cur_window;
    cur_buffer = nullptr;
    cur_window = nullptr;
    opt_set_all_defaults(TRUE);
    cur_buffer = saved_buffer;
    cur_window = saved_window;
    for (int i = 0; i < option_count; ++i)
        if ((option_table[i].flags & OPT_STRING) && !(option_table[i].flags & OPT_INDIRECT))
            if (char** loc = (char**)option_table[i].value_loc; loc && !*loc) opt_store_string(i, loc, "");
}
