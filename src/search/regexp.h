// Regular expressions: the compiler turns a pattern into a RegProg, the
// matcher runs a RegProg against one line, and the replacement expansion
// builds the text of a substitution from the last match.
//
// Ownership and lifetime:
// - A RegProg is one block from the editor's allocator; the caller of
//   re_compile owns it and frees it with mem_free.
// - The group pointers of a RegProg point into the text of its last
//   successful re_exec; they are valid only while that text is.
// - re_state.prev_replace is owned here (re_tilde replaces it); re_reset frees it
//   and the matcher's backtracking stack.
// - Compiling and matching are not re-entrant: both keep their state in
//   globals of this module for the length of one call.
#pragma once

#include "core/types.h"

#define RX_GROUPS 10          // group 0 (the whole match) and groups 1..9
#define RX_PROGRAM_MAGIC 0x9C // the first byte of every program
#define RX_PROGRAM_LIMIT 65280 // a counted program this large is refused
#define RX_REPEAT_LIMIT 32767 // an absent upper limit of a repeat

// Opcodes of the program's nodes. Every node is the opcode, a two-byte
// "next" offset (high byte first; backwards for RX_LOOP_BACK; 0 = none),
// then its operand.

// In the operand of RX_IN_SET and RX_NOT_IN_SET with 'encoding' "utf-8":
// the start of a range of code points, whose first and last characters
// follow in UTF-8 (a byte that UTF-8 never has; doubled it is that byte).
#define RX_SET_RANGE 0xF8

enum {
    RX_END = 0,           // success
    RX_LINE_START = 1,    // "^"
    RX_LINE_END = 2,      // "$"
    RX_ANY = 3,           // any character
    RX_IN_SET = 4,        // a character of the NUL-terminated operand
    RX_NOT_IN_SET = 5,    // a character not in the operand, not the end
    RX_ALT = 6,           // try the operand node, else the next branch
    RX_LOOP_BACK = 7,     // empty; next offset points backwards
    RX_TEXT = 8,          // the NUL-terminated operand string
    RX_EMPTY = 9,         // matches the empty string
    RX_REPEAT_ANY = 10,   // single-character operand 0 or more times
    RX_REPEAT_MORE = 11,  // single-character operand 1 or more times
    RX_REPEAT_RANGE = 12, // single-character operand within the RX_LIMITS before it
    RX_WORD_START = 13,   // "\<"
    RX_WORD_END = 14,     // "\>"
    RX_IDENT = 15,        // "\i"
    RX_KEYWORD = 16,      // "\k"
    RX_FNAME = 17,        // "\f"
    RX_PRINT = 18,        // "\p"
    RX_IDENT_ND = 19,     // "\I"
    RX_KEYWORD_ND = 20,   // "\K"
    RX_FNAME_ND = 21,     // "\F"
    RX_PRINT_ND = 22,     // "\P"
    RX_LIMITS = 23,       // two 16-bit limits for the repeat node after it
    RX_WHITE = 24,        // "\s"
    RX_NWHITE = 25,       // "\S"
    RX_DIGIT = 26,        // "\d"
    RX_NDIGIT = 27,       // "\D"
    RX_HEX = 28,          // "\x"
    RX_NHEX = 29,         // "\X"
    RX_OCTAL = 30,        // "\o"
    RX_NOCTAL = 31,       // "\O"
    RX_WORD = 32,         // "\w"
    RX_NWORD = 33,        // "\W"
    RX_HEAD = 34,         // "\h"
    RX_NHEAD = 35,        // "\H"
    RX_ALPHA = 36,        // "\a"
    RX_NALPHA = 37,       // "\A"
    RX_LOWER = 38,        // "\l"
    RX_NLOWER = 39,       // "\L"
    RX_UPPER = 40,        // "\u"
    RX_NUPPER = 41,       // "\U"
    RX_GROUP_OPEN = 60,   // + n (1..9): "\("
    RX_GROUP_CLOSE = 70,  // + n: "\)"
    RX_GROUP_REF = 80,    // + n: "\1" .. "\9"
    RX_REPEAT_GROUP = 90, // + i (0..9): the i-th complex "\{}"
};

// Bits of re_class: the ASCII classes of "\d", "\x", "\o", "\w", "\h", "\a",
// "\l" and "\u".
#define RX_CLASS_DIGIT 0x01
#define RX_CLASS_HEX 0x02
#define RX_CLASS_OCTAL 0x04
#define RX_CLASS_WORD 0x08
#define RX_CLASS_HEAD 0x10
#define RX_CLASS_ALPHA 0x20
#define RX_CLASS_LOWER 0x40
#define RX_CLASS_UPPER 0x80

// A compiled pattern: this record followed by the program bytes. The case
// tables of the comparisons are the platform's upper_table and lower_table
// (gui/os_services.h), built at startup.
struct RegProg {
    const char* group_start[RX_GROUPS]; // start of each group in the last match; null: not part of it
    const char* group_end[RX_GROUPS];   // one past the end of each group
    uint8_t start_char;                 // not 0: every match begins with this character
    const char* start_text;             // the literal whose first byte start_char is (into program), or null
    uint8_t anchored;                   // the pattern begins with "^"
    const char* must_text;              // a literal every match contains (into program), or null
    int16_t must_len;                   // length of must_text
    uint8_t program[1];                 // RX_PROGRAM_MAGIC, then the nodes
};

// RX_CLASS_ bits of every byte: a table built once at the start, which the
// reset keeps.
extern uint8_t re_class[256];

// What the compiler and the matcher keep between patterns.
struct RegexpState {
    int16_t error;                // the last compilation failed with a message
    char* prev_replace;           // the previous replacement string ("~"), or null; owned
    int16_t ignore_case;          // the matcher ignores case
    // The last re_exec stopped with an error of its own (a damaged program,
    // or a pattern that needs more backtracking than the matcher allows)
    // rather than by not matching; a search over many lines should stop.
    int16_t exec_error;
};

extern RegexpState re_state;

// The most backtracking entries one re_exec may keep; beyond it the match
// gives "Pattern too complex" and fails.
#define RX_BACKTRACK_LIMIT (1L << 20)

// Compiles pattern in the magic (non-zero) or nomagic dialect; null after an
// error message (re_state.error set) or a failed allocation.
RegProg* re_compile(const char* pattern, int magic);
// The first unescaped delimiter of pattern, or its terminating NUL; a
// collection is passed over whole.
char* re_skip(const char* pattern, int delimiter, int magic);
// The replacement with "~" ("\~" in nomagic) replaced by the previous
// replacement; a new string, or replacement itself when nothing changed
// (null when memory ran out). Either way re_state.prev_replace gets a copy.
char* re_tilde(char* replacement, int magic);

// TRUE when prog matches in text (the leftmost match, groups set in prog).
// at_line_start: text begins a line, so "^" may match at its start. When it
// is FALSE, text must be part of a line and text[-1] the character before it
// ("\<" and "\>" look at it).
int re_exec(RegProg* prog, const char* text, int at_line_start);
// Expands replacement against prog's last match into output (when
// write_output); the bytes needed including the NUL, 0 after an error.
int re_substitute(RegProg* prog, const char* replacement, char* output, int write_output,
                  int magic);

// Frees what this module keeps between calls and clears its flags.
void re_reset();
