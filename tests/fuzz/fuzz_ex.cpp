// Ex command lines run on a scratch buffer, as a command file would run
// them: the parser, the addresses and every command's handler.
#include <string>

#include "fuzz_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size > 4096) return 0;
    fuzz_reset();
    fuzz_ex(std::string((const char*)data, size));
    return 0;
}
