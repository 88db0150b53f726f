// The screen's output stream. Until the text area draws it, the stream is
// the process's standard output.
#include "display/termout.h"

#include <cstdio>
#include <string>

static std::string pending;

void tc_out_str(const char* text) { pending += text; }

void tc_out_flush() {
    if (pending.empty()) return;
    fwrite(pending.data(), 1, pending.size(), stdout);
    fflush(stdout);
    pending.clear();
}

void tc_out_discard() { pending.clear(); }

void tc_forget_cursor() {}
