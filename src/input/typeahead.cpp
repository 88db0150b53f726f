// The key reader: a key pushed back, the stuff buffer, the typeahead with
// its mappings and key codes and, when that is empty or incomplete, the
// open script file or the GUI's input queue.
#include "input/typeahead.h"

#include <cstdio>
#include <cstring>

#include "core/option_vars.h"
#include "core/records.h"
#include "core/state.h"
#include "display/cells.h"
#include "display/gui_link.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "display/terminal_above.h"
#include "input/keycodes.h"
#include "input/mappings.h"
#include "storage/block_file.h"
#include "storage/swap.h"
#include "storage/undo.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

#define CTRL_C 3
#define CTRL_ESC 27

Typeahead typeahead;
static char initial_text[TYPEAHEAD_INIT_SIZE];
static char initial_noremap[TYPEAHEAD_INIT_SIZE];

InputState input_state;

int (*input_gui_wait)(long wait_ms) = gui_calls.wait_input;
int (*input_gui_read)(char* buf, int max) = gui_calls.read_input;

// ---------------------------------------------------------------------------
// The typeahead record

static int is_initial_array(const char* p) { return p == initial_text || p == initial_noremap; }

void typeahead_free_arrays(Typeahead* t) {
    if (t->text && !is_initial_array(t->text)) mem_free(t->text);
    if (t->noremap && !is_initial_array(t->noremap)) mem_free(t->noremap);
    t->text = nullptr;
    t->noremap = nullptr;
}

int typeahead_init() {
    Typeahead* t = &typeahead;
    if (t->text == nullptr) {
        t->text = initial_text;
        t->noremap = initial_noremap;
        t->capacity = TYPEAHEAD_INIT_SIZE;
        t->offset = 0;
        t->length = 0;
        t->text[0] = 0;
    }
    return OK;
}

int typeahead_insert(const char* text, int noremap_count, int at, int not_typed) {
    typeahead_init();
    Typeahead* t = &typeahead;
    int add = (int)strlen(text);
    if (at < 0 || at > t->length) at = t->length;
    if (at == 0 && add <= t->offset) {
        t->offset = (int16_t)(t->offset - add);
        memcpy(t->text + t->offset, text, (size_t)add);
    } else {
        // Room of 54 bytes in front and four times that to spare.
        const int front = MAP_LHS_MAX + 4;
        int32_t size = (int32_t)t->length + add + front + 4 * front;
        if (size > INT16_MAX) {
            mp_error("Command too complex");
            scr_set_cursor();
            return FAIL;
        }
        char* s1 = (char*)mem_alloc(size, TRUE);
        char* s2 = (char*)mem_alloc(size, TRUE);
        if (!s1 || !s2) {
            mem_free(s1);
            mem_free(s2);
            return FAIL;
        }
        const char* old_text = t->text + t->offset;
        const char* old_nr = t->noremap + t->offset;
        memcpy(s1 + front, old_text, (size_t)at);
        memcpy(s1 + front + at, text, (size_t)add);
        memcpy(s1 + front + at + add, old_text + at, (size_t)(t->length - at) + 1);
        memcpy(s2 + front, old_nr, (size_t)at);
        memcpy(s2 + front + at + add, old_nr + at, (size_t)(t->length - at));
        if (!is_initial_array(t->text)) mem_free(t->text);
        if (!is_initial_array(t->noremap)) mem_free(t->noremap);
        t->text = s1;
        t->noremap = s2;
        t->capacity = (int16_t)size;
        t->offset = (int16_t)front;
    }
    t->length = (int16_t)(t->length + add);
    char* flags = t->noremap + t->offset + at;
    for (int i = 0; i < add; ++i) flags[i] = (char)(noremap_count < 0 || i < noremap_count);
    if (not_typed) t->mapped_len = (int16_t)(t->mapped_len + add);
    if (t->no_abbr_count && at == 0) t->no_abbr_count = (int16_t)(t->no_abbr_count + add);
    return OK;
}

void typeahead_delete(int len, int at) {
    Typeahead* t = &typeahead;
    if (len <= 0) return;
    if (at + len > t->length) len = t->length - at;
    t->length = (int16_t)(t->length - len);
    // Taking keys from the front normally only moves the start; the text
    // is moved when fewer than 153 bytes would remain after it.
    if (at == 0 && t->capacity - (t->offset + len) >= 3 * MAP_LHS_MAX + 3) {
        t->offset = (int16_t)(t->offset + len);
    } else {
        int from = t->offset + at;
        if (t->offset > MAP_LHS_MAX) {
            memmove(t->text + MAP_LHS_MAX, t->text + t->offset, (size_t)at);
            memmove(t->noremap + MAP_LHS_MAX, t->noremap + t->offset, (size_t)at);
            t->offset = MAP_LHS_MAX;
        }
        memmove(t->text + t->offset + at, t->text + from + len, (size_t)(t->length - at) + 1);
        memmove(t->noremap + t->offset + at, t->noremap + from + len, (size_t)(t->length - at));
    }
    if (t->mapped_len > at) t->mapped_len = (int16_t)(t->mapped_len < at + len ? at : t->mapped_len - len);
    if (t->no_abbr_count > at)
        t->no_abbr_count = (int16_t)(t->no_abbr_count < at + len ? at : t->no_abbr_count - len);
}

int typeahead_all_typed() { return typeahead.mapped_len == 0; }

int typeahead_mapped_len() { return typeahead.mapped_len; }

void input_flush(int flush_typeahead) {
    typeahead_init();
    stuff_prepare();
    while (stuff_read(TRUE) != 0) {
    }
    Typeahead* t = &typeahead;
    if (flush_typeahead) {
        char discard[TYPEAHEAD_INIT_SIZE];
        while (input_read(discard, (int)sizeof discard - 1, 10) != 0) {
        }
        t->offset = MAP_LHS_MAX;
        t->length = 0;
        t->text[t->offset] = 0;
    } else {
        t->offset = (int16_t)(t->offset + t->mapped_len);
        t->length = (int16_t)(t->length - t->mapped_len);
    }
    t->mapped_len = 0;
    t->no_abbr_count = 0;
    t->taken_no_abbr = FALSE;
}

// ---------------------------------------------------------------------------
// Reading input

int input_read(char* buffer, int max_len, long wait_ms) {
    // Every byte read may grow to three.
    if (max_len < 3) return 0;
    if (wait_ms == -1 || wait_ms > 100) {
        scr_cursor_on();
        tc_flush();
    }
    if (nm_state.edit_state != MODE_HIT_RETURN) {
        mem_state.out_of_memory_shown = FALSE;
        bf_state.swap_write_error_shown = FALSE;
    }
    u_state.undo_disabled = FALSE;

    int len = 0;
    int from_script = FALSE;
    int script_closed = FALSE;
    while (input_state.script_files[input_state.script_level] != nullptr) {
        int b = main_flags.interrupt_pending ? EOF : getc(input_state.script_files[input_state.script_level]);
        if (b != EOF) {
            buffer[0] = (char)b;
            len = 1;
            from_script = TRUE;
            break;
        }
        script_close();
        if (!main_flags.interrupt_pending) return -1;
        script_closed = TRUE;
    }

    if (len == 0) {
        if (main_flags.interrupt_pending) {
            char discard[153];
            while (input_gui_wait(0) == OK && input_gui_read(discard, (int)sizeof discard) > 0) {
            }
            return script_closed ? 1 : 0;
        }
        tc_flush();
        if (input_gui_wait(wait_ms) == FAIL) {
            // An unlimited wait ends without input only when the keyboard
            // can give no more.
            if (wait_ms < 0) terminal_above.input_failed();
            return 0;
        }
        len = input_gui_read(buffer, max_len / 3);
        if (len <= 0) return 0;
    }

    // Make the bytes safe for the typeahead: a NUL and (except from a
    // script, which is already in stream form) a 0x80 become three-byte
    // sequences; a GUI key sequence stays as it is.
    int extra = 0;
    for (int i = 0; i < len; ++i) {
        uint8_t b = (uint8_t)buffer[i];
        if (b == KEY_GUI_LEAD && i + 2 < len)
            i += 2;
        else if (b == 0 || (b == KEY_LEAD && !from_script))
            extra += 2;
    }
    int out = len + extra;
    if (extra) {
        char copy[TYPEAHEAD_INIT_SIZE * 4];
        char* src = len <= (int)sizeof copy ? copy : (char*)mem_alloc(len, FALSE);
        if (!src) return 0;
        memcpy(src, buffer, (size_t)len);
        int o = 0;
        for (int i = 0; i < len; ++i) {
            uint8_t b = (uint8_t)src[i];
            if (b == KEY_GUI_LEAD && i + 2 < len) {
                buffer[o++] = src[i];
                buffer[o++] = src[i + 1];
                buffer[o++] = src[i + 2];
                i += 2;
            } else if (b == 0) {
                buffer[o++] = (char)KEY_LEAD;
                buffer[o++] = (char)KEY_SUB_ZERO;
                buffer[o++] = KEY_FILLER;
            } else if (b == KEY_LEAD && !from_script) {
                buffer[o++] = (char)KEY_LEAD;
                buffer[o++] = (char)KEY_SUB_LEAD;
                buffer[o++] = KEY_FILLER;
            } else {
                buffer[o++] = (char)b;
            }
        }
        if (src != copy) mem_free(src);
    }
    buffer[out] = 0;
    return out;
}

// ---------------------------------------------------------------------------
// Typed keys consumed: recording, the script output, undo steps

void script_out_key(int byte) {
    if (byte != 0 && input_state.script_out && putc(byte, input_state.script_out) == EOF) {
        // The keys can no longer be recorded: say so once and stop trying.
        fclose(input_state.script_out);
        input_state.script_out = nullptr;
        mp_error("Write error in script file");
    }
    if (byte == 0 || (p_updatecount > 0 && ++input_state.updatecount_counter >= p_updatecount)) {
        sw_sync_all(byte == 0, TRUE);
        input_state.updatecount_counter = 0;
    }
}

void keys_consumed(const char* bytes, int count) {
    if (input_state.rec_active) input_state.rec_tail_len = (int16_t)(input_state.rec_tail_len + count);
    for (int i = 0; i < count; ++i) {
        script_out_key((uint8_t)bytes[i]);
        if (input_state.rec_active) chain_append_len(&input_state.record_chain, bytes + i, 1);
    }
    // A typed key outside Insert and Command-line mode ends the undo step.
    if ((!(nm_state.edit_state & (MODE_INSERT | MODE_CMDLINE)) || terminal_above.insert_cursor_moved()) && input_state.script_files[input_state.script_level] == nullptr)
        u_close_step();
}

// ---------------------------------------------------------------------------
// Interrupts

void break_check() {
    // Processing the window's messages sets main_flags.interrupt_pending for a typed
    // CTRL-C.
    if (gui.in_use) input_gui_wait(0);
}

void break_check_counted() {
    static int16_t count;
    if (++count >= 200) {
        count = 0;
        break_check();
    }
}

// ---------------------------------------------------------------------------
// The key loop

// Removes the mode message from the command line (keeping "recording").
static void remove_mode_message() {
    if (!mp_screen_usable()) return;
    if (!scr_can_redraw()) {
        scr_state.cmdline_redraw_due = TRUE;
        return;
    }
    mp_state.row = (int16_t)(scr_grid.rows - 1);
    mp_state.col = 0;
    if (input_state.rec_active) mp_puts_attr("recording", hlg_attr('M'));
    mp_clear_to_end();
}

// A typed ESC in Insert mode that nothing followed: show at once that it
// was taken, with the cursor one column to the left where Normal mode will
// put it.
static void show_escape_taken(int* mode_removed) {
    if (p_showmode) {
        remove_mode_message();
        *mode_removed = TRUE;
    }
    // (The GUI cursor takes its Normal-mode shape here once the GUI
    // shapes its cursor by mode.)
    Window* w = cur_window;
    if (!w || !w->buffer || !scr_valid(FALSE) || !scr_can_redraw()) return;
    scr_ensure_cursor();
    int row = w->cursor_row, col = w->cursor_col;
    if (col > 0) {
        if (terminal_above.insert_auto_indented()) {
            // Automatic indent goes away: the last non-blank before the
            // cursor.
            const char* line = scr_get_line(w->buffer, w->cursor.lnum, FALSE);
            int vcol = 0;
            col = 0;
            for (int i = 0; i < w->cursor.col && line[i]; i += mb_len(line + i)) {
                if (line[i] != ' ' && line[i] != '\t') col = vcol;
                vcol = cells_add(vcol, scr_win_char_cells(w, line + i, vcol));
            }
            if (w->p_number) col += 8;
        } else {
            --col;
        }
    } else if (w->p_wrap && row > 0) {
        --row;
        col = scr_grid.columns - 1;
    }
    scr_goto(w->win_row + row, col);
    tc_flush();
}

// Lets the terminal-code recogniser replace a key code that starts in the
// first max pending bytes. >0: replaced, 0: none, -1: more bytes needed.
static int replace_key_code(int max) {
    Typeahead* t = &typeahead;
    char* buf = t->text + t->offset;
    int old_len = t->length;
    char before[TYPEAHEAD_INIT_SIZE];
    char* saved = old_len < (int)sizeof before ? before : (char*)mem_alloc(old_len + 1, FALSE);
    if (!saved) return 0;
    memcpy(saved, buf, (size_t)old_len);
    int n = tc_match_codes(max, buf, old_len, t->capacity - t->offset - 1);
    if (n > 0) {
        // Where the bytes differ is where the code was; the bytes after it
        // move with their flags.
        int pos = 0;
        while (pos < old_len && pos < n && buf[pos] == saved[pos]) ++pos;
        int tail = 0;
        while (tail < old_len - pos && tail < n - pos && buf[n - 1 - tail] == saved[old_len - 1 - tail]) ++tail;
        char flag = t->noremap[t->offset + pos];
        memmove(t->noremap + t->offset + n - tail, t->noremap + t->offset + old_len - tail, (size_t)tail);
        memset(t->noremap + t->offset + pos, flag, (size_t)(n - tail - pos));
        if (t->mapped_len > pos) {
            int m = t->mapped_len + n - old_len;
            t->mapped_len = (int16_t)(m < pos ? pos : m > n ? n : m);
        }
        t->length = (int16_t)n;
        t->text[t->offset + n] = 0;
    }
    if (saved != before) mem_free(saved);
    return n;
}

// Applies a mapping that matched with its whole left-hand side. FALSE when
// the key loop must start again from the stuff buffer.
static int apply_mapping(MapEntry* mp, int* map_depth) {
    Typeahead* t = &typeahead;
    int n = mp->lhs_len;
    if (n > t->mapped_len) keys_consumed(t->text + t->offset + t->mapped_len, n - t->mapped_len);
    typeahead_delete(n, 0);
    if (++*map_depth >= p_maxmapdepth) {
        mp_error("recursive mapping");
        // (In Command-line mode the command line is drawn again once the
        // command-line editor can redraw itself.)
        if (nm_state.edit_state != MODE_CMDLINE) scr_set_cursor();
        input_flush(FALSE);
        *map_depth = 0;
        return FALSE;
    }
    if (vis_state.active && vis_state.select) {
        // Select form ends before mapped keys act on the area.
        const char select_key[] = {(char)KEY_LEAD, (char)KEY_SUB_SELECT, KEY_FILLER, 0};
        typeahead_insert(select_key, -1, 0, TRUE);
    }
    int noremap = mp->map_type ? -1 : strncmp(mp->rhs, mp->lhs, (size_t)mp->lhs_len) == 0 ? 1 : 0;
    return typeahead_insert(mp->rhs, noremap, 0, TRUE) == OK;
}

// One read of a key: what the phases of the key loop share.
struct KeyRead {
    int advance;       // the key is taken (else only looked at)
    int c;             // the key found; -1: start again, 0: none yet
    int timed_out;     // the wait ran out: what is pending is only keys
    int map_depth;     // mappings applied in a row
    int incomplete;    // the pending bytes start a key code not yet complete
    int mode_removed;  // the mode message went when ESC was taken
};

// What a phase of the key loop leaves: another round, the key is decided,
// or more input is needed.
enum KeyStep { KEY_AGAIN, KEY_DONE, KEY_READ_MORE };

// A key from the stuff buffer (redo, a register, an Ex command's keys)
// comes before the typeahead.
static int take_stuffed_key(KeyRead* r) {
    Typeahead* t = &typeahead;
    int c = stuff_read(r->advance);
    if (c == 0 || main_flags.interrupt_pending) return FALSE;
    if (r->advance) {
        input_state.last_key_typed = FALSE;
        input_state.last_key_stuffed = TRUE;
    }
    if (t->no_abbr_count == 0) t->no_abbr_count = 1;
    if (r->advance) t->taken_no_abbr = TRUE;
    r->c = c;
    return TRUE;
}

// An interrupt throws away everything waiting: in Insert and Command-line
// mode the mode is left as by ESC when a script or mapped keys were cut
// off.
static int take_interrupt(KeyRead* r) {
    Typeahead* t = &typeahead;
    if (t->mapped_len)
        break_check_counted();
    else
        break_check();
    if (!main_flags.interrupt_pending) return FALSE;
    char discard[TYPEAHEAD_INIT_SIZE];
    int closed = input_read(discard, (int)sizeof discard - 1, 0);
    r->c = (closed > 0 || t->mapped_len) && (nm_state.edit_state & (MODE_INSERT | MODE_CMDLINE)) ? CTRL_ESC : CTRL_C;
    input_flush(TRUE);
    return TRUE;
}

// The mapping the pending keys start, where mappings apply: not to keys
// that may not be remapped, nor in Insert and Command-line mode with
// 'paste', nor to the keys that answer a prompt.
static int find_mapping(const KeyRead* r, int first_fixed, MapEntry** mp, int* longest) {
    Typeahead* t = &typeahead;
    uint8_t first = (uint8_t)t->text[t->offset];
    if (r->timed_out || input_state.mapping_off || !map_state.buckets_ready || first_fixed ||
        (p_paste && (nm_state.edit_state & (MODE_INSERT | MODE_CMDLINE))) ||
        (nm_state.edit_state == MODE_HIT_RETURN && (first == '\r' || first == ' ')) ||
        nm_state.edit_state == MODE_ASK_MORE || nm_state.edit_state == MODE_CONFIRM)
        return MAP_FIND_NONE;
    return map_find(t, mp, longest);
}

// 'pastetoggle' typed switches 'paste'. After the wait timed out a partial
// 'pastetoggle' is only keys, as a partial mapping is; else the loop never
// ends. *found becomes MAP_FIND_PARTIAL for a partial one.
static KeyStep toggle_paste(const KeyRead* r, int* found) {
    Typeahead* t = &typeahead;
    if (r->timed_out || !p_pastetoggle || !*p_pastetoggle || !(nm_state.edit_state & (MODE_NORMAL | MODE_INSERT)))
        return KEY_READ_MORE;
    int n = 0;
    while (n < t->length && p_pastetoggle[n] && p_pastetoggle[n] == t->text[t->offset + n]) ++n;
    if (p_pastetoggle[n] == 0) {
        if (n > t->mapped_len) keys_consumed(t->text + t->offset + t->mapped_len, n - t->mapped_len);
        typeahead_delete(n, 0);
        terminal_above.set_option("paste", !p_paste, nullptr);
        if (!(nm_state.edit_state & MODE_INSERT) && mp_screen_usable()) {
            mp_state.row = (int16_t)(scr_grid.rows - 1);
            mp_state.col = 0;
            mp_clear_to_end();
        }
        scr_mode_message();
        scr_set_cursor();
        return KEY_AGAIN;
    }
    if (n == t->length) *found = MAP_FIND_PARTIAL;
    return KEY_READ_MORE;
}

// Without a mapping the first pending key is taken, after a key code it
// starts is replaced by its key.
static KeyStep take_key(KeyRead* r, int longest, int first_fixed) {
    Typeahead* t = &typeahead;
    int code = 0;
    if ((!input_state.mapping_off || input_state.keys_allowed) && !first_fixed && !r->timed_out) {
        code = replace_key_code(longest + 1);
        // Mapped keys do not wait for a key code to complete.
        if (code < 0 && t->length == t->mapped_len) code = 0;
    }
    if (code > 0) return KEY_AGAIN;
    if (code < 0) {
        r->incomplete = TRUE;
        return KEY_READ_MORE;
    }
    r->c = (uint8_t)t->text[t->offset];
    if (r->advance) {
        if (t->mapped_len > 0) {
            input_state.last_key_typed = FALSE;
        } else {
            input_state.last_key_typed = TRUE;
            ++input_state.typed_key_count;
            keys_consumed(t->text + t->offset, 1);
        }
        // The count is spent once the key is taken; the key itself still
        // triggers nothing.
        t->taken_no_abbr = t->no_abbr_count > 0;
        typeahead_delete(1, 0);
    }
    return KEY_DONE;
}

// The pending keys: a mapping applied, 'pastetoggle', or a key taken.
static KeyStep take_pending_keys(KeyRead* r) {
    Typeahead* t = &typeahead;
    int first_fixed = t->mapped_len > 0 && (t->noremap[t->offset] || !p_remap);
    MapEntry* mp = nullptr;
    int longest = 0;
    int found = find_mapping(r, first_fixed, &mp, &longest);
    if (found == MAP_FIND_NONE && toggle_paste(r, &found) == KEY_AGAIN) return KEY_AGAIN;
    if (found == MAP_FIND_NONE) return take_key(r, longest, first_fixed);
    if (found == MAP_FIND_FULL && mp && mp->lhs_len <= t->length) {
        if (apply_mapping(mp, &r->map_depth)) return KEY_AGAIN;
        r->c = -1;
        return KEY_DONE;
    }
    return KEY_READ_MORE;
}

// More input is needed: waits for it as 'timeout' and 'ttimeout' say (a
// peek does not wait). ESC alone in Insert mode is looked after a little
// before the mode message shows that it was taken.
static KeyStep read_more_keys(KeyRead* r) {
    Typeahead* t = &typeahead;
    int room = t->capacity - t->offset - t->length - 1;
    if (r->advance && t->length == 1 && (uint8_t)t->text[t->offset] == CTRL_ESC && t->mapped_len == 0 &&
        !input_state.mapping_off && (nm_state.edit_state & MODE_INSERT) && (p_timeout || (r->incomplete && p_ttimeout)) &&
        room >= 3) {
        int n = input_read(t->text + t->offset + t->length, 3, 25);
        if (n < 0) return KEY_AGAIN;
        if (n > 0) {
            memset(t->noremap + t->offset + t->length, 0, (size_t)n);
            t->length = (int16_t)(t->length + n);
            return KEY_AGAIN;
        }
        show_escape_taken(&r->mode_removed);
    }
    if (t->length >= t->mapped_len + MAP_LHS_MAX || room < 3) {
        r->timed_out = TRUE;
        return KEY_AGAIN;
    }
    long wait;
    if (!r->advance)
        wait = 0;
    else if (t->length == 0 || !(p_timeout || (r->incomplete && p_ttimeout)))
        wait = -1;
    else if (r->incomplete && p_ttimeoutlen >= 0)
        wait = p_ttimeoutlen;
    else
        wait = p_timeoutlen;
    int n = input_read(t->text + t->offset + t->length, room, wait);
    if (n < 0) return KEY_AGAIN;
    if (n == 0) {
        if (!r->advance) return KEY_DONE;
        if (t->length > 0) r->timed_out = TRUE;
        return KEY_AGAIN;
    }
    memset(t->noremap + t->offset + t->length, 0, (size_t)n);
    t->length = (int16_t)(t->length + n);
    return KEY_AGAIN;
}

// One round of the key loop over the typeahead.
static KeyStep key_loop_step(KeyRead* r) {
    r->incomplete = FALSE;
    if (take_interrupt(r)) return KEY_DONE;
    if (typeahead.length > 0) {
        KeyStep step = take_pending_keys(r);
        if (step != KEY_READ_MORE) return step;
    }
    return read_more_keys(r);
}

// In Insert mode with 'showmode' the mode message follows what ESC did.
static void show_mode_after_key(const KeyRead* r) {
    if (!p_showmode || !(nm_state.edit_state & MODE_INSERT)) return;
    int later = typeahead.length && !input_state.last_key_typed;
    if (r->c == CTRL_ESC && !r->mode_removed && !input_state.mapping_off) {
        if (later)
            scr_state.cmdline_redraw_due = TRUE;
        else
            remove_mode_message();
    } else if (r->c != CTRL_ESC && r->mode_removed) {
        if (later)
            scr_state.cmdline_redraw_due = TRUE;
        else
            scr_mode_message();
    }
}

static int key_get_or_peek(int advance) {
    if (input_state.get_busy) return 0;
    if (input_state.pushed_back_key >= 0) {
        int k = input_state.pushed_back_key;
        if (advance) input_state.pushed_back_key = -1;
        return k;
    }
    input_state.get_busy = TRUE;
    if (advance) input_state.last_key_stuffed = FALSE;
    typeahead_init();
    stuff_prepare();
    if (advance && typeahead.mapped_len == 0) input_state.executing_register = FALSE;

    KeyRead r = {};
    r.advance = advance;
    do {
        if (take_stuffed_key(&r)) break;
        r.c = 0;
        r.timed_out = FALSE;
        r.map_depth = 0;
        while (key_loop_step(&r) == KEY_AGAIN) {
        }
    } while (r.c < 0 || (advance && r.c == 0));

    if (advance) show_mode_after_key(&r);
    input_state.get_busy = FALSE;
    return r.c;
}

int key_get() {
    input_state.key_modifiers = 0;
    input_state.rec_tail_len = 0;
    if (input_state.pushed_back_key >= 0) {
        int k = input_state.pushed_back_key;
        input_state.pushed_back_key = -1;
        return k;
    }
    for (;;) {
        // No mapping for the key after a modifier; a key code it starts is
        // still recognised (the window's wheel and keys with modifiers).
        int had_modifier = input_state.key_modifiers != 0;
        if (had_modifier) {
            ++input_state.mapping_off;
            ++input_state.keys_allowed;
        }
        int c = key_get_or_peek(TRUE);
        if (had_modifier) {
            --input_state.mapping_off;
            --input_state.keys_allowed;
        }
        if (c != KEY_LEAD) return c;
        ++input_state.mapping_off;
        int b1 = key_get_or_peek(TRUE);
        int b2 = key_get_or_peek(TRUE);
        --input_state.mapping_off;
        if (b1 == KEY_SUB_MODIFIER) {
            input_state.key_modifiers = (int16_t)b2;
            continue;
        }
        if (b1 == KEY_SUB_LEAD) return KEY_LITERAL_LEAD;
        if (b1 == KEY_SUB_ZERO) return KEY_NUL;
        return KEY_CODE(b1, b2);
    }
}

int key_get_safe() {
    int c = key_get();
    if (c == 0) c = key_read_raw();
    return c;
}

int key_peek() { return key_get_or_peek(FALSE); }

int key_available() {
    ++input_state.mapping_off;
    int c = key_peek();
    --input_state.mapping_off;
    return c != 0;
}

void key_unget(int key) { input_state.pushed_back_key = (int16_t)key; }

int key_get_char_rest(int first, char* out) {
    int len = 0;
    out[len++] = (char)first;
    if (enc_utf8 && first >= 0xC2 && first <= 0xF4) {
        int need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
        while (len < need) {
            int c = key_get_safe();
            if (c < 0x80 || c > 0xBF) {
                key_unget(c);
                break;
            }
            out[len++] = (char)c;
        }
    }
    out[len] = 0;
    return len;
}
