// The terminal host's parts that tests reach: decoding what the terminal
// sends, and the colours it is sent.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

// Decodes the key press, mouse report or focus report at the start of
// `buf` (the terminal's bytes: UTF-8 text, control characters and escape
// sequences). Gives the number of bytes it took; 0 when the bytes end
// inside a sequence and more may follow (with `timed_out` nothing more
// comes, and the bytes are taken as the keys they are). ESC that does not
// start a complete, known sequence is the Escape key alone (1 byte taken);
// Alt comes only from the unambiguous forms of modified keys.
// *produced is 1 when `ev` holds an event, 0 when the sequence means
// nothing to the window (it is skipped).
int tty_decode_input(const char* buf, int len, int timed_out, HostEvent* ev, int* produced);

// What the terminal answered to the host's questions at its start.
enum TtyReportKind {
    TTY_REPORT_NONE = 0,     // an answer that tells nothing used here
    TTY_REPORT_KEYBOARD,     // the keyboard protocol that sends Escape as its own code is known
    TTY_REPORT_FOREGROUND,   // the default text colour (`colour`)
    TTY_REPORT_BACKGROUND,   // the default background colour (`colour`)
    TTY_REPORT_ATTRIBUTES,   // the terminal's attributes: every earlier question is answered
};

struct TtyReport {
    int kind;
    uint32_t colour;  // 0x00BBGGRR
};

// Reads an answer of the terminal at the start of `buf`: the number of
// bytes it takes, 0 when it has not all come yet, -1 when the bytes are no
// answer.
int tty_decode_report(const char* buf, int len, TtyReport* report);

// A bracketed paste at the start of `buf`: the number of bytes it takes
// with its markers (the text is the *text_len bytes after the first six);
// 0 when its end has not come yet (with `timed_out` what came is the
// paste), -1 when the bytes start no paste.
int tty_decode_paste(const char* buf, int len, int timed_out, int* text_len);

// The terminal sends Escape as "CSI 27 u": no SS3 sequence is then a key.
void tty_set_unambiguous_keys(int on);

// The nearest colour of the 256-colour palette to 0x00BBGGRR, among the
// 240 fixed ones (the colour cube and the grey ramp; terminals change the
// first 16).
int tty_colour_256(uint32_t colour);
