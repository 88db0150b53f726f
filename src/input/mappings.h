// Mappings and abbreviations: the two tables, the commands that define,
// remove, clear and list them, the lookup for the key reader, abbreviation
// expansion for Insert mode and the command line, and writing the tables
// as commands into a startup file.
#pragma once

#include <cstdio>

#include "core/types.h"

struct Typeahead;

// One mapping or abbreviation.
struct MapEntry {
    MapEntry* next;     // next entry in the same list
    char* lhs;          // key sequence in stream form (allocated)
    int16_t lhs_len;    // length of lhs, at most MAP_LHS_MAX
    char* rhs;          // replacement in stream form ("" for <Nop>; allocated)
    int16_t modes;      // MODE_NORMAL, MODE_VISUAL, MODE_OP_PENDING, MODE_CMDLINE, MODE_INSERT bits
    int16_t map_type;   // 0 remappable, 2 noremap
};

#define MAP_BUCKETS 256

// The mappings and abbreviations.
struct MapState {
    // The mapping lists, by the first byte of the left-hand side (XOR 0x80
    // for entries with only Insert and Command-line modes); newest first.
    MapEntry* buckets[MAP_BUCKETS];
    int16_t buckets_ready;        // the lists were set up: while they were not, no lookup is done
    MapEntry* abbr_list;          // the abbreviations, newest first
    // A mapping of CTRL-C was made: a typed CTRL-C is then an ordinary key.
    // Cleared only by the reset.
    int16_t ctrl_c_mapped;
    int16_t abbr_disabled;        // abbreviations are switched off; cleared when one is defined
};

extern MapState map_state;

// Results of map_define.
#define MAP_OK 0
#define MAP_INVALID 1
#define MAP_NO_SUCH 2
#define MAP_AMBIGUOUS 3
#define MAP_NO_MEMORY 4

// map_type 0 map, 1 unmap, 2 noremap; modes the MODE_ bits; is_abbr for the
// abbreviation table. argument: "lhs rhs", "lhs" or "" (listing). The
// argument is not changed.
int map_define(int map_type, int modes, int is_abbr, const char* argument);
// The modes a map or abbreviation command works on, from its name after
// the "nore"/"un" prefix is known: a leading "i", "c", "n" (not "no"), "v"
// or "o" is consumed into *rest.
int map_mode_from_command(const char* command_name, int bang_or_abbr, const char** rest);
// Removes the command's modes from every entry of one table.
void map_clear(const char* command_name, int bang, int is_abbr);
// One listing line for entry.
void map_show(MapEntry* entry);
// Empties both tables (ctrl_c_mapped stays); for tests and the end of the
// session.
void map_free_all();

// Results of map_find.
#define MAP_FIND_NONE 0     // no entry matches
#define MAP_FIND_FULL 1     // *entry matches with its whole left-hand side
#define MAP_FIND_PARTIAL 2  // an entry needs more keys to decide

// Looks the pending keys of ta up in the mapping table for the effective
// mode; *longest_prefix gets the longest prefix any entry matched.
int map_find(Typeahead* ta, MapEntry** entry, int* longest_prefix);

// Abbreviation expansion, called by Insert mode and the command line before
// a non-keyword key (key) is inserted at col of line: when the word before
// col (not before min_col) is an abbreviation for the current mode, the
// typeahead gets the word's deletion, the replacement and the key, and the
// result is TRUE (the caller must not insert key). Keys that Insert mode
// and the command line handle themselves (ESC, CR, ...) are passed with
// 0x100 added.
int abbr_check(int key, const char* line, int col, int min_col);
// Where the word before col starts, by the abbreviation word rules; col
// when there is no word.
int abbr_word_start(const char* line, int col, int min_col);
// An abbreviation's left-hand side (stream form, len bytes) follows the
// word rules.
int abbr_lhs_valid(const char* lhs, int len);

// Writes every mapping and abbreviation as a command line; OK or FAIL
// ("makemap: Illegal mode" for a mode set no command can give).
int map_write_commands(FILE* file);
// Write a mapping side or (with for_set) an option value with its special
// characters escaped so that reading it back gives the same text; OK or FAIL.
int map_write_escaped(FILE* file, const char* text, int for_set);
// Writes the line end of command files (CR LF); OK or FAIL. The mappings,
// the options and the command files' own lines end with it.
static inline int rc_put_line_end(FILE* file) { return fputs("\r\n", file) < 0 ? FAIL : OK; }

// Installs the default mappings of the Windows edition.
void map_init_defaults();

// The Ex commands (":map" family, ":abbreviate" family and their clear
// commands). command is the command name as typed, without "!".
void map_command(const char* command, int bang, const char* argument);
void map_clear_command(const char* command, int bang);
