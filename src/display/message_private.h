// What the parts of the message code share among themselves.
#pragma once

// The more prompt, given when output scrolls the screen and the rows that
// may scroll are used up. Returns TRUE when the user stopped the listing.
int mp_more_prompt();

// The newest history entry holds exactly text.
int mp_history_last_is(const char* text);

// Width in cells of one byte as shown (at least one).
int mp_cells(int c);
