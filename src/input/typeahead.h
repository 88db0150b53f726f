// Reading keys: the stuff chain, the typeahead with its mapping and
// key-code replacement, script files, the redo and recording chains, the
// interrupt check and the swap-file sync counter.
//
// Text in these queues is in stream form: special keys are three bytes led
// by KEY_LEAD (0x80); 0x80 0xFE 'X' is a literal 0x80 byte and 0x80 0xFF 'X'
// a NUL byte.
#pragma once

#include <cstdio>

#include "core/globals.h"
#include "core/types.h"

// ---------------------------------------------------------------------------
// Text chains: append-only text queues.

struct ChainBlock {
    ChainBlock* next;
    char* text;          // NUL-terminated, in the same allocation as the block
};

struct TextChain {
    ChainBlock* first;   // null when the chain is empty
    ChainBlock* current; // block that receives appended text (or the chain head)
    int16_t read_index;  // next unread byte of the first block
    int16_t space;       // free bytes left in current
};

#define SCRIPT_LEVELS 15

// What the key reader keeps between calls: the queues of keys besides the
// typeahead, recording, the last key taken and the script files. `core_reset`
// frees the chains and closes the files, then puts back a new record.
struct InputState {
    TextChain stuff_chain;        // keys stuffed by commands
    TextChain redo_chain;         // keys of the last change, for "."
    TextChain old_redo_chain;     // the redo chain before the last reset
    TextChain record_chain;       // keys typed while recording
    int16_t redo_blocked;         // the redo chain takes no keys now

    int16_t rec_active;           // "q" recording into a register is on
    int16_t rec_register;         // the register recorded into
    int16_t rec_tail_len;         // bytes recorded since the current key_get began
    int16_t last_executed_register;  // the register last run by "@"

    int16_t last_key_typed;       // the last key from key_get was typed by the user
    int16_t last_key_stuffed;     // the last key came from the stuff buffer
    int16_t key_modifiers;        // modifier mask of the last key (MOD_ bits)
    int16_t mapping_off;          // counter: while non-zero, mappings are not applied
    int16_t keys_allowed;         // counter: key codes still recognised while mapping_off
    int16_t pushed_back_key = -1; // key given to key_unget, or -1
    int16_t get_busy;             // the key loop is running
    int16_t executing_register;   // a register's contents were put into the typeahead
    int32_t typed_key_count;      // typed bytes consumed
    int32_t updatecount_counter;  // typed bytes since the last swap-file sync

    FILE* script_files[SCRIPT_LEVELS];  // "-s" and ":source!" files, nested
    int16_t script_level;         // the entry of script_files read from
    FILE* script_out;             // where typed keys are written ("-w", "-W"), or null
};

extern InputState input_state;

void chain_append(TextChain* chain, const char* text);
void chain_append_len(TextChain* chain, const char* text, int len);
void chain_append_number(TextChain* chain, long n);
void chain_append_key(TextChain* chain, int key);
void chain_free(TextChain* chain);
// All unread text of the chain in a new allocation; null when the chain is
// empty and allow_empty is not set (or when memory is short).
char* chain_contents(TextChain* chain, int allow_empty);

// ---------------------------------------------------------------------------
// The stuff buffer: text executed as if typed, before any typeahead.

void stuff_string(const char* text);
void stuff_key(int key);
void stuff_number(long n);
int stuff_is_empty();
// Text stuffed from now on goes in front of what is still unread.
void stuff_prepare();
// The next raw byte of the stuff buffer (0 when empty); with advance it is
// taken.
int stuff_read(int advance);

// ---------------------------------------------------------------------------
// The redo chain ("." repeats it) and recording ("q").

void redo_reset();
void redo_append_string(const char* text);
void redo_append_key(int key);
void redo_append_number(long n);
// With init: start reading the redo chain (the old one with use_old); FAIL
// when it is empty. Without: the next key, 0 at the end.
int redo_read(int init, int use_old);
void redo_copy(int use_old);
int redo_start(long count, int use_old);
int redo_start_insert();
void redo_unblock();
char* redo_contents();

char* record_take();
int record_toggle(int name);
int register_execute(int name, int as_ex_commands, int add_cr);
int typeahead_put_text(const char* text, int as_ex_commands);

// ---------------------------------------------------------------------------
// The typeahead: keys waiting to be taken, mapped and recognised.

#define MAP_LHS_MAX 50          // the longest left-hand side of a mapping
#define TYPEAHEAD_INIT_SIZE 265

struct Typeahead {
    char* text;             // capacity bytes; pending keys at offset, NUL after
    char* noremap;          // per byte: nonzero = must not be mapped
    int16_t capacity;
    int16_t offset;
    int16_t length;
    int16_t mapped_len;     // bytes at the front that were not typed
    int16_t no_abbr_count;  // bytes at the front that trigger no abbreviation
    int16_t taken_no_abbr;  // the byte taken last lay in that stretch (or was stuffed)
};

extern Typeahead typeahead;

int typeahead_init();
// Frees a typeahead record's arrays (the initial static ones stay).
void typeahead_free_arrays(Typeahead* t);
int typeahead_insert(const char* text, int noremap_count, int at, int not_typed);
void typeahead_delete(int len, int at);
int typeahead_all_typed();
int typeahead_mapped_len();
void input_flush(int flush_typeahead);
// The key reader's reset (the unit tests start from it): scripts closed,
// the stuff, redo and recording chains and the typeahead emptied, nothing
// pushed back, no interrupt, mappings on, the GUI's input queue as the
// source again.
void input_reset();

// ---------------------------------------------------------------------------
// Keys.

int key_get();
int key_get_safe();
int key_peek();
int key_available();
void key_unget(int key);
// With 'encoding' "utf-8": reads the bytes that follow the key `first` in
// its UTF-8 character. out gets the character's bytes (at most 4) and a
// NUL; the result is their number. A key that cannot continue the
// character is given back for the next read.
int key_get_char_rest(int first, char* out);
// A key read directly from the GUI's input, bypassing the typeahead and
// mappings (key codes are still recognised; mouse keys are skipped).
int key_read_raw();
// A number typed at a prompt, echoed as it is typed; BS deletes a digit,
// Enter or Esc ends it. colon_allowed: a ':' before any digit gives up
// the prompt for a command line (the result is then 0).
int32_t key_get_number(int colon_allowed);

// Where the key reader gets the GUI's input: gx_wait_input and
// gx_read_input. Tests put their own input here.
extern int (*input_gui_wait)(long wait_ms);
extern int (*input_gui_read)(char* buf, int max);

// Reads at most max_len bytes of input (scripts first, then the GUI) into
// buffer, made safe for the typeahead; waits wait_ms (-1: without limit).
// The count, or -1 when a script file ended.
int input_read(char* buffer, int max_len, long wait_ms);

// ---------------------------------------------------------------------------
// Script files ("-s", ":source!") and the script output ("-w", "-W").

int script_open(const char* file_name);
void script_close();
int typeahead_save();
void script_out_key(int byte);

// ---------------------------------------------------------------------------
// Others.

void keys_consumed(const char* bytes, int count);
void break_check();
void break_check_counted();
