// CTRL-A and CTRL-X: adding to and subtracting from the number at or after
// the cursor, decimal, octal or hexadecimal as 'nrformats' allows.
#include <cstdio>
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "modes/normal.h"
#include "modes/operators.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"

#define CTRL_A 0x01

static int is_dec(int c) { return c >= '0' && c <= '9'; }
static int is_hex(int c) { return is_dec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
static int is_oct(int c) { return c >= '0' && c <= '7'; }

// The number in a line: where it starts and what kind it is.
struct FoundNumber {
    int start;         // first byte of the number ("0" of "0x", not the "-")
    int end;           // byte after its last digit
    int digits;        // first digit after any "0x" or octal "0"
    int kind;          // 0 decimal, 'o' octal, 'x' hexadecimal
    int x_char;        // the "x" or "X" of a hexadecimal number
    int negative;      // a decimal number led by "-"
    uint32_t value;
};

// Phase one: find the number at or after column col.
static int find_number(const char* line, int col, int hex, int octal, FoundNumber* f) {
    memset(f, 0, sizeof *f);
    int start = -1;
    if (hex) {
        int i = col;
        while (i > 0 && is_hex((uint8_t)line[i])) --i;
        if ((line[i] == 'x' || line[i] == 'X') && i > 0 && line[i - 1] == '0' && is_hex((uint8_t)line[i + 1]))
            start = i - 1;
    }
    if (start < 0) {
        int i = col;
        while (line[i] && !is_dec((uint8_t)line[i])) ++i;
        if (!line[i]) return FAIL;
        while (i > 0 && is_dec((uint8_t)line[i - 1])) --i;
        start = i;
    }
    f->start = start;
    int p = start;
    if (hex && line[p] == '0' && (line[p + 1] == 'x' || line[p + 1] == 'X') && is_hex((uint8_t)line[p + 2])) {
        f->kind = 'x';
        f->x_char = line[p + 1];
        p += 2;
    } else if (octal && line[p] == '0' && is_dec((uint8_t)line[p + 1])) {
        int q = p + 1;
        while (is_oct((uint8_t)line[q])) ++q;
        if (!is_dec((uint8_t)line[q])) {
            f->kind = 'o';
            ++p;
        }
    }
    f->digits = p;
    uint32_t v = 0;
    if (f->kind == 'x') {
        while (is_hex((uint8_t)line[p])) {
            int c = (uint8_t)line[p++];
            v = v * 16 + (uint32_t)(is_dec(c) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
    } else if (f->kind == 'o') {
        while (is_oct((uint8_t)line[p])) v = v * 8 + (uint32_t)(line[p++] - '0');
    } else {
        while (is_dec((uint8_t)line[p])) v = v * 10 + (uint32_t)(line[p++] - '0');
        f->negative = start > 0 && line[start - 1] == '-';
    }
    f->end = p;
    f->value = v;
    return OK;
}

// Phase two: the arithmetic. Decimal numbers keep their sign apart from
// the value; hexadecimal and octal ones wrap around.
static void add_to(FoundNumber* f, int command, uint32_t count) {
    int add = (command == CTRL_A) != (f->negative != 0);
    uint32_t n = f->value;
    if (f->kind != 0) {
        f->value = add ? n + count : n - count;
        return;
    }
    if (add) {
        uint32_t r = n + count;
        if (r < n) {
            r = ~r;
            f->negative = !f->negative;
        }
        n = r;
    } else {
        uint32_t r = n - count;
        if (r > n) {
            r = 0u - r;
            f->negative = !f->negative;
        }
        n = r;
    }
    if (n == 0) f->negative = FALSE;
    f->value = n;
}

// Phase three: the new text of the number, added to `out`; gives its
// length.
static int32_t add_number_text(GrowText* out, const char* line, const FoundNumber* f) {
    // Hex letters take the case of the last letter of the old text, the
    // "x" or "X" included: "0X10" counts down to "0X0F".
    int upper = FALSE;
    for (int i = f->start; i < f->end; ++i) {
        int c = (uint8_t)line[i];
        if ((c >= 'a' && c <= 'f') || c == 'x') upper = FALSE;
        if ((c >= 'A' && c <= 'F') || c == 'X') upper = TRUE;
    }
    char digits[40];
    if (f->kind == 'x') snprintf(digits, sizeof digits, upper ? "%lX" : "%lx", (unsigned long)f->value);
    else if (f->kind == 'o') snprintf(digits, sizeof digits, "%lo", (unsigned long)f->value);
    else snprintf(digits, sizeof digits, "%lu", (unsigned long)f->value);
    int32_t before = out->len;
    if (f->negative) grow_text_add_char(out, '-');
    if (f->kind == 'o') grow_text_add_char(out, '0');
    if (f->kind == 'x') {
        grow_text_add_char(out, '0');
        grow_text_add_char(out, f->x_char);
    }
    int digit_count = (int)strlen(digits);
    int old_width = f->end - f->digits;
    if (line[f->start] == '0' && digit_count < old_width) grow_text_add_fill(out, '0', old_width - digit_count);
    grow_text_add_str(out, digits);
    return out->len - before;
}

int opr_add_subtract(int command, int32_t count) {
    Window* w = cur_window;
    const char* nf = cur_buffer->p_nrformats ? cur_buffer->p_nrformats : "";
    const char* line = ml_get_curline();
    FoundNumber f;
    if (find_number(line, w->cursor.col, strchr(nf, 'x') != nullptr, strchr(nf, 'o') != nullptr, &f) == FAIL ||
        u_save_cursor_line() == FAIL) {
        mp_beep();
        return FAIL;
    }
    line = ml_get_curline();
    int from = f.negative ? f.start - 1 : f.start;
    add_to(&f, command, (uint32_t)count);
    GrowText text{};
    grow_text_add(&text, line, from);
    int32_t number_len = add_number_text(&text, line, &f);
    grow_text_add_str(&text, line + f.end);
    char* p = grow_text_take(&text);
    if (!p || ml_change_line(w->cursor.lnum, p, FALSE) == FAIL) return FAIL;
    buffer_set_changed();
    w->cursor.col = (ColNr)(from + number_len - 1);
    w->set_wanted_col = TRUE;
    scr_note_change_at_cursor();
    scr_request_redraw(REDRAW_FROM_CURSOR);
    nm_set_redo(0, count, command, 0, 0, 0);
    return OK;
}
