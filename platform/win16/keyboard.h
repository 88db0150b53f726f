// The keyboard layout and the dead keys of the Windows layer.
#pragma once

// The character a key types: `host_ch` is the host's own idea (-1: the US
// layout of the layer decides). With Ctrl: letters give 1..26, "[" "\" "]"
// "^" "_" give 27..31, Return 10, Backspace 127, Space 32, Escape 27; other
// keys (Ctrl+6, Ctrl+"-" among them) give nothing. Ctrl with Alt gives only
// a character the host's layout puts there (AltGr). -1: no character.
int w16_key_char(int vk, int host_ch, bool shift, bool ctrl, bool alt);
// The Windows-1252 character of an accent followed by a letter; -1 when
// they do not combine.
int w16_compose(int accent, int c);
