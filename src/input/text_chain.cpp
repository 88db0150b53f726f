// Text chains, the stuff buffer and the redo chain.
//
// A chain is a list of blocks, each holding a NUL-terminated text. Text is
// appended to the `current` block while it has room, else a new block is
// linked directly after it. Right after stuff_prepare, `current` is the
// chain head itself, so that text stuffed while stuffed keys are executed
// goes in front of what is still unread.
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "core/state.h"
#include "display/message.h"
#include "input/keycodes.h"
#include "input/typeahead.h"
#include "util/memory.h"

// The chain head as a place to link blocks after: `current` points here
// when new text goes in front of the first block.
static ChainBlock chain_head_marker;

static ChainBlock* chain_head() { return &chain_head_marker; }

void chain_free(TextChain* chain) {
    ChainBlock* b = chain->first;
    while (b) {
        ChainBlock* next = b->next;
        mem_free(b);
        b = next;
    }
    chain->first = nullptr;
    chain->current = nullptr;
    chain->read_index = 0;
    chain->space = 0;
}

// The most text one block takes: the chain counts the read position and the
// free space of a block in 16 bits, so longer text goes into several blocks.
#define CHAIN_BLOCK_MAX 16384

void chain_append_len(TextChain* chain, const char* text, int len) {
    while (len > CHAIN_BLOCK_MAX) {
        chain_append_len(chain, text, CHAIN_BLOCK_MAX);
        text += CHAIN_BLOCK_MAX;
        len -= CHAIN_BLOCK_MAX;
    }
    if (len <= 0) return;
    if (chain->first == nullptr) {
        chain->space = 0;
        chain->current = chain_head();
    } else if (chain->current == nullptr) {
        mp_error("Add to read buffer");
        return;
    } else if (chain->read_index != 0) {
        char* t = chain->first->text;
        memmove(t, t + chain->read_index, strlen(t + chain->read_index) + 1);
    }
    chain->read_index = 0;

    if (chain->space >= len && chain->current != chain_head()) {
        char* t = chain->current->text;
        size_t old = strlen(t);
        memcpy(t + old, text, (size_t)len);
        t[old + len] = 0;
        chain->space = (int16_t)(chain->space - len);
        return;
    }
    int size = len < 20 ? 20 : len;
    ChainBlock* b = (ChainBlock*)mem_alloc((int32_t)(sizeof(ChainBlock) + size + 1), TRUE);
    if (!b) return;
    b->text = (char*)(b + 1);
    memcpy(b->text, text, (size_t)len);
    b->text[len] = 0;
    chain->space = (int16_t)(size - len);
    if (chain->current == chain_head()) {
        b->next = chain->first;
        chain->first = b;
    } else {
        b->next = chain->current->next;
        chain->current->next = b;
    }
    chain->current = b;
}

void chain_append(TextChain* chain, const char* text) {
    chain_append_len(chain, text, (int)strlen(text));
}

void chain_append_number(TextChain* chain, long n) {
    char buf[32];
    snprintf(buf, sizeof buf, "%ld", n);
    chain_append(chain, buf);
}

void chain_append_key(TextChain* chain, int key) {
    char buf[3];
    if (key < 512 && key != KEY_LEAD && key != 0) {
        buf[0] = (char)key;
        chain_append_len(chain, buf, 1);
        return;
    }
    buf[0] = (char)KEY_LEAD;
    if (key == KEY_LEAD) {
        buf[1] = (char)KEY_SUB_LEAD;
        buf[2] = KEY_FILLER;
    } else if (key == 0) {
        buf[1] = (char)KEY_SUB_ZERO;
        buf[2] = KEY_FILLER;
    } else {
        buf[1] = (char)KEY_B1(key);
        buf[2] = (char)KEY_B2(key);
    }
    chain_append_len(chain, buf, 3);
}

char* chain_contents(TextChain* chain, int allow_empty) {
    if (chain->first == nullptr && !allow_empty) return nullptr;
    size_t total = 0;
    for (ChainBlock* b = chain->first; b; b = b->next)
        total += strlen(b->text + (b == chain->first ? chain->read_index : 0));
    char* p = (char*)mem_alloc((int32_t)(total + 1), TRUE);
    if (!p) return nullptr;
    size_t at = 0;
    for (ChainBlock* b = chain->first; b; b = b->next) {
        const char* t = b->text + (b == chain->first ? chain->read_index : 0);
        size_t n = strlen(t);
        memcpy(p + at, t, n);
        at += n;
    }
    p[at] = 0;
    return p;
}

// ---------------------------------------------------------------------------
// The stuff buffer

void stuff_string(const char* text) { chain_append(&input_state.stuff_chain, text); }

void stuff_key(int key) { chain_append_key(&input_state.stuff_chain, key); }

void stuff_number(long n) { chain_append_number(&input_state.stuff_chain, n); }

int stuff_is_empty() { return input_state.stuff_chain.first == nullptr; }

void stuff_prepare() {
    if (input_state.stuff_chain.first != nullptr) {
        input_state.stuff_chain.current = chain_head();
        input_state.stuff_chain.space = 0;
    }
}

int stuff_read(int advance) {
    ChainBlock* b = input_state.stuff_chain.first;
    if (b == nullptr) return 0;
    int c = (uint8_t)b->text[input_state.stuff_chain.read_index];
    if (advance) {
        if (b->text[++input_state.stuff_chain.read_index] == 0) {
            input_state.stuff_chain.first = b->next;
            input_state.stuff_chain.read_index = 0;
            // Text appended later must not go into the freed block.
            if (input_state.stuff_chain.current == b) {
                input_state.stuff_chain.current = input_state.stuff_chain.first ? chain_head() : nullptr;
                input_state.stuff_chain.space = 0;
            }
            mem_free(b);
        }
    }
    return c;
}

// ---------------------------------------------------------------------------
// The redo chain

void redo_reset() {
    if (input_state.redo_blocked) return;
    chain_free(&input_state.old_redo_chain);
    input_state.old_redo_chain = input_state.redo_chain;
    input_state.redo_chain.first = nullptr;
    input_state.redo_chain.current = nullptr;
    input_state.redo_chain.read_index = 0;
    input_state.redo_chain.space = 0;
}

void redo_append_string(const char* text) {
    if (!input_state.redo_blocked) chain_append(&input_state.redo_chain, text);
}

void redo_append_key(int key) {
    if (!input_state.redo_blocked) chain_append_key(&input_state.redo_chain, key);
}

void redo_append_number(long n) {
    if (!input_state.redo_blocked) chain_append_number(&input_state.redo_chain, n);
}

// Where redo_read is in the chain it reads.
static ChainBlock* redo_block;
static const char* redo_pos;

int redo_read(int init, int use_old) {
    if (init) {
        TextChain* chain = use_old ? &input_state.old_redo_chain : &input_state.redo_chain;
        if (chain->first == nullptr) return FAIL;
        redo_block = chain->first;
        redo_pos = redo_block->text;
        return OK;
    }
    // The next byte, passing to the next block at a block's end.
    auto next_byte = []() -> int {
        while (redo_block && *redo_pos == 0) {
            redo_block = redo_block->next;
            redo_pos = redo_block ? redo_block->text : nullptr;
        }
        if (!redo_block) return 0;
        return (uint8_t)*redo_pos++;
    };
    int c = next_byte();
    if (c != KEY_LEAD) return c;
    int b1 = next_byte();
    int b2 = next_byte();
    if (b1 == KEY_SUB_LEAD) return KEY_LITERAL_LEAD;
    if (b1 == KEY_SUB_ZERO) return KEY_NUL;
    return KEY_CODE(b1, b2);
}

void redo_copy(int use_old) {
    int c;
    while ((c = redo_read(FALSE, use_old)) != 0) stuff_key(c);
}

int redo_start(long count, int use_old) {
    if (redo_read(TRUE, use_old) == FAIL) return FAIL;
    int c = redo_read(FALSE, use_old);
    if (c == '"') {
        stuff_string("\"");
        c = redo_read(FALSE, use_old);
        // Repeating a put from a numbered register takes the next older one.
        if (c >= '1' && c < '9') ++c;
        stuff_key(c);
        c = redo_read(FALSE, use_old);
    }
    if (c == 'v') {
        // The change was made on a Visual area: start one at the cursor.
        if (cur_window) vis_state.anchor = cur_window->cursor;
        vis_state.active = TRUE;
        vis_state.select = FALSE;
        vis_state.repeat_busy = TRUE;
        c = redo_read(FALSE, use_old);
    }
    if (count) {
        while (c >= '0' && c <= '9') c = redo_read(FALSE, use_old);
        stuff_number(count);
    }
    stuff_key(c);
    redo_copy(use_old);
    return OK;
}

int redo_start_insert() {
    if (redo_read(TRUE, FALSE) == FAIL) return FAIL;
    stuff_prepare();
    int c;
    while ((c = redo_read(FALSE, FALSE)) != 0) {
        if (c < 256 && strchr("AaIiRrOo", c)) {
            if (c == 'o' || c == 'O') stuff_key('\n');
            break;
        }
    }
    redo_copy(FALSE);
    input_state.redo_blocked = TRUE;
    return OK;
}

void redo_unblock() { input_state.redo_blocked = FALSE; }

char* redo_contents() { return chain_contents(&input_state.redo_chain, FALSE); }
