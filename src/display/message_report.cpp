// The reporting calls of the floors below the screen (core/report.h), over
// the message area.
#include "core/report.h"

#include "display/highlight.h"
#include "display/message.h"
#include "display/termcodes.h"

namespace {

// Highlighted as an error, and the MSG_HIST flag also adds the text to the message history.
int show_as_error(const char* text) { return mp_show_attr(text, hlg_attr('e') | MSG_HIST); }

// Stores the pointer itself, with no copy, so the text must stay valid until the message is shown
// again.
void keep_message(const char* text) {
    mp_state.kept_message = (char*)text;
    mp_state.kept_message_attr = 0;
}

void listing_begin() { ++mp_state.hit_return_deferred; }

// Pairs with listing_begin: the command line moves below the listing, and the deferred hit-return
// prompt becomes due.
void listing_end() {
    mp_state.command_row = mp_state.row;
    --mp_state.hit_return_deferred;
    mp_state.need_hit_return = TRUE;
}

void listing_stays() { mp_state.command_row = mp_state.row; }

void prompt_after_message() { mp_state.need_hit_return = TRUE; }

}  // namespace

// The entries follow the order of the fields of ReportCalls.
const ReportCalls report = {
    mp_error, mp_error_num, mp_error_str, mp_show, show_as_error, mp_puts, mp_report_lines, mp_beep, tc_flush,
    keep_message, listing_begin, listing_end, listing_stays, prompt_after_message, mp_yes_no_question,
};
