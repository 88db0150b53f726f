// The default mappings of the Windows edition, and making the key codes
// that mappings use known to the terminal-code table.
#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "display/termcodes.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "util/memory.h"

// Both MODES_N_V_O and MODES_I_C rows are needed for each x-key because mode_letters in
// map_write.cpp has a command for either set but none for both together.
#define MODES_N_V (MODE_NORMAL | MODE_VISUAL)
#define MODES_N_V_O (MODE_NORMAL | MODE_VISUAL | MODE_OP_PENDING)
#define MODES_I_C (MODE_INSERT | MODE_CMDLINE)

struct DefaultMapping {
    const char* text;
    int16_t modes;
};

// Each text is a map_define argument: left-hand side, a blank, right-hand side, both in <...>
// notation.
static const DefaultMapping default_mappings[] = {
    {"<C-PageUp> H", MODES_N_V},
    {"<C-PageUp> <C-O>H", MODE_INSERT},
    {"<C-PageDown> L$", MODES_N_V},
    {"<C-PageDown> <C-O>L<C-O>$", MODE_INSERT},
    {"<S-Insert> \"*P", MODE_NORMAL},
    {"<S-Insert> \"-d\"*P", MODE_VISUAL},
    {"<S-Insert> <C-R>*", MODES_I_C},
    {"<C-Insert> \"*y", MODE_VISUAL},
    {"<S-Del> \"*d", MODE_VISUAL},
    {"<C-Del> \"*d", MODE_VISUAL},
    {"<C-X> \"*d", MODE_VISUAL},
    {"<xF1> <F1>", MODES_N_V_O},         {"<xF1> <F1>", MODES_I_C},
    {"<xF2> <F2>", MODES_N_V_O},         {"<xF2> <F2>", MODES_I_C},
    {"<xF3> <F3>", MODES_N_V_O},         {"<xF3> <F3>", MODES_I_C},
    {"<xF4> <F4>", MODES_N_V_O},         {"<xF4> <F4>", MODES_I_C},
    {"<S-xF1> <S-F1>", MODES_N_V_O},     {"<S-xF1> <S-F1>", MODES_I_C},
    {"<S-xF2> <S-F2>", MODES_N_V_O},     {"<S-xF2> <S-F2>", MODES_I_C},
    {"<S-xF3> <S-F3>", MODES_N_V_O},     {"<S-xF3> <S-F3>", MODES_I_C},
    {"<S-xF4> <S-F4>", MODES_N_V_O},     {"<S-xF4> <S-F4>", MODES_I_C},
    {"<xEND> <END>", MODES_N_V_O},       {"<xEND> <END>", MODES_I_C},
    {"<xHOME> <HOME>", MODES_N_V_O},     {"<xHOME> <HOME>", MODES_I_C},
};
// Adding or removing a row must update this count.
static_assert(sizeof default_mappings / sizeof default_mappings[0] == 31, "31 default mappings");

void map_init_defaults() {
    // The texts are written for an empty 'cpoptions'.
    char* saved = p_cpoptions;
    // Without 'B', split_argument lets a backslash quote the next byte of the left-hand side; the
    // literal is pointed to only until the restore below.
    p_cpoptions = (char*)"";
    // These are plain remappable mappings (map_type 0); a row whose definition fails is left out
    // without a report.
    for (const DefaultMapping& m : default_mappings) map_define(0, m.modes, FALSE, m.text);
    p_cpoptions = saved;
}
