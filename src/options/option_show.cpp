// Showing options: the value as text, the listings of ":set" and the option
// lines written for ":mkexrc".
#include <cstdio>
#include <cstring>

#include "display/message.h"
#include "display/screen.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "options/option_internal.h"
#include "os/env.h"
#include "util/chars.h"
#include "util/memory.h"

// Items of at most 17 display cells go into the columns, and a longer non-boolean item gets a row
// of its own after them.
#define ITEM_SHORT_CELLS 17
// Each column is 20 cells wide, so a short item leaves a gap of at least 3 cells before the next
// column; 80 screen columns give 80 / 20 = 4 columns.
#define LIST_COLUMN_WIDTH 20

// Shared result of opt_value_string: each call overwrites it, so a caller must use or copy the
// text before the next call.
static char value_buffer[NAME_BUFFER_SIZE];

// Appends text at *len and cuts what does not fit; *len must be below NAME_BUFFER_SIZE. With *len
// at NAME_BUFFER_SIZE - 3 and a 5-byte text, only 2 bytes are copied, leaving *len at
// NAME_BUFFER_SIZE - 1 and the zero in the last byte.
static void append(char* out, size_t* len, const char* text) {
    size_t n = strlen(text);
    if (*len + n >= NAME_BUFFER_SIZE) n = NAME_BUFFER_SIZE - 1 - *len;
    memcpy(out + *len, text, n);
    *len += n;
    // Terminating after every call keeps the buffer a whole string even when the caller's loop
    // stops early.
    out[*len] = 0;
}

// A key typed for 'wildchar' or 'wildcharm': its name, or the character in
// printable form.
static const char* key_text(int key) {
    // Codes of 256 and above, and codes that key_table_index finds, are shown by key_to_name
    // without modifiers; all others go through char_form.
    if (key >= 256 || key_table_index(key) >= 0) return key_to_name(key, 0);
    return char_form(key);
}

// Gives the value of option index as text in value_buffer, or an empty string when the option has
// no value location; booleans give "0" or "1" through opt_bool_value, numbers their decimal value.
char* opt_value_string(int index) {
    value_buffer[0] = 0;
    void* loc = opt_value_loc(index);
    if (!loc) return value_buffer;
    uint32_t flags = option_table[index].flags;
    if (flags & OPT_BOOL) {
        snprintf(value_buffer, sizeof value_buffer, "%d", opt_bool_value(index));
    } else if (flags & OPT_NUMBER) {
        int32_t n = *(int32_t*)loc;
        // 'wildchar' and 'wildcharm' are picked out by their location; their number is a key code,
        // so it is shown as the key.
        if (loc == &p_wildchar || loc == &p_wildcharm)
            snprintf(value_buffer, sizeof value_buffer, "%s", key_text(n));
        else
            snprintf(value_buffer, sizeof value_buffer, "%ld", (long)n);
    } else {
        const char* s = *(char**)loc;
        // A string option whose pointer is null shows as empty.
        if (!s) s = "";
        if (loc == &p_pastetoggle) {
            // Special keys in the value are shown by their names.
            size_t len = 0;
            for (const uint8_t* p = (const uint8_t*)s; *p; ++p) {
                // A lead byte is decoded only when two more bytes follow it; a lead byte closer to
                // the end is copied as an ordinary byte.
                if (*p == KEY_LEAD && p[1] && p[2]) {
                    int modifiers = 0;
                    // A modifier prefix is three bytes whose third is the modifier mask; a full
                    // three-byte key must follow it, else the loop stops and the text built so far
                    // is the result.
                    if (p[1] == KEY_SUB_MODIFIER) {
                        modifiers = p[2];
                        p += 3;
                        if (*p != KEY_LEAD || !p[1] || !p[2]) break;
                    }
                    // This pair after the lead byte stands for a literal lead byte, which is
                    // output as that single byte.
                    if (p[1] == KEY_SUB_LEAD && p[2] == KEY_FILLER) {
                        char byte[2] = {(char)KEY_LEAD, 0};
                        append(value_buffer, &len, byte);
                    } else {
                        append(value_buffer, &len, key_to_name(KEY_CODE(p[1], p[2]), modifiers));
                    }
                    // Together with the loop's ++p this steps over all three bytes of the key.
                    p += 2;
                } else {
                    char byte[2] = {(char)*p, 0};
                    append(value_buffer, &len, byte);
                }
            }
        } else {
            // OPT_EXPAND values are passed through env_shorten_home, limited to the buffer size;
            // others are copied with snprintf, which cuts long values.
            if (option_table[index].flags & OPT_EXPAND)
                env_shorten_home(nullptr, s, value_buffer, (int)sizeof value_buffer, FALSE);
            else
                snprintf(value_buffer, sizeof value_buffer, "%s", s);
        }
    }
    return value_buffer;
}

// Adds the text of one listed item: "  name" or "noname" for a boolean,
// "  name=value" for the others.
static void add_item_text(GrowText* text, int index) {
    const OptionDef& def = option_table[index];
    void* loc = opt_value_loc(index);
    if (def.flags & OPT_BOOL) {
        // An option without a value location reads as off here, so it shows as "no" plus its name.
        grow_text_add_str(text, (loc && opt_bool_value(index)) ? "  " : "no");
        grow_text_add_str(text, def.full_name);
    } else {
        // Two spaces line the names up with those of "no" items.
        grow_text_add_str(text, "  ");
        grow_text_add_str(text, def.full_name);
        grow_text_add_char(text, '=');
        // The shared buffer's text is copied in at once, before any other call can overwrite it.
        grow_text_add_str(text, opt_value_string(index));
    }
}

// The cells of one listed item.
static int item_cells(int index) {
    // Builds the item only to measure it; the width is in display cells from text_cells, not in
    // bytes.
    GrowText text{};
    add_item_text(&text, index);
    int cells = text_cells(grow_text_get(&text));
    grow_text_clear(&text);
    return cells;
}

// Gives one row to `emit` (FALSE: stop); FALSE too when it could not be
// made.
static int emit_row(GrowText* row, int (*emit)(const char* row, void* context), void* context) {
    // A row whose text failed to build is never passed to emit and ends the listing; the row is
    // cleared either way.
    int go_on = !row->failed && emit(grow_text_get(row), context);
    grow_text_clear(row);
    return go_on;
}

void opt_show_one(int index) {
    GrowText text{};
    add_item_text(&text, index);
    // When building the text failed, nothing is printed.
    if (!text.failed) mp_put_trans(grow_text_get(&text));
    grow_text_clear(&text);
}

// Kind 2 lists only terminal codes; any other kind lists no terminal codes, and kind 0 lists only
// values that differ from the default. Options without a value location are never listed.
static int listed(int index, int kind) {
    if (!opt_value_loc(index)) return FALSE;
    if (kind == 2) return opt_is_term_code(index);
    if (opt_is_term_code(index)) return FALSE;
    return kind != 0 || opt_differs_from_default(index);
}

void opt_list_rows(int kind, int columns, int (*emit)(const char* row, void* context),
                   void* context) {
    // The option indexes: the short items first, the long ones from the
    // end; the table has fewer options than the list has room for.
    int16_t* items = (int16_t*)mem_alloc((int32_t)(option_count * sizeof(int16_t)), TRUE);
    // Without the index array nothing is listed.
    if (!items) return;
    int count = 0, long_start = option_count;
    for (int i = 0; i < option_count; ++i) {
        if (!listed(i, kind)) continue;
        // Booleans always count as short, however long their name; other items are measured, so
        // their text is built here and again when the row is made.
        if ((option_table[i].flags & OPT_BOOL) || item_cells(i) <= ITEM_SHORT_CELLS)
            items[count++] = (int16_t)i;
        else
            items[--long_start] = (int16_t)i;
    }

    // Short items run down the columns.
    int column_count = columns / LIST_COLUMN_WIDTH;
    if (column_count < 1) column_count = 1;
    // Rows needed for the short items, rounded up: 10 items in 4 columns give (10 + 3) / 4 = 3
    // rows; column 0 takes items 0 to 2, column 1 items 3 to 5, column 2 items 6 to 8 and column 3
    // only item 9.
    int rows = (count + column_count - 1) / column_count;
    int go_on = TRUE;
    for (int row = 0; row < rows && go_on; ++row) {
        GrowText line{};
        int cells = 0;
        for (int col = 0; col < column_count; ++col) {
            int k = col * rows + row;
            // Later columns of this row have even larger k, so the row ends here; column 0 always
            // has an item because row < rows <= count.
            if (k >= count) break;
            grow_text_add_fill(&line, ' ', col * LIST_COLUMN_WIDTH - cells);
            // When an earlier item ran past this column's start, cells keeps its larger count.
            if (cells < col * LIST_COLUMN_WIDTH) cells = col * LIST_COLUMN_WIDTH;
            // Only the text just added is measured, starting at byte offset before.
            int32_t before = line.len;
            add_item_text(&line, items[k]);
            if (!line.failed) cells += text_cells(line.text + before);
        }
        go_on = emit_row(&line, emit, context);
    }
    // Long items were stored from the end, so walking down from option_count - 1 gives them in
    // table order, one row each, after all short rows.
    for (int k = option_count - 1; k >= long_start && go_on; --k) {
        GrowText line{};
        add_item_text(&line, items[k]);
        go_on = emit_row(&line, emit, context);
    }
    // Freed after both loops, also when emit stopped early.
    mem_free(items);
}

static int show_row(const char* row, void*) {
    // Each row starts on a new line, the first one below the heading.
    mp_putc('\n');
    mp_put_trans(row);
    break_check();
    // break_check lets a pending interrupt be noticed; it ends the listing.
    return !main_flags.interrupt_pending;
}

void opt_show(int kind) {
    mp_puts_heading(kind == 2 ? "\n--- Terminal codes ---" : "\n--- Options ---");
    opt_list_rows(kind, scr_grid.columns, show_row, nullptr);
}

int opt_write_all(FILE* file) {
    // The loop ends at the first terminal code; in option_table all ordinary options come before
    // the terminal codes, so each of them is reached.
    for (int i = 0; i < option_count && !opt_is_term_code(i); ++i) {
        const OptionDef& def = option_table[i];
        void* loc = opt_value_loc(i);
        // A "set" line is written only for an option with a location, without OPT_NO_MKRC and with
        // a value other than its default.
        if (!loc || (def.flags & OPT_NO_MKRC) || !opt_differs_from_default(i)) continue;
        int ok;
        if (def.flags & OPT_BOOL) {
            // Booleans are read as the stored int16_t: 'wrapscan' switched off gives "set
            // nowrapscan".
            ok = fprintf(file, "set %s%s", *(int16_t*)loc ? "" : "no", def.full_name) >= 0;
        } else if (def.flags & OPT_NUMBER) {
            // Numbers are written in decimal, 'wildchar' and 'wildcharm' too: 'tabstop' at 4 gives
            // "set tabstop=4".
            ok = fprintf(file, "set %s=%ld", def.full_name, (long)*(int32_t*)loc) >= 0;
        } else {
            const char* s = *(char**)loc;
            // String values go through map_write_escaped; a null value is written as empty.
            ok = fprintf(file, "set %s=", def.full_name) >= 0 &&
                 map_write_escaped(file, s ? s : "", TRUE) == OK;
        }
        // The first failed write returns FALSE; lines already written stay in the file.
        if (!ok || rc_put_line_end(file) == FAIL) return FALSE;
    }
    return TRUE;
}
