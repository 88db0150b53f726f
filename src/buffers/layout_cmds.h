// The window commands of the command line.
#pragma once

#include "core/types.h"

struct ExCmdArgs;

void ex_split(ExCmdArgs* ea);    // ":split", ":new"
void ex_close(ExCmdArgs* ea);
void ex_pclose(ExCmdArgs* ea);
void ex_only(ExCmdArgs* ea);
void ex_resize(ExCmdArgs* ea);
void ex_all(ExCmdArgs* ea);      // ":all", ":sall"
void ex_ball(ExCmdArgs* ea);     // ":ball", ":sball"
void ex_unhide(ExCmdArgs* ea);   // ":unhide", ":sunhide"
