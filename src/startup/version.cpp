// The version report: the long version line, the included patches, the
// feature list and the startup files looked for.
#include "startup/version.h"

#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "display/message.h"
#include "display/screen.h"


// Patch numbers, descending and ended by 0, which every reader of the table stops at; a 0 first
// entry means no patches, and version_list then skips the "Included patches" line.
static const int16_t patch_table[] = {5, 4, 3, 2, 1, 0};

// Each name is marked "+" when compiled in or "-" when not; the nullptr ends the walk in
// version_list.
static const char* const feature_table[] = {
    "-autocmd", "-browse", "+builtin_terms", "-byte_offset", "-cindent", "-cmdline_compl",
    "-cmdline_info", "-comments", "-cryptv", "-cscope", "-dialog", "-digraphs", "-emacs_tags",
    "-eval", "-ex_extra", "-extra_search", "-farsi", "-file_in_path", "-osfiletype",
    "-find_in_path", "-hangul_input", "-insert_expand", "-langmap", "-linebreak", "-lispindent",
    "-menu", "-mksession", "-modify_fname", "+mouse", "-multi_byte", "-perl", "-quickfix",
    "-python", "-rightleft", "-scrollbind", "-smartindent", "-sniff", "-statusline", "-syntax",
    "-tag_binary", "-tag_old_static", "-tag_any_white", "-tcl", "-tgetent", "-textobjects",
    "-title", "-user_commands", "-visualextra", "-kezinfo", "-wildignore", "-wildmenu",
    "+writebackup", "-xfontset", "-xim", "-xterm_save", nullptr};

const char* version_long_line() {
    // Built once on the first call; an empty first character means not built yet.
    static char line[100];
    if (!line[0]) {
        // __DATE__ is "Mmm dd yyyy" with a space before a one-digit day.
        char date[] = __DATE__;
        char month[4] = {date[0], date[1], date[2], 0};
        // A space at date[4] gives a one-digit day: " 5" gives 0*10+5 = 5, and "12" gives 1*10+2 =
        // 12.
        int day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
        // date + 7 is the year part of __DATE__.
        snprintf(line, sizeof line, "KEZ - Kez %s (2000 Jan 16, compiled %s %d %s %s)", version_short,
                 month, day, date + 7, __TIME__);
    }
    return line;
}

int version_highest_patch() {
    int high = 0;
    for (const int16_t* p = patch_table; *p; ++p)
        if (*p > high) high = *p;
    return high;
}

void version_format_patches(const int16_t* patches, char* out, int len) {
    int n = 0;
    while (patches[n]) ++n;
    out[0] = 0;
    int used = 0;
    // Walk from the last entry (the lowest number) towards the first.
    for (int i = n - 1; i >= 0;) {
        int first = patches[i];
        int j = i;
        while (j > 0 && patches[j - 1] == patches[j] + 1) --j;
        int last = patches[j];
        // snprintf returns the length it would have written, so used can pass len; the size passed
        // is then 0, and the break below ends the walk.
        used += snprintf(out + used, (size_t)(len > used ? len - used : 0), used ? ", %d" : "%d", first);
        if (last != first && used < len) used += snprintf(out + used, (size_t)(len - used), "-%d", last);
        if (used >= len) break;
        i = j - 1;
    }
}

void version_word(const char* text) {
    int n = (int)strlen(text);
    // Starts a new line when the word would reach the last column, unless it is wider than the
    // whole screen.
    if (n < scr_grid.columns && mp_state.col + n >= scr_grid.columns) mp_puts("\n");
    mp_puts(text);
}

void version_list() {
    mp_show(version_long_line());
    mp_puts("\nMS-Windows 16 bit version");
    if (patch_table[0]) {
        char ranges[200];
        version_format_patches(patch_table, ranges, sizeof ranges);
        mp_puts("\nIncluded patches: ");
        mp_puts(ranges);
    }
    mp_puts("\nCompiled with (+) or without (-):\n");
    for (const char* const* f = feature_table; *f; ++f) {
        version_word(*f);
        // No space is added when a line break put the column back at 0.
        if (mp_state.col > 0) mp_puts(" ");
    }
    mp_puts("\n");
    static const char* const files[][2] = {
        {"     user kezrc file: \"", "$HOME/.kezrc"},
        {" 2nd user kezrc file: \"", "$KEZ/.kezrc"},
        {"      user exrc file: \"", "$HOME/.exrc"},
        {"  2nd user exrc file: \"", "$KEZ/.exrc"},
        {"    user gkezrc file: \"", "$HOME/.gkezrc"},
        {"2nd user gkezrc file: \"", "$KEZ/.gkezrc"},
        {"    system menu file: \"", "$KEZRUNTIME/menu.kez"},
    };
    for (const auto& f : files) {
        version_word(f[0]);
        version_word(f[1]);
        version_word("\"\n");
    }
}

void version_command(const char* arg) {
    // Only an absent or empty argument prints the report.
    if (arg && *arg) return;
    mp_begin();
    version_list();
}
