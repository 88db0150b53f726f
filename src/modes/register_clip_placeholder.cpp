// Stand-in for register "*" until the registers are built: the register
// holds its lines and type here, with the conversions the clipboard needs.
#include <string>
#include <vector>

#include "gui/w16_backend.h"
#include "modes/register_clip.h"
#include "util/memory.h"

static std::vector<std::string>& clip_lines = *new std::vector<std::string>;
static int clip_type = MOTION_CHAR;
static bool clip_filled;

void reg_clip_free() {
    clip_lines.clear();
    clip_filled = false;
}

void reg_clip_fetch() {
    reg_clip_free();
    w16_clip_request();
}

void reg_clip_store(int type, const char* text, int32_t length) {
    reg_clip_free();
    std::string line;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            clip_lines.push_back(line);
            line.clear();
        } else {
            line += text[i] == 0 ? '\n' : text[i];
        }
    }
    if (type == MOTION_CHAR || length == 0 || text[length - 1] != '\n') clip_lines.push_back(line);
    clip_type = type;
    clip_filled = true;
}

int reg_clip_text(char** text_out, int32_t* length_out) {
    *text_out = nullptr;
    *length_out = 0;
    if (!clip_filled) return -1;
    std::string all;
    for (size_t i = 0; i < clip_lines.size(); ++i) {
        for (char c : clip_lines[i]) all += c == '\n' ? '\0' : c;
        if (clip_type != MOTION_CHAR || i + 1 < clip_lines.size()) all += "\r\n";
    }
    char* block = (char*)mem_alloc((int32_t)all.size() + 1, TRUE);
    if (!block) return -1;
    all.copy(block, all.size());
    block[all.size()] = 0;
    *text_out = block;
    *length_out = (int32_t)all.size();
    return clip_type;
}
