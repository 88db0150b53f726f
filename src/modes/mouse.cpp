// The mouse keys in Normal, Visual and the Insert modes: positioning,
// Visual areas made and extended with the mouse, word, line and block
// selection by repeated clicks, the middle-button put, tag jumps with Ctrl
// and word searches with Shift.
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/gui_link.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "modes/mouse.h"
#include "modes/mouse_private.h"
#include "modes/normal_private.h"
#include "modes/operators.h"
#include "modes/registers.h"
#include "modes/registers_private.h"
#include "modes/scroll.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

static int16_t mouse_got_click;
static int16_t mouse_skip_check;
static Pos mouse_word_origin;

static Pos& cursor() { return cur_window->cursor; }

// The first and the last screen column of the character at pos.
static void screen_cols_of(Pos pos, int* first, int* last) {
    const char* line = ml_get_line(pos.lnum);
    int col = scr_win_col_start(cur_window, line, pos.col);
    *first = col;
    *last = line[pos.col] ? cells_add(col, scr_win_char_cells(cur_window, line + pos.col, col)) - 1 : col;
}

static int in_insert_mode() { return (nm_state.edit_state & MODE_INSERT) != 0; }

static int before(Pos a, Pos b) { return a.lnum < b.lnum || (a.lnum == b.lnum && a.col < b.col); }

// 'mouse' allows the mode letter ("a" stands for n, v, i, c and h).
static int mouse_allows(int letter) {
    if (!p_mouse) return FALSE;
    if (strchr(p_mouse, letter)) return TRUE;
    if (strchr(p_mouse, 'a') && strchr("nvich", letter)) return TRUE;
    return strchr(p_mouse, 'h') && cur_buffer->is_help && letter != 'r';
}

// --- Words for double clicks ---------------------------------------------------------

#define WORD_BLANK 0x100
#define WORD_KEYWORD 0x101
#define WORD_OPERATOR 0x102

int mouse_word_class(int c) {
    if (c == ' ' || c == '\t') return WORD_BLANK;
    if (is_keyword_char(c)) return WORD_KEYWORD;
    if (c != 0 && strchr("-+*/%<>&|^!=", c)) return WORD_OPERATOR;
    return c;
}

// The class of the character at col; with "utf-8" a character of several
// bytes is a blank, a keyword character (letters of every script) or a
// class of its own.
static int class_at(const char* line, int col) {
    uint8_t b = (uint8_t)line[col];
    if (!mb_is_multi(b)) return mouse_word_class(b);
    int32_t code = mb_code(line + col);
    if (mb_is_space(code)) return WORD_BLANK;
    return mb_is_keyword(code) ? WORD_KEYWORD : code;
}

static Pos word_start(Pos pos) {
    const char* line = ml_get_line(pos.lnum);
    int cls = class_at(line, pos.col);
    int col = pos.col;
    while (col > 0 && class_at(line, col) == cls) col = mb_prev(line, col);
    if (!(col == 0 && class_at(line, 0) == cls)) col += mb_len(line + col);
    if (col > pos.col) col = pos.col;
    return Pos{pos.lnum, (ColNr)col};
}

static Pos word_end(Pos pos) {
    const char* line = ml_get_line(pos.lnum);
    int exclusive = p_selection && *p_selection == 'e';
    int col = pos.col;
    if (exclusive && col > 0) col = mb_prev(line, col);
    int cls = class_at(line, col);
    while (line[col] && class_at(line, col) == cls) col += mb_len(line + col);
    if (!exclusive && col > 0) col = mb_prev(line, col);
    return Pos{pos.lnum, (ColNr)col};
}

// --- Phases of one mouse key ---------------------------------------------------------

// The middle button in an Insert mode: the register goes in at the cursor.
static void insert_mode_paste(int reg_name, int fix_indent) {
    if (reg_name == '.') {
        reg_insert('.', TRUE);
        return;
    }
    if (reg_name == 0 && reg_clipboard_usable()) reg_name = '*';
    if ((nm_state.edit_state == MODE_REPLACE || nm_state.edit_state == MODE_VREPLACE) && !reg_is_linewise(reg_name)) {
        reg_insert(reg_name, TRUE);
        return;
    }
    reg_put(reg_name, -1, 1, fix_indent | PUTF_AFTER_TEXT);
    redo_append_key(CTRL_R);
    redo_append_key(fix_indent ? CTRL_P : CTRL_O);
    redo_append_key(reg_name == 0 ? '"' : reg_name);
}

// The end of the area S..E nearest the cursor moves with it: the other
// becomes the anchor (after a right press in Visual mode).
static void anchor_far_end(Pos s, Pos e) {
    Pos c = cursor();
    if (vis_state.kind == CTRL_V) {
        Pos saved = c;
        int s1, s2, e1, e2;
        screen_cols_of(s, &s1, &s2);
        screen_cols_of(e, &e1, &e2);
        int left = s1 < e1 ? s1 : e1, right = s2 > e2 ? s2 : e2;
        int anchor_col = cur_window->wanted_col > (left + right) / 2 ? left : right;
        LineNr anchor_line = c.lnum < (s.lnum + e.lnum) / 2 ? e.lnum : s.lnum;
        cursor().lnum = anchor_line;
        ln_to_screen_col(anchor_col);
        vis_state.anchor = cursor();
        cursor() = saved;
        return;
    }
    if (before(c, s)) {
        vis_state.anchor = e;
    } else if (before(e, c)) {
        vis_state.anchor = s;
    } else if (s.lnum == e.lnum) {
        vis_state.anchor = (c.col - s.col) > (e.col - c.col) ? s : e;
    } else {
        long d = (long)(c.lnum - s.lnum) - (long)(e.lnum - c.lnum);
        if (d > 0)
            vis_state.anchor = s;
        else if (d < 0)
            vis_state.anchor = e;
        else
            vis_state.anchor = c.col >= (s.col + e.col) / 2 ? s : e;
    }
}

// Repeated clicks: a word, the lines or a block.
static void select_by_clicks(int is_click) {
    if (vis_state.active) {
        mouse_word_origin = vis_state.anchor;
    } else {
        nm_start_visual('v');
        mouse_word_origin = cursor();
    }
    vis_state.kind = (input_state.key_modifiers & MOD_CLICK2) ? 'v' : (input_state.key_modifiers & MOD_CLICK3) ? 'V' : CTRL_V;
    gui_calls.clip_visual_changed();
    if (input_state.key_modifiers & MOD_CLICK2) {
        if (before(cursor(), mouse_word_origin)) {
            cursor() = word_start(cursor());
            vis_state.anchor = word_end(mouse_word_origin);
        } else {
            vis_state.anchor = word_start(mouse_word_origin);
            cursor() = word_end(cursor());
        }
        cur_window->set_wanted_col = TRUE;
    }
    if (is_click) scr_request_redraw_buffer(REDRAW_ALL_LINES);
}

// 'mousemodel' "popup_setpos": a right release positions the cursor, ending
// Visual mode when the click is outside the area.
static int popup_release(int is_click, int is_drag) {
    if (is_click || is_drag) return FALSE;
    if (!gui.in_use) return FALSE;
    if (!p_mousemodel || strcmp(p_mousemodel, "popup_setpos") != 0) return FALSE;
    int flags = 0;
    if (!vis_state.active) {
        flags = MJ_MAY_STOP_VISUAL;
    } else {
        Window* w = cur_window;
        int row = mouse_screen_row;
        if (row < w->win_row || row >= w->win_row + w->height) {
            flags = MJ_MAY_STOP_VISUAL;
        } else {
            Pos s = before(cursor(), vis_state.anchor) ? cursor() : vis_state.anchor;
            Pos e = before(cursor(), vis_state.anchor) ? vis_state.anchor : cursor();
            Pos saved = cursor();
            int saved_wanted = w->wanted_col;
            int saved_set = w->set_wanted_col;
            int r = mouse_jump(MJ_KEEP_WINDOW, nullptr);
            Pos at = cursor();
            cursor() = saved;
            w->wanted_col = (int16_t)saved_wanted;
            w->set_wanted_col = (int16_t)saved_set;
            mouse_state.prev_row = mouse_state.prev_col = -1;
            if ((r & 3) != MJ_IN_BUFFER || before(at, s) || before(e, at)) flags = MJ_MAY_STOP_VISUAL;
        }
    }
    if (!flags) return FALSE;
    int r = mouse_jump(flags, nullptr);
    scr_request_redraw_buffer(REDRAW_ALL_LINES);
    return (r & MJ_CURSOR_MOVED) != 0;
}

int nm_mouse(OperatorArgs* oap, int key, int direction, int32_t count, int fix_indent) {
    // Phase 1: is the mouse allowed here?
    if (mouse_skip_check) {
        mouse_skip_check = FALSE;
    } else if (!gui.in_use) {
        if (vis_state.active && !mouse_allows('v')) return FALSE;
        if (nm_state.edit_state == MODE_NORMAL && !mouse_allows('n')) return FALSE;
    }

    // Phase 2: decode; drags and releases belong to a press.
    int is_click, is_drag;
    int button = key_mouse_decode(key, &is_click, &is_drag);
    if (button < 0 || button > 2) return FALSE;
    if (is_click) {
        mouse_got_click = TRUE;
    } else {
        if (!mouse_got_click) return FALSE;
        if (!is_drag) mouse_got_click = FALSE;
    }
    int mods = input_state.key_modifiers;
    int multi = mods & (MOD_CLICK2 | MOD_CLICK3 | MOD_CLICK4);

    // Phase 3: modifiers.
    if (mods & MOD_ALT) return FALSE;
    if ((mods & MOD_CTRL) && button == 2 && is_click) {
        if (in_insert_mode()) stuff_key(CTRL_O);
        stuff_key(CTRL_T);
        mouse_got_click = FALSE;
        return FALSE;
    }
    if ((mods & MOD_CTRL) && button != 0) return FALSE;
    int popup = p_mousemodel && p_mousemodel[0] == 'p';
    if ((mods & (MOD_SHIFT | MOD_CTRL | MOD_ALT)) && !(popup && (mods & MOD_SHIFT) && button == 0)) {
        if (!is_click || multi || button == 1) return FALSE;
    }

    // Phase 4: the middle button.
    if (button == 1 && !is_click) return FALSE;
    int reg_name = oap ? oap->reg_name : 0;
    if (button == 1) {
        if (nm_state.edit_state == MODE_NORMAL) {
            if (oap && oap->op_kind != OPR_NONE) {
                nm_cancel_op_beep(oap);
                return FALSE;
            }
            if (vis_state.active) {
                stuff_key('y');
                stuff_key(key);
                mouse_skip_check = TRUE;
                return FALSE;
            }
        } else if (in_insert_mode()) {
            insert_mode_paste(reg_name, fix_indent);
            return FALSE;
        } else {
            return FALSE;
        }
    }

    // Phase 5: the positioning flags.
    int flags = is_click ? 0 : MJ_KEEP_WINDOW | MJ_ONLY_IF_MOVED;
    if (popup && ((button == 2 && !(mods & (MOD_SHIFT | MOD_CTRL))) || (button == 0 && (mods & MOD_SHIFT))))
        return popup_release(is_click, is_drag);

    int normal_or_insert = (nm_state.edit_state & (MODE_NORMAL | MODE_INSERT)) != 0;
    int right_press_in_visual = FALSE;
    Pos area_start{}, area_end{};
    if (normal_or_insert && !(mods & (MOD_SHIFT | MOD_CTRL))) {
        if (button == 0) {
            if (is_click && vis_state.active) flags |= MJ_MAY_STOP_VISUAL;
            if (!is_click) flags |= MJ_MAY_START_VISUAL;
        } else if (button == 2) {
            if (is_click && vis_state.active) {
                right_press_in_visual = TRUE;
                area_start = before(cursor(), vis_state.anchor) ? cursor() : vis_state.anchor;
                area_end = before(cursor(), vis_state.anchor) ? vis_state.anchor : cursor();
            }
            flags |= MJ_MAY_START_VISUAL;
        }
    }
    int had_visual = vis_state.active;

    // Phase 6: a press with an operator pending ends the operator's motion.
    if (!is_drag && oap && oap->op_kind != OPR_NONE) {
        mouse_got_click = FALSE;
        oap->motion_kind = MOTION_CHAR;
    }

    // Phase 7: position.
    int r = mouse_jump(flags, oap ? &oap->inclusive : nullptr);
    int moved = (r & MJ_CURSOR_MOVED) != 0;
    int in_status = (r & 3) == MJ_IN_STATUS_LINE;
    if (moved && vis_state.active && is_drag && p_scrolloff != 0) mouse_drag_margin = mouse_screen_row == 0 ? 2 : 1;

    if (right_press_in_visual && vis_state.active)
        anchor_far_end(area_start, area_end);
    else if (in_insert_mode() && vis_state.active)
        stuff_key(CTRL_O);
    if (moved && in_insert_mode() && first_window != last_window) scr_request_redraw_buffer(REDRAW_ALL_LINES);

    // Phase 8: the action.
    if (button == 1) {
        if (reg_name == 0 && reg_clipboard_usable()) reg_name = '*';
        int linewise = reg_is_linewise(reg_name);
        if ((linewise && mouse_state.below_last_line) || (!linewise && mouse_state.beyond_line_end)) direction = 1;
        if (fix_indent)
            nm_set_redo(reg_name, count, direction < 0 ? '[' : ']', 'p', 0, 0);
        else
            nm_set_redo(reg_name, count, direction > 0 ? 'p' : 'P', 0, 0, 0);
        if (nm_state.resume_insert) mouse_state.paste_start_pos = cursor();
        reg_put(reg_name, direction, count, fix_indent | PUTF_AFTER_TEXT);
    } else if ((mods & MOD_CTRL) || ((mods & MOD_CLICK2) && cur_buffer->is_help)) {
        if (in_insert_mode()) stuff_key(CTRL_O);
        stuff_key(CTRL_RSB);
        mouse_got_click = FALSE;
    } else if (mods & MOD_SHIFT) {
        if (in_insert_mode() || vis_state.select) stuff_key(CTRL_O);
        stuff_key(button == 0 ? '*' : '#');
    } else if (in_status) {
        // Pressing or dragging a status line moves nothing more.
    } else if (multi && normal_or_insert && (is_click || !vis_state.active)) {
        select_by_clicks(is_click);
    } else if (vis_state.active && !had_visual) {
        vis_state.kind = 'v';
    }
    return moved;
}
