// ":registers" and ":display": the contents of the registers, one line
// each, cut to the screen width.
#include <cstring>

#include "core/ex_args.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "modes/registers_private.h"
#include "util/chars.h"
#include "util/memory.h"

// The name of stored register i.
static int name_of(int i) {
    // Inverse of the index layout that reg_select uses: 0-9 are the digits, 10-35 the letters (i =
    // 12 gives 'c'), 36 is "-" and every other index, here only 37, is "*".
    if (i < 10) return '0' + i;
    if (i < 36) return 'a' + i - 10;
    return i == REG_SMALL_DELETE ? '-' : '*';
}

// A null or empty list selects every register; otherwise the register is listed only when its name
// appears in `names`.
static int wanted(const char* names, int name) { return !names || !*names || strchr(names, name) != nullptr; }

// Writes text in printable form while it fits in *room cells; false when
// it was cut.
static int put_cut(const char* text, int* room) {
    int n = 0;
    int cells = 0;
    // Counts the bytes whose cells still fit. For example, with room 3 and four one-cell bytes, n
    // stops at 3, room drops to 0 and false is returned.
    for (; text[n]; ++n) {
        int c = char_cells((uint8_t)text[n]);
        if (cells + c > *room) break;
        cells += c;
    }
    if (n > 0) mp_put_trans_len(text, n, 0);
    *room -= cells;
    return text[n] == 0;
}

static void show_stored(int name, YankRegister* r) {
    mp_putc('\n');
    mp_putc('"');
    mp_putc(name);
    mp_puts("   ");
    int room = scr_grid.columns - 6;
    int attr = hlg_attr('8');
    for (int32_t j = 0; j < r->op_lines && room > 0; ++j) {
        if (j > 0) {
            // Lines are joined by a two-cell "^J" marker; with fewer than two cells left, the
            // listing ends rather than writing part of a marker.
            if (room < 2) break;
            mp_puts_attr("^J", attr);
            room -= 2;
        }
        if (!put_cut(r->lines[j], &room)) break;
    }
    // A linewise register ends in a line break, so a trailing "^J" is shown when it still fits.
    if (r->type == MOTION_LINE && room >= 2) mp_puts_attr("^J", attr);
}

static void show_read_only(int name, const char* text) {
    mp_putc('\n');
    mp_putc('"');
    mp_putc(name);
    mp_puts("   ");
    int room = scr_grid.columns - 6;
    put_cut(text, &room);
}

void reg_display(const char* names) {
    mp_puts_heading("\n--- Registers ---");
    for (int i = -1; i < REG_COUNT && !main_flags.interrupt_pending; ++i) {
        int name = i < 0 ? '"' : name_of(i);
        if (!wanted(names, name)) continue;
        // The unnamed register comes first (i = -1): the register last written, or register 0
        // before any write.
        YankRegister* r = i < 0 ? (reg_state.previous ? reg_state.previous : &reg_state.registers[0]) : &reg_state.registers[i];
        if (!r->lines) continue;
        show_stored(name, r);
        break_check();
    }
    static const char read_only[] = ".:%#/";
    for (const char* p = read_only; *p && !main_flags.interrupt_pending; ++p) {
        if (!wanted(names, *p)) continue;
        char* text;
        int allocated;
        // Every name in read_only is one reg_special handles. Messages are off, so a missing text
        // is skipped silently, and any copy it made is freed.
        reg_special(*p, &text, &allocated, FALSE);
        if (text && *text) show_read_only(*p, text);
        if (allocated) mem_free(text);
    }
}

void ex_registers(ExCmdArgs* ea) { reg_display(ea->arg); }
