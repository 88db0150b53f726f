// Applying a new option value: the checks and side effects of boolean,
// number and string options, and the redraw a change asks for.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/checks.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/keycodes.h"
#include "options/option_internal.h"
#include "options/options_above.h"
#include "os/env.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

static const char e_invarg[] = "Invalid argument";
static const char e_positive[] = "Argument must be positive";
static const char e_scroll[] = "Invalid scroll size";
static const char e_winheight[] = "'winheight' cannot be smaller than 'winminheight'";

#define ERROR_BUFFER_SIZE 80

// ---------------------------------------------------------------------------
// Redraw and bookkeeping after a change

void opt_redraw_for(int flags) {
    if (flags & (OPT_REDRAW_STATUS | OPT_REDRAW_ALL))
        for (Window* w = first_window; w; w = w->next) w->redraw_status = TRUE;
    if ((flags & (OPT_REDRAW_BUFWIN | OPT_REDRAW_ALL)) && cur_window) {
        // Nothing cached about the cursor's screen position can be trusted;
        // the top line is brought back to the cursor for the new value.
        cur_window->valid = 0;
        if (cur_window->height > 0) scr_scroll_to_cursor();
    }
    if ((flags & OPT_REDRAW_CLEAR) == OPT_REDRAW_CLEAR)
        scr_request_redraw(REDRAW_CLEAR);
    else if (flags & OPT_REDRAW_ALL)
        scr_request_redraw_all(REDRAW_ALL_LINES);
    else if (flags & OPT_REDRAW_BUFWIN)
        scr_request_redraw_buffer(REDRAW_ALL_LINES);
}

void opt_after_change(int index) {
    option_state[index].flags |= OPT_WAS_SET;
    mp_state.info_column = scr_grid.columns;
    opt_redraw_for(option_table[index].flags);
}

// ---------------------------------------------------------------------------
// Boolean options

// Values of the current buffer saved when 'binary' was switched on.
static int32_t binary_saved_textwidth, binary_saved_wrapmargin;
static int16_t binary_saved_modeline, binary_saved_expandtab;

// Values saved when 'paste' was switched on: per buffer, and 'showmatch'.
struct PasteSaved {
    Buffer* buffer;
    int32_t textwidth;
    int32_t wrapmargin;
    int32_t softtabstop;
    int16_t autoindent;
};
static GrowArray paste_saved = {0, 0, sizeof(PasteSaved), 10, nullptr};
static int16_t paste_saved_showmatch;

static void paste_changed(int on, int was_on) {
    if (on && !was_on) {
        grow_clear(&paste_saved);
        for (Buffer* b = first_buffer; b; b = b->next) {
            if (grow_ensure(&paste_saved, 1) == FAIL) break;
            ((PasteSaved*)paste_saved.data)[paste_saved.len++] =
                PasteSaved{b, b->p_textwidth, b->p_wrapmargin, b->p_softtabstop, b->p_autoindent};
            --paste_saved.room;
        }
        paste_saved_showmatch = p_showmatch;
    }
    if (on) {
        for (Buffer* b = first_buffer; b; b = b->next) {
            b->p_textwidth = 0;
            b->p_wrapmargin = 0;
            b->p_softtabstop = 0;
            b->p_autoindent = 0;
        }
        p_showmatch = 0;
    } else if (was_on) {
        // Buffers added while 'paste' was on have nothing saved and keep
        // what they have.
        const PasteSaved* saved = (const PasteSaved*)paste_saved.data;
        for (Buffer* b = first_buffer; b; b = b->next)
            for (int i = 0; i < paste_saved.len; ++i)
                if (const PasteSaved& s = saved[i]; s.buffer == b) {
                    b->p_textwidth = s.textwidth;
                    b->p_wrapmargin = s.wrapmargin;
                    b->p_softtabstop = s.softtabstop;
                    b->p_autoindent = s.autoindent;
                    break;
                }
        grow_clear(&paste_saved);
        p_showmatch = paste_saved_showmatch;
    }
}

// 'terse' adds "s" to 'shortmess' or removes it.
static void terse_changed(int on) {
    const char* old = p_shortmess ? p_shortmess : "";
    size_t len = strlen(old);
    char* s = (char*)mem_alloc((int32_t)len + 2, TRUE);
    if (!s) return;
    if (on) {
        memcpy(s, old, len + 1);
        if (!strchr(old, 's')) strcat(s, "s");
    } else {
        char* d = s;
        for (const char* p = old; *p; ++p)
            if (*p != 's') *d++ = *p;
        *d = 0;
    }
    opt_set_string_direct(-1, "shortmess", s, TRUE);
    mem_free(s);
}

const char* opt_set_bool(int index, int value) {
    int16_t* varp = (int16_t*)opt_value_loc(index);
    if (!varp) return nullptr;
    int old = *varp;

    // In the secure mode 'secure' itself cannot be changed.
    if (varp == &p_secure && source_state.secure_state) return "not allowed here";

    Buffer* b = cur_buffer;
    if (b && varp == &b->changed) {
        // 'modified' is the buffer's changed flag: setting it marks the
        // buffer changed as an edit does (swap file and its flag, status
        // lines); clearing it also takes the present 'fileformat' as the
        // format of the file.
        if (value)
            options_above.set_changed();
        else
            options_above.set_unchanged(b, TRUE);
        opt_after_change(index);
        return nullptr;
    }

    *varp = (int16_t)(value != 0);
    value = *varp;

    if (varp == &p_compatible) {
        opt_compatible_changed();
    } else if (b && varp == &b->p_readonly) {
        if (!value) main_modes.readonly_mode = FALSE;
    } else if (b && varp == &b->p_binary) {
        if (value && !old) {
            binary_saved_textwidth = b->p_textwidth;
            binary_saved_wrapmargin = b->p_wrapmargin;
            binary_saved_modeline = b->p_modeline;
            binary_saved_expandtab = b->p_expandtab;
        }
        if (value) {
            b->p_textwidth = 0;
            b->p_wrapmargin = 0;
            b->p_modeline = 0;
            b->p_expandtab = 0;
        } else if (old) {
            b->p_textwidth = binary_saved_textwidth;
            b->p_wrapmargin = binary_saved_wrapmargin;
            b->p_modeline = binary_saved_modeline;
            b->p_expandtab = binary_saved_expandtab;
        }
    } else if (b && varp == &b->p_swapfile) {
        // On (with 'updatecount' non-zero) the buffer gets its swap file now;
        // off, every line is read into memory and the swap file goes.
        if (value && p_updatecount != 0) {
            sw_open_file(b);
        } else if (!value) {
            b->swap_allowed = FALSE;
            if (b->store.block_file) bf_close_file(b, TRUE);
        }
    } else if (varp == &p_terse) {
        terse_changed(value);
    } else if (varp == &p_paste) {
        paste_changed(value, old);
    } else if (varp == &p_ignorecase) {
        if (p_hlsearch) scr_request_redraw_all(REDRAW_ALL_LINES);
    } else if (b && varp == &b->p_textmode) {
        opt_set_string_direct(-1, "fileformat", value ? "dos" : "unix", TRUE);
    } else if (varp == &p_textauto) {
        opt_set_string_direct(-1, "fileformats", value ? "unix,dos" : "", TRUE);
    } else if (varp == &p_equalalways) {
        if (value && full_screen_active) options_above.equalize(nullptr, FALSE);
    } else if (varp == &p_weirdinvert) {
        opt_set_string_direct(-1, "t_xs", value ? "y" : "", TRUE);
    }

    opt_after_change(index);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Number options

// The table's limits of every number option with a place (the current
// buffer's and window's included): a value below its minimum gives
// `e_positive` and its replacement, one above its maximum the maximum.
static const char* apply_number_limits() {
    const char* errmsg = nullptr;
    for (int i = 0; i < option_count; ++i) {
        const NumberLimit& limit = option_table[i].limit;
        if (!limit.has_min && !limit.max) continue;
        int32_t* loc = (int32_t*)opt_value_loc(i);
        if (!loc) continue;
        if (limit.has_min && *loc < limit.min) {
            errmsg = e_positive;
            *loc = limit.below_min;
        }
        if (limit.max && *loc > limit.max) *loc = limit.max;
    }
    return errmsg;
}

const char* opt_set_number(int index, char* error_buffer, int32_t value, void* location) {
    kez_assert(error_buffer);
    int32_t* varp = (int32_t*)location;
    if (!varp) return nullptr;
    int32_t old = *varp;
    int old_rows = scr_grid.rows;
    *varp = value;
    const char* errmsg = apply_number_limits();

    if (varp == &p_winheight || varp == &p_helpheight) {
        if (p_winheight < p_winminheight) {
            errmsg = e_winheight;
            p_winheight = p_winminheight;
        }
        if (full_screen_active && cur_window && first_window != last_window) {
            int32_t wanted = cur_buffer && cur_buffer->is_help ? p_helpheight : p_winheight;
            if (cur_window->height < wanted) options_above.set_height(wanted);
        }
    } else if (varp == &p_winminheight) {
        if (p_winminheight > p_winheight) {
            errmsg = e_winheight;
            p_winminheight = p_winheight;
        }
        if (last_window && scr_grid.rows > 0) options_above.check_minheight();
    } else if (varp == &p_laststatus) {
        if (last_window && scr_grid.rows > 0) options_above.update_last_status();
    }

    // A new 'cmdheight' takes its rows from the windows first, so that the
    // size check below sees a layout that fits the screen.
    if (varp == &p_cmdheight && p_cmdheight != old) options_above.cmdheight_changed(old);

    // The screen size. Both sizes are 16-bit (the table's limit): a larger
    // value became the largest, which the GUI then fits to the desktop.
    if (full_screen_active) {
        int min_rows = options_above.min_rows();
        if (p_lines < min_rows) {
            snprintf(error_buffer, ERROR_BUFFER_SIZE, "Need at least %d lines", min_rows);
            errmsg = error_buffer;
            p_lines = min_rows;
        }
    }
    if (p_columns < 12) {
        snprintf(error_buffer, ERROR_BUFFER_SIZE, "Need at least %d columns", 12);
        errmsg = error_buffer;
        p_columns = 12;
    }
    if ((varp == &p_lines || varp == &p_columns) && *varp != old) {
        // The screen takes the new size and the window fits it; before the
        // GUI runs its start takes the size from the options.
        if (opt_gui_running()) {
            tc_apply_size((int)p_columns, (int)p_lines, TRUE);
            gui_calls.fit_window(TRUE);
        }
    }

    // A 'shiftwidth' that is not positive takes the value of 'tabstop'.
    if (Buffer* b = cur_buffer) {
        if (b->p_shiftwidth <= 0) {
            errmsg = e_positive;
            b->p_shiftwidth = b->p_tabstop;
        }
    }

    // 'scroll' of the current window.
    if (Window* w = cur_window) {
        if ((w->p_scroll <= 0 || w->p_scroll > w->height) && w->height > 0 && full_screen_active) {
            if (varp == &w->p_scroll) {
                if (w->p_scroll != 0) errmsg = e_scroll;
                w->p_scroll = w->height / 2 > 0 ? w->height / 2 : 1;
            } else {
                w->p_scroll = w->p_scroll <= 0 ? 1 : w->height;
            }
        }
    }

    if ((p_scrolljump < 0 || p_scrolljump >= scr_grid.rows) && full_screen_active) {
        if (scr_grid.rows != old_rows) {
            p_scrolljump = scr_grid.rows / 2;
        } else {
            errmsg = e_scroll;
            p_scrolljump = 1;
        }
    }
    if (p_scrolloff < 0 && full_screen_active) {
        errmsg = e_scroll;
        p_scrolloff = 0;
    }

    if (varp == &p_updatecount && old == 0 && p_updatecount != 0) {
        // Swap files are wanted again: every buffer that may have one gets it.
        for (Buffer* buf = first_buffer; buf; buf = buf->next)
            if (buf->p_swapfile && buf->store.block_file) buf->swap_allowed = TRUE;
        sw_open_all();
    }

    opt_after_change(index);
    return errmsg;
}

// ---------------------------------------------------------------------------
// Parsed string values

int opt_parse_listchars(const char* value) {
    struct Item {
        const char* name;
        int16_t* first;
        int16_t* second;
    };
    static const Item items[] = {
        {"eol", &lcs_eol, nullptr},
        {"extends", &lcs_extends, nullptr},
        {"trail", &lcs_trail, nullptr},
        {"tab", &lcs_tab1, &lcs_tab2},
    };
    // Validate the whole value first, then store.
    for (int store = 0; store < 2; ++store) {
        if (store) lcs_eol = lcs_extends = lcs_trail = lcs_tab1 = lcs_tab2 = 0;
        const char* p = value ? value : "";
        while (*p) {
            const Item* found = nullptr;
            for (const Item& it : items) {
                size_t len = strlen(it.name);
                if (!strncmp(p, it.name, len) && p[len] == ':') {
                    found = &it;
                    p += len + 1;
                    break;
                }
            }
            if (!found) return FAIL;
            int c1 = (uint8_t)p[0];
            if (!c1) return FAIL;
            int c2 = 0;
            if (found->second) {
                c2 = (uint8_t)p[1];
                if (!c2) return FAIL;
                p += 2;
            } else {
                p += 1;
            }
            if (*p == ',')
                ++p;
            else if (*p)
                return FAIL;
            if (store) {
                *found->first = (int16_t)c1;
                if (found->second) *found->second = (int16_t)c2;
            }
        }
    }
    return OK;
}

static int wildmode_word(const char* p, int len) {
    if (len == 4 && !strncmp(p, "full", 4)) return WIM_FULL;
    if (len == 7 && !strncmp(p, "longest", 7)) return WIM_LONGEST;
    if (len == 4 && !strncmp(p, "list", 4)) return WIM_LIST;
    return 0;
}

int opt_parse_wildmode(const char* value) {
    int16_t parts[4] = {0, 0, 0, 0};
    int count = 0;
    const char* p = value ? value : "";
    while (*p) {
        if (count == 4) return FAIL;
        int flags = 0;
        for (int word = 0;; ++word) {
            const char* start = p;
            while (*p && *p != ',' && *p != ':') ++p;
            int f = wildmode_word(start, (int)(p - start));
            if (!f || word > 1) return FAIL;
            flags |= f;
            if (*p != ':') break;
            ++p;
        }
        parts[count++] = (int16_t)flags;
        if (*p == ',') {
            ++p;
            if (!*p) return FAIL;
        }
    }
    for (int i = 0; i < 4; ++i) wildmode_flags[i] = i < count ? parts[i] : (count ? parts[count - 1] : 0);
    return OK;
}

static int matchpairs_valid(const char* p) {
    while (*p) {
        if (!p[0] || p[0] == ',' || p[1] != ':' || !p[2] || p[2] == ',') return FALSE;
        if (p[3] == 0) return TRUE;
        if (p[3] != ',' || !p[4]) return FALSE;
        p += 4;
    }
    return TRUE;
}

// One of the names (a single value).
static int one_of(const char* value, const char* const* names) {
    for (; *names; ++names)
        if (!strcmp(value, *names)) return TRUE;
    return FALSE;
}

// A comma-separated list of the names (the empty list is allowed).
static int list_of(const char* value, const char* const* names) {
    const char* p = value;
    while (*p) {
        const char* end = strchr(p, ',');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        int found = FALSE;
        for (const char* const* n = names; *n; ++n)
            if (strlen(*n) == len && !strncmp(p, *n, len)) found = TRUE;
        if (!found) return FALSE;
        if (!end) break;
        p = end + 1;
        if (!*p) return FALSE;
    }
    return TRUE;
}

static const char* const background_values[] = {"light", "dark", nullptr};
static const char* const fileformat_values[] = {"unix", "dos", "mac", nullptr};
static const char* const winaltkeys_values[] = {"yes", "menu", "no", nullptr};
static const char* const mousemodel_values[] = {"extend", "popup", "popup_setpos", "mac", nullptr};
static const char* const selection_values[] = {"inclusive", "exclusive", "old", nullptr};
static const char* const nrformats_values[] = {"octal", "hex", nullptr};
static const char* const selectmode_values[] = {"mouse", "key", "cmd", nullptr};
static const char* const keymodel_values[] = {"startsel", "stopsel", nullptr};
static const char* const switchbuf_values[] = {"useopen", "split", nullptr};
static const char* const display_values[] = {"lastline", nullptr};
static const char* const clipboard_values[] = {"unnamed", "autoselect", nullptr};
static const char* const encoding_values[] = {"latin1", "utf-8", nullptr};
static const char* const backspace_values[] = {"indent", "eol", "start", nullptr};

// The global options whose value is one word of a fixed set, or a list of
// such words, and where setting them does nothing more.
struct WordOption {
    char** varp;
    const char* const* values;
    int is_list;   // a comma-separated list (else a single word)
};
static const WordOption word_options[] = {
    {&p_background, background_values, FALSE},
    {&p_winaltkeys, winaltkeys_values, FALSE},
    {&p_selection, selection_values, FALSE},
    {&p_selectmode, selectmode_values, TRUE},
    {&p_keymodel, keymodel_values, TRUE},
    {&p_mousemodel, mousemodel_values, FALSE},
    {&p_switchbuf, switchbuf_values, TRUE},
    {&p_display, display_values, TRUE},
    {&p_clipboard, clipboard_values, TRUE},
};

void opt_apply_encoding(const char* value) {
    enc_utf8 = (int16_t)(value && strcmp(value, "utf-8") == 0);
    gui_calls.set_utf8_text(enc_utf8);
}

// The characters allowed in a flag-list option, or null.
static const char* flag_chars(char** varp) {
    if (varp == &p_whichwrap) return "bshl<>[],~";
    if (varp == &p_shortmess) return "rmfixlnwaWtToOsAI";
    if (varp == &p_cpoptions) return "aAbBcCdeEfFjJkKlLmoOprsStuwWxy$!%*<";
    if (cur_buffer && varp == &cur_buffer->p_formatoptions) return "tcroq2vlb,";
    if (varp == &p_mouse) return "anvichr";
    if (varp == &p_guioptions) return "abfgilmMprtTv";
    return nullptr;
}

static int is_class_option(char** varp) {
    return varp == &p_isident || varp == &p_isprint || varp == &p_isfname ||
           (cur_buffer && varp == &cur_buffer->p_iskeyword);
}

// ---------------------------------------------------------------------------
// String options

// The options that speak to the terminal or the GUI: 'term', the terminal
// codes, 'guifont', 'guicursor' and 'pastetoggle'. The value may be
// replaced (*owned and *value follow it).
static const char* check_terminal_string(int index, char** varp, char** owned, const char** value) {
    if (varp == &p_term) {
        if (!**value) return "Cannot set 'term' to empty string";
        if (opt_gui_running()) return "Cannot change term in GUI";
        if (tc_is_gui_term(*value)) return "Use \":gui\" to start the GUI";
        if (tc_select_terminal(*value) == FAIL) return "Not found in termcap";
        tc_write_str(tc_code(TC_me));
        if (full_screen_active) scr_clear();
    } else if (opt_is_term_code(index)) {
        if (full_screen_active) {
            if (varp == &term_codes[TC_Co] && atoi(*value) == 0 && **value) {
                opt_free_value(index, *owned);
                *owned = text_save("");
                if (!*owned) *owned = opt_empty_string;
                *varp = *owned;
                *value = *owned;
            }
            tc_test(FALSE);
            if (varp == &term_codes[TC_me]) {
                tc_write_str(*value);
                scr_clear();
            }
        }
    } else if (varp == &p_guifont) {
        if (opt_gui_running()) {
            // "*" asks for the font dialog, which may replace the value.
            int dialog = strcmp(*value, "*") == 0;
            const char* err = gui_calls.load_font(p_guifont) == FAIL && !dialog ? "Cannot set font(s)" : nullptr;
            *value = *varp;
            return err;
        }
    } else if (varp == &p_guicursor) {
        return gui_calls.parse_cursor_shapes();
    } else if (varp == &p_pastetoggle) {
        char* translated = nullptr;
        key_translate(*value, &translated, TRUE, FALSE);
        if (translated) {
            opt_free_value(index, *owned);
            *owned = translated;
            *varp = *owned;
            *value = *owned;
        }
    }
    return nullptr;
}

// The options that name files or build tables from the value: 'backupext'
// and 'patchmode', the character classes, 'helpfile', 'highlight'.
static const char* check_table_string(char** varp) {
    if (varp == &p_backupext || varp == &p_patchmode) {
        const char* bex = p_backupext ? p_backupext : "";
        const char* pm = p_patchmode ? p_patchmode : "";
        if (!strcmp(bex + (*bex == '.'), pm + (*pm == '.'))) return "'backupext' and 'patchmode' are equal";
    } else if (is_class_option(varp)) {
        if (classes_build() == FAIL) return e_invarg;
    } else if (varp == &p_helpfile) {
        // Variables the editor set itself are computed again from the new
        // value when next asked for.
        if (env_kez_set_by_editor) {
            env_unset("KEZ");
            env_kez_set_by_editor = FALSE;
        }
        if (env_kezruntime_set_by_editor) {
            env_unset("KEZRUNTIME");
            env_kezruntime_set_by_editor = FALSE;
        }
    } else if (varp == &p_highlight) {
        if (hlg_occasions_changed() == FAIL) return e_invarg;
    }
    return nullptr;
}

// The options whose value is one word, or a list of words, of a fixed set
// (with what setting some of them does at once).
static const char* check_word_string(char** varp, const char* value) {
    for (const WordOption& w : word_options) {
        if (varp != w.varp) continue;
        int valid = w.is_list ? list_of(value, w.values) : one_of(value, w.values);
        return valid ? nullptr : e_invarg;
    }
    Buffer* b = cur_buffer;
    int valid = TRUE;
    if (b && varp == &b->p_nrformats) {
        valid = list_of(value, nrformats_values);
    } else if (b && varp == &b->p_fileformat) {
        valid = one_of(value, fileformat_values);
        if (valid) {
            b->p_textmode = !strcmp(value, "dos");
            ml_header_set_format(b);
        }
    } else if (varp == &p_fileformats) {
        valid = list_of(value, fileformat_values);
        if (valid) p_textauto = *value != 0;
    } else if (varp == &p_wildmode) {
        valid = opt_parse_wildmode(value) != FAIL;
    } else if (varp == &p_encoding) {
        // How the text's bytes are read; the bytes themselves stay.
        valid = one_of(value, encoding_values);
        if (valid) opt_apply_encoding(value);
    } else if (varp == &p_backspace) {
        int digit = value[0] >= '0' && value[0] <= '2' && !value[1];
        valid = digit || list_of(value, backspace_values);
    } else if (b && varp == &b->p_matchpairs) {
        valid = matchpairs_valid(value);
    } else if (varp == &p_listchars) {
        valid = opt_parse_listchars(value) != FAIL;
    }
    return valid ? nullptr : e_invarg;
}

// Flag-list options: every character must be one of the option's flags.
static const char* check_flag_string(char** varp, const char* value, char* error_buffer) {
    const char* allowed = flag_chars(varp);
    if (!allowed) return nullptr;
    for (const char* p = value; *p; ++p)
        if (!strchr(allowed, *p)) {
            snprintf(error_buffer, ERROR_BUFFER_SIZE, "Illegal character <%s>", char_form((uint8_t)*p));
            return error_buffer;
        }
    return nullptr;
}

const char* opt_check_string(int index, char* new_value_owned, char* error_buffer,
                             char* old_value, void* location) {
    kez_assert(error_buffer);
    char** varp = (char**)location;
    if (!varp) return nullptr;
    *varp = new_value_owned;
    const char* value = new_value_owned ? new_value_owned : "";

    // Each option is one of these kinds at most: the checks of the others
    // do nothing for it.
    const char* errmsg = check_terminal_string(index, varp, &new_value_owned, &value);
    if (!errmsg) errmsg = check_table_string(varp);
    if (!errmsg) errmsg = check_word_string(varp, value);
    if (!errmsg) errmsg = check_flag_string(varp, value, error_buffer);

    if (errmsg) {
        // Keep the old value; free the new one.
        if (new_value_owned && new_value_owned != opt_empty_string) mem_free(new_value_owned);
        *varp = old_value;
        if (is_class_option(varp)) classes_build();
        if (varp == &p_highlight) hlg_occasions_changed();
        return errmsg;
    }

    if (old_value && old_value != *varp) opt_free_value(index, old_value);
    opt_mark_owned(index);

    if (varp == &p_background) {
        hlg_init_defaults(FALSE);
    } else if (varp == &p_guioptions) {
        gui_calls.choose_components();
    }
    // 'mouse': the GUI always reports the mouse; the option only decides
    // what its events do, so there is nothing to switch.
    if (cur_window) cur_window->set_wanted_col = TRUE;
    opt_after_change(index);
    return nullptr;
}
