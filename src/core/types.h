// Basic types and constants shared by the whole editor.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t LineNr;  // line number, from 1; 0 = no line
typedef int16_t ColNr;   // byte column in a line, from 0

struct Pos {
    LineNr lnum;
    ColNr col;
};

enum { FAIL = 0, OK = 1 };
#ifndef TRUE
enum { FALSE = 0, TRUE = 1 };
#endif

#define COL_END 0x7FFF
#define FORWARD 1
#define BACKWARD (-1)

#define IO_BUFFER_SIZE 1025
#define NAME_BUFFER_SIZE 256

// Modes kept in nm_state.edit_state; tested by value and by bits.
#define MODE_NORMAL 0x01
#define MODE_VISUAL 0x02
#define MODE_OP_PENDING 0x04
#define MODE_CMDLINE 0x08
#define MODE_INSERT 0x10
#define MODE_NORMAL_BUSY 0x101
#define MODE_REPLACE 0x210
#define MODE_VREPLACE 0x310
#define MODE_HIT_RETURN 0x601
#define MODE_ASK_MORE 0x700
#define MODE_SET_WSIZE 0x800
#define MODE_SHOWMATCH 0xB10
#define MODE_CONFIRM 0xC00

// Redraw kinds; the larger kind wins.
#define REDRAW_VALID 10
#define REDRAW_INVERTED 20
#define REDRAW_FROM_CURSOR 30
#define REDRAW_FROM_LINE_BEFORE_CURSOR 35
#define REDRAW_ALL_LINES 40
#define REDRAW_CLEAR 50

// Flags of ex_execute_lines.
#define EXEC_VERBOSE 1
#define EXEC_NOWAIT 2
#define EXEC_REPEAT 4
