// Stand-in for the clipboard side of register "*" until the selection is
// built: the register is always filled from the system clipboard (the
// editor never owns a selection it would yank a Visual area from), and the
// conversions give the clipboard the register's lines.
#include <cstring>
#include <string>

#include "gui/w16_backend.h"
#include "modes/register_clip.h"
#include "modes/registers_private.h"
#include "util/memory.h"

static YankRegister* clip_register() { return &registers[REG_CLIPBOARD]; }

void reg_clip_free() { reg_free_lines(clip_register()); }

void reg_clip_fetch() {
    reg_clip_free();
    w16_clip_request();
}

void reg_clip_store(int type, const char* text, int32_t length) {
    YankRegister* r = clip_register();
    reg_free_lines(r);
    // Count the lines first: one per newline, and a last one without.
    int last_too = type == MOTION_CHAR || length == 0 || text[length - 1] != '\n';
    int32_t n = last_too ? 1 : 0;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == '\n') ++n;
    char** lines = (char**)mem_alloc((int32_t)sizeof(char*) * (n > 0 ? n : 1), TRUE);
    if (!lines) return;
    int32_t k = 0;
    int32_t from = 0;
    for (int32_t i = 0; i <= length && k < n; ++i) {
        if (i < length && text[i] != '\n') continue;
        // (The text may hold NUL bytes: copied by length.)
        char* line = (char*)mem_alloc(i - from + 1, TRUE);
        if (!line) break;
        memcpy(line, text + from, (size_t)(i - from));
        line[i - from] = 0;
        for (char* p = line; p < line + (i - from); ++p)
            if (*p == 0) *p = '\n';
        lines[k++] = line;
        from = i + 1;
    }
    r->lines = lines;
    r->op_lines = k;
    r->type = (int16_t)type;
    if (k == 0) reg_free_lines(r);
}

int reg_clip_text(char** text_out, int32_t* length_out) {
    *text_out = nullptr;
    *length_out = 0;
    YankRegister* r = clip_register();
    if (!r->lines) return -1;
    std::string all;
    for (int32_t i = 0; i < r->op_lines; ++i) {
        for (const char* p = r->lines[i]; *p; ++p) all += *p == '\n' ? '\0' : *p;
        if (r->type != MOTION_CHAR || i + 1 < r->op_lines) all += "\r\n";
    }
    char* block = (char*)mem_alloc((int32_t)all.size() + 1, TRUE);
    if (!block) return -1;
    memcpy(block, all.data(), all.size());
    block[all.size()] = 0;
    *text_out = block;
    *length_out = (int32_t)all.size();
    return r->type;
}
