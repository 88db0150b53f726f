// ":highlight", the mapping and abbreviation commands and key names in
// them: each input line's first byte picks the command, the rest is its
// argument. Then the tables are listed and written, and a few keys are
// typed through whatever mappings exist.
#include <string>

#include "fuzz_editor.h"
#include "input/keycodes.h"
#include "util/memory.h"

namespace {

const char* const commands[] = {
    "highlight ", "highlight link ", "highlight clear ", "map ", "noremap ", "map! ", "noremap! ",
    "nmap ", "vmap ", "omap ", "imap ", "cmap ", "unmap ", "iunmap ", "cunmap ", "abbreviate ",
    "iabbrev ", "cabbrev ", "noreabbrev ", "unabbreviate ", "iunabbrev ", "mapclear ", "nnoremap ",
    "inoremap ", "cnoremap ", "vnoremap ",
};
const size_t command_count = sizeof commands / sizeof commands[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size > 4096) return 0;
    std::string input((const char*)data, size);

    // Key names translated on their own, both ways round.
    char* allocated = nullptr;
    const char* translated = key_translate(input.c_str(), &allocated, TRUE, TRUE);
    (void)translated;
    mem_free(allocated);
    allocated = nullptr;
    key_translate(input.c_str(), &allocated, FALSE, FALSE);
    mem_free(allocated);

    fuzz_reset();
    std::string lines;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        if (end > start) {
            unsigned char pick = (unsigned char)input[start];
            lines += commands[pick % command_count];
            lines += input.substr(start + 1, end - start - 1);
            lines += "\n";
        }
        start = end + 1;
    }
    lines += "map\nmap!\nabbreviate\nhighlight\nmkexrc! tables.out\n";
    fuzz_ex(lines);
    static const char keys[] = "jwcwnew word \x1bI(\x1b:s/a/b/ x\r\x16";
    fuzz_type(keys, sizeof keys - 1);
    return 0;
}
