// The ":set" command and setting options from program code.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/keycodes.h"
#include "options/option_internal.h"
#include "os/env.h"
#include "util/chars.h"
#include "util/memory.h"

static const char e_unknown[] = "Unknown option";
static const char e_invarg[] = "Invalid argument";
static const char e_trailing[] = "Trailing characters";
static const char e_number_required[] = "Number required after =";
static const char e_modeline[] = "Not allowed in a modeline";
static const char e_not_in_termcap[] = "Not found in termcap";
// Returned when the command must stop without a message of its own (an
// allocation failure has been reported already).
static const char e_stop[] = "";

#define ERROR_BUFFER_SIZE 80
#define EXPAND_BUFFER_SIZE 256
#define MAX_NAME_LEN 40

static int is_blank(int c) { return c == ' ' || c == '\t'; }
static int is_name_char(int c) { return isalnum(c) || c == '_'; }

// Past the value of an item: up to white space, a backslash taking the next
// character with it.
static char* skip_value(char* p) {
    while (*p && !is_blank((uint8_t)*p)) {
        if (*p == '\\' && p[1]) ++p;
        ++p;
    }
    return p;
}

static char* skip_blanks(char* p) {
    while (is_blank((uint8_t)*p)) ++p;
    return p;
}

void opt_set_error_text(char* out, int out_size, const char* message, const char* start,
                        const char* end) {
    if (out_size <= 0) return;
    int len = snprintf(out, (size_t)out_size, "%s: ", message);
    if (len >= out_size) return;
    for (const char* p = start; p < end; ++p) {
        const char* form = char_form((uint8_t)*p);
        int n = (int)strlen(form);
        if (len + n >= out_size) break;
        memcpy(out + len, form, (size_t)n + 1);
        len += n;
    }
}

// The string value typed for an option, from `s` up to white space: a
// backslash takes the next character literally, except in options that are
// expanded, where it stays before a character that can be part of a file
// name (a path separator). Returns an owned copy; *end is set past it.
static char* typed_string_value(char* s, int index, char** end) {
    const OptionDef& def = option_table[index];
    char** varp = (char**)opt_value_loc(index);
    if ((varp == &p_backupdir || varp == &p_directory) && *s == '>') ++s;
    *end = skip_value(s);
    char* value = (char*)mem_alloc((int32_t)strlen(s) + 32, TRUE);
    if (!value) return nullptr;
    char* d = value;

    if (varp == &p_whichwrap && isdigit((uint8_t)*s)) {
        char* after = s;
        while (isdigit((uint8_t)*after)) ++after;
        if (!*after || is_blank((uint8_t)*after)) {
            // An old-style numeric value: each bit stands for a pair of keys.
            long bits = strtol(s, nullptr, 10);
            *d = 0;
            if (bits & 1) strcat(value, "b,");
            if (bits & 2) strcat(value, "s,");
            if (bits & 4) strcat(value, "h,l,");
            if (bits & 8) strcat(value, "<,>,");
            if (bits & 16) strcat(value, "[,],");
            size_t len = strlen(value);
            if (len) value[len - 1] = 0;
            *end = after;
            return value;
        }
    }

    int expand = (def.flags & OPT_EXPAND) != 0;
    if (expand && s[0] == '\\' && s[1] == '\\') {
        // A network path keeps its doubled backslash.
        *d++ = *s++;
        *d++ = *s++;
    }
    while (*s && !is_blank((uint8_t)*s)) {
        if (*s == '\\' && s[1]) {
            if (expand && is_file_char((uint8_t)s[1]))
                *d++ = *s++;  // a path separator: keep it
            else
                ++s;  // escapes the next character
        }
        *d++ = *s++;
    }
    *d = 0;
    *end = s;
    return value;
}

// Whether the comma at p counts as a separator (not preceded by an odd
// number of backslashes).
static int is_separator_comma(const char* start, const char* p) {
    int backslashes = 0;
    for (const char* q = p - 1; q >= start && *q == '\\'; --q) ++backslashes;
    return *p == ',' && backslashes % 2 == 0;
}

// The new value of "+=", "^=" and "-=" from the old value and the typed one;
// owned, or null when out of memory.
static char* combined_value(const char* old, const char* typed, int op_char, int comma) {
    size_t old_len = strlen(old), typed_len = strlen(typed);
    char* value = (char*)mem_alloc((int32_t)(old_len + typed_len + 2), TRUE);
    if (!value) return nullptr;
    int separate = comma && old_len && typed_len;
    if (op_char == '+') {
        strcpy(value, old);
        if (separate) strcat(value, ",");
        strcat(value, typed);
    } else if (op_char == '^') {
        strcpy(value, typed);
        if (separate) strcat(value, ",");
        strcat(value, old);
    } else {
        strcpy(value, old);
        if (!typed_len) return value;
        for (char* p = strstr(value, typed); p; p = strstr(p + 1, typed)) {
            if (!comma) {
                memmove(p, p + typed_len, strlen(p + typed_len) + 1);
                break;
            }
            // Only a whole item of a comma list is removed, with one of the
            // commas around it.
            int starts = p == value || is_separator_comma(value, p - 1);
            int ends = !p[typed_len] || is_separator_comma(value, p + typed_len);
            if (!starts || !ends) continue;
            if (p[typed_len] == ',')
                memmove(p, p + typed_len + 1, strlen(p + typed_len + 1) + 1);
            else if (p > value)
                memmove(p - 1, p + typed_len, strlen(p + typed_len) + 1);
            else
                *p = 0;
            break;
        }
    }
    return value;
}

// A number as wide as typed, held within the 32 bits of a number option: a
// value beyond them becomes the nearest one that fits.
static int32_t saturate_number(long long n) {
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return (int32_t)n;
}

// The value of a number item: a number, or for 'wildchar' and 'wildcharm' a
// key. Returns null or an error message; *end is set past the value.
static const char* typed_number_value(char* s, int32_t* varp, int32_t* out, char** end) {
    if (varp == &p_wildchar || varp == &p_wildcharm) {
        if (*s == '<') {
            const char* q = s;
            int modifiers = 0;
            int key = key_parse_name(&q, &modifiers, TRUE);
            if (key) {
                *out = key;
                *end = (char*)q;
                return nullptr;
            }
        } else if (*s == '^' && s[1] && !is_blank((uint8_t)s[1])) {
            int c = toupper((uint8_t)s[1]);
            *out = c == '?' ? 127 : (c & 0x1F);
            *end = s + 2;
            return nullptr;
        } else if (*s && !isdigit((uint8_t)*s) && (!s[1] || is_blank((uint8_t)s[1]))) {
            *out = (uint8_t)*s;
            *end = s + 1;
            return nullptr;
        }
    }
    if (*s != '-' && !isdigit((uint8_t)*s)) return e_number_required;
    char* after;
    long long n = strtoll(s, &after, 10);
    if (after == s) return e_number_required;
    if (*after && !is_blank((uint8_t)*after)) return e_invarg;
    *out = saturate_number(n);
    *end = after;
    return nullptr;
}

// The value of "+=", "^=" and "-=" for a number option, computed wide and
// held within the 32 bits of a number option.
static int32_t combined_number(int32_t old, int32_t typed, int op_char) {
    long long n = op_char == '+'   ? (long long)old + typed
                  : op_char == '^' ? (long long)old * typed
                                   : (long long)old - typed;
    return saturate_number(n);
}

// A terminal key code given by "<name>" or by a "t_" name that is no option.
static const char* set_key_code(int key, int op, char* value_start, char** end) {
    *end = skip_value(value_start);
    const char name[2] = {(char)(key & 0xFF), (char)((key >> 8) & 0xFF)};
    if (op == '&') {
        if (tc_find_code(name) < 0) return e_not_in_termcap;
        tc_remove_code(name);
        return nullptr;
    }
    // The value runs to white space; a backslash takes the next character.
    char value[256];
    int n = 0;
    for (char* s = value_start; *s && !is_blank((uint8_t)*s) && n < (int)sizeof value - 1; ++s) {
        if (*s == '\\' && s[1]) ++s;
        value[n++] = *s;
    }
    value[n] = 0;
    tc_add_code(name, value);
    if (full_screen_active) {
        tc_test(FALSE);
        scr_clear();
    }
    return nullptr;
}

// "all", "all&" and "termcap": the whole list. FALSE when the item is
// none of them.
static int set_whole_list(char** argp) {
    char* arg = *argp;
    if (!strncmp(arg, "all", 3) && !is_name_char((uint8_t)arg[3])) {
        if (arg[3] == '&') {
            ++arg;
            opt_set_all_defaults(FALSE);
            for (Window* w = first_window; w; w = w->next)
                w->p_scroll = w->height / 2 > 0 ? w->height / 2 : 1;
            scr_request_redraw(REDRAW_CLEAR);
        } else {
            opt_show(1);
        }
        *argp = arg + 3;
        return TRUE;
    }
    if (!strncmp(arg, "termcap", 7) && !is_name_char((uint8_t)arg[7])) {
        opt_show(2);
        tc_list_codes();
        *argp = arg + 7;
        return TRUE;
    }
    return FALSE;
}

// The prefix: "no" switches off (0), "inv" inverts (2), none is 1; *arg
// moves past it. An option whose own name starts with "no" ('novice') is
// not taken for the prefix.
static int item_prefix(char** arg) {
    int len = 0;
    char name[MAX_NAME_LEN];
    while (is_name_char((uint8_t)(*arg)[len]) && len < MAX_NAME_LEN - 1) {
        name[len] = (*arg)[len];
        ++len;
    }
    name[len] = 0;
    if (opt_find(name) >= 0) return 1;
    if (!strncmp(*arg, "no", 2)) {
        *arg += 2;
        return 0;
    }
    if (!strncmp(*arg, "inv", 3)) {
        *arg += 3;
        return 2;
    }
    return 1;
}

// What an item names: an option (*index), or a terminal key code (*key)
// given as "<t_xx>", "<Name>" or a "t_" name that is no option; *len is
// the length of the name. Null, or the error with *argp set past the name.
static const char* item_name(char* arg, int* index, int* key, int* len, char** argp) {
    *index = -1;
    *key = 0;
    *len = 0;
    if (*arg == '<') {
        if (arg[1] == 't' && arg[2] == '_' && arg[3] && arg[4] && arg[5] == '>') {
            *key = KEY_CODE(arg[3], arg[4]);
            *len = 6;
        } else {
            const char* q = arg;
            int modifiers = 0;
            int k = key_parse_name(&q, &modifiers, TRUE);
            if (k >= 256 && !modifiers) {
                *key = k;
                *len = (int)(q - arg);
            }
        }
        if (!*key) {
            const char* close = strchr(arg, '>');
            *argp = close ? (char*)close + 1 : skip_value(arg);
            return e_unknown;
        }
    } else if (arg[0] == 't' && arg[1] == '_' && arg[2] && arg[3] &&
               !is_blank((uint8_t)arg[2]) && !is_blank((uint8_t)arg[3])) {
        char name[5] = {arg[0], arg[1], arg[2], arg[3], 0};
        *len = 4;
        *index = opt_find(name);
        if (*index < 0) *key = KEY_CODE(arg[2], arg[3]);
    } else {
        char name[MAX_NAME_LEN];
        int n = 0;
        while (is_name_char((uint8_t)arg[n])) {
            if (n < MAX_NAME_LEN - 1) name[n] = arg[n];
            ++n;
        }
        name[n < MAX_NAME_LEN - 1 ? n : MAX_NAME_LEN - 1] = 0;
        if (n < MAX_NAME_LEN - 1) *index = opt_find(name);
        *len = n;
    }
    if (*index < 0 && !*key) {
        *argp = arg + *len;
        return e_unknown;
    }
    return nullptr;
}

// Shows the value of an option or of a terminal key code, after the values
// this command showed before.
static const char* show_item(int index, int key, int* shown) {
    int code_index = -1;
    if (index < 0) {
        const char name[2] = {(char)(key & 0xFF), (char)((key >> 8) & 0xFF)};
        code_index = tc_find_code(name);
        if (code_index < 0) return e_unknown;
    }
    int batch = mp_batch_print_begin();
    if (batch) {
        // Each value a line of standard output.
    } else if (*shown) {
        mp_putc('\n');
    } else {
        mp_clear_cmdline();
        *shown = TRUE;
    }
    if (index < 0) tc_show_code(code_index);
    else opt_show_one(index);
    mp_batch_print_end(batch);
    return nullptr;
}

// A boolean option: "!" and "inv" invert, "&" takes the default, "no"
// switches off.
static const char* set_bool_item(int index, int op, int prefix, char* arg, char** argp) {
    if (op == '=' || op == ':') {
        *argp = skip_value(arg);
        return e_invarg;
    }
    int current = opt_bool_value(index);
    int value;
    if (op == '!')
        value = !current;
    else if (op == '&')
        value = opt_default_number(index) != 0;
    else
        value = prefix == 2 ? !current : prefix;
    *argp = op ? arg + 1 : arg;
    return opt_set_bool(index, value);
}

// A number option: "&" takes the default, "+=", "^=" and "-=" combine with
// the value it has.
static const char* set_number_item(int index, void* loc, int op, int combine, char* arg, char** argp,
                                   char* error_buffer) {
    int32_t* varp = (int32_t*)loc;
    int32_t value;
    if (op == '&') {
        value = opt_default_number(index);
        *argp = arg + 1;
    } else {
        char* end;
        const char* err = typed_number_value(arg + 1, varp, &value, &end);
        if (err) {
            *argp = skip_value(arg);
            return err;
        }
        *argp = end;
        if (varp == &p_wildcharm && value == 0) return e_invarg;
        if (combine) value = combined_number(*varp, value, combine);
    }
    return opt_set_number(index, error_buffer, value, loc);
}

// A string option: "&" takes the default; a typed value is combined with
// the one it has for "+=", "^=" and "-=", and environment variables and
// "~" are expanded in file names.
static const char* set_string_item(int index, uint32_t flags, void* loc, int op, int combine, char* arg,
                                   char** argp, char* error_buffer) {
    char** varp = (char**)loc;
    char* old_value = *varp;
    char* new_value;
    if (op == '&') {
        new_value = text_save(opt_default_value(index) ? opt_default_value(index) : "");
        *argp = arg + 1;
    } else {
        char* end;
        new_value = typed_string_value(arg + 1, index, &end);
        *argp = end;
        if (new_value && combine) {
            char* combined = combined_value(old_value ? old_value : "", new_value, combine,
                                            (flags & OPT_COMMA) != 0);
            mem_free(new_value);
            new_value = combined;
        }
        if (new_value && (flags & OPT_EXPAND) &&
            (strchr(new_value, '$') || strchr(new_value, '~'))) {
            char expanded[EXPAND_BUFFER_SIZE];
            env_expand(new_value, expanded, EXPAND_BUFFER_SIZE);
            char* copy = text_save(expanded);
            mem_free(new_value);
            new_value = copy;
        }
    }
    if (!new_value) return e_stop;
    return opt_check_string(index, new_value, error_buffer, old_value, varp);
}

const char* opt_set_item(char** argp, int from_modeline, int* shown, char* error_buffer) {
    if (set_whole_list(argp)) return nullptr;
    char* arg = *argp;
    int prefix = item_prefix(&arg);

    int index, key, len;
    if (const char* err = item_name(arg, &index, &key, &len, argp)) return err;

    void* loc = nullptr;
    uint32_t flags = 0;
    if (index >= 0) {
        loc = opt_value_loc(index);
        flags = option_table[index].flags;
        if (!loc) {
            // An option of a feature this edition lacks: accepted, ignored.
            *argp = arg + len;
            return nullptr;
        }
        if ((from_modeline && (flags & OPT_NOT_IN_MODELINE)) ||
            ((from_modeline || source_state.secure_state) && (flags & OPT_SECURE))) {
            *argp = arg + len;
            return e_modeline;
        }
    }

    // The operator, possibly after blanks.
    arg += len;
    char* p = skip_blanks(arg);
    int combine = 0;  // '+', '^' or '-' of "+=", "^=", "-="
    if ((*p == '+' || *p == '^' || *p == '-') && p[1] == '=') combine = *p++;
    int op = (*p && strchr("=:!&?", *p)) ? (uint8_t)*p : 0;
    if (op || combine) arg = p;
    if (op && strchr("?!&", op) && p[1] && !is_blank((uint8_t)p[1])) {
        *argp = skip_value(p);
        return e_trailing;
    }

    if (op == '?' || (prefix == 1 && !(flags & OPT_BOOL) && op != '=' && op != ':' && op != '&')) {
        const char* err = show_item(index, key, shown);
        *argp = err ? arg : op == '?' ? arg + 1 : arg;
        return err;
    }
    if (flags & OPT_BOOL) return set_bool_item(index, op, prefix, arg, argp);
    if (!op || !strchr("=:&", op) || prefix != 1) {
        *argp = skip_value(arg);
        return e_invarg;
    }
    if (index < 0) return set_key_code(key, op, arg + 1, argp);
    if (flags & OPT_NUMBER) return set_number_item(index, loc, op, combine, arg, argp, error_buffer);
    return set_string_item(index, flags, loc, op, combine, arg, argp, error_buffer);
}

int opt_set_command(char* arg, int from_modeline) {
    arg = skip_blanks(arg);
    if (!*arg) {
        opt_show(0);
        return OK;
    }
    int shown = FALSE;
    char error_buffer[ERROR_BUFFER_SIZE];
    while (*arg) {
        char* start = arg;
        const char* err = opt_set_item(&arg, from_modeline, &shown, error_buffer);
        if (err) {
            if (*err) {
                char line[IO_BUFFER_SIZE];
                opt_set_error_text(line, sizeof line, err, start, arg);
                ++mp_state.hit_return_deferred;
                mp_error(line);
                --mp_state.hit_return_deferred;
            }
            return FAIL;
        }
        // On to the next item.
        arg = skip_blanks(skip_value(arg));
        for (int i = 0; i < 2 && *arg == '='; ++i) arg = skip_blanks(skip_value(arg));
    }
    return OK;
}

// ---------------------------------------------------------------------------
// Setting options from program code

void opt_set_by_name(const char* name, int32_t number, const char* string) {
    int index = opt_find(name);
    if (index < 0) {
        mp_error_str("Unknown option: %s", name);
        return;
    }
    void* loc = opt_value_loc(index);
    if (!loc) return;
    char error_buffer[ERROR_BUFFER_SIZE];
    const char* err;
    uint32_t flags = option_table[index].flags;
    if (flags & OPT_BOOL) {
        err = opt_set_bool(index, number);
    } else if (flags & OPT_NUMBER) {
        err = opt_set_number(index, error_buffer, number, loc);
    } else {
        char* value = text_save(string ? string : "");
        if (!value) return;
        err = opt_check_string(index, value, error_buffer, *(char**)loc, loc);
    }
    if (err) mp_error(err);
}

void opt_set_string_direct(int index, const char* name, const char* value, int free_old) {
    if (index < 0) index = opt_find(name);
    if (index < 0) return;
    char** loc = (char**)opt_value_loc(index);
    if (!loc) return;
    char* copy = text_save(value ? value : "");
    if (!copy) return;
    if (free_old) opt_free_value(index, *loc);
    *loc = copy;
    opt_mark_owned(index);
}

int opt_was_set(const char* name) {
    int index = opt_find(name);
    return index >= 0 && (option_state[index].flags & OPT_WAS_SET) != 0;
}

int opt_can_backspace(int what) {
    const char* bs = p_backspace ? p_backspace : "";
    if (bs[0] >= '0' && bs[0] <= '2' && !bs[1]) {
        if (bs[0] == '0') return FALSE;
        if (bs[0] == '1') return what != 's';
        return TRUE;
    }
    return what && strchr(bs, what) != nullptr;
}
