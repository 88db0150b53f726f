// The file information of CTRL-G and the cursor information of g CTRL-G.
#pragma once

// full: the full name (2 or more: with the buffer number first); short_home:
// the home directory shortened for this buffer; no_truncate: scroll rather
// than cut the message.
void file_info_message(int full, int short_home, int no_truncate);
void cursor_info_message();
