// Stand-in for the GUI side of the highlight groups until they are built:
// groups are known by name only, with no GUI colours, fonts or attribute
// entries, so everything draws in the normal colours.
#include <strings.h>

#include <string>
#include <vector>

#include "display/highlight.h"

static std::vector<std::string>& group_names = *new std::vector<std::string>;
static std::string normal_font, normal_fg, normal_bg;

HlgGuiEntry* hlg_gui_entry(int attr) { return nullptr; }

int hlg_check_group(const char* name, int len) {
    std::string n(name, (size_t)len);
    for (size_t i = 0; i < group_names.size(); ++i)
        if (strcasecmp(group_names[i].c_str(), n.c_str()) == 0) return (int)i + 1;
    group_names.push_back(n);
    return (int)group_names.size();
}

int hlg_id_gui_colors(int id, int32_t* fg_out, int32_t* bg_out) {
    *fg_out = 0;
    *bg_out = 0;
    return 0;
}

void hlg_set_normal_font(const char* name) { normal_font = name ? name : ""; }
void hlg_set_normal_fg_name(const char* name) { normal_fg = name ? name : ""; }
void hlg_set_normal_bg_name(const char* name) { normal_bg = name ? name : ""; }
void hlg_gui_started() {}
void hlg_free_fonts() {}
