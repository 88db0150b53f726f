// The Windows character set (Windows-1252) of the editor's bytes, and the
// UTF-8 of terminals, X11 text and other programs' clipboards.
#pragma once

#include <cstdint>

// The Unicode character of a byte of the Windows character set. The five
// bytes the set leaves undefined stand for the control characters of the
// same number, so that text passes through unchanged.
uint32_t host_cp1252_to_unicode(uint8_t c);
// The byte of a Unicode character; -1 when the set has no such character.
int host_unicode_to_cp1252(uint32_t u);

// Writes the UTF-8 form of `u` (1 to 4 bytes) and gives its length.
int host_utf8_encode(uint32_t u, char* out);
// Reads one UTF-8 character from `s` (at most `len` bytes): its length, 0
// when the bytes end inside the character, -1 when the first byte does not
// start a valid character.
int host_utf8_decode(const char* s, int32_t len, uint32_t* u);

// The character of laid-out UTF-8 text (see HostBackend::draw_text) that
// starts at byte i: its length in bytes, and its advance in pixels in
// *advance (the sum of its bytes' advances). The last group takes the rest
// of the text.
int32_t host_next_cluster(const int32_t* dx, int32_t len, int32_t i, int32_t* advance);

// The program's text is UTF-8 (its 'encoding' option): typed characters
// and clipboard text pass through as UTF-8 bytes instead of being converted
// to and from the Windows character set. Drawn text in UTF-8 comes with the
// advance of each character (see HostBackend::draw_text).
void host_set_utf8_text(bool on);
bool host_utf8_text();

// Clipboard text as the host hands it to other programs (UTF-8) and back,
// converted unless the program's text is UTF-8 itself. Null when out of
// memory; the length without the NUL in *out_len.
char* host_text_to_utf8(const char* s, int32_t len, int32_t* out_len);
char* host_text_from_utf8(const char* s, int32_t len, int32_t* out_len);

// Whole texts, into malloc'd NUL-terminated copies (their length without
// the NUL in *out_len). Characters the Windows set lacks become '?';
// invalid UTF-8 bytes are taken as Windows-1252 bytes. Null when out of
// memory.
char* host_cp1252_to_utf8(const char* s, int32_t len, int32_t* out_len);
char* host_utf8_to_cp1252(const char* s, int32_t len, int32_t* out_len);

// Text exchanged with other programs (clipboards, pastes): theirs is UTF-8
// with "\n" line ends, the Windows clipboard's text is the Windows set
// with CR LF. To the outside every CR LF becomes "\n"; from the outside
// "\n", CR LF and a lone CR (a terminal's paste) each become CR LF. Same
// allocation rules as above.
char* host_text_to_outside(const char* s, int32_t len, int32_t* out_len);
char* host_text_from_outside(const char* s, int32_t len, int32_t* out_len);
