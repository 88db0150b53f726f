// Placeholder escaping of mapping and option texts; special-key sequences
// are not yet written by their names.
#include "input/mappings.h"

int map_write_escaped(FILE* file, const char* text, int for_set) {
    if (!*text && !for_set) return fputs("<Nop>", file) < 0 ? FAIL : OK;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        int c = *p;
        if (c == '\n') {
            if (for_set ? fputs("\\\026\n", file) < 0 : fputs("<NL>", file) < 0) return FAIL;
            continue;
        }
        if (for_set && (c == ' ' || c == '\t' || c == '"' || c == '\\')) {
            if (putc('\\', file) < 0) return FAIL;
        } else if (c < 32 || c > 126 || c == '|' || (!for_set && c == '<')) {
            if (putc(026, file) < 0) return FAIL;
        }
        if (putc(c, file) < 0) return FAIL;
    }
    return OK;
}
