// ":set" arguments: each input line is the argument of one ":set",
// followed by the listings that show every option's value.
#include <string>

#include "fuzz_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size > 4096) return 0;
    fuzz_reset();
    std::string commands;
    std::string input((const char*)data, size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        commands += "set " + input.substr(start, end - start) + "\n";
        start = end + 1;
    }
    commands += "set all\nset termcap\nmkexrc! options.out\n";
    fuzz_ex(commands);
    // The options take effect on the screen and the text.
    fuzz_type("jwi x\x1bu:redraw\r", 15);
    return 0;
}
