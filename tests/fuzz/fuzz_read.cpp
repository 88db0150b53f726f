// The file reader: the input's bytes as a file, read with one of the
// 'fileformats' values, with or without 'binary', then written back.
// In binary mode the written file must be the file read, byte for byte.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_editor.h"

namespace {

const char* const formats[] = {"", "unix", "dos", "mac", "dos,unix", "unix,dos", "unix,dos,mac", "mac,dos", "dos,mac,unix"};
const size_t format_count = sizeof formats / sizeof formats[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1 || size > 65536) return 0;
    int pick = data[0];
    int binary = pick & 0x80;
    fuzz_reset();
    fuzz_write_file("in.txt", data + 1, size - 1);
    std::string commands = "set fileformats=" + std::string(formats[(pick & 0x7F) % format_count]) + "\n";
    commands += binary ? "set binary\n" : "set nobinary\n";
    commands += "edit! in.txt\nwrite! out.txt\n";
    fuzz_ex(commands);
    if (binary) {
        std::string in((const char*)data + 1, size - 1);
        std::string out = fuzz_read_file("out.txt");
        if (in != out) {
            fprintf(stderr, "fuzz: a binary file read and written back changed (%zu bytes in, %zu out)\n", in.size(),
                    out.size());
            abort();
        }
    }
    return 0;
}
