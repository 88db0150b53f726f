// The Replace stack: what typing in Replace mode took away, so that <BS>
// can put it back.
//
// Every character typed in Replace mode pushes a group: a 0 entry, then
// the bytes of the line it took the place of (none when it was added at the
// end of the line). Popping a group's bytes and putting them back, down to
// its 0 entry, undoes the character. insm_state.rstack_offset lets a line break push
// its entries below the groups of the text that moves to the new line.
// The stack lives from the start of a Replace-mode insertion to its end
// (rstack_clear in insm_finish).
#include <cstring>

#include "buffers/buffer_changed.h"
#include "core/records.h"
#include "core/state.h"
#include "display/screen.h"
#include "modes/insert_private.h"
#include "modes/lines.h"
#include "storage/line_store.h"
#include "util/mbchar.h"
#include "util/memory.h"


static GrowArray rstack = {0, 0, 1, 50, nullptr};

void rstack_push(int c) {
    if (rstack.len < insm_state.rstack_offset) insm_state.rstack_offset = 0;
    if (grow_ensure(&rstack, 1) == FAIL) return;
    char* p = (char*)rstack.data + rstack.len - insm_state.rstack_offset;
    memmove(p + 1, p, (size_t)insm_state.rstack_offset);
    *p = (char)c;
    ++rstack.len;
    --rstack.room;
}

int rstack_pop() {
    if (rstack.len <= 0) return -1;
    --rstack.len;
    ++rstack.room;
    return (uint8_t)((char*)rstack.data)[rstack.len];
}

void rstack_join(int off) {
    char* data = (char*)rstack.data;
    for (int i = rstack.len - 1; i >= 0; --i) {
        if (data[i] == 0 && off-- <= 0) {
            memmove(data + i, data + i + 1, (size_t)(rstack.len - i - 1));
            --rstack.len;
            ++rstack.room;
            return;
        }
    }
}

void rstack_clear() {
    grow_clear(&rstack);
    insm_state.rstack_offset = 0;
}

// Inserts c at the cursor without replacing and leaves the cursor on it.
static void insert_back(int c) {
    int16_t saved = nm_state.edit_state;
    nm_state.edit_state = MODE_INSERT;
    ln_ins_char(c);
    nm_state.edit_state = saved;
    --cur_window->cursor.col;
}

void rstack_restore() {
    int c;
    while ((c = rstack_pop()) > 0) insert_back(c);
}

void rstack_backspace() {
    int c = rstack_pop();
    if (c > 0 && enc_utf8) {
        // The typed character goes, the bytes of the one it replaced come
        // back.
        ln_del_char(FALSE);
        insert_back(c);
        rstack_restore();
    } else if (c > 0) {
        // The typed character goes, the one it replaced comes back.
        ln_put_char_cursor(c);
        buffer_set_changed();
        scr_note_change_at_cursor();
        scr_request_redraw(REDRAW_FROM_CURSOR);
        rstack_restore();
    } else if (c == 0) {
        // The character was added: it goes.
        ln_del_char(FALSE);
    }
}
