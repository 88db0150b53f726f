// Stand-in for Insert mode's state until Insert mode exists: nothing has
// been inserted yet; the Replace-mode stack is kept so that the line
// operations can push onto it.
#include "modes/insert.h"

#include <cstring>

#include "util/memory.h"

Pos insm_start_pos;
int16_t insm_moved;
int16_t insm_auto_indent;
ColNr insm_auto_indent_end;
LineNr insm_vr_line_count;
int32_t insm_vr_lines_changed;
int16_t rstack_offset;

static GrowArray rstack = {0, 0, 1, 50, nullptr};

void rstack_push(int c) {
    if (rstack.len < rstack_offset) rstack_offset = 0;
    if (grow_ensure(&rstack, 1) == FAIL) return;
    char* p = (char*)rstack.data + rstack.len - rstack_offset;
    memmove(p + 1, p, (size_t)rstack_offset);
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

void rstack_clear() {
    grow_clear(&rstack);
    rstack_offset = 0;
}

int rstack_length() { return rstack.len; }

char* insm_last_inserted_copy() { return nullptr; }

// (Insert mode itself is not here yet: the change operator returns at once.)
int insm_edit(int command, int start_of_line, int32_t count) { return FALSE; }
