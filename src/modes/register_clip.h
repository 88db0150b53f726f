// The clipboard register "*": its conversion to and from the text of the
// system clipboard.
#pragma once

#include "core/types.h"
#include "modes/registers.h"

// Register "*" gets the system clipboard's text.
void reg_clip_fetch();
// Register "*" is emptied and filled from text (length bytes) of `type`:
// split at newlines; NUL bytes become newlines inside the lines.
void reg_clip_store(int type, const char* text, int32_t length);
// Register "*" as one allocated block for the system clipboard (each line
// followed by CR LF, the last CR LF left off when characterwise; newlines
// in lines written as NUL). Returns the type, -1 when the register is empty
// or memory is short.
int reg_clip_text(char** text_out, int32_t* length_out);
void reg_clip_free();
// The text of the Visual area as reg_clip_text gives register "*", taken
// without changing a register, a mark or Visual mode; -1 without an area
// or memory.
int reg_visual_text(char** text_out, int32_t* length_out);
