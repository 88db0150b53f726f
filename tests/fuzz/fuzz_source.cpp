// Files whose text the editor runs: an even first byte makes the rest of
// the input a file with modelines, read with 'modeline' on; an odd one a
// command file run by ":source". A file read with modelines may not change
// an option that names a program the editor runs or a place where it puts
// or finds its files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_editor.h"
#include "options/option.h"

namespace {

const char* const guarded[] = {"keywordprg", "equalprg", "formatprg", "shell", "shellcmdflag", "shellquote",
                               "shellredir", "shellxquote", "backupdir", "directory", "helpfile"};

std::string guarded_values() {
    std::string all;
    for (const char* name : guarded) {
        const char* value = opt_value_string(opt_find(name));
        all += std::string(name) + "=" + (value ? value : "") + "\n";
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1 || size > 8192) return 0;
    fuzz_reset();
    if (data[0] & 1) {
        fuzz_write_file("script.kez", data + 1, size - 1);
        fuzz_ex("source script.kez");
    } else {
        std::string before = guarded_values();
        fuzz_write_file("lines.txt", data + 1, size - 1);
        fuzz_ex("set modeline modelines=5\nedit! lines.txt");
        fuzz_type("Gdd:w! lines.out\r", 17);
        std::string after = guarded_values();
        if (after != before) {
            fprintf(stderr, "fuzz: a modeline changed a guarded option:\n%s---- was:\n%s", after.c_str(),
                    before.c_str());
            abort();
        }
    }
    return 0;
}
