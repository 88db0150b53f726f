// Modelines: option settings in the first and last lines of a file, applied
// after it is read.
#include <cstring>

#include "buffers/buffer_list.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "options/option.h"
#include "storage/line_store.h"
#include "util/memory.h"

// Where the settings of a modeline start in line, or null: after "ulo:" or
// "kez:" at the start or after white space, or after "ex:" after white space.
static const char* modeline_start(const char* line) {
    for (const char* p = line; *p; ++p) {
        int at_word = p == line || p[-1] == ' ' || p[-1] == '\t';
        if (!at_word) continue;
        if (!strncmp(p, "ulo:", 4) || !strncmp(p, "kez:", 4)) return p + 4;
        if (p != line && !strncmp(p, "ex:", 3)) return p + 3;
    }
    return nullptr;
}

// Applies the parts of one modeline; FAIL when a setting failed.
static int apply_modeline(const char* text, LineNr lnum) {
    size_t len = strlen(text);
    char* copy = (char*)mem_alloc((int32_t)len + 1, TRUE);
    if (!copy) return FAIL;
    memcpy(copy, text, len + 1);
    const char* saved_name = source_state.source_name;
    int32_t saved_line = source_state.source_line;
    source_state.source_name = "modelines";
    source_state.source_line = lnum;
    int result = OK;
    char* p = copy;
    while (*p && result == OK) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        // The part runs to the next ":" that no backslash escapes.
        char* part = p;
        char* out = p;
        while (*p && *p != ':') {
            if (*p == '\\' && p[1] == ':') ++p;
            *out++ = *p++;
        }
        int terminated = *p == ':';
        if (terminated) ++p;
        *out = 0;
        if (!strncmp(part, "set ", 4)) {
            // A "set " form is the last part and needs its closing colon.
            if (terminated) result = opt_set_command(part + 4, TRUE);
            break;
        }
        if (*part) result = opt_set_command(part, TRUE);
        if (!terminated) break;
    }
    source_state.source_name = saved_name;
    source_state.source_line = saved_line;
    mem_free(copy);
    return result;
}

void modelines_apply() {
    static int16_t applying;
    Buffer* buf = cur_buffer;
    if (!buf->p_modeline || p_modelines <= 0 || applying) return;
    ++applying;
    LineNr count = buf->store.line_count;
    LineNr lnum = 1;
    int ok = TRUE;
    for (; ok && lnum <= count && lnum <= p_modelines; ++lnum) {
        const char* start = modeline_start(ml_get(buf, lnum, FALSE));
        if (start && apply_modeline(start, lnum) == FAIL) ok = FALSE;
    }
    for (LineNr l = count; ok && l > 0 && l >= lnum && l > count - p_modelines; --l) {
        const char* start = modeline_start(ml_get(buf, l, FALSE));
        if (start && apply_modeline(start, l) == FAIL) ok = FALSE;
    }
    --applying;
}
