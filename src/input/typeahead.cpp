// Placeholder key reader.
#include "input/typeahead.h"

int16_t interrupt_pending;
FILE* script_in;
FILE* script_out;

int key_get() { return -1; }
int key_get_safe() { return -1; }
int key_peek() { return 0; }
int key_available() { return 0; }
void key_unget(int key) {}
int typeahead_init() { return OK; }
int typeahead_all_typed() { return TRUE; }
void input_flush(int flush_typeahead) {}
int script_open(const char* file_name) { return FAIL; }
void script_close() {}
void script_out_key(int byte) {}
void stuff_string(const char* text) {}
void stuff_key(int key) {}
int stuff_is_empty() { return TRUE; }
void break_check() {}
