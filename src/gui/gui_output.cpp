// The text area: the output stream of the built-in GUI terminal turned
// into drawing. Printable runs are drawn in the current attribute at the
// output cursor, control characters move it, and ESC "|" sequences clear,
// move, scroll and change the attribute. The area is repainted from the
// screen grid when the window system asks for it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/highlight.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "gui/gui_core.h"
#include "gui/selection.h"
#include "gui/w16_backend.h"
#include "util/mbchar.h"

// Output that no window draws (the GUI is not running yet, or no longer):
// kept, the oldest half dropped when it grows large, so that it can be
// looked at.
std::string gx_written;

// gx_write is interpreting output: a repaint inside it must not flush.
int16_t gx_writing;

#define ESC 0x1b

// The colours and mode bits attribute `attr` draws with.
static void attr_colors(int attr, int* mode, GuiColor* fg, GuiColor* bg) {
    *fg = gui.fg_color;
    *bg = gui.bg_color;
    if (attr < 32) {
        *mode = attr;
        return;
    }
    HlgGuiEntry* e = hlg_gui_entry(attr);
    *mode = e ? e->mode : 0;
    if (e && e->fg) *fg = e->fg - 1;
    if (e && e->bg) *bg = e->bg - 1;
}

// The colours a cell of attribute `attr` shows: reverse and standout swap
// the text and background colours.
static void shown_colors(int attr, int* mode, GuiColor* fg, GuiColor* bg) {
    attr_colors(attr, mode, fg, bg);
    if (*mode & (GX_HL_REVERSE | GX_HL_STANDOUT)) std::swap(*fg, *bg);
}

static int draw_flags(int mode) {
    int flags = 0;
    if (mode & GX_HL_BOLD) flags |= GX_DRAW_BOLD;
    if ((mode & GX_HL_UNDERLINE) || ((mode & GX_HL_ITALIC) && !gui.italic_text_font))
        flags |= GX_DRAW_UNDERLINE;
    return flags;
}

// Draws len bytes of one row at the output cursor in attribute `attr`,
// taking `cells` cells: one byte each, or ("utf-8") laid out by dx; the
// output cursor moves past them. With keep_selection a made selection on
// the row stays (a repaint from the grid).
static void draw_cells(const char* s, int len, const int* dx, int cells, int attr, int keep_selection) {
    int row = gui.out_row, col = gui.out_col;
    if (!dx && len > gui.grid_cols - col) len = cells = gui.grid_cols - col;
    if (len <= 0 || row < 0 || row >= gui.grid_rows || col < 0) return;
    int mode;
    GuiColor fg, bg;
    shown_colors(attr, &mode, &fg, &bg);
    if (!keep_selection && clip_state.sel_phase == SEL_MADE) sel_clear_rows(row, row);
    w16_set_fg_color(fg);
    w16_set_bg_color(bg);
    w16_draw_cells(row, col, s, len, dx, cells, draw_flags(mode));
    if (gui.cursor_drawn && gui.drawn_row == row && gui.drawn_col >= col && gui.drawn_col < col + cells)
        gui.cursor_drawn = FALSE;
    gui.out_col = (int16_t)(col + cells);
}

static void draw_run(const char* s, int len, int attr, int keep_selection) {
    draw_cells(s, len, nullptr, len, attr, keep_selection);
}

// --- UTF-8 text ('encoding' "utf-8") ---

// The bytes of the character (a code point and its marks) at s, at most len
// bytes of output, and its cells in *cells.
static int utf8_char_at(const char* s, int len, int* cells) {
    if ((uint8_t)s[0] < 0x80 && (len < 2 || (uint8_t)s[1] < 0xCC)) {
        *cells = 1;
        return 1;
    }
    // Near the end of the output a copy ends in a NUL: what follows in the
    // buffer is not read.
    char ch[24] = {};
    const char* p = s;
    if (len < (int)sizeof ch) {
        memcpy(ch, s, (size_t)len);
        p = ch;
    }
    int n;
    int bytes = mb_len_cells(p, &n);
    if (bytes > len) bytes = len;
    *cells = n == 2 ? 2 : 1;   // (an invalid byte or a form: the screen sends none)
    return bytes;
}

// A run of laid-out UTF-8 being collected for one row.
struct Utf8Run {
    char text[512];
    int dx[512];
    int len, cells;
};

// Adds a character of `cells` cells; FALSE when the run has no room.
static int run_add(Utf8Run* r, const char* s, int bytes, int cells) {
    if (r->len + bytes > (int)sizeof r->text) return FALSE;
    for (int i = 0; i < bytes; ++i) {
        r->text[r->len + i] = s[i];
        r->dx[r->len + i] = i == bytes - 1 ? cells * gui.cell_width : 0;
    }
    r->len += bytes;
    r->cells += cells;
    return TRUE;
}

static void run_draw(Utf8Run* r, int attr, int keep_selection) {
    if (r->len > 0) draw_cells(r->text, r->len, r->dx, r->cells, attr, keep_selection);
    r->len = r->cells = 0;
}

// A printable run of UTF-8 from the output: split at the right edge, the
// output cursor wrapping to the start of the next row. A wide character
// that finds one cell left starts the next row.
static void draw_text_utf8(const char* s, int len) {
    Utf8Run run;
    run.len = run.cells = 0;
    while (len > 0) {
        int cells;
        int bytes = utf8_char_at(s, len, &cells);
        int room = gui.grid_cols - gui.out_col - run.cells;
        if (cells > room && (run.cells > 0 || gui.out_col > 0)) {
            run_draw(&run, gui.current_highlight, FALSE);
            gui.out_col = 0;
            ++gui.out_row;
            continue;
        }
        if (!run_add(&run, s, bytes, cells)) {
            run_draw(&run, gui.current_highlight, FALSE);
            continue;
        }
        s += bytes;
        len -= bytes;
    }
    run_draw(&run, gui.current_highlight, FALSE);
    if (gui.out_col >= gui.grid_cols) {
        gui.out_col = 0;
        ++gui.out_row;
    }
}

// A printable run from the output: split at the right edge, the output
// cursor wrapping to the start of the next row.
static void draw_text(const char* s, int len) {
    while (len > 0) {
        int room = gui.grid_cols - gui.out_col;
        int n = room < len ? (room > 0 ? room : len) : len;
        draw_run(s, n, gui.current_highlight, FALSE);
        s += n;
        len -= n;
        if (gui.out_col >= gui.grid_cols) {
            gui.out_col = 0;
            ++gui.out_row;
        }
    }
}

// Clears cells: rows row1..row2, columns col1..col2.
static void clear_block(int row1, int col1, int row2, int col2) {
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, gui.grid_rows - 1);
    col2 = std::min(col2, gui.grid_cols - 1);
    if (row1 > row2 || col1 > col2) return;
    sel_clear_rows(row1, row2);
    w16_clear_block(row1, col1, row2, col2);
    if (gui.cursor_drawn && gui.drawn_row >= row1 && gui.drawn_row <= row2 && gui.drawn_col >= col1 &&
        gui.drawn_col <= col2)
        gui.cursor_drawn = FALSE;
}

static void delete_lines(int row, int n) {
    if (n <= 0 || row < gui.scroll_top || row > gui.scroll_bot) return;
    if (row + n > gui.scroll_bot) {
        clear_block(row, 0, gui.scroll_bot, gui.grid_cols - 1);
        return;
    }
    if (row == 0) sel_scroll(n);
    // The drawn cursor moves with the text, or goes with the deleted rows.
    if (gui.cursor_drawn && gui.drawn_row >= row && gui.drawn_row <= gui.scroll_bot) {
        if (gui.drawn_row < row + n)
            gui.cursor_drawn = FALSE;
        else
            gui.drawn_row = (int16_t)(gui.drawn_row - n);
    }
    w16_delete_lines(row, n);
}

static void insert_lines(int row, int n) {
    if (n <= 0 || row < gui.scroll_top || row > gui.scroll_bot) return;
    if (row + n > gui.scroll_bot) {
        clear_block(row, 0, gui.scroll_bot, gui.grid_cols - 1);
        return;
    }
    if (row == 0) sel_scroll(-n);
    if (gui.cursor_drawn && gui.drawn_row >= row && gui.drawn_row <= gui.scroll_bot) {
        if (gui.drawn_row <= gui.scroll_bot - n)
            gui.drawn_row = (int16_t)(gui.drawn_row + n);
        else
            gui.cursor_drawn = FALSE;
    }
    w16_insert_lines(row, n);
}

static void start_highlight(int n) {
    if (n >= 32)
        gui.current_highlight = (int16_t)n;
    else
        gui.current_highlight = (int16_t)(gui.current_highlight | n);
}

static void stop_highlight(int n) {
    if (n >= 32)
        gui.current_highlight = 0;
    else
        gui.current_highlight = (int16_t)(gui.current_highlight & ~n);
}

// Reads the decimal number at *p (before end); -1 when there is none.
static int read_arg(const char** p, const char* end) {
    if (*p >= end || **p < '0' || **p > '9') return -1;
    long n = 0;
    while (*p < end && **p >= '0' && **p <= '9') {
        if (n < 100000) n = n * 10 + (**p - '0');
        ++*p;
    }
    return (int)n;
}

static void keep_unwritten(const char* bytes, int len) {
    if (gx_written.size() > (1u << 20)) gx_written.erase(0, gx_written.size() / 2);
    gx_written.append(bytes, (size_t)len);
}

// What a write leaves to its end: the cursor and the scrollbars drawn
// even when they seem unchanged.
struct WriteEnd {
    int force_cursor;
    int force_scrollbars;
};

// The command `cmd` of an ESC "|" sequence, with its numbers (-1 for
// none): clear, move, scroll, set the scroll region or the attribute,
// flash. FALSE when `cmd` makes no sequence.
static inline int run_sequence(char cmd, int arg1, int arg2, WriteEnd* we) {
    switch (cmd) {
        case '$':
            clear_block(gui.out_row, gui.out_col, gui.out_row, gui.grid_cols - 1);
            break;
        case 'C':
            sel_scroll(9999);
            w16_clear_all();
            // As with the clear code of a terminal the cursor goes
            // home: the screen layer counts on it.
            gui.out_row = gui.out_col = 0;
            gui.cursor_drawn = FALSE;
            we->force_scrollbars = TRUE;
            break;
        case 'M':
            gui.out_row = (int16_t)std::max(arg1, 0);
            gui.out_col = (int16_t)std::max(arg2, 0);
            break;
        case 's':
            we->force_cursor = TRUE;
            break;
        case 'R':
            gui.scroll_top = (int16_t)std::max(std::min(arg1, arg2), 0);
            gui.scroll_bot = (int16_t)std::min(std::max(arg1, arg2), gui.grid_rows - 1);
            break;
        case 'd':
            delete_lines(gui.out_row, 1);
            break;
        case 'D':
            delete_lines(gui.out_row, arg1);
            break;
        case 'i':
            insert_lines(gui.out_row, 1);
            break;
        case 'I':
            insert_lines(gui.out_row, arg1);
            break;
        case 'h':
            start_highlight(std::max(arg1, 0));
            break;
        case 'H':
            stop_highlight(std::max(arg1, 0));
            break;
        case 'f':
            w16_flash();
            break;
        default:
            return FALSE;
    }
    return TRUE;
}

// Phase: the ESC "|" sequence at s: its numbers are read and its command
// run; after an unknown command letter it is no sequence: ESC and "|"
// are skipped and the rest is text. Where the output goes on, null for a
// sequence cut off by the end of the output (nothing to do with it).
static inline const char* take_sequence(const char* s, const char* end, WriteEnd* we) {
    const char* p = s + 2;
    int arg1 = read_arg(&p, end), arg2 = -1;
    if (arg1 >= 0 && p < end && *p == ';') {
        ++p;
        arg2 = read_arg(&p, end);
    }
    if (p >= end) return nullptr;
    if (!run_sequence(*p, arg1, arg2, we)) p = s + 1;
    return p + 1;
}

// Phase: a control character moves the output cursor (a new line at the
// bottom of the scroll region scrolls it), or beeps.
static inline void control_char(uint8_t c) {
    switch (c) {
        case '\n':
            gui.out_col = 0;
            if (gui.out_row == gui.scroll_bot)
                delete_lines(gui.scroll_top, 1);
            else if (gui.out_row < gui.grid_rows - 1)
                ++gui.out_row;
            break;
        case '\r':
            gui.out_col = 0;
            break;
        case '\b':
            if (gui.out_col > 0) --gui.out_col;
            break;
        case '\f':
            ++gui.out_col;
            break;
        case '\a':
            w16_beep();
            break;
    }
}

// Phase: the printable run at s, up to the next control character, drawn
// at the output cursor. Where the output goes on.
static inline const char* take_text(const char* s, const char* end) {
    const char* run = s;
    uint8_t high = 0;
    while (s < end && (uint8_t)*s >= 0x20) high |= (uint8_t)*s++;
    if (enc_utf8 && (high & 0x80))
        draw_text_utf8(run, (int)(s - run));
    else
        draw_text(run, (int)(s - run));
    return s;
}

void gx_write(const char* bytes, int len) {
    if (len <= 0) return;
    if (!gui.running || !gui.window_made) {
        keep_unwritten(bytes, len);
        return;
    }
    ++gx_writing;
    WriteEnd we = {FALSE, FALSE};
    const char* s = bytes;
    const char* end = bytes + len;
    while (s < end) {
        uint8_t c = (uint8_t)*s;
        if (c == ESC && s + 1 < end && s[1] == '|') {
            s = take_sequence(s, end, &we);
            if (!s) break;
        } else if (c < 0x20) {
            control_char(c);
            ++s;
        } else {
            s = take_text(s, end);
        }
    }
    gx_draw_cursor(we.force_cursor, TRUE);
    gx_sync_scrollbars(we.force_scrollbars);
    w16_flush();
    --gx_writing;
    gx_apply_pending_size();
}

// ---- Repainting from the screen grid ----

// A row's cells col1..col2 again from the grid ("utf-8"): the cell texts
// of its characters, a wide character cut by col1 as a whole.
static void redraw_cells_utf8(int row, int col1, int col2) {
    const uint8_t* chars = scr_row_chars(row);
    const uint8_t* attrs = scr_row_attrs(row);
    if (col1 > 0 && chars[col1] == CELL_WIDE_RIGHT) --col1;
    Utf8Run run;
    run.len = run.cells = 0;
    int col = col1;
    gui.out_col = (int16_t)col;
    int attr = attrs[col];
    while (col <= col2) {
        if (attrs[col] != attr) {
            run_draw(&run, attr, TRUE);
            attr = attrs[col];
            gui.out_col = (int16_t)col;
        }
        int c = chars[col];
        char one = c == 0 || c == CELL_WIDE_RIGHT ? ' ' : (char)c;
        const char* text = &one;
        int bytes = 1, cells = 1;
        if (c == CELL_TEXT) {
            const uint8_t* t = scr_cell_text(row, col);
            text = (const char*)t;
            bytes = scr_cell_text_len(t);
            if (col + 1 < scr_grid.columns && chars[col + 1] == CELL_WIDE_RIGHT) cells = 2;
        }
        if (!run_add(&run, text, bytes, cells)) {
            run_draw(&run, attr, TRUE);
            gui.out_col = (int16_t)col;
            continue;
        }
        col += cells;
    }
    run_draw(&run, attr, TRUE);
}

void gx_redraw_block(int row1, int col1, int row2, int col2) {
    if (!gui.running || !full_screen_active) return;
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, std::min((int)gui.grid_rows, (int)scr_grid.rows) - 1);
    col2 = std::min(col2, std::min((int)gui.grid_cols, (int)scr_grid.columns) - 1);
    if (row1 > row2 || col1 > col2) return;
    int16_t old_row = gui.out_row, old_col = gui.out_col, old_hl = gui.current_highlight;
    char text[256];
    for (int row = row1; row <= row2; ++row) {
        const uint8_t* chars = scr_row_chars(row);
        const uint8_t* attrs = scr_row_attrs(row);
        if (!chars) break;
        gui.out_row = (int16_t)row;
        int col = col1;
        if (enc_utf8) {
            redraw_cells_utf8(row, col1, col2);
            continue;
        }
        while (col <= col2) {
            int attr = attrs[col];
            int n = 0;
            while (col + n <= col2 && attrs[col + n] == attr && n < (int)sizeof text) {
                text[n] = chars[col + n] ? (char)chars[col + n] : ' ';
                ++n;
            }
            gui.out_col = (int16_t)col;
            draw_run(text, n, attr, TRUE);
            col += n;
        }
    }
    gui.out_row = old_row;
    gui.out_col = old_col;
    gui.current_highlight = old_hl;
}

void gx_redraw_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!gui.running || gui.cell_width <= 0 || gui.cell_height <= 0) return;
    int row1 = (y - gui.border) / gui.cell_height;
    int col1 = (x - gui.border) / gui.cell_width;
    int row2 = (y + h - gui.border - 1) / gui.cell_height;
    int col2 = (x + w - gui.border - 1) / gui.cell_width;
    gx_redraw_block(row1, col1, row2, col2);
    if (gui.out_row >= row1 && gui.out_row <= row2) gx_draw_cursor(TRUE, FALSE);
    sel_redraw_rect(x, y, w, h);
}

// ---- The cursor ----

void gx_erase_cursor() {
    if (!gui.cursor_drawn) return;
    gui.cursor_drawn = FALSE;
    gx_redraw_block(gui.drawn_row, gui.drawn_col > 0 ? gui.drawn_col - 1 : 0, gui.drawn_row, gui.drawn_col);
}
