// What the register and operator files share and nobody else needs.
#pragma once

#include "modes/registers.h"

struct OperatorArgs;

// Frees the lines of r and empties it.
void reg_free_lines(YankRegister* r);
// There is a system clipboard to exchange register "*" with.
int reg_clipboard_usable();
// Where the command line takes the text of its CTRL-R (set by the command
// line; null while it has none).
extern void (*reg_cmdline_put)(const char* text);
// 'clipboard' contains "unnamed": a command without a register uses "*".
int reg_default_name(int name);
// Register 9 is freed, 8 .. 1 move one up, register 1 becomes empty and the
// current and unnamed register.
void reg_shift_numbered();
// Copies the text of oap into r (freed first); FAIL leaves r empty.
int reg_copy_region(YankRegister* r, OperatorArgs* oap);
// Sets the change marks of the current buffer.
void opr_set_change_marks(Pos start, Pos end);
