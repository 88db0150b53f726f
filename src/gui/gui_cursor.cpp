// The text cursor of the GUI: its shape per mode from 'guicursor', and
// drawing it as a block, a bar or (without the focus) a hollow frame.
#include <cctype>
#include <cstring>

#include "core/option_vars.h"
#include "core/state.h"
#include "display/highlight.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/cmdline.h"
#include "gui/gui_core.h"
#include "gui/gui_cursor.h"
#include "gui/selection.h"
#include "gui/w16_backend.h"
#include "util/mbchar.h"

// The defaults for each mode are a block that waits 700 ms, then shows 400 ms and hides 250 ms.
// Showmatch ("sm") uses 100 ms for all three. Percentage and hl_id start at 0, so no group is set.
// The name is what 'guicursor' mode lists are matched against.
CursorShape cursor_shapes[SHAPE_COUNT] = {
    {SHAPE_BLOCK, 0, 700, 400, 250, 0, "n"},   {SHAPE_BLOCK, 0, 700, 400, 250, 0, "v"},
    {SHAPE_BLOCK, 0, 700, 400, 250, 0, "i"},   {SHAPE_BLOCK, 0, 700, 400, 250, 0, "r"},
    {SHAPE_BLOCK, 0, 700, 400, 250, 0, "c"},   {SHAPE_BLOCK, 0, 700, 400, 250, 0, "ci"},
    {SHAPE_BLOCK, 0, 700, 400, 250, 0, "cr"},  {SHAPE_BLOCK, 0, 100, 100, 100, 0, "sm"},
    {SHAPE_BLOCK, 0, 700, 400, 250, 0, "o"},   {SHAPE_BLOCK, 0, 700, 400, 250, 0, "ve"},
};

// ---- 'guicursor' ----

static int starts_with(const char* p, const char* word) { return strncmp(p, word, strlen(word)) == 0; }

// A number after an argument word: digits required.
static const char* read_digits(const char** p, int32_t* value) {
    // A word such as "ver" with no number after it is an error, not zero.
    if (!isdigit((uint8_t)**p)) return "digit expected";
    int32_t n = 0;
    while (isdigit((uint8_t)**p)) {
        // Growth stops once n reaches 10000000: later digits are consumed but ignored, so
        // "123456789" yields 12345678 and n never overflows.
        if (n < 10000000) n = n * 10 + (**p - '0');
        ++*p;
    }
    *value = n;
    return nullptr;
}

// Checks the whole value first and only then changes the table, so that an
// error keeps the shapes of the old value.
static const char* parse_shapes(const char* value, int apply) {
    // This records whether "ve" was named explicitly; if it was not, it copies "v" once the whole
    // value has been applied.
    int named_ve = FALSE;
    for (const char* part = value; *part;) {
        const char* colon = strchr(part, ':');
        const char* comma = strchr(part, ',');
        // Each part needs a colon before its first comma, so "n,i:block" fails with "Missing
        // colon".
        if (!colon || (comma && comma < colon)) return "Missing colon";
        int modes[SHAPE_COUNT];
        int all = FALSE;
        memset(modes, 0, sizeof modes);
        for (const char* m = part; m < colon;) {
            // A mode name has one character when a dash or the colon follows it, and two
            // otherwise. For example, in "n-ci:" the name "n" has length 1 and "ci" has length 2.
            int len = (m[1] == '-' || m[1] == ':') ? 1 : 2;
            // "a" sets `all`, which the argument loop below uses to reach every entry.
            if (len == 1 && tolower((uint8_t)m[0]) == 'a') {
                all = TRUE;
            } else {
                int found = -1;
                for (int i = 0; i < SHAPE_COUNT; ++i) {
                    const char* name = cursor_shapes[i].name;
                    // The match ignores case but needs the exact length, so "c" matches only "c"
                    // and never "ci" or "cr".
                    if ((int)strlen(name) == len && strncasecmp(name, m, (size_t)len) == 0) found = i;
                }
                // The name must be known and must end at or before the colon.
                if (found < 0 || m + len > colon) return "Illegal mode";
                modes[found] = TRUE;
                if (found == SHAPE_VE) named_ve = TRUE;
            }
            m += len;
            if (*m == '-') ++m;
        }
        // When applying, each mode named one by one starts again as a block with the default blink
        // times before its arguments; its percentage and hl_id keep their earlier values.
        if (apply) {
            for (int i = 0; i < SHAPE_COUNT; ++i) {
                if (!modes[i]) continue;
                cursor_shapes[i].shape = SHAPE_BLOCK;
                cursor_shapes[i].blink_wait = 700;
                cursor_shapes[i].blink_on = 400;
                cursor_shapes[i].blink_off = 250;
            }
        }

        // The arguments run from the colon to the next comma, separated by dashes.
        const char* p = colon + 1;
        while (*p && *p != ',') {
            int shape = -1;
            int32_t percent = 0, number = 0;
            int32_t* time_field = nullptr;
            int time_index = -1;
            int hl_id = -1;
            if (starts_with(p, "ver") || starts_with(p, "hor")) {
                shape = p[0] == 'v' ? SHAPE_VER : SHAPE_HOR;
                p += 3;
                if (const char* e = read_digits(&p, &percent)) return e;
                if (percent == 0) return "Illegal percentage";
            } else if (starts_with(p, "blinkwait") || starts_with(p, "blinkon") || starts_with(p, "blinkoff")) {
                // Position 5 is 'w' only in "blinkwait", and position 6 separates "blinkon" ('n')
                // from "blinkoff" ('f'). The pointer then skips the word's length of 9, 7 or 8.
                time_index = p[5] == 'w' ? 0 : p[6] == 'n' ? 1 : 2;
                p += time_index == 0 ? 9 : time_index == 1 ? 7 : 8;
                if (const char* e = read_digits(&p, &number)) return e;
            } else if (starts_with(p, "block") && (p[5] == '-' || p[5] == ',' || p[5] == 0)) {
                shape = SHAPE_BLOCK;
                p += 5;
            } else {
                // Any other word, up to a dash or comma, names a highlight group. It is looked up
                // only in the applying pass, so the checking pass accepts any name here.
                const char* e = p;
                while (*e && *e != '-' && *e != ',') ++e;
                if (apply) hl_id = hlg_check_group(p, (int)(e - p));
                p = e;
            }
            if (apply) {
                for (int i = 0; i < SHAPE_COUNT; ++i) {
                    // Arguments reach the modes named in this part, or every mode after "a".
                    if (!modes[i] && !all) continue;
                    CursorShape& s = cursor_shapes[i];
                    if (shape >= 0) {
                        s.shape = (int16_t)shape;
                        // A block keeps the percentage an earlier bar set.
                        if (shape != SHAPE_BLOCK) s.percentage = (int16_t)percent;
                    }
                    // time_field selects the blink field that receives the number, so "blinkon0"
                    // sets blink_on to 0.
                    if (time_index == 0) time_field = &s.blink_wait;
                    if (time_index == 1) time_field = &s.blink_on;
                    if (time_index == 2) time_field = &s.blink_off;
                    if (time_field) *time_field = number;
                    if (hl_id >= 0) s.hl_id = (int16_t)hl_id;
                }
            }
            // This skips the dash before the next argument.
            if (*p == '-') ++p;
        }
        // Parsing resumes after the comma; at the end of the string the outer loop stops.
        part = *p == ',' ? p + 1 : p;
    }
    if (apply) {
        // Without "ve", the entry takes all of "v", and its own name is put back afterwards so
        // that later values can still find "ve".
        if (!named_ve) {
            char name[3];
            memcpy(name, cursor_shapes[SHAPE_VE].name, sizeof name);
            cursor_shapes[SHAPE_VE] = cursor_shapes[SHAPE_V];
            memcpy(cursor_shapes[SHAPE_VE].name, name, sizeof name);
        }
        // The GUI's blink times start as Normal mode's; gx_draw_cursor replaces them with the
        // current mode's each time it draws.
        gui.blink_wait_ms = cursor_shapes[SHAPE_N].blink_wait;
        gui.blink_on_ms = cursor_shapes[SHAPE_N].blink_on;
        gui.blink_off_ms = cursor_shapes[SHAPE_N].blink_off;
    }
    return nullptr;
}

// The first pass only checks and the second applies, so an error leaves the table untouched. A
// null option is parsed as an empty value, which still makes "ve" copy "v".
const char* gx_parse_cursor_shapes() {
    const char* value = p_guicursor ? p_guicursor : "";
    if (const char* error = parse_shapes(value, FALSE)) return error;
    parse_shapes(value, TRUE);
    return nullptr;
}

// The order of the tests decides ties: showmatch comes first, then the two replace states compared
// exactly, then any state with the Insert bit, then the command line.
int gx_cursor_shape_index() {
    if (nm_state.edit_state == MODE_SHOWMATCH) return SHAPE_SM;
    if (nm_state.edit_state == MODE_REPLACE || nm_state.edit_state == MODE_VREPLACE) return SHAPE_R;
    if (nm_state.edit_state & MODE_INSERT) return SHAPE_I;
    if (nm_state.edit_state & MODE_CMDLINE) {
        // At the end of the line "c"; inside it overstrike or inserting.
        if (cmdline.cursor >= cmdline.length) return SHAPE_C;
        return cmdline.replace_mode ? SHAPE_CR : SHAPE_CI;
    }
    // Operator-pending and Visual are read from the effective mode, not from edit_state.
    int mode = nm_effective_mode();
    if (mode == MODE_OP_PENDING) return SHAPE_O;
    // A 'selection' value beginning with 'e' picks the "ve" entry.
    if (mode == MODE_VISUAL) return p_selection && p_selection[0] == 'e' ? SHAPE_VE : SHAPE_V;
    return SHAPE_N;
}

// ---- Drawing ----

void gx_draw_cursor(int force, int drop_selection) {
    // Without a running window there is nothing to draw on.
    if (!gui.running) return;
    // These four clamps keep the output position inside the grid, so no row or cell outside it is
    // read.
    if (gui.out_row >= gui.grid_rows) gui.out_row = (int16_t)(gui.grid_rows - 1);
    if (gui.out_col >= gui.grid_cols) gui.out_col = (int16_t)(gui.grid_cols - 1);
    if (gui.out_row < 0) gui.out_row = 0;
    if (gui.out_col < 0) gui.out_col = 0;
    // With the system's own text cursor, only its place and shape are passed on and nothing is
    // painted.
    if (w16_has_text_cursor()) {
        // The system's own cursor: its place and shape are given each time,
        // and nothing is drawn in the cell, which stays readable.
        const uint8_t* row_chars = scr_row_chars(gui.out_row);
        // The cursor shows only in full-screen mode with an existing row and a column inside the
        // grid; a null shape hides it.
        bool shown = full_screen_active && row_chars && gui.out_col < scr_grid.columns;
        w16_text_cursor(gui.out_row, gui.out_col, shown ? &cursor_shapes[gx_cursor_shape_index()] : nullptr);
        return;
    }
    // A cursor already drawn in the same cell is kept unless `force` is set.
    if (gui.cursor_drawn && !force && gui.drawn_row == gui.out_row && gui.drawn_col == gui.out_col) return;
    // The old cursor goes first, and the new cell is recorded even when the function returns
    // before drawing.
    gx_erase_cursor();
    int row = gui.out_row, col = gui.out_col;
    gui.drawn_row = (int16_t)row;
    gui.drawn_col = (int16_t)col;
    const uint8_t* chars = scr_row_chars(row);
    if (!full_screen_active || !chars || col >= scr_grid.columns) return;
    // Set only here, after the checks above, so cursor_drawn stays unset whenever the return above
    // is taken.
    gui.cursor_drawn = TRUE;
    if (drop_selection) sel_clear_rows(row, row);

    const CursorShape& shape = cursor_shapes[gx_cursor_shape_index()];
    // Blinking follows the shape of the current mode.
    gui.blink_wait_ms = shape.blink_wait;
    gui.blink_on_ms = shape.blink_on;
    gui.blink_off_ms = shape.blink_off;

    // The cell as it shows, and the cursor's own colours.
    int cell_attr = chars[col + scr_grid.columns];
    // An attribute below 32 is itself the mode bits; a higher one names a highlight entry whose
    // colours are stored plus one, with 0 meaning none.
    int cell_mode = 0;
    GuiColor cell_fg = gui.fg_color, cell_bg = gui.bg_color;
    if (cell_attr < 32) {
        cell_mode = cell_attr;
    } else if (HlgGuiEntry* e = hlg_gui_entry(cell_attr)) {
        cell_mode = e->mode;
        if (e->fg) cell_fg = e->fg - 1;
        if (e->bg) cell_bg = e->bg - 1;
    }
    // Reverse or standout show the cell with its colours swapped, so the cursor is based on what
    // is visible.
    if (cell_mode & (GX_HL_REVERSE | GX_HL_STANDOUT)) {
        GuiColor t = cell_fg;
        cell_fg = cell_bg;
        cell_bg = t;
    }
    // Without colours of its own the cursor shows the cell inverted: the
    // block in the cell's text colour, the character in its background.
    GuiColor text_color = cell_bg, block_color = cell_fg;
    int cursor_mode = 0;
    // The cursor group's colours also come back plus one. If the group has neither colour, its
    // mode bits are dropped too.
    if (shape.hl_id > 0) {
        int32_t fg1, bg1;
        cursor_mode = hlg_id_gui_colors(shape.hl_id, &fg1, &bg1);
        if (fg1 || bg1) {
            if (fg1) text_color = fg1 - 1;
            if (bg1) block_color = bg1 - 1;
            if (cursor_mode & GX_HL_REVERSE) {
                GuiColor t = text_color;
                text_color = block_color;
                block_color = t;
            }
        } else {
            cursor_mode = 0;
        }
    }
    // Reverse has already been applied by the swap, so it is not passed on to drawing.
    cursor_mode &= ~GX_HL_REVERSE;

    // Without the focus, the cursor is only an outline in the block colour.
    if (!gui.has_focus) {
        w16_cursor_outline(block_color);
    } else if (shape.shape == SHAPE_BLOCK) {
        // An empty cell is drawn as a space.
        char c = chars[col] ? (char)chars[col] : ' ';
        int mode = (cell_mode & ~(GX_HL_REVERSE | GX_HL_STANDOUT)) | cursor_mode;
        int flags = 0;
        if (mode & GX_HL_BOLD) flags |= GX_DRAW_BOLD;
        // Italic is shown as underline when no italic font is loaded.
        if ((mode & GX_HL_UNDERLINE) || ((mode & GX_HL_ITALIC) && !gui.italic_text_font)) flags |= GX_DRAW_UNDERLINE;
        w16_set_fg_color(text_color);
        w16_set_bg_color(block_color);
        // On the right half of a wide character the block covers all of it.
        int start = col;
        // On the right half of a wide character, the block starts at its left half.
        if (enc_utf8 && chars[col] == CELL_WIDE_RIGHT && col > 0 && chars[col - 1] == CELL_TEXT) start = col - 1;
        if (enc_utf8 && chars[start] == CELL_TEXT && scr_cell_text_len(scr_cell_text(row, start)) > 0) {
            // A character of more than one byte, over both cells when wide.
            const uint8_t* text = scr_cell_text(row, start);
            int len = scr_cell_text_len(text);
            // The character covers two cells when the next one is marked as its right half.
            int cells = start + 1 < scr_grid.columns && chars[start + 1] == CELL_WIDE_RIGHT ? 2 : 1;
            // Only the last byte advances, by the full width. For example, a three-byte character
            // over two 8-pixel cells gives dx {0, 0, 16}.
            int dx[CELL_TEXT_BYTES] = {};
            dx[len - 1] = cells * gui.cell_width;
            w16_draw_cells(row, start, (const char*)text, len, dx, cells, flags);
        } else {
            // In UTF-8 a single byte of 0x80 or more is not a character, so a space is drawn
            // instead.
            if (enc_utf8 && (uint8_t)c >= 0x80) c = ' ';
            w16_draw_string(row, col, &c, 1, flags);
        }
    } else if (shape.shape == SHAPE_HOR) {
        // The bar height is rounded up: 20% of 16 pixels gives (320 + 99) / 100 = 4.
        w16_cursor_bar(gui.cell_width, (shape.percentage * gui.cell_height + 99) / 100, block_color);
    } else {
        // A vertical bar's width is rounded up in the same way, at the full cell height.
        w16_cursor_bar((shape.percentage * gui.cell_width + 99) / 100, gui.cell_height, block_color);
    }
    // A selection that is active is drawn again over the cursor's cell.
    if (clip_state.sel_phase != SEL_NONE) sel_redraw_cell(row, col);
}
