// Text registers.
#pragma once

#include "util/types.h"

#ifndef MOTION_CHAR
#define MOTION_CHAR 0
#define MOTION_LINE 1
#define MOTION_BLOCK 2
#endif

// One stored register: its lines and how they were yanked.
struct YankRegister {
    char** lines;        // null when the register is empty
    int32_t op_lines;    // number of entries
    int16_t type;        // MOTION_CHAR, MOTION_LINE or MOTION_BLOCK
};

#define REG_COUNT 38
#define REG_SMALL_DELETE 36   // "-"
#define REG_CLIPBOARD 37      // "*"

// "0"-"9", "a"-"z", "-" and "*", in that order.
extern YankRegister registers[REG_COUNT];
extern YankRegister* reg_current;    // chosen by the last reg_select
extern YankRegister* reg_previous;   // last written: the unnamed register
extern int16_t reg_append;           // reg_select saw an upper-case name
extern int16_t reg_last_executed;    // the register last run by "@"

int reg_valid(int name, int writing);
void reg_select(int name, int writing);
int reg_is_linewise(int name);
void reg_free_current();
void reg_clear_all();
// Stores text (taken over) as a one-line characterwise register; an
// upper-case name appends it to the register's last line.
int reg_store_text(int name, char* text);
