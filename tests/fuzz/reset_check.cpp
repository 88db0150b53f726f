// The harness's reset gives every input the editor as it started: after a
// run that changes the windows, buffers, argument list, options, screen
// size, mappings, abbreviations, highlight groups and registers, a reset
// leaves everything the listings and the screen show as the start left it.
#include <cstdio>
#include <string>

#include "core/globals.h"
#include "core/records.h"
#include "display/screen.h"
#include "fuzz_editor.h"

namespace {

std::string snapshot() {
    fuzz_ex("redir! > state.out\n"
            "set all\nset termcap\nhighlight\nmap\nmap!\nabbreviate\nargs\nls\nregisters\nmarks\njumps\n"
            "redir END\n");
    std::string s = fuzz_read_file("state.out");
    int windows = 0;
    for (Window* w = first_window; w; w = w->next) ++windows;
    char line[128];
    snprintf(line, sizeof line, "\nscreen %dx%d, %d windows, height %d, %ld lines\n", scr_grid.rows, scr_grid.columns,
             windows, cur_window->height, (long)cur_buffer->store.line_count);
    s += line;
    for (int r = 0; r < scr_grid.rows; ++r)
        if (const uint8_t* row = scr_row_chars(r)) s += std::string((const char*)row, scr_grid.columns) + "|\n";
    return s;
}

// The first line where two snapshots differ, with the line of each.
void report_difference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    size_t start = a.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    fprintf(stderr, "reset check: the state after the reset differs from the start's\n  start: %s\n  reset: %s\n",
            a.substr(start, a.find('\n', at) - start).c_str(), b.substr(start, b.find('\n', at) - start).c_str());
}

}  // namespace

int main() {
    fuzz_start();
    fuzz_reset();
    std::string started = snapshot();

    fuzz_ex("set lines=14 columns=52 background=dark tabstop=3 shiftwidth=2 textwidth=20 laststatus=2\n"
            "set guicursor=a:block guioptions= encoding=utf-8 cmdheight=2 list listchars=tab:>-\n"
            "map Q dd\nimap jj <Esc>\nabbreviate teh the\n"
            "highlight Normal guibg=Red guifg=Yellow\nhighlight Search guibg=Blue\nhighlight link Foo Search\n"
            "args start.txt other.txt third.txt\nsplit\nnew\nedit other.txt\n");
    static const char keys[] = "ihello teh world\x1b\"ayyqbxq/fox\rmA:s/o/0/g\r\x17w3\x17+";
    fuzz_type(keys, sizeof keys - 1);
    fuzz_reset();
    std::string again = snapshot();
    if (again != started) {
        report_difference(started, again);
        return 1;
    }
    return 0;
}
