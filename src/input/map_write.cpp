// Writing the mapping and abbreviation tables as command lines for a
// startup file, and escaping texts so that reading them back gives the same
// stream-form text.
#include <cstring>
#include <initializer_list>

#include "core/option_vars.h"
#include "display/message.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "util/memory.h"

#define CTRL_V 22
#define MODES_NORMAL_ALL (MODE_NORMAL | MODE_VISUAL | MODE_OP_PENDING)

static int put_str(FILE* file, const char* s) { return fputs(s, file) < 0 ? FAIL : OK; }
static int put_byte(FILE* file, int c) { return putc(c, file) < 0 ? FAIL : OK; }

// A special-key sequence (with its modifier prefix) at *p written as its
// name; *p moves past it. FALSE when *p is no such sequence.
static int put_key_name(FILE* file, const unsigned char** p, int* result) {
    const unsigned char* s = *p;
    int modifiers = 0;
    if (s[0] == KEY_LEAD && s[1] == KEY_SUB_MODIFIER && s[2]) {
        modifiers = s[2];
        s += 3;
    }
    if (s[0] != KEY_LEAD || !s[1] || !s[2]) {
        if (!modifiers) return FALSE;
        // A modifier with a plain byte after it.
        *result = put_str(file, key_to_name(s[0], modifiers));
        *p = s + (s[0] ? 1 : 0);
        return TRUE;
    }
    int key = KEY_CODE(s[1], s[2]);
    if (key == KEY_SPECIAL_LEAD && !modifiers) {
        // A literal 0x80 is read back from the plain byte.
        *result = put_byte(file, KEY_LEAD);
    } else {
        *result = put_str(file, key_to_name(key, modifiers));
    }
    *p = s + 3;
    return TRUE;
}

int map_write_escaped(FILE* file, const char* text, int for_set) {
    if (!*text && !for_set) return put_str(file, "<Nop>");
    const unsigned char* p = (const unsigned char*)text;
    while (*p) {
        int ok = OK;
        if (!for_set && put_key_name(file, &p, &ok)) {
            if (!ok) return FAIL;
            continue;
        }
        int c = *p++;
        if (c == '\n') {
            if (put_str(file, for_set ? "\\\026\n" : "<NL>") == FAIL) return FAIL;
            continue;
        }
        if (for_set && (c == ' ' || c == '\t' || c == '"' || c == '\\')) {
            if (put_byte(file, '\\') == FAIL) return FAIL;
        } else if (c < 32 || c > 126 || c == '|' || (!for_set && c == '<')) {
            if (put_byte(file, CTRL_V) == FAIL) return FAIL;
        }
        if (put_byte(file, c) == FAIL) return FAIL;
    }
    return OK;
}

// The mode letters of the commands that give an entry's modes: one string
// per command line ("" for none), null for a set no command gives.
static int mode_letters(const MapEntry* mp, int is_abbr, const char* out[2]) {
    out[0] = out[1] = nullptr;
    switch (mp->modes) {
    case MODE_NORMAL: out[0] = "n"; break;
    case MODE_VISUAL: out[0] = "v"; break;
    case MODE_NORMAL | MODE_VISUAL: out[0] = "n"; out[1] = "v"; break;
    case MODE_OP_PENDING: out[0] = "o"; break;
    case MODE_NORMAL | MODE_OP_PENDING: out[0] = "n"; out[1] = "o"; break;
    case MODE_VISUAL | MODE_OP_PENDING: out[0] = "o"; out[1] = "v"; break;
    case MODE_CMDLINE: out[0] = "c"; break;
    case MODE_INSERT: out[0] = "i"; break;
    case MODE_INSERT | MODE_CMDLINE: out[0] = ""; break;
    case MODES_NORMAL_ALL: out[0] = is_abbr ? nullptr : ""; break;
    default: break;
    }
    return out[0] ? OK : FAIL;
}

static int needs_cpo_b(const MapEntry* mp) {
    if (*mp->rhs == 0) return TRUE;
    for (const char* s : {(const char*)mp->lhs, (const char*)mp->rhs})
        for (const unsigned char* p = (const unsigned char*)s; *p; ++p)
            if (*p == KEY_LEAD || *p == '\n') return TRUE;
    return FALSE;
}

static int write_entry(FILE* file, const MapEntry* mp, int is_abbr, int* cpo_saved) {
    const char* letters[2];
    if (mode_letters(mp, is_abbr, letters) == FAIL) {
        mp_error("makemap: Illegal mode");
        return FAIL;
    }
    if (!*cpo_saved && needs_cpo_b(mp)) {
        if (put_str(file, "set cpo=B") == FAIL || rc_put_line_end(file) == FAIL)
            return FAIL;
        *cpo_saved = TRUE;
    }
    const char* command = is_abbr ? "abbr" : (mp->modes == (MODE_INSERT | MODE_CMDLINE) ? "map!" : "map");
    for (const char* letter : letters) {
        if (!letter) continue;
        if (fprintf(file, "%s%s%s ", letter, mp->map_type ? "nore" : "", command) < 0 ||
            map_write_escaped(file, mp->lhs, FALSE) == FAIL || put_byte(file, ' ') == FAIL ||
            map_write_escaped(file, mp->rhs, FALSE) == FAIL || rc_put_line_end(file) == FAIL)
            return FAIL;
    }
    return OK;
}

int map_write_commands(FILE* file) {
    int cpo_saved = FALSE;
    for (int b = 0; map_state.buckets_ready && b < MAP_BUCKETS; ++b)
        for (MapEntry* mp = map_state.buckets[b]; mp; mp = mp->next)
            if (write_entry(file, mp, FALSE, &cpo_saved) == FAIL) return FAIL;
    for (MapEntry* mp = map_state.abbr_list; mp; mp = mp->next)
        if (write_entry(file, mp, TRUE, &cpo_saved) == FAIL) return FAIL;
    // 'cpoptions' back to its value now; the file is read by an editor
    // without variables, so the value is written out.
    if (cpo_saved &&
        (put_str(file, "set cpo=") == FAIL ||
         map_write_escaped(file, p_cpoptions ? p_cpoptions : "", TRUE) == FAIL || rc_put_line_end(file) == FAIL))
        return FAIL;
    return OK;
}
