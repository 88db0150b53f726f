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

// What one mouse key works with, from phase to phase.
struct MouseKey {
    OperatorArgs* oap;          // the pending operator, or nullptr
    int key;                    // the mouse key itself
    int button;                 // 0 left, 1 middle, 2 right
    int is_click;               // a press (not a drag or a release)
    int is_drag;
    int mods;                   // the key's modifiers
    int multi;                  // the press is a double, triple or fourfold click
    int popup;                  // 'mousemodel' gives the right button a menu
    int reg_name;               // the operator's register, 0 for none
    int flags;                  // MJ_ flags for positioning the cursor
    int normal_or_insert;       // Normal, Visual or an Insert mode
    int right_press_in_visual;  // the area the right press extends
    Pos area_start, area_end;
    int had_visual;             // Visual mode before positioning
    int moved;                  // the cursor moved
    int in_status;              // the key was on a status line
};

// Phase: 'mouse' allows the mouse in this mode (always in the GUI); a key
// the editor stuffed for itself is let through once.
static int mouse_allowed_here() {
    if (mouse_skip_check) {
        mouse_skip_check = FALSE;
    } else if (!gui.in_use) {
        if (vis_state.active && !mouse_allows('v')) return FALSE;
        if (nm_state.edit_state == MODE_NORMAL && !mouse_allows('n')) return FALSE;
    }
    return TRUE;
}

// Phase: the key decoded into a button, its kind and its modifiers; drags
// and releases belong to a press, and are dropped without one.
static int decode_key(MouseKey* m) {
    m->button = key_mouse_decode(m->key, &m->is_click, &m->is_drag);
    if (m->button < 0 || m->button > 2) return FALSE;
    if (m->is_click) {
        mouse_got_click = TRUE;
    } else {
        if (!mouse_got_click) return FALSE;
        if (!m->is_drag) mouse_got_click = FALSE;
    }
    m->mods = input_state.key_modifiers;
    m->multi = m->mods & (MOD_CLICK2 | MOD_CLICK3 | MOD_CLICK4);
    return TRUE;
}

// Phase: the modifiers. Alt is not used; Ctrl with the right press jumps
// back in the tag stack; otherwise a modified key is only a single left or
// right press (a Shift-left drag too when the right button has a menu).
static int modifiers_allow(MouseKey* m) {
    int mods = m->mods;
    if (mods & MOD_ALT) return FALSE;
    if ((mods & MOD_CTRL) && m->button == 2 && m->is_click) {
        if (in_insert_mode()) stuff_key(CTRL_O);
        stuff_key(CTRL_T);
        mouse_got_click = FALSE;
        return FALSE;
    }
    if ((mods & MOD_CTRL) && m->button != 0) return FALSE;
    m->popup = p_mousemodel && p_mousemodel[0] == 'p';
    if ((mods & (MOD_SHIFT | MOD_CTRL | MOD_ALT)) && !(m->popup && (mods & MOD_SHIFT) && m->button == 0)) {
        if (!m->is_click || m->multi || m->button == 1) return FALSE;
    }
    return TRUE;
}

// Phase: the middle button. Only its press counts. In Normal mode it
// cancels a pending operator, and in Visual mode it yanks the area and
// comes again to put it; in an Insert mode it puts the register at the
// cursor. TRUE when the press goes on to position the cursor and put.
static int middle_press_goes_on(MouseKey* m, int fix_indent) {
    if (!m->is_click) return FALSE;
    if (nm_state.edit_state == MODE_NORMAL) {
        if (m->oap && m->oap->op_kind != OPR_NONE) {
            nm_cancel_op_beep(m->oap);
            return FALSE;
        }
        if (vis_state.active) {
            stuff_key('y');
            stuff_key(m->key);
            mouse_skip_check = TRUE;
            return FALSE;
        }
        return TRUE;
    }
    if (in_insert_mode()) insert_mode_paste(m->reg_name, fix_indent);
    return FALSE;
}

// Phase: how the cursor is positioned. In Normal and the Insert modes a
// left press may end Visual mode and a left drag start it, and a right
// press starts it or extends the area.
static void choose_jump_flags(MouseKey* m) {
    m->normal_or_insert = (nm_state.edit_state & (MODE_NORMAL | MODE_INSERT)) != 0;
    if (m->normal_or_insert && !(m->mods & (MOD_SHIFT | MOD_CTRL))) {
        if (m->button == 0) {
            if (m->is_click && vis_state.active) m->flags |= MJ_MAY_STOP_VISUAL;
            if (!m->is_click) m->flags |= MJ_MAY_START_VISUAL;
        } else if (m->button == 2) {
            if (m->is_click && vis_state.active) {
                m->right_press_in_visual = TRUE;
                m->area_start = before(cursor(), vis_state.anchor) ? cursor() : vis_state.anchor;
                m->area_end = before(cursor(), vis_state.anchor) ? vis_state.anchor : cursor();
            }
            m->flags |= MJ_MAY_START_VISUAL;
        }
    }
    m->had_visual = vis_state.active;
}

// Phase: the cursor goes where the mouse is. A drag in Visual mode near
// the window's edge scrolls with a margin; a right press moves the nearer
// end of the area; Visual mode entered from an Insert mode runs its
// commands through Ctrl-O.
static void jump_to_mouse(MouseKey* m) {
    int r = mouse_jump(m->flags, m->oap ? &m->oap->inclusive : nullptr);
    m->moved = (r & MJ_CURSOR_MOVED) != 0;
    m->in_status = (r & 3) == MJ_IN_STATUS_LINE;
    if (m->moved && vis_state.active && m->is_drag && p_scrolloff != 0)
        mouse_drag_margin = mouse_screen_row == 0 ? 2 : 1;

    if (m->right_press_in_visual && vis_state.active)
        anchor_far_end(m->area_start, m->area_end);
    else if (in_insert_mode() && vis_state.active)
        stuff_key(CTRL_O);
    if (m->moved && in_insert_mode() && first_window != last_window) scr_request_redraw_buffer(REDRAW_ALL_LINES);
}

// Phase: the action at the new position. The middle button puts the
// register (after the line or the text when the mouse was beyond them);
// Ctrl-left or a double click in help jumps to the tag; Shift searches for
// the word; repeated clicks select words, lines or a block; a drag that
// started Visual mode makes it characterwise.
static void act_at_mouse(MouseKey* m, int direction, int32_t count, int fix_indent) {
    int mods = m->mods;
    if (m->button == 1) {
        int reg_name = m->reg_name;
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
        stuff_key(m->button == 0 ? '*' : '#');
    } else if (m->in_status) {
        // Pressing or dragging a status line moves nothing more.
    } else if (m->multi && m->normal_or_insert && (m->is_click || !vis_state.active)) {
        select_by_clicks(m->is_click);
    } else if (vis_state.active && !m->had_visual) {
        vis_state.kind = 'v';
    }
}

int nm_mouse(OperatorArgs* oap, int key, int direction, int32_t count, int fix_indent) {
    if (!mouse_allowed_here()) return FALSE;
    MouseKey m = {};
    m.oap = oap;
    m.key = key;
    if (!decode_key(&m) || !modifiers_allow(&m)) return FALSE;
    m.reg_name = oap ? oap->reg_name : 0;
    if (m.button == 1 && !middle_press_goes_on(&m, fix_indent)) return FALSE;

    // A drag moves the cursor only within its window and when it lands
    // elsewhere. With a menu on the right button, the right button and
    // Shift-left are left to popup_release.
    m.flags = m.is_click ? 0 : MJ_KEEP_WINDOW | MJ_ONLY_IF_MOVED;
    if (m.popup && ((m.button == 2 && !(m.mods & (MOD_SHIFT | MOD_CTRL))) || (m.button == 0 && (m.mods & MOD_SHIFT))))
        return popup_release(m.is_click, m.is_drag);
    choose_jump_flags(&m);
    // A press with an operator pending ends the operator's motion.
    if (!m.is_drag && oap && oap->op_kind != OPR_NONE) {
        mouse_got_click = FALSE;
        oap->motion_kind = MOTION_CHAR;
    }
    jump_to_mouse(&m);
    act_at_mouse(&m, direction, count, fix_indent);
    return m.moved;
}
