// Reading keys: the stuff chain, the typeahead, script files and recording.
#pragma once

#include <cstdio>

#include "util/types.h"

extern int16_t interrupt_pending;
extern int16_t last_key_typed;  // the last key from key_get was typed by the user
extern int16_t mapping_off;     // counter: while non-zero, mappings are not applied
extern int16_t keys_allowed;    // counter: key codes still recognised while mapping_off
extern int16_t rec_active;      // "q" recording into a register is on
extern FILE* script_in;      // "-s" file, or null
extern FILE* script_out;     // "-w"/"-W" file, or null

int key_get();
int key_get_safe();
int key_peek();
int key_available();
void key_unget(int key);
int typeahead_init();
int typeahead_all_typed();
void input_flush(int flush_typeahead);
int script_open(const char* file_name);
void script_close();
void script_out_key(int byte);
void stuff_string(const char* text);
void stuff_key(int key);
int stuff_is_empty();
void break_check();
