// Text registers.
#pragma once

#include "core/types.h"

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

struct RegisterState {
    YankRegister registers[REG_COUNT];  // "0"-"9", "a"-"z", "-" and "*", in that order
    YankRegister* current;        // chosen by the last reg_select
    YankRegister* previous;       // last written: the unnamed register
    int16_t append;               // reg_select saw an upper-case name
};

extern RegisterState reg_state;

int reg_valid(int name, int writing);
void reg_select(int name, int writing);
int reg_is_linewise(int name);
void reg_free_current();
void reg_clear_all();
// Stores text (taken over) as a one-line characterwise register; an
// upper-case name appends it to the register's last line.
int reg_store_text(int name, char* text);
// The lines of register `name` for executing it ("@"): not owned, their
// number and whether the register is linewise; FAIL when it holds nothing.
int reg_lines_for_execute(int name, char*** lines, int32_t* count, int* linewise);

// A read-only register's text: true when name is one of them; *text_out is
// its text (null when missing), *allocated_out whether the caller frees it.
int reg_special(int name, char** text_out, int* allocated_out, int with_messages);
// Insert mode's CTRL-R: the register is stuffed as typed text. `literally`
// (REG_LITERALLY) leads each control byte but TAB and each byte above 126
// by CTRL-V; REG_EXACTLY leads TAB by CTRL-V too (a paste's text).
enum { REG_AS_TYPED = 0, REG_LITERALLY = 1, REG_EXACTLY = 2 };
int reg_insert(int name, int literally);
// Stuffs text, each control byte (but TAB, unless `escape_tab`) and byte
// above 126 led by CTRL-V.
void reg_stuff_escaped(const char* text, int escape_tab = FALSE);
// The command line's CTRL-R: the register goes into the command line.
int reg_paste_cmdline(int name);
// ":registers" and ":display": names empty lists every register.
void reg_display(const char* names);

struct ExCmdArgs;
// ":registers" and ":display".
void ex_registers(ExCmdArgs* ea);
