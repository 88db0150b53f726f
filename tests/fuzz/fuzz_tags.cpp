// Tags files: the input is the tags file; the first line's first word is
// looked for with ":tag", ":tselect" and the help lookup, and the matches'
// commands run (under the secure state) on the files they name.
#include <string>

#include "fuzz_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size > 16384) return 0;
    std::string input((const char*)data, size);
    size_t end = input.find_first_of("\t \n\r|\"", 0);
    std::string name = input.substr(0, end);
    fuzz_reset();
    fuzz_write_file("tags", data, size);
    fuzz_write_file("src.c", (const uint8_t*)"int main() {\n  return 0;\n}\nstatic int helper;\n", 45);
    std::string commands = "set tags=./tags,tags\n";
    if (!name.empty()) {
        commands += "tag " + name + "\n";
        commands += "tselect " + name + "\n";
        commands += "tag /" + name + "\n";
    }
    commands += "tag main\ntags\ntnext\ntprevious\ntlast\npop\n";
    fuzz_ex(commands);
    fuzz_type("\x1d\x14", 2);  // CTRL-] and CTRL-T on the word under the cursor
    return 0;
}
