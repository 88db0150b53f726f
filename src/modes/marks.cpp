// Marks and the jump list: setting and reading marks, moving them with
// inserted and deleted lines, jumping back and forth in a window's jump
// list, and the ":marks" and ":jumps" listings.
//
// A mark is set when its line is not 0. Named marks, change marks, the
// last Visual area and the last cursor position belong to a Buffer; the
// previous-context mark and the jump list to a Window; the file marks
// "A"-"Z" and "0"-"9" are global and name their buffer by number (0: not
// set). mark_get hands out a copy in a static Pos that the next call
// overwrites.
#include "modes/cursor_moves.h"
#include "modes/marks.h"

#include <cstdio>
#include <cstring>

#include "buffers/buffer_list.h"
#include "core/ex_args.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "input/typeahead.h"
#include "storage/line_store.h"
#include "util/chars.h"

// Only the address of this Pos matters: it is the MARK_OTHER_FILE value that callers compare
// pointers against, and this file never reads or writes its fields.
Pos mark_other_file_pos;
FileMark file_marks[FILE_MARK_COUNT];

// Zeroing sets every buffer_number and every line to 0, so each file mark reads as not set until
// mark_set writes it again.
void mark_reset() { memset(file_marks, 0, sizeof file_marks); }

// ---------------------------------------------------------------------------
// Setting marks

void mark_set_context() {
    // While a global command runs, no jump is recorded: the context marks and the jump list stay
    // as they were.
    if (main_flags.global_running) return;
    Window* w = cur_window;
    // The old context mark is kept so that mark_check_context can bring it back when the jump did
    // not move the cursor.
    w->prev_context_mark = w->context_mark;
    w->context_mark = w->cursor;
    // A full list drops its oldest entry. For a list of N entries, entries 1..N-1 move down to
    // 0..N-2 and the new entry lands at N-1.
    if (w->jump_count >= JUMP_LIST_SIZE) {
        memmove(&w->jumps[0], &w->jumps[1], sizeof(JumpEntry) * (JUMP_LIST_SIZE - 1));
        w->jump_count = JUMP_LIST_SIZE - 1;
    }
    w->jumps[w->jump_count].pos = w->context_mark;
    w->jumps[w->jump_count].buffer_number = cur_buffer->number;
    ++w->jump_count;
    // An index one past the last entry means "not inside the list"; mark_jump_move treats this
    // state as the first CTRL-O after a jump.
    w->jump_index = w->jump_count;
}

void mark_check_context() {
    Window* w = cur_window;
    if (w->prev_context_mark.lnum == 0) return;
    // The cursor still on the new context mark, or that mark unset, means the jump went nowhere.
    // The saved mark is restored, and its line is cleared so that this happens only once per jump.
    if ((w->context_mark.lnum == w->cursor.lnum && w->context_mark.col == w->cursor.col) ||
        w->context_mark.lnum == 0) {
        w->context_mark = w->prev_context_mark;
        w->prev_context_mark.lnum = 0;
    }
}

int mark_set(int name) {
    Window* w = cur_window;
    if (name == '\'' || name == '`') {
        mark_set_context();
        // After mark_set_context, prev_context_mark equals the new mark, so a later
        // mark_check_context restores this same position rather than the older one.
        w->prev_context_mark = w->context_mark;
        return OK;
    }
    if (name >= 'a' && name <= 'z') {
        cur_buffer->named_marks[name - 'a'] = w->cursor;
        return OK;
    }
    // Upper-case marks record the buffer number as well, so that mark_get can switch to that
    // buffer. Digit names fall through to FAIL, so they cannot be set here.
    if (name >= 'A' && name <= 'Z') {
        file_marks[name - 'A'].pos = w->cursor;
        file_marks[name - 'A'].buffer_number = cur_buffer->number;
        return OK;
    }
    return FAIL;
}

void mark_clear_buffer(Buffer* buf) {
    memset(buf->named_marks, 0, sizeof buf->named_marks);
    buf->change_start = Pos{0, 0};
    buf->change_end = Pos{0, 0};
    buf->last_left_pos = Pos{1, 0};
}

void mark_set_last_left(Window* win) {
    if (win && win->buffer) win->buffer->last_left_pos = win->cursor;
}

// ---------------------------------------------------------------------------
// Reading marks

static int pos_before(Pos a, Pos b) { return a.lnum < b.lnum || (a.lnum == b.lnum && a.col < b.col); }

Pos* mark_get(int name, int may_change_file) {
    static Pos result;
    Buffer* b = cur_buffer;
    Window* w = cur_window;
    if (name == '"') {
        result = b->last_left_pos;
    } else if (name == '\'' || name == '`') {
        result = w->context_mark;
    } else if (name == '<' || name == '>') {
        // The two Visual ends are put in text order. With visual_start {5,3} and visual_end {2,7},
        // '<' gives {2,7} and '>' gives {5,3}; in linewise 'V' mode the columns become 0 and
        // COL_END.
        Pos first = b->visual_start, last = b->visual_end;
        if (pos_before(last, first)) {
            first = b->visual_end;
            last = b->visual_start;
        }
        result = name == '<' ? first : last;
        if (b->visual_mode == 'V') result.col = name == '<' ? 0 : COL_END;
    } else if (name == '[') {
        result = b->change_start;
    } else if (name == ']') {
        result = b->change_end;
    } else if (name >= 'a' && name <= 'z') {
        result = b->named_marks[name - 'a'];
    } else if ((name >= 'A' && name <= 'Z') || (name >= '0' && name <= '9')) {
        // Letters index 0-25 and digits 26-35: 'C' gives 2 and '7' gives 33.
        FileMark* fm = &file_marks[name >= 'A' ? name - 'A' : 26 + name - '0'];
        if (fm->buffer_number == b->number) {
            result = fm->pos;
        } else if (may_change_file && fm->buffer_number != 0 && fm->pos.lnum > 0) {
            // Another buffer's mark: that buffer is entered at the mark.
            Pos mark = fm->pos;
            // Only the line goes to bl_get_file. The column is put on the cursor afterwards, and
            // the caller gets the sentinel instead of a position.
            if (bl_get_file(fm->buffer_number, mark.lnum, GF_SET_MARK, FALSE) == OK) {
                cur_window->cursor.col = mark.col;
                return MARK_OTHER_FILE;
            }
            result = Pos{0, 0};
        } else {
            result = Pos{0, 0};
        }
    } else {
        return nullptr;
    }
    return &result;
}

int mark_check(Pos* pos) {
    if (!pos) {
        mp_error("Unknown mark");
        return FAIL;
    }
    // The sentinel is checked before any dereference: the cursor has already been placed, so there
    // is nothing to validate.
    if (pos == MARK_OTHER_FILE) return OK;
    if (pos->lnum <= 0) {
        mp_error("Mark not set");
        return FAIL;
    }
    if (pos->lnum > cur_buffer->store.line_count) {
        mp_error("Mark has invalid line number");
        return FAIL;
    }
    return OK;
}

// ---------------------------------------------------------------------------
// The jump list

void mark_clean_jumps() {
    Window* w = cur_window;
    int kept = 0;
    int new_index = -1;
    // An entry is kept only if no later entry has the same buffer and line; columns are ignored,
    // so the latest visit wins. For (b1,5),(b1,9),(b1,5) with jump_index 1, the first entry is
    // dropped and the index becomes 0.
    for (int i = 0; i < w->jump_count; ++i) {
        int repeated = FALSE;
        for (int j = i + 1; j < w->jump_count && !repeated; ++j)
            repeated = w->jumps[j].buffer_number == w->jumps[i].buffer_number &&
                       w->jumps[j].pos.lnum == w->jumps[i].pos.lnum;
        // The index is mapped before the skip. An index on a dropped entry therefore lands on the
        // slot of the next kept entry.
        if (i == w->jump_index) new_index = kept;
        if (repeated) continue;
        w->jumps[kept++] = w->jumps[i];
    }
    // An index at or past the end stays one past the last kept entry, keeping the "not inside the
    // list" state.
    if (w->jump_index >= w->jump_count || new_index < 0 || new_index > kept) new_index = kept;
    w->jump_count = (int16_t)kept;
    w->jump_index = (int16_t)new_index;
}

Pos* mark_jump_move(int32_t count) {
    static Pos result;
    Window* w = cur_window;
    mark_clean_jumps();
    if (w->jump_count == 0) return nullptr;
    for (;;) {
        // Stepping outside 0..jump_count-1 gives null, with jump_index unchanged.
        if (w->jump_index + count < 0 || w->jump_index + count >= w->jump_count) return nullptr;
        // With 3 entries and index 3, CTRL-O adds entry 3 and sets index 4, decrements to 3, and
        // then steps to 2.
        if (w->jump_index == w->jump_count) {
            // The first CTRL-O after a jump: where it was typed becomes an
            // entry, so that CTRL-I can come back here.
            mark_set_context();
            --w->jump_index;
            if (w->jump_index + count < 0 || w->jump_index + count >= w->jump_count) return nullptr;
        }
        w->jump_index = (int16_t)(w->jump_index + count);
        JumpEntry* e = &w->jumps[w->jump_index];
        if (e->buffer_number == cur_buffer->number) {
            result = e->pos;
            return &result;
        }
        if (bl_find_exact_number(e->buffer_number) == nullptr) {
            // The buffer is gone: one further in the same direction.
            count = count < 0 ? -1 : 1;
            continue;
        }
        // The entry is in another buffer: that buffer is entered there.
        Pos target = e->pos;
        // On failure, jump_index has already moved to this entry.
        if (bl_get_file(e->buffer_number, target.lnum, 0, FALSE) == FAIL) return nullptr;
        cur_window->cursor.col = target.col;
        return MARK_OTHER_FILE;
    }
}

// ---------------------------------------------------------------------------
// Moving marks with the text

struct ShiftRange {
    // line1..line2 is the changed range; amount applies inside it (or MARK_DELETED), amount_after
    // to lines after line2.
    LineNr line1, line2;
    int32_t amount, amount_after;
};

// to_line1: a deleted line moves to line1 instead of being cleared.
static void shift_line(LineNr* lp, const ShiftRange& s, int to_line1) {
    LineNr l = *lp;
    if (l >= s.line1 && l <= s.line2) {
        // Example: line1 10, line2 12, MARK_DELETED, amount_after -3. A mark on 11 becomes 0, or
        // 10 with to_line1; a mark on 20 becomes 17.
        if (s.amount == MARK_DELETED) *lp = to_line1 ? s.line1 : 0;
        else *lp = l + s.amount;
    } else if (l > s.line2 && s.amount_after != 0) {
        *lp = l + s.amount_after;
    }
}

void mark_shift_lines(LineNr line1, LineNr line2, int32_t amount, int32_t amount_after) {
    // An empty range with nothing after it changes nothing. With an empty range and amount_after
    // set, only later lines move.
    if (line2 < line1 && amount_after == 0) return;
    ShiftRange s = {line1, line2, amount, amount_after};
    Buffer* b = cur_buffer;
    // Named and file marks are cleared on deletion. Visual ends, jump entries and tag entries move
    // to line1 so they stay usable.
    for (Pos& p : b->named_marks) shift_line(&p.lnum, s, FALSE);
    for (FileMark& fm : file_marks)
        if (fm.buffer_number == b->number) shift_line(&fm.pos.lnum, s, FALSE);
    shift_line(&b->visual_start.lnum, s, TRUE);
    shift_line(&b->visual_end.lnum, s, TRUE);

    for (Window* w = first_window; w; w = w->next) {
        // Every window's jump list is adjusted for entries naming this buffer, even in windows
        // showing another buffer. Tag stacks and context marks are adjusted only in windows on
        // this buffer.
        for (int i = 0; i < w->jump_count; ++i)
            if (w->jumps[i].buffer_number == b->number) shift_line(&w->jumps[i].pos.lnum, s, TRUE);
        if (w->buffer != b) continue;
        for (int i = 0; i < w->tag_stack_len && i < TAG_STACK_SIZE; ++i)
            if (w->tag_stack[i].buffer_number == b->number) shift_line(&w->tag_stack[i].pos.lnum, s, TRUE);
        shift_line(&w->context_mark.lnum, s, FALSE);
        shift_line(&w->prev_context_mark.lnum, s, FALSE);
        // The current window's cursor and top line are left to the caller.
        if (w == cur_window) continue;
        // Another window on the buffer: its top line and cursor follow.
        LineNr before = line1 > 1 ? line1 - 1 : 1;
        if (w->top_line >= line1 && w->top_line <= line2 && amount == MARK_DELETED) w->top_line = before;
        else shift_line(&w->top_line, s, FALSE);
        if (w->cursor.lnum >= line1 && w->cursor.lnum <= line2 && amount == MARK_DELETED) {
            w->cursor.lnum = before;
            w->cursor.col = 0;
        } else {
            shift_line(&w->cursor.lnum, s, FALSE);
        }
    }
}

// ---------------------------------------------------------------------------
// Listings

// The text of line lnum from its first non-blank, cut to room cells, in the
// Directory highlight; "-invalid-" for a line that does not exist.
static void put_line_text(LineNr lnum, int room) {
    int attr = hlg_attr('d');
    if (lnum < 1 || lnum > cur_buffer->store.line_count) {
        mp_puts_attr("-invalid-", attr);
        return;
    }
    const char* text = skip_white(ml_get_line(lnum));
    int n = 0, cells = 0;
    // Bytes are taken while their cells still fit; the first character that would pass room ends
    // the text.
    for (; text[n]; ++n) {
        int c = char_cells((uint8_t)text[n]);
        if (cells + c > room) break;
        cells += c;
    }
    mp_put_trans_len(text, n, attr);
}

static void put_buffer_name(int number) {
    Buffer* b = bl_find_exact_number(number);
    if (b && b->full_name) mp_put_home_shortened(b->full_name);
    else if (b && b->name) mp_puts(b->name);
}

// One row of ":marks"; *shown counts the rows, the title goes before the
// first.
static void list_one(int name, Pos pos, int buffer_number, const char* names, int* shown) {
    if (pos.lnum == 0) return;
    // A non-empty names string lists only the marks it contains.
    if (names && *names && !strchr(names, name)) return;
    if (main_flags.interrupt_pending) return;
    // The post-increment puts the heading only before the first row that is shown.
    if ((*shown)++ == 0) mp_puts_heading("\nmark line  col file/text");
    char head[40];
    snprintf(head, sizeof head, "\n %c %6ld %4d ", name, (long)pos.lnum, (int)pos.col);
    mp_puts(head);
    // Fifteen columns are left for the mark, line and column head.
    if (buffer_number == cur_buffer->number) put_line_text(pos.lnum, scr_grid.columns - 15);
    else put_buffer_name(buffer_number);
    break_check();
}

void mark_list(const char* names) {
    int shown = 0;
    Buffer* b = cur_buffer;
    int cur = b->number;
    list_one('\'', cur_window->context_mark, cur, names, &shown);
    for (int i = 0; i < 26; ++i) list_one('a' + i, b->named_marks[i], cur, names, &shown);
    for (int i = 0; i < FILE_MARK_COUNT; ++i) {
        FileMark& fm = file_marks[i];
        // File marks whose buffer no longer exists are not listed.
        if (fm.buffer_number == 0 || !bl_find_exact_number(fm.buffer_number)) continue;
        list_one(i < 26 ? 'A' + i : '0' + i - 26, fm.pos, fm.buffer_number, names, &shown);
    }
    list_one('"', b->last_left_pos, cur, names, &shown);
    list_one('[', b->change_start, cur, names, &shown);
    list_one(']', b->change_end, cur, names, &shown);
    if (b->visual_mode != 0) {
        // The Visual marks go through mark_get to get their order and linewise columns. FALSE
        // keeps it from switching buffers, so the result is always a real Pos.
        list_one('<', *mark_get('<', FALSE), cur, names, &shown);
        list_one('>', *mark_get('>', FALSE), cur, names, &shown);
    }
    if (shown == 0) {
        if (names && *names) mp_error_str("No marks matching \"%s\"", names);
        else mp_show("No marks set");
    }
}

void mark_list_jumps() {
    Window* w = cur_window;
    // Cleaning first makes the listed indexes and distances match what CTRL-O and CTRL-I will use.
    mark_clean_jumps();
    mp_puts_heading("\n jump line  col file/text");
    for (int i = 0; i < w->jump_count && !main_flags.interrupt_pending; ++i) {
        JumpEntry& e = w->jumps[i];
        if (e.pos.lnum == 0 || !bl_find_exact_number(e.buffer_number)) continue;
        // Each row shows its distance from the current index, which is the count that CTRL-O or
        // CTRL-I needs to reach it.
        int dist = i > w->jump_index ? i - w->jump_index : w->jump_index - i;
        char head[48];
        snprintf(head, sizeof head, "\n%c %2d %5ld %4d ", i == w->jump_index ? '>' : ' ', dist, (long)e.pos.lnum,
                 (int)e.pos.col);
        mp_puts(head);
        if (e.buffer_number == cur_buffer->number) put_line_text(e.pos.lnum, scr_grid.columns - 16);
        else put_buffer_name(e.buffer_number);
        break_check();
    }
    // A lone ">" row shows that the index is one past the last entry.
    if (w->jump_index == w->jump_count) mp_puts("\n>");
}

void ex_marks(ExCmdArgs* ea) { mark_list(ea->arg); }

void ex_jumps(ExCmdArgs*) { mark_list_jumps(); }

// ":mark x" and ":kx": the mark goes on the last line of the range.
void ex_mark(ExCmdArgs* ea) {
    const char* a = ea->arg;
    if (*a == 0) {
        mp_error("Argument required");
        return;
    }
    // A mark name is exactly one character.
    if (a[1] != 0) {
        mp_error("Trailing characters");
        return;
    }
    // The cursor moves for a moment to the first non-blank of the range's last line, so that
    // mark_set records that position; it is restored afterwards.
    Pos saved = cur_window->cursor;
    cur_window->cursor = Pos{ea->last_line, 0};
    ln_begin_line(BOL_NONBLANK);
    if (mark_set((uint8_t)*a) == FAIL) mp_error("Argument must be a letter or forward/backward quote");
    cur_window->cursor = saved;
}
