// The mapping and abbreviation tables: defining, removing, clearing and
// listing entries, and looking mappings up for the key reader.
//
// Invariants: an entry is in exactly one list; a mapping is in the list of
// its first left-hand byte when its modes include Normal, Visual or
// Operator-pending, else in the list of that byte XOR 0x80; an entry with
// no modes left is freed at once. Within one mode no left-hand side is a
// prefix of another (map_define refuses it as ambiguous), so the lookup can
// take the first entry that matches.
#include "input/mappings.h"

#include <cstring>

#include "core/option_vars.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/message.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "util/chars.h"
#include "util/memory.h"

#define CTRL_C 3
#define CTRL_V 22
#define MODES_NORMAL_ALL (MODE_NORMAL | MODE_VISUAL | MODE_OP_PENDING)

// Shared by every function here: the bucket lists, the abbreviation list and the flags
// buckets_ready, ctrl_c_mapped and abbr_disabled.
MapState map_state;

// ---------------------------------------------------------------------------
// Lists

static int bucket_of(const char* lhs, int modes) {
    int c = (uint8_t)lhs[0];
    // Any Normal, Visual or Operator-pending bit selects the plain byte: "x" (0x78) for Insert
    // alone goes to bucket 0xF8, for Normal|Insert to bucket 0x78.
    return (modes & MODES_NORMAL_ALL) ? c : c ^ 0x80;
}

static void setup_buckets() {
    // map_clear, map_find and map_write_commands skip the buckets while buckets_ready is FALSE.
    if (map_state.buckets_ready) return;
    for (MapEntry*& head : map_state.buckets) head = nullptr;
    map_state.buckets_ready = TRUE;
}

static void free_entry(MapEntry* mp) {
    mem_free(mp->lhs);
    mem_free(mp->rhs);
    mem_free(mp);
}

// Walks one list, removing entries left without modes and moving entries
// whose modes select another list. at is the list's bucket (-1 for the
// abbreviations).
static void tidy_list(MapEntry** head, int at) {
    MapEntry** pp = head;
    // pp is the link pointing at mp, so after unlinking, pp stays put and the next pass sees the
    // entry that followed.
    while (MapEntry* mp = *pp) {
        if (mp->modes == 0) {
            *pp = mp->next;
            free_entry(mp);
            continue;
        }
        // Abbreviations (at -1) never move; a mapping left without Normal, Visual and
        // Operator-pending goes to the head of its XOR 0x80 bucket.
        int b = at < 0 ? at : bucket_of(mp->lhs, mp->modes);
        if (b != at) {
            *pp = mp->next;
            mp->next = map_state.buckets[b];
            map_state.buckets[b] = mp;
            continue;
        }
        pp = &mp->next;
    }
}

void map_free_all() {
    for (MapEntry*& head : map_state.buckets) {
        while (MapEntry* mp = head) {
            head = mp->next;
            free_entry(mp);
        }
    }
    while (MapEntry* mp = map_state.abbr_list) {
        map_state.abbr_list = mp->next;
        free_entry(mp);
    }
}

// ---------------------------------------------------------------------------
// Modes of the commands

int map_mode_from_command(const char* name, int bang_or_abbr, const char** rest) {
    const char* p = name;
    int modes;
    // Names starting "no", such as noremap, take the default branch, so rest still starts at the
    // "n" that map_command reads as non-remapping; "noreabbrev" thus yields Insert|Command-line.
    if (*p == 'i') {
        modes = MODE_INSERT;
        ++p;
    } else if (*p == 'c') {
        modes = MODE_CMDLINE;
        ++p;
    } else if (*p == 'n' && p[1] != 'o') {
        modes = MODE_NORMAL;
        ++p;
    } else if (*p == 'v') {
        modes = MODE_VISUAL;
        ++p;
    } else if (*p == 'o') {
        modes = MODE_OP_PENDING;
        ++p;
    } else {
        modes = bang_or_abbr ? MODE_INSERT | MODE_CMDLINE : MODES_NORMAL_ALL;
    }
    if (rest) *rest = p;
    return modes;
}

// Only the command's modes are removed; tidy_list then frees entries with none left and moves the
// rest to the bucket their remaining modes select.
void map_clear(const char* command_name, int bang, int is_abbr) {
    int modes = map_mode_from_command(command_name, bang || is_abbr, nullptr);
    if (is_abbr) {
        for (MapEntry* mp = map_state.abbr_list; mp; mp = mp->next) mp->modes = (int16_t)(mp->modes & ~modes);
        tidy_list(&map_state.abbr_list, -1);
        return;
    }
    if (!map_state.buckets_ready) return;
    for (int b = 0; b < MAP_BUCKETS; ++b) {
        for (MapEntry* mp = map_state.buckets[b]; mp; mp = mp->next) mp->modes = (int16_t)(mp->modes & ~modes);
        tidy_list(&map_state.buckets[b], b);
    }
}

// ---------------------------------------------------------------------------
// Listing

void map_show(MapEntry* mp) {
    if (mp_state.line_has_output) mp_putc('\n');
    int len = 0;
    // Mode column: '!' when both Insert and Command-line are set, i or c for one, a blank for all
    // three Normal-side modes, else the n, o, v letters, padded to three.
    if ((mp->modes & (MODE_INSERT | MODE_CMDLINE)) == (MODE_INSERT | MODE_CMDLINE)) {
        mp_putc('!');
        len = 1;
    } else if (mp->modes & MODE_INSERT) {
        mp_putc('i');
        len = 1;
    } else if (mp->modes & MODE_CMDLINE) {
        mp_putc('c');
        len = 1;
    } else if ((mp->modes & MODES_NORMAL_ALL) == MODES_NORMAL_ALL) {
        mp_putc(' ');
        len = 1;
    } else {
        if (mp->modes & MODE_NORMAL) mp_putc('n'), ++len;
        if (mp->modes & MODE_OP_PENDING) mp_putc('o'), ++len;
        if (mp->modes & MODE_VISUAL) mp_putc('v'), ++len;
    }
    while (len++ < 3) mp_putc(' ');
    // The width returned by mp_put_keys is added, and blanks follow up to column 12 with at least
    // one: width 2 gives len 5 and seven blanks.
    len = 3 + mp_put_keys(mp->lhs, TRUE);
    do {
        mp_putc(' ');
        ++len;
    } while (len < 12);
    // The star marks non-remappable entries; an empty right-hand side prints as <Nop>.
    if (mp->map_type)
        mp_putc_attr('*', hlg_attr('8'));
    else
        mp_putc(' ');
    if (*mp->rhs == 0)
        mp_puts_attr("<Nop>", hlg_attr('8'));
    else
        mp_put_keys(mp->rhs, FALSE);
    break_check();
}

// ---------------------------------------------------------------------------
// Defining and removing

// The argument split into its two sides (raw, owned copies).
struct MapArgs {
    char* lhs_raw;
    char* rhs_raw;
};

static int split_argument(const char* arg, int is_unmap, MapArgs* out) {
    const char* p = arg;
    int quote_by_backslash = !strchr(p_cpoptions ? p_cpoptions : "", 'B');
    if (is_unmap) {
        // Unmap takes the whole argument as its left-hand side.
        p += strlen(p);
    } else {
        while (*p && *p != ' ' && *p != '\t') {
            if ((*p == CTRL_V || (quote_by_backslash && *p == '\\')) && p[1]) ++p;
            ++p;
        }
    }
    out->lhs_raw = text_save_n(arg, (int32_t)(p - arg));
    out->rhs_raw = text_save(skip_white(p));
    return out->lhs_raw && out->rhs_raw ? OK : FAIL;
}

// The two sides in stream form; the results are owned.
static int translate_sides(const MapArgs* a, char** lhs, char** rhs) {
    char* alloc = nullptr;
    // key_translate allocates only when it changed the text, so unchanged text is copied to make
    // both results owned.
    const char* t = key_translate(a->lhs_raw, &alloc, TRUE, TRUE);
    *lhs = alloc ? alloc : text_save(t);
    // "<nop>" in any letter case gives an empty right-hand side.
    if (strcasecmp(a->rhs_raw, "<nop>") == 0) {
        *rhs = text_save("");
    } else {
        alloc = nullptr;
        t = key_translate(a->rhs_raw, &alloc, FALSE, TRUE);
        *rhs = alloc ? alloc : text_save(t);
    }
    return *lhs && *rhs ? OK : FAIL;
}

// What one search pass over a list did.
struct MapSearch {
    int map_type;
    int modes;
    int is_abbr;
    const char* lhs;   // null when listing everything
    int len;
    const char* rhs;
    int has_rhs;
    int round;         // 0 compare left-hand sides, 1 right-hand sides
    int did_it;        // an entry was listed or changed
    MapEntry* reused;  // the entry that took the new definition
};

// One entry against the search; MAP_OK or MAP_AMBIGUOUS / MAP_NO_MEMORY.
static int search_entry(MapSearch* s, MapEntry* mp) {
    if (!(mp->modes & s->modes)) return MAP_OK;
    if (!s->lhs) {
        map_show(mp);
        s->did_it = TRUE;
        return MAP_OK;
    }
    const char* text = s->round ? mp->rhs : mp->lhs;
    int n = s->round ? (int)strlen(mp->rhs) : mp->lhs_len;
    int shorter = n < s->len ? n : s->len;
    // Comparing the shorter length finds entries where either text is a prefix of the other; round
    // 1 compares right-hand sides, letting unmap find an entry by its right-hand side.
    if (memcmp(text, s->lhs, (size_t)shorter) != 0) return MAP_OK;
    // Unmap needs equal lengths and only drops the command's modes; freeing is left to tidy_list.
    if (s->map_type == 1) {
        if (n != s->len) return MAP_OK;
        mp->modes = (int16_t)(mp->modes & ~s->modes);
        s->did_it = TRUE;
        return MAP_OK;
    }
    if (!s->has_rhs) {
        map_show(mp);
        s->did_it = TRUE;
        return MAP_OK;
    }
    // A different length means one left-hand side is a prefix of the other, refused for mappings
    // but allowed for abbreviations.
    if (n != s->len) return s->is_abbr ? MAP_OK : MAP_AMBIGUOUS;
    mp->modes = (int16_t)(mp->modes & ~s->modes);
    // The old entry gives up the command's modes and is reused only if none remain and nothing
    // matched before. Redefining "ab" for Normal over "ab" in Normal and Visual leaves the old
    // entry Visual only, so add_entry makes a new one.
    if (mp->modes == 0 && !s->did_it) {
        char* rhs = text_save(s->rhs);
        if (!rhs) return MAP_NO_MEMORY;
        mem_free(mp->rhs);
        mp->rhs = rhs;
        mp->map_type = (int16_t)s->map_type;
        mp->modes = (int16_t)s->modes;
        s->reused = mp;
    }
    s->did_it = TRUE;
    return MAP_OK;
}

// Every list of the table in question, entries tidied after each list.
static int search_table(MapSearch* s) {
    int result = MAP_OK;
    if (s->is_abbr) {
        for (MapEntry* mp = map_state.abbr_list; mp && result == MAP_OK && !main_flags.interrupt_pending; mp = mp->next)
            result = search_entry(s, mp);
        // Tidying after each list frees emptied entries and moves the others to their buckets
        // before the next list is walked.
        tidy_list(&map_state.abbr_list, -1);
        return result;
    }
    for (int b = 0; b < MAP_BUCKETS && result == MAP_OK && !main_flags.interrupt_pending; ++b) {
        for (MapEntry* mp = map_state.buckets[b]; mp && result == MAP_OK && !main_flags.interrupt_pending; mp = mp->next)
            result = search_entry(s, mp);
        tidy_list(&map_state.buckets[b], b);
    }
    return result;
}

static int add_entry(MapSearch* s) {
    // On any failed allocation all three are freed and nothing is linked; otherwise the entry goes
    // to the head of its list.
    MapEntry* mp = (MapEntry*)mem_alloc(sizeof(MapEntry), TRUE);
    char* lhs = text_save(s->lhs);
    char* rhs = text_save(s->rhs);
    if (!mp || !lhs || !rhs) {
        mem_free(mp);
        mem_free(lhs);
        mem_free(rhs);
        return MAP_NO_MEMORY;
    }
    mp->lhs = lhs;
    mp->lhs_len = (int16_t)s->len;
    mp->rhs = rhs;
    mp->map_type = (int16_t)s->map_type;
    mp->modes = (int16_t)s->modes;
    if (s->is_abbr) {
        mp->next = map_state.abbr_list;
        map_state.abbr_list = mp;
    } else {
        int b = bucket_of(lhs, s->modes);
        mp->next = map_state.buckets[b];
        map_state.buckets[b] = mp;
    }
    // ctrl_c_mapped is set here and never cleared in this file.
    if ((uint8_t)lhs[0] == CTRL_C) map_state.ctrl_c_mapped = TRUE;
    return MAP_OK;
}

// No blanks; when the last byte is a keyword character, every byte before the last two must match
// the second-to-last in being one or not. "foo" and "#i" pass; "a#b" fails since 'a' is a keyword
// character and '#' is not.
int abbr_lhs_valid(const char* lhs, int len) {
    for (int i = 0; i < len; ++i)
        if (lhs[i] == ' ' || lhs[i] == '\t') return FALSE;
    if (len >= 2 && is_keyword_char((uint8_t)lhs[len - 1])) {
        int kind = is_keyword_char((uint8_t)lhs[len - 2]) != 0;
        for (int i = 0; i < len - 2; ++i)
            if ((is_keyword_char((uint8_t)lhs[i]) != 0) != kind) return FALSE;
    }
    return TRUE;
}

int map_define(int map_type, int modes, int is_abbr, const char* argument) {
    // Abbreviations use abbr_list only.
    if (!is_abbr) setup_buckets();
    MapArgs a = {nullptr, nullptr};
    char* lhs = nullptr;
    char* rhs = nullptr;
    int result = MAP_OK;
    if (split_argument(argument, map_type == 1, &a) == FAIL) {
        result = MAP_NO_MEMORY;
        goto done;
    }
    if (map_type == 1 && *a.lhs_raw == 0) {
        result = MAP_INVALID;
        goto done;
    }
    if (translate_sides(&a, &lhs, &rhs) == FAIL) {
        result = MAP_NO_MEMORY;
        goto done;
    }
    {
        MapSearch s = {};
        s.map_type = map_type;
        s.modes = modes;
        s.is_abbr = is_abbr;
        s.len = (int)strlen(lhs);
        // An empty raw left-hand side lists every entry of the modes; the length limit below
        // applies to every command, and the abbreviation form check is skipped for unmap and for
        // listing.
        s.lhs = *a.lhs_raw ? lhs : nullptr;
        s.rhs = rhs;
        s.has_rhs = *a.rhs_raw != 0;

        // Checks of the left-hand side.
        if (s.len > MAP_LHS_MAX || (is_abbr && map_type != 1 && s.lhs && !abbr_lhs_valid(lhs, s.len))) {
            result = MAP_INVALID;
            goto done;
        }
        if (is_abbr && map_type != 1 && s.has_rhs) map_state.abbr_disabled = FALSE;
        // Listing means no left-hand side, or map or abbreviation without a right-hand side.
        int listing = !s.lhs || (map_type != 1 && !s.has_rhs);
        if (listing) mp_begin();

        // Search, for unmap a second time by right-hand sides.
        for (s.round = 0; s.round <= (map_type == 1 ? 1 : 0) && !s.did_it; ++s.round) {
            result = search_table(&s);
            if (result != MAP_OK) goto done;
        }

        if (map_type == 1) {
            if (!s.did_it) result = MAP_NO_SUCH;
        } else if (listing) {
            if (!s.did_it) mp_show(is_abbr ? "No abbreviation found" : "No mapping found");
        } else if (!s.reused) {
            result = add_entry(&s);
        }
    }
done:
    // Entries keep their own copies, so these are freed on every path.
    mem_free(a.lhs_raw);
    mem_free(a.rhs_raw);
    mem_free(lhs);
    mem_free(rhs);
    return result;
}

// ---------------------------------------------------------------------------
// The Ex commands

void map_command(const char* command, int bang, const char* argument) {
    // Abbreviation commands contain "ab"; the byte after the mode letter picks the type:
    // "inoremap" gives 2, "iunmap" 1, "imap" 0.
    int is_abbr = strstr(command, "ab") != nullptr;
    const char* rest;
    int modes = map_mode_from_command(command, bang || is_abbr, &rest);
    int map_type = *rest == 'n' ? 2 : *rest == 'u' ? 1 : 0;
    // MAP_NO_MEMORY gets no message here.
    switch (map_define(map_type, modes, is_abbr, argument)) {
    case MAP_INVALID:
        mp_error("Invalid argument");
        break;
    case MAP_NO_SUCH:
        mp_error(is_abbr ? "No such abbreviation" : "No such mapping");
        break;
    case MAP_AMBIGUOUS:
        mp_error("Ambiguous mapping");
        break;
    default:
        break;
    }
}

void map_clear_command(const char* command, int bang) {
    map_clear(command, bang, strstr(command, "ab") != nullptr);
}

// ---------------------------------------------------------------------------
// Looking up

int map_find(Typeahead* ta, MapEntry** entry, int* longest_prefix) {
    *entry = nullptr;
    *longest_prefix = 0;
    if (!map_state.buckets_ready || ta->length <= 0) return MAP_FIND_NONE;
    const char* keys = ta->text + ta->offset;
    const char* fixed = ta->noremap + ta->offset;
    int pending = ta->length;
    int c = (uint8_t)keys[0];
    int mode = nm_effective_mode();
    // This is the bucket_of choice, taken from the current mode.
    MapEntry* list = map_state.buckets[(mode & MODES_NORMAL_ALL) ? c : c ^ 0x80];
    for (MapEntry* mp = list; mp; mp = mp->next) {
        // A bucket also holds entries of the other mode group whose first byte is c XOR 0x80, so
        // the first byte and the mode are both checked.
        if ((uint8_t)mp->lhs[0] != c || !(mp->modes & mode)) continue;
        int n = 1;
        while (n < mp->lhs_len && n < pending && mp->lhs[n] == keys[n]) ++n;
        // Full: the whole left-hand side is pending; partial: every pending key matches but more
        // are needed. With lhs "abc", "ab" pending is partial, while "abx" gives n 2 and
        // longest_prefix 2.
        int full = n == mp->lhs_len;
        int partial = n == pending && pending < mp->lhs_len;
        if (!full && !partial) {
            if (n > *longest_prefix) *longest_prefix = n;
            continue;
        }
        int skip = FALSE;
        // Any matched key marked in noremap keeps the entry from applying.
        for (int i = 0; i < n && !skip; ++i) skip = fixed[i] != 0;
        if (skip) continue;
        *entry = mp;
        return full ? MAP_FIND_FULL : MAP_FIND_PARTIAL;
    }
    return MAP_FIND_NONE;
}
