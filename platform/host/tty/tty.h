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

// The nearest colour of the 256-colour palette to 0x00BBGGRR, among the
// 240 fixed ones (the colour cube and the grey ramp; terminals change the
// first 16).
int tty_colour_256(uint32_t colour);
