// The regular-expression compiler: pattern text to a RegProg.
//
// Compilation runs twice over the pattern with the same code. The counting
// pass (emit_at null) only adds up the bytes each node needs and finds the
// syntax errors; then the program block is allocated at its final size and
// the emitting pass writes the nodes. Nothing is reallocated, so node
// pointers stay valid while the program is built. Functions that return a
// node return counting_node (a harmless scratch area) during the counting
// pass and null after an error message; the linking functions do nothing
// while counting.
//
// The parser reads tokens: a character, or MAGIC(c) for a character with a
// regular-expression meaning. Which characters are special depends on the
// dialect ('magic') and on the tokens before them (see peek_token).
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/option_vars.h"
#include "display/message.h"
#include "search/regexp.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

uint8_t re_class[256];

namespace {

// ---------------------------------------------------------------------------
// Tokens

#define MAGIC(c) ((c) | 0x100)
#define IS_MAGIC(t) ((t) >= 0x100)
#define PLAIN(t) ((t) & 0xFF)

#define CHAR_CR 13
#define CHAR_TAB 9
#define CHAR_ESC 27
#define CHAR_BS 8

// Characters whose meaning a backslash inverts.
const char ESCAPED_META[] = ".[()|=+*<>iIkKfFpPsSdDxXoOwWhHaAlLuU~123456789{";

// Flags of a parsed part of the pattern.
#define PART_WIDTH 1   // always consumes at least one character
#define PART_SIMPLE 2  // a single-character node the repeat nodes can scan
#define PART_REPEAT 4  // starts with a repeat

struct CompileState {
    const char* parse;       // the next unread pattern byte
    int cur_token;           // the token at parse; -1 when not computed yet
    int next_token;          // a token given back by unget_token; -1: none
    int prev_token;          // the token taken last
    int prev_prev_token;     // the one before it
    int prev_token_len;      // pattern bytes the last taken token used
    int16_t at_start;        // at the start of the pattern, or after a special "^"
    int16_t prev_at_start;   // at_start before the last token was taken
    int16_t in_escape;       // computing the token after a backslash
    int16_t magic;           // the magic dialect
    int16_t groups;          // groups opened so far, plus 1
    int16_t complex_braces;  // complex "\{}" so far
    uint8_t* emit_at;        // where the next program byte goes; null: counting
    int32_t size;            // bytes counted
    const char** closed;     // per group, non-null once closed (emitting pass)
};

CompileState cs;
uint8_t counting_node[8];
int16_t classes_ready;

// ---------------------------------------------------------------------------
// The class table of "\d", "\w" and the other ASCII class atoms.

void build_re_class() {
    memset(re_class, 0, sizeof re_class);
    for (int c = '0'; c <= '7'; ++c) re_class[c] = RX_CLASS_DIGIT | RX_CLASS_HEX | RX_CLASS_OCTAL | RX_CLASS_WORD;
    for (int c = '8'; c <= '9'; ++c) re_class[c] = RX_CLASS_DIGIT | RX_CLASS_HEX | RX_CLASS_WORD;
    for (int c = 'a'; c <= 'z'; ++c) {
        re_class[c] = RX_CLASS_WORD | RX_CLASS_HEAD | RX_CLASS_ALPHA | RX_CLASS_LOWER;
        re_class[c - 'a' + 'A'] = RX_CLASS_WORD | RX_CLASS_HEAD | RX_CLASS_ALPHA | RX_CLASS_UPPER;
        if (c <= 'f') {
            re_class[c] |= RX_CLASS_HEX;
            re_class[c - 'a' + 'A'] |= RX_CLASS_HEX;
        }
    }
    re_class['_'] = RX_CLASS_WORD | RX_CLASS_HEAD;
    classes_ready = TRUE;
}

// ---------------------------------------------------------------------------
// The tokenizer

int peek_token();

// The character c stands for after a backslash: "\r", "\t", "\e" and "\b" give
// their control characters, any other itself.
int escape_value(int c) {
    switch (c) {
    case 'r': return CHAR_CR;
    case 't': return CHAR_TAB;
    case 'e': return CHAR_ESC;
    case 'b': return CHAR_BS;
    default: return c;
    }
}

// The token of a backslash sequence at cs.parse.
int escaped_token() {
    int c = (uint8_t)cs.parse[1];
    if (c == 0) return '\\';
    if (strchr(ESCAPED_META, c)) {
        // The character as if it stood alone, its special status inverted.
        cs.prev_at_start = cs.at_start;
        cs.at_start = FALSE;
        cs.in_escape = TRUE;
        ++cs.parse;
        cs.cur_token = -1;
        int t = peek_token();
        --cs.parse;
        cs.in_escape = FALSE;
        return t ^ 0x100;
    }
    return escape_value(c);
}

// After "\(" or "\|" a branch starts.
int after_branch_start() {
    return cs.prev_token == MAGIC('(') || cs.prev_token == MAGIC('|');
}

int peek_token() {
    if (cs.cur_token >= 0) return cs.cur_token;
    int c = (uint8_t)cs.parse[0];
    int t = c;
    switch (c) {
    case '.':
    case '[':
    case '~':
        if (cs.magic) t = MAGIC(c);
        break;
    case '*':
        if (cs.magic &&
            (cs.in_escape || (!cs.at_start && cs.prev_token != MAGIC('^') && !after_branch_start())))
            t = MAGIC('*');
        break;
    case '^':
        if (!cs.in_escape && (cs.at_start || after_branch_start())) {
            t = MAGIC('^');
            cs.at_start = TRUE;
            cs.prev_at_start = FALSE;
        }
        break;
    case '$':
        if (cs.parse[1] == 0 || (cs.parse[1] == '\\' && (cs.parse[2] == '|' || cs.parse[2] == ')')))
            t = MAGIC('$');
        break;
    case '\\':
        t = escaped_token();
        break;
    }
    cs.cur_token = t;
    return t;
}

void skip_token() {
    int len = cs.parse[0] == '\\' ? 1 : 0;
    if (cs.parse[len] != 0) ++len;
    cs.parse += len;
    cs.prev_token_len = len;
    cs.prev_at_start = cs.at_start;
    cs.at_start = FALSE;
    cs.prev_prev_token = cs.prev_token;
    cs.prev_token = cs.cur_token;
    cs.cur_token = cs.next_token;
    cs.next_token = -1;
}

int get_token() {
    int t = peek_token();
    skip_token();
    return t;
}

// Gives the token taken last back (one level only).
void unget_token() {
    cs.next_token = cs.cur_token;
    cs.cur_token = cs.prev_token;
    cs.prev_token = cs.prev_prev_token;
    cs.at_start = cs.prev_at_start;
    cs.prev_at_start = FALSE;
    cs.parse -= cs.prev_token_len;
}

int is_multi(int t) {
    return t == MAGIC('*') || t == MAGIC('+') || t == MAGIC('=') || t == MAGIC('{');
}

// ---------------------------------------------------------------------------
// Emitting nodes

uint8_t* fail(const char* message) {
    mp_error(message);
    re_state.error = TRUE;
    return nullptr;
}

void emit_byte(int b) {
    if (cs.emit_at)
        *cs.emit_at++ = (uint8_t)b;
    else
        ++cs.size;
}

// Takes back the byte emitted last.
void unemit_byte() {
    if (cs.emit_at)
        --cs.emit_at;
    else
        --cs.size;
}

uint8_t* emit_node(int op) {
    if (!cs.emit_at) {
        cs.size += 3;
        return counting_node;
    }
    uint8_t* node = cs.emit_at;
    node[0] = (uint8_t)op;
    node[1] = node[2] = 0;
    cs.emit_at += 3;
    return node;
}

// Moves everything from opnd on up by len bytes; the freed place is returned
// for the node that takes it.
uint8_t* make_room(uint8_t* opnd, int len) {
    memmove(opnd + len, opnd, (size_t)(cs.emit_at - opnd));
    cs.emit_at += len;
    return opnd;
}

// Inserts a node in front of the operand that was emitted last.
void insert_node(int op, uint8_t* opnd) {
    if (!cs.emit_at) {
        cs.size += 3;
        return;
    }
    uint8_t* node = make_room(opnd, 3);
    node[0] = (uint8_t)op;
    node[1] = node[2] = 0;
}

// Inserts an RX_LIMITS node with its two limits in front of opnd, linked to
// the node that now follows it.
void insert_limits(int first, int second, uint8_t* opnd) {
    if (!cs.emit_at) {
        cs.size += 7;
        return;
    }
    uint8_t* node = make_room(opnd, 7);
    node[0] = RX_LIMITS;
    node[1] = 0;
    node[2] = 7;
    node[3] = (uint8_t)(first >> 8);
    node[4] = (uint8_t)first;
    node[5] = (uint8_t)(second >> 8);
    node[6] = (uint8_t)second;
}

uint8_t* node_next(uint8_t* node) {
    if (!cs.emit_at) return nullptr;
    int offset = (node[1] << 8) | node[2];
    if (offset == 0) return nullptr;
    return node[0] == RX_LOOP_BACK ? node - offset : node + offset;
}

// Links the last node of the chain starting at node to val.
void link_tail(uint8_t* node, uint8_t* val) {
    if (!cs.emit_at) return;
    uint8_t* last = node;
    for (uint8_t* n = node; n; n = node_next(n)) last = n;
    int offset = (int)(last[0] == RX_LOOP_BACK ? last - val : val - last);
    last[1] = (uint8_t)(offset >> 8);
    last[2] = (uint8_t)offset;
}

// Links the operand chain of an RX_ALT or RX_REPEAT_GROUP node to val.
void link_operand_tail(uint8_t* node, uint8_t* val) {
    if (!cs.emit_at || !node) return;
    int op = node[0];
    if (op != RX_ALT && (op < RX_REPEAT_GROUP || op > RX_REPEAT_GROUP + 9)) return;
    link_tail(node + 3, val);
}

// ---------------------------------------------------------------------------
// Collections "[...]"

struct CollectionClass {
    const char* name;
    int (*member)(int c);
};

int ascii_alnum(int c) { return c < 128 && isalnum(c); }
int ascii_alpha(int c) { return c < 128 && isalpha(c); }
int blank_char(int c) { return c == ' ' || c == '\t'; }
int ascii_cntrl(int c) { return c < 128 && iscntrl(c); }
int ascii_digit(int c) { return c >= '0' && c <= '9'; }
int ascii_graph(int c) { return c < 128 && isgraph(c); }
int ascii_lower(int c) { return c >= 'a' && c <= 'z'; }
int print_char(int c) { return is_print_char(c); }
int ascii_punct(int c) { return c < 128 && ispunct(c); }
int space_char(int c) { return (c >= 9 && c <= 13) || c == ' '; }
int ascii_upper(int c) { return c >= 'A' && c <= 'Z'; }
int ascii_xdigit(int c) { return c < 128 && isxdigit(c); }
int tab_char(int c) { return c == 9; }
int return_char(int c) { return c == 13; }
int backspace_char(int c) { return c == 8; }
int escape_char(int c) { return c == 27; }

const CollectionClass COLLECTION_CLASSES[] = {
    {"alnum", ascii_alnum},   {"alpha", ascii_alpha},         {"blank", blank_char},
    {"cntrl", ascii_cntrl},   {"digit", ascii_digit},         {"graph", ascii_graph},
    {"lower", ascii_lower},   {"print", print_char},          {"punct", ascii_punct},
    {"space", space_char},    {"upper", ascii_upper},         {"xdigit", ascii_xdigit},
    {"tab", tab_char},        {"return", return_char},        {"backspace", backspace_char},
    {"escape", escape_char},
};

// The class named by "[:name:]" at *p, moving *p past it; null (and *p
// unchanged) when there is no known class name there.
const CollectionClass* take_class_name(const char** p) {
    if ((*p)[0] != '[' || (*p)[1] != ':') return nullptr;
    for (const CollectionClass& cls : COLLECTION_CLASSES) {
        size_t len = strlen(cls.name);
        if (strncmp(*p + 2, cls.name, len) == 0 && (*p)[2 + len] == ':' && (*p)[3 + len] == ']') {
            *p += 4 + len;
            return &cls;
        }
    }
    return nullptr;
}

int cpoptions_has(int flag) { return p_cpoptions && strchr(p_cpoptions, flag) != nullptr; }

// A backslash sequence that stands for one member: "\]", "\^", "\-", "\\",
// and "\r", "\t", "\e", "\b" unless 'cpoptions' has "l".
int is_member_escape(const char* p) {
    if (p[0] != '\\' || p[1] == 0) return FALSE;
    if (strchr("]^-\\", p[1])) return TRUE;
    return !cpoptions_has('l') && strchr("rteb", p[1]) != nullptr;
}

// p is just after the "[": the closing "]", or the end of the pattern when
// the collection is not closed.
const char* skip_collection(const char* p) {
    if (*p == '^') ++p;
    if (*p == ']' || *p == '-') ++p;
    while (*p != 0 && *p != ']') {
        if (*p == '-') {
            ++p;
            if (*p != ']' && *p != 0) ++p;
        } else if (is_member_escape(p)) {
            p += 2;
        } else if (*p == '[') {
            if (!take_class_name(&p)) ++p;
        } else {
            ++p;
        }
    }
    return p;
}

// With "utf-8" a member of a collection is a character: its UTF-8 bytes (or
// an invalid byte alone), and a range that reaches beyond ASCII keeps its
// part from 0x80 on as RX_SET_RANGE and the UTF-8 of both ends. A byte
// RX_SET_RANGE of the pattern itself (never part of UTF-8) is doubled.

// The member at p: its bytes emitted, p moved past it; its code point, or
// -1 for an invalid byte (which starts no range).
static int utf8_member(const char** p) {
    int32_t code;
    int len = utf8_seq(*p, &code);
    if (len == 0) {
        uint8_t b = (uint8_t)**p;
        emit_byte(b);
        if (b == RX_SET_RANGE) emit_byte(b);
        ++*p;
        return -1;
    }
    for (int i = 0; i < len; ++i) emit_byte((uint8_t)(*p)[i]);
    *p += len;
    return code;
}

// The range from just after `last` to `end` (code points, last < end).
static void utf8_range(int last, int end) {
    for (int c = last + 1; c <= end && c < 0x80; ++c) emit_byte(c);
    if (end < 0x80) return;
    char from[4], to[4];
    int from_len = utf8_encode(last + 1 < 0x80 ? 0x80 : last + 1, from);
    int to_len = utf8_encode(end, to);
    emit_byte(RX_SET_RANGE);
    for (int i = 0; i < from_len; ++i) emit_byte((uint8_t)from[i]);
    for (int i = 0; i < to_len; ++i) emit_byte((uint8_t)to[i]);
}

// Emits the collection whose members start at cs.parse and end at the "]"
// skip_collection found; cs.parse ends up after the "]".
uint8_t* parse_collection(int* flagp) {
    const char* p = cs.parse;
    uint8_t* ret;
    if (*p == '^') {
        ret = emit_node(RX_NOT_IN_SET);
        ++p;
    } else {
        ret = emit_node(RX_IN_SET);
    }
    int last = -1;  // the single member added last, where a range may start
    if (*p == ']' || *p == '-') {
        last = (uint8_t)*p++;
        emit_byte(last);
    }
    while (*p != 0 && *p != ']') {
        if (*p == '-') {
            ++p;
            if (*p == ']' || *p == 0) {
                emit_byte('-');
            } else if (last < 0) {
                emit_byte('-');
                if (enc_utf8 && (uint8_t)*p >= 0x80) {
                    last = utf8_member(&p);
                } else {
                    last = (uint8_t)*p++;
                    emit_byte(last);
                }
            } else if (enc_utf8 && ((uint8_t)*p >= 0x80 || last >= 0x80)) {
                int32_t end;
                int len = utf8_seq(p, &end);
                if (len == 0 || last > end) return fail("Invalid range");
                p += len;
                if (last < end) utf8_range(last, end);
                last = -1;
            } else {
                int end = (uint8_t)*p++;
                if (last > end) return fail("Invalid range");
                for (int c = last + 1; c <= end; ++c) emit_byte(c);
                last = -1;
            }
        } else if (is_member_escape(p)) {
            last = escape_value((uint8_t)p[1]);
            emit_byte(last);
            p += 2;
        } else if (const CollectionClass* cls = take_class_name(&p)) {
            // (With "utf-8" the classes are of ASCII: a byte above it is
            // no character.)
            for (int c = 1; c < (enc_utf8 ? 0x80 : 256); ++c)
                if (cls->member(c)) emit_byte(c);
            last = -1;
        } else if (enc_utf8 && (uint8_t)*p >= 0x80) {
            last = utf8_member(&p);
        } else {
            last = (uint8_t)*p++;
            emit_byte(last);
        }
    }
    emit_byte(0);
    if (*p != ']') return fail("Too many [");
    cs.parse = p + 1;
    cs.cur_token = cs.next_token = -1;
    cs.prev_token = ']';
    cs.at_start = FALSE;
    *flagp |= PART_WIDTH | PART_SIMPLE;
    return ret;
}

// ---------------------------------------------------------------------------
// The grammar

uint8_t* parse_pattern(int paren, int* flagp);

const struct {
    int letter;
    int op;
} CLASS_ATOMS[] = {
    {'i', RX_IDENT},  {'I', RX_IDENT_ND},  {'k', RX_KEYWORD}, {'K', RX_KEYWORD_ND},
    {'f', RX_FNAME},  {'F', RX_FNAME_ND},  {'p', RX_PRINT},   {'P', RX_PRINT_ND},
    {'s', RX_WHITE},  {'S', RX_NWHITE},    {'d', RX_DIGIT},   {'D', RX_NDIGIT},
    {'x', RX_HEX},    {'X', RX_NHEX},      {'o', RX_OCTAL},   {'O', RX_NOCTAL},
    {'w', RX_WORD},   {'W', RX_NWORD},     {'h', RX_HEAD},    {'H', RX_NHEAD},
    {'a', RX_ALPHA},  {'A', RX_NALPHA},    {'l', RX_LOWER},   {'L', RX_NLOWER},
    {'u', RX_UPPER},  {'U', RX_NUPPER},
};

int class_atom_op(int token) {
    for (const auto& atom : CLASS_ATOMS)
        if (token == MAGIC(atom.letter)) return atom.op;
    return -1;
}

// Consecutive literal characters as one RX_TEXT; the first token may be any
// token that reaches here. A multi after more than one character applies to
// the last one alone, so that character is given back. With "utf-8" a
// character is all the bytes of its code point and of the marks on it (each
// byte a plain token of its own).
uint8_t* parse_literal(int* flagp) {
    unget_token();
    uint8_t* ret = emit_node(RX_TEXT);
    int chars = 0;
    const char* last_start = cs.parse;   // where the last character's pattern text starts
    int last_bytes = 0;                  // the bytes emitted for it
    int before_last = cs.prev_token;     // the token taken before it
    int t;
    while ((t = peek_token()) != 0 && (!IS_MAGIC(t) || chars == 0)) {
        last_start = cs.parse;
        before_last = cs.prev_token;
        emit_byte(PLAIN(t));
        skip_token();
        last_bytes = 1;
        if (enc_utf8 && !IS_MAGIC(t) && *last_start != '\\') {
            for (int n = mb_len(last_start); last_bytes < n; ++last_bytes) {
                emit_byte((uint8_t)*cs.parse);
                skip_token();
            }
        }
        ++chars;
    }
    if (chars > 1 && is_multi(t)) {
        for (int i = 0; i < last_bytes; ++i) unemit_byte();
        cs.parse = last_start;
        cs.cur_token = cs.next_token = -1;
        cs.prev_token = before_last;
        cs.at_start = FALSE;
        cs.prev_at_start = FALSE;
        --chars;
    }
    emit_byte(0);
    *flagp |= PART_WIDTH;
    if (chars == 1) *flagp |= PART_SIMPLE;
    return ret;
}

// "~": the previous replacement string as a literal.
uint8_t* parse_previous_replacement(int* flagp) {
    if (!re_state.prev_replace) return fail("No previous substitute regular expression");
    uint8_t* ret = emit_node(RX_TEXT);
    size_t len = strlen(re_state.prev_replace);
    for (size_t i = 0; i < len; ++i) emit_byte((uint8_t)re_state.prev_replace[i]);
    emit_byte(0);
    if (len > 0) *flagp |= PART_WIDTH;
    if (len > 0 && (size_t)mb_len(re_state.prev_replace) == len) *flagp |= PART_SIMPLE;
    return ret;
}

uint8_t* parse_atom(int* flagp) {
    *flagp = 0;
    int t = get_token();
    int op = class_atom_op(t);
    if (op >= 0) {
        *flagp |= PART_WIDTH | PART_SIMPLE;
        return emit_node(op);
    }
    switch (t) {
    case MAGIC('^'): return emit_node(RX_LINE_START);
    case MAGIC('$'): return emit_node(RX_LINE_END);
    case MAGIC('<'): return emit_node(RX_WORD_START);
    case MAGIC('>'): return emit_node(RX_WORD_END);
    case MAGIC('.'):
        *flagp |= PART_WIDTH | PART_SIMPLE;
        return emit_node(RX_ANY);
    case MAGIC('('): {
        int flags;
        uint8_t* ret = parse_pattern(TRUE, &flags);
        if (ret) *flagp |= flags & (PART_WIDTH | PART_REPEAT);
        return ret;
    }
    case 0:
    case MAGIC('|'):
    case MAGIC(')'): return fail("Internal error");
    case MAGIC('='): return fail("\\= follows nothing");
    case MAGIC('+'): return fail("\\+ follows nothing");
    case MAGIC('{'): return fail("\\{ follows nothing");
    case MAGIC('*'): return fail(cs.magic ? "* follows nothing" : "\\* follows nothing");
    case MAGIC('~'): return parse_previous_replacement(flagp);
    case MAGIC('['):
        if (*skip_collection(cs.parse) == ']') return parse_collection(flagp);
        return parse_literal(flagp);
    default:
        break;
    }
    if (t >= MAGIC('1') && t <= MAGIC('9')) {
        int n = PLAIN(t) - '0';
        // In the emitting pass the group must also be closed already.
        if (n >= cs.groups || (cs.closed && !cs.closed[n])) return fail("Illegal back reference");
        return emit_node(RX_GROUP_REF + n);
    }
    return parse_literal(flagp);
}

// Reads the digits at p as one limit of "\{...}", held to the largest
// repeat; `value` stays as it was where there are none. Gives what follows.
const char* parse_limit(const char* p, long* value) {
    if (!is_digit(*p)) return p;
    long n = 0;
    while (is_digit(*p)) {
        if (n <= RX_REPEAT_LIMIT) n = n * 10 + (*p - '0');
        ++p;
    }
    *value = n > RX_REPEAT_LIMIT ? RX_REPEAT_LIMIT : n;
    return p;
}

// Reads "\{...}" after the "\{"; the limits ordered for the matcher: the
// smaller first, or with "-" the larger first.
int parse_limits(int* first, int* second) {
    const char* p = cs.parse;
    int minimal = FALSE;
    if (*p == '-') {
        minimal = TRUE;
        ++p;
    }
    const char* number = p;
    long a = 0, b = RX_REPEAT_LIMIT;
    p = parse_limit(p, &a);
    if (*p == ',') {
        p = parse_limit(p + 1, &b);
    } else if (p != number) {
        b = a;
    }
    if (*p == '\\') ++p;
    if ((*p != '}' && *p != 0) || (a == 0 && b == 0)) {
        char message[40];
        snprintf(message, sizeof message, "Syntax error in \\%c...%c", '{', '}');
        fail(message);
        return FAIL;
    }
    if (*p == '}') ++p;
    cs.parse = p;
    cs.cur_token = cs.next_token = -1;
    long lo = a < b ? a : b, hi = a < b ? b : a;
    *first = (int)(minimal ? hi : lo);
    *second = (int)(minimal ? lo : hi);
    return OK;
}

// An atom and an optional multi.
uint8_t* parse_piece(int* flagp) {
    int flags;
    uint8_t* ret = parse_atom(&flags);
    if (!ret) return nullptr;
    int op = peek_token();
    if (!is_multi(op)) {
        *flagp = flags;
        return ret;
    }
    if (!(flags & PART_WIDTH) && op != MAGIC('='))
        return fail("*, \\+, or \\{ operand could be empty");
    *flagp = PART_REPEAT;
    skip_token();
    switch (op) {
    case MAGIC('*'):
        if (flags & PART_SIMPLE) {
            insert_node(RX_REPEAT_ANY, ret);
        } else {
            // The atom looping back to an alternative before it, or nothing.
            insert_node(RX_ALT, ret);
            link_operand_tail(ret, emit_node(RX_LOOP_BACK));
            link_operand_tail(ret, ret);
            link_tail(ret, emit_node(RX_ALT));
            link_tail(ret, emit_node(RX_EMPTY));
        }
        break;
    case MAGIC('+'):
        if (flags & PART_SIMPLE) {
            insert_node(RX_REPEAT_MORE, ret);
        } else {
            // The atom, then either back to it or on.
            uint8_t* next = emit_node(RX_ALT);
            link_tail(ret, next);
            link_tail(emit_node(RX_LOOP_BACK), ret);
            link_tail(next, emit_node(RX_ALT));
            link_tail(ret, emit_node(RX_EMPTY));
        }
        *flagp = PART_REPEAT | PART_WIDTH;
        break;
    case MAGIC('='): {
        insert_node(RX_ALT, ret);
        link_tail(ret, emit_node(RX_ALT));
        uint8_t* next = emit_node(RX_EMPTY);
        link_tail(ret, next);
        link_operand_tail(ret, next);
        break;
    }
    case MAGIC('{'): {
        int first, second;
        if (!parse_limits(&first, &second)) return nullptr;
        if (flags & PART_SIMPLE) {
            insert_node(RX_REPEAT_RANGE, ret);
            insert_limits(first, second, ret);
        } else {
            if (cs.complex_braces >= 10) return fail("Too many complex \\{...}s");
            insert_node(RX_REPEAT_GROUP + cs.complex_braces, ret);
            link_operand_tail(ret, emit_node(RX_LOOP_BACK));
            link_operand_tail(ret, ret);
            insert_limits(first, second, ret);
            ++cs.complex_braces;
        }
        // Width only when every repetition count consumes something, so a
        // group around it cannot loop without progress.
        if ((first < second ? first : second) > 0) *flagp = PART_REPEAT | PART_WIDTH;
        break;
    }
    }
    if (is_multi(peek_token())) return fail("Nested *, \\=, \\+, or \\{");
    return ret;
}

// An RX_ALT followed by the pieces of the branch.
uint8_t* parse_branch(int* flagp) {
    *flagp = 0;
    uint8_t* ret = emit_node(RX_ALT);
    uint8_t* chain = nullptr;
    int t;
    while ((t = peek_token()) != 0 && t != MAGIC('|') && t != MAGIC(')')) {
        int flags;
        uint8_t* latest = parse_piece(&flags);
        if (!latest) return nullptr;
        *flagp |= flags & PART_WIDTH;
        if (!chain)
            *flagp |= flags & PART_REPEAT;
        else
            link_tail(chain, latest);
        chain = latest;
    }
    if (!chain) emit_node(RX_EMPTY);
    return ret;
}

// The whole pattern, or with paren the inside of "\(...\)"; the branches
// end in RX_END or in the group's RX_GROUP_CLOSE.
uint8_t* parse_pattern(int paren, int* flagp) {
    *flagp = PART_WIDTH;
    uint8_t* ret = nullptr;
    int n = 0;
    if (paren) {
        if (cs.groups >= RX_GROUPS) return fail("Too many \\(");
        n = cs.groups++;
        ret = emit_node(RX_GROUP_OPEN + n);
    }
    int flags;
    uint8_t* branch = parse_branch(&flags);
    if (!branch) return nullptr;
    if (ret)
        link_tail(ret, branch);
    else
        ret = branch;
    if (!(flags & PART_WIDTH)) *flagp &= ~PART_WIDTH;
    *flagp |= flags & PART_REPEAT;
    while (peek_token() == MAGIC('|')) {
        skip_token();
        branch = parse_branch(&flags);
        if (!branch) return nullptr;
        link_tail(ret, branch);
        if (!(flags & PART_WIDTH)) *flagp &= ~PART_WIDTH;
        *flagp |= flags & PART_REPEAT;
    }
    uint8_t* ender = emit_node(paren ? RX_GROUP_CLOSE + n : RX_END);
    link_tail(ret, ender);
    if (paren && cs.closed) cs.closed[n] = (const char*)ender;
    for (uint8_t* b = ret; b; b = node_next(b)) link_operand_tail(b, ender);
    if (paren) {
        if (get_token() != MAGIC(')')) return fail("Too many \\(");
    } else if (peek_token() != 0) {
        return fail(cs.cur_token == MAGIC(')') ? "Too many \\)" : "Trailing characters");
    }
    return ret;
}

// ---------------------------------------------------------------------------
// The passes

void start_pass(const char* pattern, int magic, uint8_t* emit_at, const char** closed) {
    memset(&cs, 0, sizeof cs);
    cs.parse = pattern;
    cs.cur_token = cs.next_token = -1;
    cs.prev_token = cs.prev_prev_token = -1;
    cs.at_start = TRUE;
    cs.magic = magic ? TRUE : FALSE;
    cs.groups = 1;
    cs.emit_at = emit_at;
    cs.closed = closed;
}

// One pass over the pattern; the flags of the whole pattern, or -1 after an
// error.
int run_pass(const char* pattern, int magic, uint8_t* emit_at, const char** closed) {
    start_pass(pattern, magic, emit_at, closed);
    emit_byte(RX_PROGRAM_MAGIC);
    int flags;
    if (!parse_pattern(FALSE, &flags)) return -1;
    return flags;
}

uint8_t* prog_next(uint8_t* node) {
    int offset = (node[1] << 8) | node[2];
    if (offset == 0) return nullptr;
    return node[0] == RX_LOOP_BACK ? node - offset : node + offset;
}

// The facts that let the matcher skip hopeless start positions.
void find_start_facts(RegProg* prog, int flags) {
    prog->start_char = 0;
    prog->start_text = nullptr;
    prog->anchored = 0;
    prog->must_text = nullptr;
    prog->must_len = 0;
    uint8_t* first_branch = prog->program + 1;
    uint8_t* after = prog_next(first_branch);
    if (!after || after[0] != RX_END) return;  // more than one top-level branch
    uint8_t* scan = first_branch + 3;
    if (scan[0] == RX_LINE_START) {
        prog->anchored = 1;
        scan = prog_next(scan);
        if (!scan) return;
    }
    if (scan[0] == RX_TEXT) {
        prog->start_char = scan[3];
        prog->start_text = (const char*)scan + 3;
    } else if (scan[0] == RX_WORD_START || scan[0] == RX_WORD_END) {
        uint8_t* next = prog_next(scan);
        if (next && next[0] == RX_TEXT) {
            prog->start_char = next[3];
            prog->start_text = (const char*)next + 3;
        }
    }
    if ((flags & PART_REPEAT) || scan[0] == RX_WORD_START || scan[0] == RX_WORD_END) {
        const char* longest = nullptr;
        size_t len = 0;
        for (; scan; scan = prog_next(scan)) {
            if (scan[0] != RX_TEXT) continue;
            const char* text = (const char*)scan + 3;
            if (strlen(text) >= len) {
                longest = text;
                len = strlen(text);
            }
        }
        prog->must_text = longest;
        prog->must_len = (int16_t)len;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Interfaces

RegProg* re_compile(const char* pattern, int magic) {
    if (!pattern) {
        fail("Null argument");
        return nullptr;
    }
    if (!classes_ready) build_re_class();

    // Counting pass: the size and the syntax errors.
    if (run_pass(pattern, magic, nullptr, nullptr) < 0) return nullptr;
    if (cs.size >= RX_PROGRAM_LIMIT) {
        fail("Command too long");
        return nullptr;
    }

    // Emitting pass into the block of the counted size.
    RegProg* prog = (RegProg*)mem_alloc((int32_t)offsetof(RegProg, program) + cs.size, TRUE);
    if (!prog) return nullptr;
    memset(prog, 0, offsetof(RegProg, program));
    int flags = run_pass(pattern, magic, prog->program, prog->group_end);
    if (flags < 0) {
        mem_free(prog);
        return nullptr;
    }
    for (int i = 0; i < RX_GROUPS; ++i) prog->group_end[i] = nullptr;

    find_start_facts(prog, flags);
    return prog;
}

char* re_skip(const char* pattern, int delimiter, int magic) {
    const char* p = pattern;
    for (; *p != 0; ++p) {
        if (*p == delimiter) break;
        int opens = (*p == '[' && magic) ? 1 : (*p == '\\' && p[1] == '[' && !magic) ? 2 : 0;
        if (opens) {
            const char* end = skip_collection(p + opens);
            // A "[" without its "]" is an ordinary character.
            if (*end == ']') p = end;
            else p += opens - 1;
        } else if (*p == '\\' && p[1] != 0) {
            ++p;
        }
    }
    return (char*)p;
}
