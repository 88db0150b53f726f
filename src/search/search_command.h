// Searching a buffer for a pattern, the search command of "/", "?", "n"
// and "N", and the pattern addresses of Ex command lines.
#pragma once

#include "core/types.h"

struct Buffer;
struct OperatorArgs;

#define SRCH_REVERSE 0x001
#define SRCH_ECHO 0x002
#define SRCH_MSG 0x004
#define SRCH_NFMSG 0x008
#define SRCH_OFFSET 0x010
#define SRCH_HISTORY 0x020
#define SRCH_END 0x040
#define SRCH_NOOFFSET 0x080
#define SRCH_START 0x100
#define SRCH_MARK 0x200
#define SRCH_KEEP 0x400

#define PAT_SEARCH 0
#define PAT_SUBST 1
#define PAT_LAST 2
#define PAT_BOTH 2


// OK with *pos the match, or FAIL. dir FORWARD or BACKWARD.
int search_buffer(Buffer* buf, Pos* pos, int dir, const char* pattern, int32_t count, int options, int use);
// 0 failed, 1 found, 2 found with a line offset (the operator becomes
// linewise). dir_char '/', '?' or 0 for the remembered direction.
// pending_op may be null; an "e" offset makes it inclusive.
int search_command(int dir_char, const char* pattern, int32_t count, int options, OperatorArgs* pending_op);

// The Ex addresses "/pat/", "?pat?", "\/", "\?" and "\&". *text points at
// the "/", "?" or backslash; from is the line found so far. On OK *lnum is
// the matching line and *text is past the address (and its closing
// delimiter). With skip set the address is only passed over. FAIL after the
// message; the cursor is not moved either way.
int search_address(char** text, LineNr from, int skip, LineNr* lnum);
