// Characters of more than one byte.
//
// The text is always the file's bytes. With 'encoding' "latin1" every byte
// is one character; with "utf-8" a valid UTF-8 sequence is one code point,
// a code point with the combining marks that follow it is one character (the
// unit of the cursor, of "x" and of the display), and a byte that starts no
// valid sequence is a character of its own, shown as "<xx>". Each function
// gives the single-byte answer at once when 'encoding' is "latin1".
#pragma once

#include "core/types.h"

// 'encoding' is "utf-8". Set by the option's side effect only.
extern int16_t enc_utf8;

// --- Code points --------------------------------------------------------------

// The length (1 to 4) of the valid UTF-8 sequence at p with its code point in
// *code, or 0 when p starts none (an invalid byte, or the NUL).
int utf8_seq(const char* p, int32_t* code);
// The UTF-8 form of code (1 to 4 bytes, no NUL) in out; its length. A value
// that is no code point gives 0.
int utf8_encode(int32_t code, char* out);
// A combining mark: drawn in the cell of the character before it.
int utf8_is_mark(int32_t code);
// A valid sequence that is not shown as itself (control code points and
// other characters without a cell of their own).
int utf8_is_hidden(int32_t code);

// --- Characters in text -------------------------------------------------------

int mb_len_utf8(const char* p);
int mb_prev_utf8(const char* line, int col);

// Bytes of the character at p; 1 at the NUL.
inline int mb_len(const char* p) {
    if (!enc_utf8) return 1;
    // ASCII not followed by a combining mark, without a call.
    const uint8_t* s = (const uint8_t*)p;
    if (s[0] < 0x80 && (s[0] == 0 || s[1] < 0xCC)) return 1;
    return mb_len_utf8(p);
}
// The start of the character before byte col of line (col > 0).
inline int mb_prev(const char* line, int col) { return enc_utf8 ? mb_prev_utf8(line, col) : col - 1; }
// The start of the character that byte col of line is part of.
int mb_start(const char* line, int col);
// The number of characters in the first len bytes of s.
int mb_count(const char* s, int len);
// The byte offset of character n (from 0) of s, at most the end of s.
int mb_offset(const char* s, int n);

// The code point of the character at p (its base, without marks); the byte
// itself for latin1 and for an invalid byte.
int32_t mb_code(const char* p);
// The character c as bytes in out (at most 4, no NUL): UTF-8 with "utf-8",
// else the byte c; its length.
int mb_encode(int32_t c, char* out);

// Screen cells of the character at p that is neither a TAB nor the NUL: 1
// or 2 for a shown character, 4 for each byte shown as "<xx>"; with latin1
// the byte's cells.
int mb_cells(const char* p);
// How the window shows the character at p (with "utf-8", at a byte of 0x80
// and above or at a printable ASCII character with marks; its mb_len is
// len), in *cells cells: TRUE when it is shown as itself (its UTF-8 with its
// marks copied to out, at most 16 bytes), FALSE when it is shown as the
// "<xx>" forms of its bytes, one byte of out for each cell. out has room for
// 16 bytes.
int mb_show(const char* p, int len, char* out, int* cells);
// With "utf-8": mb_len and mb_cells of the character at p (neither a TAB
// nor the NUL) in one reading; *cells gets the cells.
int mb_len_cells(const char* p, int* cells);
// A byte of 0x80 and above that starts a character of more than one byte,
// or one shown as "<xx>" (only with "utf-8").
inline int mb_is_multi(uint8_t b) { return enc_utf8 && b >= 0x80; }

// The UTF-8 of the character that byte c (0x80 and above) of the Windows
// character set stands for, "?" where the set has none; its length.
int mb_windows_char_utf8(int c, char* out);

// --- Classes and case ---------------------------------------------------------

// A keyword character (letters, digits and marks of any script, and the
// buffer's 'iskeyword' characters below 0x80).
int mb_is_keyword(int32_t c);
// A blank, a space of any script.
int mb_is_space(int32_t c);
// Simple case mapping of c; c itself when it has none. With latin1 the
// editor's own byte case tables.
int32_t mb_toupper(int32_t c);
int32_t mb_tolower(int32_t c);
// c has a lower case form: an upper-case letter.
int mb_isupper(int32_t c);
// The form c takes when case is ignored: the lower case of its upper case,
// so that the characters of one simple case mapping fold together ("ſ",
// "s" and "S"; "ς", "σ" and "Σ"). With latin1 the byte's lower case.
int32_t mb_fold(int32_t c);
