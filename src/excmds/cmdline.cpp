// The command-line editor: one line read at the bottom of the screen after
// ":", "/", "?" and the like. Its own key loop takes keys through the
// typeahead with mappings, edits the line in a growing block, draws it with
// the message functions from the command row on, recalls earlier lines
// from the histories and completes file names (cmdline_complete.cpp).
#include "excmds/cmdline.h"

#include <cstring>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/state.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "excmds/cmdline_complete.h"
#include "excmds/history.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "input/typeahead.h"
#include "modes/mouse.h"
#include "modes/registers.h"
#include "modes/registers_private.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

CmdLine cmdline;

// The line is on the screen. Drawing waits until a key has to be waited
// for: a line whose keys are all typed ahead (a mapping, a register, keys
// pasted or piped in) is drawn only when output goes below it or its
// commands end without output (the message area keeps it for that).
static int16_t line_shown;

static const int CTRL_A = 0x01, CTRL_B = 0x02, CTRL_C = 0x03, CTRL_D = 0x04, CTRL_E = 0x05;
static const int CTRL_H = 0x08, CTRL_L = 0x0C, CTRL_N = 0x0E, CTRL_P = 0x10, CTRL_Q = 0x11;
static const int CTRL_R = 0x12, CTRL_U = 0x15, CTRL_V = 0x16, CTRL_W = 0x17;
static const int CTRL_BSL = 0x1C, ESC = 0x1B;

// ---- The text block ----

// Block size for a request of n bytes.
static int block_size(int n) { return n < 80 ? 100 : n + 20; }

// Room for extra more bytes (and a NUL); FAIL when memory ran out.
static int grow_for(int extra) {
    if (cmdline.length + extra + 1 < cmdline.capacity) return OK;
    int size = block_size(cmdline.length + extra);
    if (size > 0x7FFF) return FAIL;
    char* fresh = (char*)mem_alloc_report(size);
    if (!fresh) return FAIL;
    if (cmdline.length) memcpy(fresh, cmdline.text, cmdline.length);
    mem_free(cmdline.text);
    cmdline.text = fresh;
    cmdline.capacity = (int16_t)size;
    return OK;
}

// ---- Drawing ----

// Screen cells the line area may use.
static int cell_limit() {
    if (!mp_screen_usable()) return 32767;
    return scr_grid.rows * scr_grid.columns;
}

// Cells of the character at byte pos of the line; its bytes in *bytes.
static int char_cells_at(int pos, int* bytes) {
    uint8_t c = (uint8_t)cmdline.text[pos];
    // (ASCII followed by a combining mark is one character with it.)
    if (!mb_is_multi(c) && !(enc_utf8 && pos + 1 < cmdline.length && (uint8_t)cmdline.text[pos + 1] >= 0xCC)) {
        *bytes = 1;
        return char_cells(c);
    }
    // The line is not NUL-terminated while it is edited.
    char ch[8] = {};
    int n = cmdline.length - pos < 7 ? cmdline.length - pos : 7;
    memcpy(ch, cmdline.text + pos, (size_t)n);
    *bytes = mb_len(ch);
    return mb_cells(ch);
}

// The start of the character before byte pos of the line.
static int prev_char(int pos) {
    if (!enc_utf8) return pos - 1;
    int start = pos - 1;
    int bytes = 1;
    for (int i = 0; i < pos; i += bytes) {
        char_cells_at(i, &bytes);
        if (i + bytes >= pos) {
            start = i;
            break;
        }
    }
    return start;
}

// Column of the cursor counted from the area's start.
static int column_of(int pos) {
    int col = (cmdline.prompt ? (int)strlen(cmdline.prompt) : cmdline.first_char ? 1 : 0) + cmdline.indent;
    int bytes = 1;
    for (int i = 0; i < pos; i += bytes) col += char_cells_at(i, &bytes);
    return col;
}

static void place_cursor() {
    int cols = scr_grid.columns > 0 ? scr_grid.columns : 80;
    int row = cmdline.row + cmdline.cursor_col / cols;
    if (row > scr_grid.rows - 1) row = scr_grid.rows - 1;
    if (mp_screen_usable()) scr_goto(row, cmdline.cursor_col % cols);
}

// Message cursor to the cell col of the area.
static void message_cursor_to(int col) {
    int cols = scr_grid.columns > 0 ? scr_grid.columns : 80;
    mp_state.row = (int16_t)(cmdline.row + col / cols);
    mp_state.col = (int16_t)(col % cols);
}

// Shows the text from byte from on, then clears the rest of the screen.
static void draw_from(int from) {
    if (!line_shown) return;
    message_cursor_to(column_of(from));
    mp_put_trans_len(cmdline.text + from, cmdline.length - from, 0);
    mp_clear_to_end();
}

static void draw_prompt() {
    if (!line_shown) return;
    mp_state.row = cmdline.row;
    mp_state.col = 0;
    if (cmdline.prompt) mp_puts_attr(cmdline.prompt, cmdline.prompt_attr);
    else if (cmdline.first_char) mp_putc(cmdline.first_char);
    for (int i = 0; i < cmdline.indent; ++i) mp_putc(' ');
}

void cl_redraw() {
    cmdline.cursor_col = (int16_t)column_of(cmdline.cursor);
    if (!line_shown) return;
    draw_prompt();
    draw_from(0);
    cmdline.cursor_col = (int16_t)column_of(cmdline.cursor);
    place_cursor();
}

// Cursor on the last byte: the column stops before the screen's cells.
static void set_cursor(int pos) {
    cmdline.cursor = (int16_t)pos;
    int col = column_of(pos);
    int limit = cell_limit();
    if (col >= limit) col = limit - 1;
    cmdline.cursor_col = (int16_t)col;
}

// Shows the line when it is not on the screen yet: in the command-line
// area, which is the command row, or the row below messages that are kept
// (going there is not counted as scrolling).
// The message cursor to the start of the command-line area.
static void take_area() {
    int16_t scrolled = mp_state.scrolled_lines;
    mp_state.scrolled_lines = 0;
    mp_begin();
    mp_state.scrolled_lines = (int16_t)(mp_state.scrolled_lines + scrolled);
    mp_state.col = 0;
}

void cl_show() {
    if (line_shown) return;
    line_shown = TRUE;
    if (mp_screen_usable() && !main_modes.ex_mode_on) take_area();
    cmdline.row = mp_state.row;
    if (!main_modes.ex_mode_on) cl_redraw();
}

// ---- Inserting ----

void cl_insert_text(const char* text, int len, int redraw) {
    if (len < 0) len = (int)strlen(text);
    if (len == 0) return;
    if (grow_for(len) == FAIL) return;
    int at = cmdline.cursor;
    if (!cmdline.replace_mode) {
        memmove(cmdline.text + at + len, cmdline.text + at, cmdline.length - at);
        cmdline.length = (int16_t)(cmdline.length + len);
    } else if (at + len > cmdline.length) {
        cmdline.length = (int16_t)(at + len);
    }
    memcpy(cmdline.text + at, text, len);
    if (redraw) draw_from(at);
    int limit = cell_limit();
    int col = cmdline.cursor_col;
    int bytes = 1;
    for (int i = 0; i < len; i += bytes) {
        int w = char_cells_at(at + i, &bytes);
        if (col + w >= limit) break;
        col += w;
        cmdline.cursor = (int16_t)(cmdline.cursor + bytes);
    }
    cmdline.cursor_col = (int16_t)col;
}

static void paste_hook(const char* text) { cl_insert_text(text, -1, TRUE); }

// ---- History recall ----

struct Recall {
    char* prefix;     // the text before the cursor when recall began (owned)
    char* saved;      // the text as typed, restored past the newest entry
    int position;     // history index, hist_state.size: past the newest
    int type;
};

static void recall_forget(Recall* r) {
    mem_free(r->prefix);
    mem_free(r->saved);
    r->prefix = nullptr;
    r->saved = nullptr;
}

static int is_older_key(int c) {
    return c == KEY_UP || c == KEY_S_UP || c == CTRL_P || c == KEY_PAGEUP || c == KEY_K_PAGEUP;
}

// One step through the history; FALSE when it cannot go on.
static int recall_step(Recall* r, int older) {
    int newest = hist_state.newest[r->type];
    int i = r->position;
    if (older) {
        if (i == hist_state.size) i = newest;
        else if (i == 0) {
            if (newest == hist_state.size - 1) return FALSE;
            i = hist_state.size - 1;
        } else {
            int oldest = newest + 1 == hist_state.size ? 0 : newest + 1;
            if (i == oldest) return FALSE;
            --i;
        }
    } else {
        if (i == newest) i = hist_state.size;
        else if (i == hist_state.size) return FALSE;
        else i = i + 1 == hist_state.size ? 0 : i + 1;
    }
    if (i < 0) return FALSE;
    if (i != hist_state.size && hist_state.lists[r->type][i].text == nullptr) return FALSE;
    r->position = i;
    return TRUE;
}

static void replace_text(const char* text) {
    cmdline.length = 0;
    cmdline.cursor = 0;
    int len = (int)strlen(text);
    if (grow_for(len) == FAIL) return;
    memcpy(cmdline.text, text, len);
    cmdline.length = (int16_t)len;
    set_cursor(len);
    cl_redraw();
}

static void recall(Recall* r, int key) {
    if (hist_state.size <= 0 || cmdline.first_char == 0 || !hist_state.lists[r->type]) return;
    int start = r->position;
    cmdline.text[cmdline.length] = 0;
    if (!r->prefix) {
        r->saved = text_save(cmdline.text);
        r->prefix = text_save_n(cmdline.text, cmdline.cursor);
        if (!r->saved || !r->prefix) {
            recall_forget(r);
            return;
        }
    }
    int older = is_older_key(key);
    int match_prefix = key == KEY_UP || key == KEY_DOWN;
    int plen = (int)strlen(r->prefix);
    for (;;) {
        if (!recall_step(r, older)) {
            r->position = start;
            break;
        }
        if (!match_prefix) break;
        if (r->position == hist_state.size) break;
        if (strncmp(hist_state.lists[r->type][r->position].text, r->prefix, plen) == 0) break;
        if (r->position == start) break;
    }
    if (r->position == start) {
        mp_beep();
        return;
    }
    replace_text(r->position == hist_state.size ? r->saved : hist_state.lists[r->type][r->position].text);
}

// ---- Editing keys ----

static int is_blank_byte(int c) { return c == ' ' || c == '\t' || (c >= 10 && c <= 13); }

// The character before byte pos is a keyword character.
static int keyword_before(int pos) {
    int start = prev_char(pos);
    if (!mb_is_multi((uint8_t)cmdline.text[start])) return is_keyword_char((uint8_t)cmdline.text[start]);
    char ch[8] = {};
    memcpy(ch, cmdline.text + start, (size_t)(pos - start < 7 ? pos - start : 7));
    return mb_is_keyword(mb_code(ch));
}

// <BS>, CTRL-H, <Del>, CTRL-W. FALSE when the line is abandoned.
static int delete_key(int c) {
    if (c == KEY_DEL && cmdline.cursor < cmdline.length) {
        int bytes;
        char_cells_at(cmdline.cursor, &bytes);
        cmdline.cursor = (int16_t)(cmdline.cursor + bytes);
    }
    if (cmdline.cursor > 0) {
        int end = cmdline.cursor;
        int p = end;
        if (c == CTRL_W) {
            while (p > 0 && is_blank_byte((uint8_t)cmdline.text[p - 1])) --p;
            if (p > 0) {
                int kw = keyword_before(p);
                while (p > 0 && !is_blank_byte((uint8_t)cmdline.text[p - 1]) && keyword_before(p) == kw)
                    p = prev_char(p);
            }
        } else {
            p = prev_char(p);
        }
        memmove(cmdline.text + p, cmdline.text + end, cmdline.length - end);
        cmdline.length = (int16_t)(cmdline.length - (end - p));
        set_cursor(p);
        draw_from(p);
        return TRUE;
    }
    if (cmdline.length == 0 && c != CTRL_W && !cmdline.prompt && cmdline.indent == 0) return FALSE;
    return TRUE;
}

// A character typed after CTRL-V: up to three decimal digits give its code,
// any other key itself. With "utf-8", "u" and four hex digits (or "U" and
// eight) give a character by its code point, which is inserted here: -1.
static int read_literal() {
    ++input_state.mapping_off;
    int c = key_get();
    if (enc_utf8 && (c == 'u' || c == 'U')) {
        int32_t code = 0;
        int digits = 0;
        for (int max = c == 'u' ? 4 : 8; digits < max; ++digits) {
            int d = key_get();
            int is_hex = (d >= '0' && d <= '9') || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F');
            if (!is_hex) {
                key_unget(d);
                break;
            }
            code = code * 16 + hex_digit_value(d);
            if (code > 0x10FFFF) code = 0x10FFFF;
        }
        --input_state.mapping_off;
        if (digits == 0) return c;
        char ch[4];
        int n = code > 0 ? utf8_encode(code, ch) : 0;
        if (n > 0) cl_insert_text(ch, n, TRUE);
        return -1;
    }
    if (c >= '0' && c <= '9') {
        int code = c - '0';
        for (int n = 1; n < 3; ++n) {
            int d = key_get();
            if (d < '0' || d > '9') {
                key_unget(d);
                break;
            }
            code = code * 10 + d - '0';
        }
        c = code > 255 ? 255 : code;
    }
    --input_state.mapping_off;
    return c;
}

static void move_right(int word, int typed) {
    do {
        if (cmdline.cursor >= cmdline.length) break;
        int bytes;
        int w = char_cells_at(cmdline.cursor, &bytes);
        if (typed && cmdline.cursor_col + w >= cell_limit()) break;
        cmdline.cursor_col = (int16_t)(cmdline.cursor_col + w);
        cmdline.cursor = (int16_t)(cmdline.cursor + bytes);
    } while (word && cmdline.cursor < cmdline.length && cmdline.text[cmdline.cursor] != ' ');
}

static void move_left(int word) {
    do {
        if (cmdline.cursor == 0) break;
        cmdline.cursor = (int16_t)prev_char(cmdline.cursor);
    } while (word && cmdline.cursor > 0 && cmdline.text[cmdline.cursor - 1] != ' ');
    set_cursor(cmdline.cursor);
}

// Inserts a key: a key code or a key with modifiers as its name, else the
// byte; abbreviations may expand first.
static void insert_key(int c, int literal) {
    if (!literal && (c >= 512 || !is_keyword_char(c)) && map_state.abbr_list && !map_state.abbr_disabled && !p_paste) {
        if (abbr_check(c, cmdline.text, cmdline.cursor, 0)) return;
    }
    if (c >= 256 || input_state.key_modifiers) {
        const char* name = key_to_name(c, input_state.key_modifiers);
        cl_insert_text(name, -1, TRUE);
    } else {
        char b = (char)c;
        cl_insert_text(&b, 1, TRUE);
    }
}

static int is_mouse_ignored(int c) {
    return c == KEY_MIDDLEDRAG || c == KEY_MIDDLERELEASE || c == KEY_LEFTMOUSE_NM || c == KEY_LEFTRELEASE_NM ||
           c == KEY_MOUSEDOWN || c == KEY_MOUSEUP || c == KEY_IGNORE || c == KEY_SELECT || c == KEY_VSCROLL ||
           c == KEY_HSCROLL || c == KEY_MOUSE;
}

// The mouse works on the command line in the GUI, or when 'mouse' has "c"
// or "a".
static int mouse_allowed() {
    return gui.running || (p_mouse && (strchr(p_mouse, 'c') || strchr(p_mouse, 'a')));
}

// A release ignores drags and releases until the next click.
static int16_t ignore_drag_release;

// Clicks and drags put the cursor on the character under the mouse.
static void mouse_key(int c) {
    if (!mouse_allowed()) return;
    int is_click = c == KEY_LEFTMOUSE || c == KEY_RIGHTMOUSE;
    if (is_click) ignore_drag_release = FALSE;
    else if (ignore_drag_release) return;
    if (c == KEY_LEFTRELEASE || c == KEY_RIGHTRELEASE) ignore_drag_release = TRUE;
    int cols = scr_grid.columns > 0 ? scr_grid.columns : 80;
    int col = column_of(0);
    int pos = 0;
    int bytes = 1;
    for (; pos < cmdline.length; pos += bytes) {
        int w = char_cells_at(pos, &bytes);
        int row = cmdline.row + col / cols;
        if (row >= mouse_screen_row && (col % cols) + w > mouse_screen_col) break;
        col += w;
    }
    set_cursor(pos);
}

// ---- The key loop ----

// What the key loop of one command line works with.
struct LineEdit {
    Recall recall;              // the history recalled with the arrow keys
    CompletionState completion;
    int typed_any;              // a key of the line was typed
    int abandoned;              // the line is thrown away
    int esc_as_wildchar;        // the last key was ESC as 'wildchar'
};

// What the keys the loop looks at first leave to do.
enum { ROUTE_EDIT, ROUTE_TAKEN, ROUTE_ENDS_LINE };

// Phase: the line starts empty, its area with the prompt and the indent;
// then the command-line state, with the histories following 'history'.
// FAIL without memory for the text.
static int start_line(LineEdit* e, int first_char, int indent) {
    cmdline.replace_mode = FALSE;
    cmdline.first_char = (int16_t)(first_char == '@' ? 0 : first_char);
    cmdline.indent = (int16_t)indent;
    cmdline.prompt = nullptr;
    cmdline.length = cmdline.cursor = 0;
    cmdline.capacity = (int16_t)block_size(main_modes.ex_mode_on ? 250 : 0);
    cmdline.text = (char*)mem_alloc_report(cmdline.capacity);
    if (!cmdline.text) return FAIL;
    cmdline.text[0] = 0;

    line_shown = FALSE;
    mp_state.message_area_stale = FALSE;
    set_cursor(0);

    mp_state.append_messages = FALSE;
    nm_state.edit_state = MODE_CMDLINE;
    reg_cmdline_put = paste_hook;
    hist_resize();
    e->recall = {nullptr, nullptr, hist_state.size, hist_kind_for_key(first_char)};
    cl_completion_begin(&e->completion);
    e->typed_any = FALSE;
    e->abandoned = FALSE;
    e->esc_as_wildchar = FALSE;
    return OK;
}

// Phase: the next key, with the line drawn when no key waits.
static int next_line_key(LineEdit* e, int* typed) {
    if (!key_available()) cl_show();
    if (line_shown) place_cursor();
    int c = key_get();
    *typed = input_state.last_key_typed;
    if (*typed) e->typed_any = TRUE;
    if (c == CTRL_C && !main_flags.global_running) main_flags.interrupt_pending = FALSE;
    return c;
}

// Phase: what the key ends: a recall of the history, a completion. Then
// the keys that end the line, 'wildchar' and CTRL-\ CTRL-N. ROUTE_EDIT
// leaves the key (perhaps changed) in `*cp` to edit the line with.
static int route_key(LineEdit* e, int* cp, int typed, int* is_history_key) {
    int c = *cp;
    *is_history_key = c == KEY_UP || c == KEY_DOWN || c == KEY_S_UP || c == KEY_S_DOWN || c == KEY_PAGEUP ||
                      c == KEY_PAGEDOWN || c == KEY_K_PAGEUP || c == KEY_K_PAGEDOWN ||
                      ((c == CTRL_N || c == CTRL_P) && e->completion.match_count < 0);
    if (e->recall.prefix && !*is_history_key && c != KEY_LEFT && c != KEY_RIGHT) recall_forget(&e->recall);

    if (c == KEY_S_TAB && e->completion.match_count >= 0) c = CTRL_P;
    int is_wild = (c == p_wildchar && typed) || c == p_wildcharm;
    if (!is_wild && c != CTRL_N && c != CTRL_P && c != CTRL_A && c != CTRL_L) cl_completion_end(&e->completion);
    if (c != p_wildchar) e->esc_as_wildchar = FALSE;

    if (c == CTRL_BSL) {
        int next = key_get();
        if (next == CTRL_N) {
            e->abandoned = TRUE;
            return ROUTE_ENDS_LINE;
        }
        key_unget(next);
        insert_key(c, TRUE);
        return ROUTE_TAKEN;
    }
    int ends = c == '\r' || c == '\n' || c == KEY_K_ENTER ||
               (c == ESC && (!typed || (p_cpoptions && strchr(p_cpoptions, 'x'))));
    if (ends && !(c == ESC && is_wild)) {
        if (map_state.abbr_list && !map_state.abbr_disabled && !p_paste && abbr_check(c + 0x100, cmdline.text, cmdline.cursor, 0))
            return ROUTE_TAKEN;
        return ROUTE_ENDS_LINE;
    }
    if (is_wild) {
        if (c == ESC && e->esc_as_wildchar) {
            e->abandoned = TRUE;
            return ROUTE_ENDS_LINE;
        }
        if (cl_completion_key(&e->completion, c) == FALSE) insert_key(c, TRUE);
        e->esc_as_wildchar = c == ESC;
        return ROUTE_TAKEN;
    }
    if (c == KEY_S_TAB) {
        cl_completion_last(&e->completion);
        return ROUTE_TAKEN;
    }
    if (c == 0 || c == KEY_NUL) c = '\n';
    *cp = c;
    return ROUTE_EDIT;
}

// The line was erased by deleting past its start: it goes, and so does
// what was shown of it.
static void drop_erased_line() {
    mem_free(cmdline.text);
    cmdline.text = nullptr;
    if (line_shown) {
        mp_state.row = cmdline.row;
        mp_state.col = 0;
        mp_putc(' ');
        mp_state.row = cmdline.row;
        mp_state.col = 0;
    }
}

// CTRL-R: a '"' at the cursor until the register's name is typed, then
// the register's text is put in.
static void insert_register() {
    cl_show();
    message_cursor_to(cmdline.cursor_col);
    mp_putc('"');
    place_cursor();
    ++input_state.mapping_off;
    int name = key_get();
    --input_state.mapping_off;
    if (name != ESC) reg_paste_cmdline(name);
    cl_redraw();
}

// CTRL-V and CTRL-Q: a '^' at the cursor until the next key, which goes
// in as it is.
static void insert_literal() {
    cl_show();
    message_cursor_to(cmdline.cursor_col);
    mp_putc('^');
    place_cursor();
    ignore_drag_release = TRUE;
    int lit = read_literal();
    input_state.key_modifiers = 0;
    draw_from(cmdline.cursor);
    if (lit >= 0) insert_key(lit, TRUE);
}

// Phase, second half: the keys that bring text: completion, the history,
// a literal, the keypad, the mouse and a paste, or the key itself.
static void text_key(LineEdit* e, int c, int is_history_key) {
    if (c == CTRL_A || c == CTRL_L) {
        if (!cl_completion_key(&e->completion, c)) insert_key(c, TRUE);
    } else if ((c == CTRL_N || c == CTRL_P) && e->completion.match_count >= 0) {
        cl_completion_key(&e->completion, c);
    } else if (is_history_key) {
        recall(&e->recall, c);
    } else if (c == CTRL_V || c == CTRL_Q) {
        insert_literal();
    } else if (c == KEY_K_PLUS || c == KEY_K_MINUS || c == KEY_K_DIVIDE || c == KEY_K_MULTIPLY) {
        insert_key(c == KEY_K_PLUS ? '+' : c == KEY_K_MINUS ? '-' : c == KEY_K_DIVIDE ? '/' : '*', FALSE);
    } else if (c == KEY_LEFTMOUSE || c == KEY_RIGHTMOUSE || c == KEY_LEFTDRAG || c == KEY_LEFTRELEASE ||
               c == KEY_RIGHTDRAG || c == KEY_RIGHTRELEASE) {
        mouse_key(c);
    } else if (c == KEY_PASTE) {
        // A paste is text: put in as it is, without mappings or
        // abbreviations.
        if (reg_paste_cmdline('*') == FAIL) mp_beep();
        cl_redraw();
    } else if (c == KEY_PASTE_END) {
        // Insert mode's end of a paste: nothing here.
    } else if (c == KEY_MIDDLEMOUSE) {
        if (mouse_allowed()) {
            reg_paste_cmdline(gui.running ? '*' : 0);
            cl_redraw();
        }
    } else if (is_mouse_ignored(c)) {
        // Nothing to do on the command line.
    } else {
        if (c < 512) input_state.key_modifiers = 0;
        insert_key(c, FALSE);
    }
}

// Phase: the key edits the line: deleting, replacing, erasing, abandoning,
// a register, the completion list, moving the cursor, else text_key.
// FALSE when the line ends.
static int edit_key(LineEdit* e, int c, int typed, int is_history_key) {
    if (c == KEY_BS || c == CTRL_H || c == 0x7F || c == KEY_DEL || c == CTRL_W) {
        if (!delete_key(c)) {
            drop_erased_line();
            return FALSE;
        }
    } else if (c == KEY_INS) {
        cmdline.replace_mode = !cmdline.replace_mode;
        if (gui.running) gui_calls.draw_cursor(TRUE, FALSE);   // the "ci"/"cr" shape
    } else if (c == CTRL_U) {
        cmdline.length = 0;
        set_cursor(0);
        draw_from(0);
    } else if (c == ESC || c == CTRL_C) {
        e->abandoned = TRUE;
        return FALSE;
    } else if (c == CTRL_R) {
        insert_register();
    } else if (c == CTRL_D) {
        if (!cl_completion_list(&e->completion)) insert_key(c, TRUE);
    } else if (c == KEY_RIGHT || c == KEY_S_RIGHT) {
        move_right(c == KEY_S_RIGHT || (input_state.key_modifiers & MOD_CTRL), typed);
    } else if (c == KEY_LEFT || c == KEY_S_LEFT) {
        move_left(c == KEY_S_LEFT || (input_state.key_modifiers & MOD_CTRL));
    } else if (c == CTRL_B || c == KEY_HOME || c == KEY_K_HOME || c == KEY_S_HOME || c == KEY_X_HOME) {
        set_cursor(0);
    } else if (c == CTRL_E || c == KEY_END || c == KEY_K_END || c == KEY_S_END || c == KEY_X_END) {
        set_cursor(cmdline.length);
    } else {
        text_key(e, c, is_history_key);
    }
    return TRUE;
}

// Phase: the finished line goes into the history, then an abandoned line
// is thrown away. A line typed ahead and never drawn is kept for the
// messages that follow it. The line, or null.
static char* finish_line(const LineEdit* e, int first_char) {
    char* result = cmdline.text;
    if (result) {
        result[cmdline.length] = 0;
        int type = hist_kind_for_key(first_char);
        if (cmdline.length > 0 && cmdline.first_char && (e->typed_any || type == HISTORY_SEARCH))
            hist_add(type, result, TRUE);
        if (e->abandoned) {
            mem_free(result);
            result = nullptr;
            if (line_shown) mp_clear_cmdline();
        }
    }
    cmdline.text = nullptr;
    if (result && !line_shown && mp_screen_usable() && !main_modes.ex_mode_on) {
        // The line was typed ahead and never drawn: the messages go on as
        // if it had been, but its area still shows older output, which the
        // line's first message clears.
        take_area();
        mp_state.message_area_stale = TRUE;
        mp_state.line_has_output = TRUE;
        char prompt[2] = {(char)cmdline.first_char, 0};
        mp_keep_undrawn_line(cmdline.prompt ? cmdline.prompt : prompt, result, cmdline.length);
    }
    return result;
}

char* cl_getline(int first_char, int indent) {
    int16_t saved_append = mp_state.append_messages;
    int16_t saved_state = nm_state.edit_state;
    LineEdit e;
    if (start_line(&e, first_char, indent) == FAIL) return nullptr;
    for (;;) {
        int typed;
        int c = next_line_key(&e, &typed);
        int is_history_key;
        int route = route_key(&e, &c, typed, &is_history_key);
        if (route == ROUTE_TAKEN) continue;
        if (route == ROUTE_ENDS_LINE || !edit_key(&e, c, typed, is_history_key)) break;
    }
    recall_forget(&e.recall);
    cl_completion_end(&e.completion);
    char* result = finish_line(&e, first_char);

    mp_state.append_messages = saved_append;
    if (e.typed_any) mp_state.need_hit_return = FALSE;
    nm_state.edit_state = saved_state;
    reg_cmdline_put = nullptr;
    return result;
}

void cl_message_cursor_at_end() { message_cursor_to(column_of(cmdline.length)); }
