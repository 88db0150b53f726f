// The regular-expression matcher: runs a RegProg against one line.
//
// The program is interpreted with backtracking. Where a recursive
// interpreter would call itself at a choice point (alternatives, repeats,
// groups), this one pushes an entry on an explicit backtracking stack that
// comes from the editor's allocator: a choice to resume when what follows
// fails, or a value to put back (a group pointer, a repeat counter) when the
// failure passes it. Success at RX_END ends the try at once, as the
// innermost call of a recursive interpreter would; failure pops entries
// until a choice resumes, or fails the try when the stack is empty. So the
// depth of the C stack never depends on the text, and a line of any length
// only grows the backtracking stack, up to RX_BACKTRACK_LIMIT entries.
//
// The stack is kept between calls (re_reset frees it; a large one is freed
// after the call that grew it). All state is in globals for one re_exec.
#include <cctype>
#include <cstring>

#include "display/message.h"
#include "input/typeahead.h"
#include "os/os_services.h"
#include "search/regexp.h"
#include "util/chars.h"
#include "util/mbchar.h"
#include "util/memory.h"

RegexpState re_state;

namespace {

// Kinds of backtracking entries.
enum {
    BT_ALT,             // try the alternative at node with the text at text
    BT_GOTO,            // go on at node with the text at text
    BT_REPEAT_GREEDY,   // a single-character repeat at node from text: the next count to
                        // try (value >> 16) and the smallest (value & 0xFFFF)
    BT_REPEAT_MINIMAL,  // the same, counting up to the largest (value & 0xFFFF)
    BT_GROUP_START,     // put text back into group_start[index]
    BT_GROUP_END,       // put text back into group_end[index]
    BT_COUNT,           // put value back into the repetition count of counter index
    BT_LIMITS,          // put the limits (value) and the count (node) of counter index back
};

struct Backtrack {
    const char* text;  // a text position, or the group pointer to restore
    uint16_t node;     // offset of a node in the program, or a count
    uint8_t kind;      // BT_ value
    uint8_t index;     // group or counter number
    int32_t value;     // counts and limits, by kind
};

// Entries kept allocated after a call; a stack grown beyond is freed.
#define BACKTRACK_KEEP 4096

struct MatchState {
    RegProg* prog;               // the program being run; its groups are the results
    const char* line_start;      // the text when it starts a line, else null
    int16_t groups_uncleared;    // group arrays not yet cleared in this try
    int16_t stopped;             // an interrupt or an error ends the whole match
    uint32_t calls;              // node steps, for the interrupt check
    int16_t range_min;           // the limits the last RX_LIMITS gave
    int16_t range_max;           // the next RX_REPEAT_RANGE
    int16_t brace_first[10];     // complex repeat counters: the first limit,
    int16_t brace_second[10];    // the second limit,
    int16_t brace_count[10];     // and the repetitions done so far
    Backtrack* stack;            // the backtracking stack (allocator), or null
    int32_t stack_len;           // entries in use
    int32_t stack_room;          // entries allocated
};

MatchState ms;

// ---------------------------------------------------------------------------
// Program access

inline uint8_t* next_node(uint8_t* node) {
    int offset = (node[1] << 8) | node[2];
    if (offset == 0) return nullptr;
    return node[0] == RX_LOOP_BACK ? node - offset : node + offset;
}

inline uint8_t* operand(uint8_t* node) { return node + 3; }

inline uint16_t node_offset(uint8_t* node) { return (uint16_t)(node - ms.prog->program); }

inline uint8_t* node_at(uint16_t offset) { return ms.prog->program + offset; }

inline int get16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

void match_error(const char* message) {
    mp_error(message);
    re_state.exec_error = TRUE;
    ms.stopped = TRUE;
}

// ---------------------------------------------------------------------------
// Comparisons

inline int fold_ascii_byte(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

inline int is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The other case of an ASCII letter for the searches in strings; 0 for
// anything else.
inline int ascii_other_case(int c) {
    if (c >= 'a' && c <= 'z') return upper_table[c];
    if (c >= 'A' && c <= 'Z') return lower_table[c];
    return 0;
}

// With "utf-8" and ignoring case: the bytes of the text at s that the
// literal a matches, folding every character with a simple case mapping
// (the two may differ in length: "ſ" is "s"); -1 when it does not match. An
// invalid byte matches only itself.
int fold_match_utf8(const char* a, const char* s) {
    const char* start = s;
    while (*a != 0) {
        uint8_t ca = (uint8_t)*a, cs = (uint8_t)*s;
        if (ca < 0x80 && cs < 0x80) {
            if (cs == 0 || fold_ascii_byte(ca) != fold_ascii_byte(cs)) return -1;
            ++a;
            ++s;
            continue;
        }
        int32_t xa, xs;
        int la = utf8_seq(a, &xa), ls = utf8_seq(s, &xs);
        if (la == 0 || ls == 0) {
            if (ca != cs) return -1;
            ++a;
            ++s;
            continue;
        }
        if (xa != xs && mb_fold(xa) != mb_fold(xs)) return -1;
        a += la;
        s += ls;
    }
    return (int)(s - start);
}

// With "utf-8" and ignoring case, the ASCII letters that fold together with
// a character beyond ASCII ("ı" and "İ" with i, "ſ" with s, the Kelvin sign
// with k), and every character beyond ASCII, may begin a match with another
// byte than the pattern's.
inline int folds_beyond_byte(int c) {
    if (!enc_utf8 || !re_state.ignore_case) return FALSE;
    int lower = c | 0x20;
    return c >= 0x80 || lower == 'i' || lower == 's' || lower == 'k';
}

// The first c in s, ignoring the case of ASCII letters when matching ignores
// case; null when there is none.
const char* find_char(const char* s, int c) {
    int other = re_state.ignore_case ? ascii_other_case(c) : 0;
    if (!other) return strchr(s, c);
    char set[3] = {(char)c, (char)other, 0};
    return strpbrk(s, set);
}

// Two single characters, folding every letter of the character set.
inline int same_char(int a, int b) {
    return a == b || (re_state.ignore_case && lower_table[a] == lower_table[b]);
}

// The bytes a match may begin with, from the program's start character.
struct StartBytes {
    int byte;        // not 0: every match begins with this character (its case folded as same_char does)
    int any_lead;    // with "utf-8" ignoring case: the first character is looked for by its folded form
    int32_t folded;  // then the folded code point of the first character
    int c1, c2;      // and the ASCII bytes it may be (its folded form and that one's upper case), 0: none
};

StartBytes start_bytes_of(const RegProg* prog) {
    StartBytes sb = {prog->start_char, FALSE, 0, 0, 0};
    if (!sb.byte || !folds_beyond_byte(sb.byte) || !prog->start_text) return sb;
    sb.any_lead = TRUE;
    sb.folded = mb_fold(mb_code(prog->start_text));
    if (sb.folded < 0x80) {
        sb.c1 = sb.folded;
        sb.c2 = mb_toupper(sb.folded);
    }
    return sb;
}

// Whether a match may begin at p (the start bytes having a byte): a
// character that folds to the first one's folded form.
inline int may_start(const StartBytes& sb, const char* p) {
    int c = (uint8_t)*p;
    if (!sb.any_lead) return same_char(sb.byte, c);
    if (c < 0xC2) return c != 0 && (c == sb.c1 || c == sb.c2);
    int32_t code;
    return utf8_seq(p, &code) > 0 && mb_fold(code) == sb.folded;
}

// The first place in s where a match may begin; null when there is none.
const char* find_start(const StartBytes& sb, const char* s) {
    if (!sb.any_lead) return find_char(s, sb.byte);
    for (; *s; ++s)
        if (may_start(sb, s)) return s;
    return nullptr;
}

inline int fold_ascii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// n bytes of a against s, folding only a-z when ignoring case; 0 when equal.
int compare_text(const char* a, const char* s, size_t n) {
    if (!re_state.ignore_case) return strncmp(a, s, n);
    for (size_t i = 0; i < n; ++i) {
        int ca = fold_ascii((uint8_t)a[i]), cs = fold_ascii((uint8_t)s[i]);
        if (ca != cs) return ca - cs;
        if (ca == 0) break;
    }
    return 0;
}

// c is one of the members of a collection.
int in_set(const char* set, int c) {
    if (strchr(set, c)) return TRUE;
    int other = re_state.ignore_case ? ascii_other_case(c) : 0;
    return other && strchr(set, other);
}

// The literal every match contains occurs in text. A one-character literal
// folds as a single-character comparison does, so that this test never
// rejects a line the program would match.
int contains_must_text(RegProg* prog, const char* text) {
    const char* must = prog->must_text;
    int len = prog->must_len;
    if (!re_state.ignore_case) return strstr(text, must) != nullptr;
    if (enc_utf8) return TRUE;   // folded UTF-8 has no byte to look for
    int first = (uint8_t)must[0];
    if (len == 1) {
        for (const char* p = text; *p; ++p)
            if (same_char((uint8_t)*p, first)) return TRUE;
        return FALSE;
    }
    for (const char* p = text; (p = find_char(p, first)) != nullptr; ++p)
        if (compare_text(must, p, (size_t)len) == 0) return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------
// Single-character nodes

// Whether the character c (not the end of the text) matches the
// single-character node; -1 for a node that is not one.
int char_matches(const uint8_t* node, int c) {
    switch (node[0]) {
    case RX_ANY: return TRUE;
    case RX_IN_SET: return in_set((const char*)node + 3, c);
    case RX_NOT_IN_SET: return !in_set((const char*)node + 3, c);
    case RX_TEXT: return same_char(node[3], c);
    case RX_IDENT: return is_ident_char(c);
    case RX_KEYWORD: return is_keyword_char(c);
    case RX_FNAME: return is_file_char(c);
    case RX_PRINT: return char_cells(c) == 1;
    case RX_IDENT_ND: return is_ident_char(c) && !is_digit(c);
    case RX_KEYWORD_ND: return is_keyword_char(c) && !is_digit(c);
    case RX_FNAME_ND: return is_file_char(c) && !is_digit(c);
    case RX_PRINT_ND: return char_cells(c) == 1 && !is_digit(c);
    case RX_WHITE: return c == ' ' || c == '\t';
    case RX_NWHITE: return c != ' ' && c != '\t';
    default: break;
    }
    if (node[0] >= RX_DIGIT && node[0] <= RX_NUPPER) {
        int bit = 1 << ((node[0] - RX_DIGIT) / 2);
        int in_class = (re_class[c] & bit) != 0;
        return ((node[0] - RX_DIGIT) % 2 == 0) ? in_class : !in_class;
    }
    return -1;
}

// With "utf-8": whether the members of a collection (see RX_SET_RANGE) have
// the character at p: its code point `code`, `seq` bytes (0: an invalid
// byte, a member only as itself). With `fold` (ignoring case) a member that
// folds together with it (see mb_fold) counts too, and a range that holds
// its lower or upper case or its folded form.
static int set_has(const char* set, const char* p, int seq, int32_t code, int fold) {
    int len = seq > 0 ? seq : 1;
    fold = fold && seq > 0;
    int32_t folded = fold ? mb_fold(code) : code;
    int32_t lower = fold ? mb_tolower(code) : code, upper = fold ? mb_toupper(code) : code;
    for (const char* m = set; *m;) {
        if ((uint8_t)*m == RX_SET_RANGE) {
            if ((uint8_t)m[1] == RX_SET_RANGE) {
                if (seq == 0 && (uint8_t)*p == RX_SET_RANGE) return TRUE;
                m += 2;
                continue;
            }
            int32_t from, to;
            int n1 = utf8_seq(m + 1, &from);
            int n2 = n1 > 0 ? utf8_seq(m + 1 + n1, &to) : 0;
            if (n2 == 0) return FALSE;   // cannot be: the compiler wrote it
            if (seq > 0 && ((code >= from && code <= to) || (folded >= from && folded <= to) ||
                            (lower >= from && lower <= to) || (upper >= from && upper <= to)))
                return TRUE;
            m += 1 + n1 + n2;
            continue;
        }
        int32_t member;
        int n = utf8_seq(m, &member);
        int bytes = n > 0 ? n : 1;
        if (bytes == len && memcmp(m, p, (size_t)bytes) == 0) return TRUE;
        if (n > 0 && fold && mb_fold(member) == folded) return TRUE;
        m += bytes;
    }
    return FALSE;
}

// With "utf-8": whether the character of several bytes at p (code point
// code) matches the single-character node. A collection holds the bytes of
// its characters, so the character's bytes must occur in it; the classes
// of single bytes match no such character.
int multi_matches(const uint8_t* node, const char* p, int32_t code) {
    switch (node[0]) {
    case RX_ANY: return TRUE;
    case RX_IN_SET:
    case RX_NOT_IN_SET: {
        int seq = utf8_seq(p, nullptr);
        int in = set_has((const char*)node + 3, p, seq, code, re_state.ignore_case);
        return node[0] == RX_IN_SET ? in : !in;
    }
    case RX_KEYWORD:
    case RX_KEYWORD_ND:
    case RX_IDENT:
    case RX_IDENT_ND:
        // Letters, digits and marks of every script; an invalid byte by
        // its own class.
        return utf8_seq(p, nullptr) > 0 ? mb_is_keyword(code) : char_matches(node, (uint8_t)*p);
    case RX_FNAME:
    case RX_FNAME_ND:
        return utf8_seq(p, nullptr) > 0 ? !utf8_is_hidden(code) && !mb_is_space(code)
                                        : char_matches(node, (uint8_t)*p);
    case RX_NWHITE: return TRUE;
    case RX_PRINT:
    case RX_PRINT_ND: return utf8_seq(p, nullptr) > 0 && !utf8_is_hidden(code);
    default: break;
    }
    // The other classes are of bytes: a character of several bytes counts as
    // an upper-half byte.
    return char_matches(node, 0x80);
}

// With "utf-8": the bytes of the text at p that the literal matches (one
// character with its marks where a repeat applies to it); 0 when it does
// not match.
int text_match_len(const char* text, const char* p) {
    if (re_state.ignore_case) {
        int n = fold_match_utf8(text, p);
        return n > 0 ? n : 0;
    }
    size_t len = strlen(text);
    return strncmp(text, p, len) == 0 ? (int)len : 0;
}

// The single-character node at the character p: the bytes it takes (0 when
// it does not match, -1 for a node that is not one).
int char_match_len(const uint8_t* node, const char* p) {
    int c = (uint8_t)*p;
    if (c == 0) return 0;
    if (node[0] == RX_TEXT) return text_match_len((const char*)node + 3, p);
    // An ASCII letter that folds together with a character beyond ASCII is
    // looked for in a collection as that character is.
    if (!mb_is_multi((uint8_t)c) &&
        !((node[0] == RX_IN_SET || node[0] == RX_NOT_IN_SET) && folds_beyond_byte(c))) {
        int r = char_matches(node, c);
        if (r <= 0) return r;
        return node[0] == RX_ANY ? mb_len(p) : 1;
    }
    int r = multi_matches(node, p, mb_code(p));
    if (r <= 0) return r;
    // "." takes the character with its marks; a collection its code point.
    if (node[0] == RX_ANY) return mb_len(p);
    int seq = utf8_seq(p, nullptr);
    return seq > 0 ? seq : 1;
}

// With "utf-8" the counts of a repeat are characters: the byte offset of
// count characters of the run at start.
inline int count_offset(const uint8_t* node, const char* start, int count) {
    if (!enc_utf8) return count;
    int off = 0;
    for (int i = 0; i < count; ++i) {
        int n = char_match_len(node, start + off);
        off += n > 0 ? n : 1;
    }
    return off;
}

// How many characters from p match the single-character node in a row, at
// most limit.
int repeat_count(const uint8_t* node, const char* p, int limit) {
    int count = 0;
    if (enc_utf8) {
        int off = 0;
        while (count < limit && p[off] != 0) {
            int n = char_match_len(node, p + off);
            if (n < 0) {
                match_error("Corrupted regexp program");
                return 0;
            }
            if (n == 0) break;
            off += n;
            ++count;
        }
        return count;
    }
    if (node[0] == RX_ANY) {
        while (count < limit && p[count] != 0) ++count;
        return count;
    }
    if (node[0] == RX_TEXT && !re_state.ignore_case) {
        int c = node[3];
        while (count < limit && (uint8_t)p[count] == c) ++count;
        return count;
    }
    while (count < limit && p[count] != 0) {
        int r = char_matches(node, (uint8_t)p[count]);
        if (r < 0) {
            match_error("Corrupted regexp program");
            return 0;
        }
        if (!r) break;
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// The backtracking stack

int push(int kind, const char* text, uint16_t node, int index, int32_t value) {
    if (ms.stack_len == ms.stack_room) {
        if (ms.stack_room >= RX_BACKTRACK_LIMIT) {
            match_error("Pattern too complex");
            return FAIL;
        }
        int32_t room = ms.stack_room ? ms.stack_room * 2 : 256;
        Backtrack* grown = (Backtrack*)mem_alloc((int32_t)(room * sizeof(Backtrack)), TRUE);
        if (!grown) {
            re_state.exec_error = TRUE;
            ms.stopped = TRUE;
            return FAIL;
        }
        if (ms.stack_len) memcpy(grown, ms.stack, (size_t)ms.stack_len * sizeof(Backtrack));
        mem_free(ms.stack);
        ms.stack = grown;
        ms.stack_room = room;
    }
    Backtrack* e = &ms.stack[ms.stack_len++];
    e->text = text;
    e->node = node;
    e->kind = (uint8_t)kind;
    e->index = (uint8_t)index;
    e->value = value;
    return OK;
}

void clear_groups_if_due() {
    if (!ms.groups_uncleared) return;
    for (int i = 0; i < RX_GROUPS; ++i) ms.prog->group_start[i] = ms.prog->group_end[i] = nullptr;
    ms.groups_uncleared = FALSE;
}

// ---------------------------------------------------------------------------
// Single-character repeats

// The look-ahead of a repeat: the first character of the literal after it
// and that character's other case (0 when there is none).
struct LookAhead {
    int c1, c2;
};

LookAhead look_ahead_of(uint8_t* repeat) {
    LookAhead la = {0, 0};
    uint8_t* next = next_node(repeat);
    // The other case of a UTF-8 letter may start with another byte.
    if (next && next[0] == RX_TEXT && next[3] != 0 && !folds_beyond_byte(next[3])) {
        la.c1 = la.c2 = next[3];
        if (re_state.ignore_case)
            la.c2 = lower_table[la.c1] != la.c1 ? lower_table[la.c1] : upper_table[la.c1];
    }
    return la;
}

inline int look_ahead_fits(const LookAhead& la, const char* p) {
    return la.c1 == 0 || (uint8_t)*p == la.c1 || (uint8_t)*p == la.c2;
}

// The largest count from count down to lowest whose end position suits the
// look-ahead; -1 when none does.
int next_greedy_count(const LookAhead& la, const uint8_t* node, const char* start, int count, int lowest) {
    for (; count >= lowest; --count)
        if (look_ahead_fits(la, start + count_offset(node, start, count))) return count;
    return -1;
}

// The smallest count from count up to highest that suits the look-ahead.
int next_minimal_count(const LookAhead& la, const uint8_t* node, const char* start, int count, int highest) {
    for (; count <= highest; ++count)
        if (look_ahead_fits(la, start + count_offset(node, start, count))) return count;
    return -1;
}

// ---------------------------------------------------------------------------
// One node

enum { STEP_ON, STEP_FAIL, STEP_MATCH };

// RX_LIMITS: hands its limits to the repeat node after it.
int step_limits(uint8_t* node, uint8_t* next) {
    int first = get16(operand(node)), second = get16(operand(node) + 2);
    if (next && next[0] == RX_REPEAT_RANGE) {
        ms.range_min = (int16_t)first;
        ms.range_max = (int16_t)second;
        return OK;
    }
    if (next && next[0] >= RX_REPEAT_GROUP && next[0] <= RX_REPEAT_GROUP + 9) {
        int i = next[0] - RX_REPEAT_GROUP;
        int32_t old = ((int32_t)ms.brace_first[i] << 16) | (uint16_t)ms.brace_second[i];
        if (!push(BT_LIMITS, nullptr, (uint16_t)ms.brace_count[i], i, old)) return FAIL;
        ms.brace_first[i] = (int16_t)first;
        ms.brace_second[i] = (int16_t)second;
        ms.brace_count[i] = 0;
        return OK;
    }
    match_error("Internal error");
    return FAIL;
}

// RX_REPEAT_ANY, RX_REPEAT_MORE, RX_REPEAT_RANGE: counts the run of the
// single-character operand, takes the first count to try and remembers the
// others; *p moves past the repetitions taken.
int step_repeat(uint8_t* node, const char** p) {
    int lo = node[0] == RX_REPEAT_MORE ? 1 : 0, hi = RX_REPEAT_LIMIT;
    if (node[0] == RX_REPEAT_RANGE) {
        lo = ms.range_min;
        hi = ms.range_max;
    }
    LookAhead la = look_ahead_of(node);
    const char* start = *p;
    int count = repeat_count(operand(node), start, lo > hi ? lo : hi);
    if (ms.stopped) return FAIL;
    int take;
    if (lo <= hi) {
        // Greedy: the most repetitions first.
        take = next_greedy_count(la, operand(node), start, count < hi ? count : hi, lo);
        if (take < 0) return FAIL;
        if (take > lo && !push(BT_REPEAT_GREEDY, start, node_offset(node), 0, ((take - 1) << 16) | lo))
            return FAIL;
    } else {
        // As few as possible: hi is the smaller limit here.
        if (count < hi) return FAIL;
        int upper = lo < count ? lo : count;
        take = next_minimal_count(la, operand(node), start, hi, upper);
        if (take < 0) return FAIL;
        if (take < upper && !push(BT_REPEAT_MINIMAL, start, node_offset(node), 0, ((take + 1) << 16) | upper))
            return FAIL;
    }
    *p = start + count_offset(operand(node), start, take);
    return OK;
}

// RX_REPEAT_GROUP + i: one more repetition of the operand, or on after the
// construction (*next), in the order its limits ask for.
int step_repeat_group(uint8_t* node, uint8_t** next, const char* p) {
    int i = node[0] - RX_REPEAT_GROUP;
    int first = ms.brace_first[i], second = ms.brace_second[i];
    int before = ms.brace_count[i], count = before + 1;
    uint8_t* body = operand(node);
    if (count <= (first < second ? first : second)) {
        // Not yet the required number of repetitions.
        if (!push(BT_COUNT, nullptr, 0, i, before)) return FAIL;
        *next = body;
    } else if (first <= second) {
        // Greedy: one more repetition, else on after the construction.
        if (count <= second && !push(BT_GOTO, p, node_offset(*next), 0, 0)) return FAIL;
        if (!push(BT_COUNT, nullptr, 0, i, before)) return FAIL;
        if (count <= second) *next = body;
    } else {
        // As few as possible: on after the construction, else one more.
        if (!push(BT_COUNT, nullptr, 0, i, before)) return FAIL;
        if (count <= first && !push(BT_GOTO, p, node_offset(body), 0, 0)) return FAIL;
    }
    ms.brace_count[i] = (int16_t)count;
    return OK;
}

// The group nodes: an opening or closing position, or a back reference that
// must match the group's text again (*p moves past it).
int step_group(int op, const char** p) {
    clear_groups_if_due();
    if (op > RX_GROUP_OPEN && op <= RX_GROUP_OPEN + 9) {
        int n = op - RX_GROUP_OPEN;
        if (!push(BT_GROUP_START, ms.prog->group_start[n], 0, n, 0)) return FAIL;
        ms.prog->group_start[n] = *p;
    } else if (op > RX_GROUP_CLOSE && op <= RX_GROUP_CLOSE + 9) {
        int n = op - RX_GROUP_CLOSE;
        if (!push(BT_GROUP_END, ms.prog->group_end[n], 0, n, 0)) return FAIL;
        ms.prog->group_end[n] = *p;
    } else {
        int n = op - RX_GROUP_REF;
        const char* start = ms.prog->group_start[n];
        const char* end = ms.prog->group_end[n];
        // A group that did not match stands for the empty string.
        if (start && end && end > start) {
            size_t len = (size_t)(end - start);
            if (compare_text(start, *p, len) != 0) return FAIL;
            *p += len;
        }
    }
    return OK;
}

inline int is_group_node(int op) {
    return (op > RX_GROUP_OPEN && op <= RX_GROUP_OPEN + 9) || (op > RX_GROUP_CLOSE && op <= RX_GROUP_CLOSE + 9) ||
           (op > RX_GROUP_REF && op <= RX_GROUP_REF + 9);
}

// Runs the node at *scan with the text at *input; on STEP_ON both point to
// what comes next.
int step(uint8_t** scan, const char** input) {
    uint8_t* node = *scan;
    const char* p = *input;
    int op = node[0];
    uint8_t* next = next_node(node);
    int c = (uint8_t)*p;

    switch (op) {
    case RX_END: return STEP_MATCH;
    case RX_LINE_START:
        if (p != ms.line_start) return STEP_FAIL;
        break;
    case RX_LINE_END:
        if (c != 0) return STEP_FAIL;
        break;
    case RX_TEXT: {
        const char* text = (const char*)operand(node);
        int first = (uint8_t)text[0];
        if (first == 0) break;  // an empty literal matches the empty string
        if (enc_utf8 && re_state.ignore_case) {
            int n = fold_match_utf8(text, p);
            if (n < 0) return STEP_FAIL;
            p += n;
            break;
        }
        if (first != c && !(re_state.ignore_case && lower_table[first] == lower_table[c])) return STEP_FAIL;
        if (!re_state.ignore_case) {
            // Compared up to the literal's NUL or the first difference (the
            // input's NUL is one), without measuring the literal first.
            size_t i = 1;
            while (text[i] != 0 && text[i] == p[i]) ++i;
            if (text[i] != 0) return STEP_FAIL;
            p += i;
            break;
        }
        size_t len = text[1] == 0 ? 1 : strlen(text);
        if (len > 1 && compare_text(text, p, len) != 0) return STEP_FAIL;
        p += len;
        break;
    }
    case RX_WORD_START:
        if (p != ms.line_start && is_keyword_char((uint8_t)p[-1])) return STEP_FAIL;
        if (c == 0 || !is_keyword_char(c)) return STEP_FAIL;
        break;
    case RX_WORD_END:
        if (p == ms.line_start) return STEP_FAIL;
        if (!is_keyword_char((uint8_t)p[-1])) return STEP_FAIL;
        if (c != 0 && is_keyword_char(c)) return STEP_FAIL;
        break;
    case RX_ALT:
        // Only one alternative: no choice to remember.
        if (next && next[0] == RX_ALT && !push(BT_ALT, p, node_offset(next), 0, 0)) return STEP_FAIL;
        next = operand(node);
        break;
    case RX_LOOP_BACK:
    case RX_EMPTY: break;
    case RX_LIMITS:
        if (!step_limits(node, next)) return STEP_FAIL;
        break;
    case RX_REPEAT_ANY:
    case RX_REPEAT_MORE:
    case RX_REPEAT_RANGE:
        if (!step_repeat(node, &p)) return STEP_FAIL;
        break;
    default:
        if (is_group_node(op)) {
            if (!step_group(op, &p)) return STEP_FAIL;
        } else if (op >= RX_REPEAT_GROUP && op <= RX_REPEAT_GROUP + 9) {
            if (!step_repeat_group(node, &next, p)) return STEP_FAIL;
        } else {
            // Single-character nodes: the classes, the collections and ".".
            if (enc_utf8) {
                int n = char_match_len(node, p);
                if (n < 0) {
                    match_error("Corrupted regexp program");
                    return STEP_FAIL;
                }
                if (n == 0) return STEP_FAIL;
                p += n;
                break;
            }
            int r = char_matches(node, c);
            if (r < 0) {
                match_error("Corrupted regexp program");
                return STEP_FAIL;
            }
            if (c == 0 || !r) return STEP_FAIL;
            ++p;
        }
        break;
    }
    if (!next) {
        match_error("Corrupted regexp program");
        return STEP_FAIL;
    }
    *scan = next;
    *input = p;
    return STEP_ON;
}

// ---------------------------------------------------------------------------
// Backtracking

// Undoes entries down to the latest choice that still has something to try
// and resumes it; FALSE when the stack ran empty.
int backtrack(uint8_t** scan, const char** input) {
    while (ms.stack_len > 0) {
        Backtrack* e = &ms.stack[ms.stack_len - 1];
        switch (e->kind) {
        case BT_GROUP_START: ms.prog->group_start[e->index] = e->text; break;
        case BT_GROUP_END: ms.prog->group_end[e->index] = e->text; break;
        case BT_COUNT: ms.brace_count[e->index] = (int16_t)e->value; break;
        case BT_LIMITS:
            ms.brace_first[e->index] = (int16_t)(e->value >> 16);
            ms.brace_second[e->index] = (int16_t)(e->value & 0xFFFF);
            ms.brace_count[e->index] = (int16_t)e->node;
            break;
        case BT_GOTO:
            *scan = node_at(e->node);
            *input = e->text;
            --ms.stack_len;
            return TRUE;
        case BT_ALT: {
            uint8_t* alt = node_at(e->node);
            uint8_t* next = next_node(alt);
            *input = e->text;
            *scan = operand(alt);
            if (next && next[0] == RX_ALT)
                e->node = node_offset(next);  // the entry stays for the next branch
            else
                --ms.stack_len;
            return TRUE;
        }
        case BT_REPEAT_GREEDY:
        case BT_REPEAT_MINIMAL: {
            uint8_t* repeat = node_at(e->node);
            LookAhead la = look_ahead_of(repeat);
            int count = e->value >> 16, bound = e->value & 0xFFFF;
            int greedy = e->kind == BT_REPEAT_GREEDY;
            int take = greedy ? next_greedy_count(la, operand(repeat), e->text, count, bound)
                              : next_minimal_count(la, operand(repeat), e->text, count, bound);
            if (take < 0) break;
            *input = e->text + count_offset(operand(repeat), e->text, take);
            *scan = next_node(repeat);
            if (greedy ? take > bound : take < bound)
                e->value = ((greedy ? take - 1 : take + 1) << 16) | bound;
            else
                --ms.stack_len;
            return TRUE;
        }
        }
        --ms.stack_len;
    }
    return FALSE;
}

// Runs the program from its first node with the text at *input.
int run_program(const char** input) {
    uint8_t* scan = ms.prog->program + 1;
    ms.stack_len = 0;
    for (;;) {
        if ((++ms.calls & 4095) == 0) break_check();
        if (main_flags.interrupt_pending) {
            ms.stopped = TRUE;
            return FALSE;
        }
        int r = step(&scan, input);
        if (r == STEP_MATCH) return TRUE;
        if (r == STEP_FAIL && (ms.stopped || !backtrack(&scan, input))) return FALSE;
    }
}

// One try with the match starting at start.
int try_at(const char* start) {
    const char* input = start;
    ms.groups_uncleared = TRUE;
    if (!run_program(&input)) return FALSE;
    clear_groups_if_due();
    ms.prog->group_start[0] = start;
    ms.prog->group_end[0] = input;
    return TRUE;
}

// The start positions the program's facts allow, leftmost first; first is
// where an unanchored program's match may begin first.
int try_positions(RegProg* prog, const StartBytes& sb, const char* text, const char* first) {
    if (prog->anchored) {
        if (sb.byte && !may_start(sb, text)) return FALSE;
        return try_at(text);
    }
    if (sb.byte) {
        for (const char* p = first; p != nullptr; p = find_start(sb, p + 1)) {
            if (try_at(p)) return TRUE;
            if (ms.stopped) break;
        }
        return FALSE;
    }
    // Every character start, and the end of the text; with "utf-8" a match
    // never starts inside a character.
    const char* p = text;
    for (;;) {
        if (try_at(p)) return TRUE;
        if (ms.stopped || *p == 0) break;
        p += mb_len(p);
    }
    return FALSE;
}

}  // namespace

int re_exec(RegProg* prog, const char* text, int at_line_start) {
    re_state.exec_error = FALSE;
    if (!prog || !text) {
        match_error("Null argument");
        return FALSE;
    }
    if (prog->program[0] != RX_PROGRAM_MAGIC) {
        match_error("Corrupted regexp program");
        return FALSE;
    }
    // Lines without the start character or the literal every match holds
    // are the common case: they are rejected before anything is set up.
    const char* first = text;
    StartBytes sb = start_bytes_of(prog);
    if (!prog->anchored && sb.byte) {
        first = find_start(sb, text);
        if (!first) return FALSE;
    }
    if (prog->must_text && prog->must_len > 0 && !contains_must_text(prog, text)) return FALSE;

    ms.prog = prog;
    ms.line_start = at_line_start ? text : nullptr;
    ms.stopped = FALSE;
    int found = try_positions(prog, sb, text, first);
    if (ms.stack_room > BACKTRACK_KEEP) {
        mem_free(ms.stack);
        ms.stack = nullptr;
        ms.stack_room = 0;
    }
    ms.stack_len = 0;
    return found;
}

void re_reset() {
    mem_free(ms.stack);
    memset(&ms, 0, sizeof ms);
    mem_free(re_state.prev_replace);
    re_state = RegexpState{};
}
