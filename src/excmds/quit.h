// The quit commands.
#pragma once

struct ExCmdArgs;

void ex_quit(ExCmdArgs* ea);
void ex_qall(ExCmdArgs* ea);
void ex_cquit(ExCmdArgs* ea);
