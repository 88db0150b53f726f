// The text motions that need no regular expressions: words, sentences,
// paragraphs and sections, the character search of f, F, t, T, ";" and ","
// and the bracket, comment and preprocessor matching of "%".
// They move the current window's cursor and return OK or FAIL; they give no
// messages (the caller beeps).
#pragma once

#include "core/types.h"

struct OperatorArgs;

int word_forward(int32_t count, int blank_delimited, int stop);
int word_backward(int32_t count, int blank_delimited, int stop);
int word_end(int32_t count, int blank_delimited, int stop, int empty);
int word_end_backward(int32_t count, int blank_delimited, int stop);

int sentence_move(int dir, int32_t count);
// what: '{', '}' or 0; both: a '}' line is a boundary too.
int paragraph_move(OperatorArgs* pending_op, int dir, int32_t count, int what, int both);
// The line starts a paragraph or section.
int starts_paragraph(LineNr lnum, int what, int both);

// f/F/t/T with a character; with c 0 ";" (dir 0) and "," (dir non-zero).
// type: 0 for f/F, 1 for t/T.
int search_char(int c, int dir, int type, int32_t count);

#define BM_BACKWARD 1
#define BM_FORWARD 2
#define BM_STOP_AT_BRACE 4
// The matching position (a copy that the next call overwrites), or null.
// match_char 0 is the "%" command; a preprocessor match makes the pending
// operator linewise.
Pos* bracket_match(OperatorArgs* pending_op, int match_char, int flags, int32_t max_lines);
