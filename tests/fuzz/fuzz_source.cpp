// Files whose text the editor runs: an even first byte makes the rest of
// the input a file with modelines, read with 'modeline' on; an odd one a
// command file run by ":source".
#include <string>

#include "fuzz_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1 || size > 8192) return 0;
    fuzz_reset();
    if (data[0] & 1) {
        fuzz_write_file("script.kez", data + 1, size - 1);
        fuzz_ex("source script.kez");
    } else {
        fuzz_write_file("lines.txt", data + 1, size - 1);
        fuzz_ex("set modeline modelines=5\nedit! lines.txt");
        fuzz_type("Gdd:w! lines.out\r", 17);
    }
    return 0;
}
